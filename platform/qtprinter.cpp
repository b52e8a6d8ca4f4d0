#include "qtprinter.h"

#include "exceptions.h"
#include "desktopseam.h"
#include "logging.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <cups/cups.h>
#include <utility>

namespace plat {

namespace {
QtPrinter* g_printer = nullptr;

// The queue's default resolution in dots per inch as the print system
// reports it (from the PPD for a local queue), 0 when it does not.
int defaultResolution(const QString& queue) {
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = queue.section(QLatin1Char('/'), 1).toUtf8();
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) {
        qCDebug(lcGui) << "no print queue" << queue << cupsLastErrorString();
        return 0;
    }
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
        if (attr && ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int x = ippGetResolution(attr, 0, &y, &units);
            dpi = units == IPP_RES_PER_CM ? qRound(x * 2.54) : x;
        }
        cupsFreeDestInfo(info);
    }
    if (dpi <= 0) qCDebug(lcGui) << "no default resolution for" << queue << cupsLastErrorString();
    cupsFreeDests(1, dest);
    return dpi;
}

// Points in one unit of a page layout, unrounded (Qt's own conversions
// round to whole points).
double pointsPerUnit(QPageLayout::Unit unit) {
    switch (unit) {
    case QPageLayout::Millimeter: return 72.0 / 25.4;
    case QPageLayout::Point: return 1.0;
    case QPageLayout::Inch: return 72.0;
    case QPageLayout::Pica: return 12.0;
    case QPageLayout::Didot: return 1.065826771;
    case QPageLayout::Cicero: return 12.789921252;
    }
    return 1.0;
}

// Texts of Qt's print dialogs its Polish translation lacks.
const std::pair<const char*, const char*> kPrzeklady[] = {
    {"Pages", "Strony"},
    {"Advanced", "Zaawansowane"},
    {"Double Sided Printing", "Druk dwustronny"},
    {"Off", "Wyłączony"},
    {"Long side binding", "Wzdłuż dłuższej krawędzi"},
    {"Short side binding", "Wzdłuż krótszej krawędzi"},
    {"There are conflicts in some options. Please fix them.", "Niektóre opcje są sprzeczne. Popraw je."},
};

// Sets the Polish text where the text is one of those.
template <class Set>
void poPolsku(const QString& text, Set set) {
    for (const auto& [en, pl] : kPrzeklady)
        if (text == QLatin1String(en)) set(QString::fromUtf8(pl));
}

void przetlumacz(QWidget& window) {
    for (auto* b : window.findChildren<QAbstractButton*>())
        poPolsku(b->text(), [b](const QString& t) { b->setText(t); });
    for (auto* l : window.findChildren<QLabel*>()) poPolsku(l->text(), [l](const QString& t) { l->setText(t); });
    for (auto* g : window.findChildren<QGroupBox*>()) poPolsku(g->title(), [g](const QString& t) { g->setTitle(t); });
    for (auto* tabs : window.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            poPolsku(tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
}

// While it lives, every window shown over the dialog gets the texts too.
class PolskieOkna : public QObject {
public:
    explicit PolskieOkna(QWidget& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~PolskieOkna() override { qApp->removeEventFilter(this); }
    PolskieOkna(const PolskieOkna&) = delete;
    PolskieOkna& operator=(const PolskieOkna&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow())
                for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
                    if (p == &dialog_) {
                        przetlumacz(*w);
                        break;
                    }
        }
        return false;
    }

private:
    QWidget& dialog_;
};

} // namespace

TPrinter& DesktopSeam::Printer() {
    // Its QPrinter must go while the application still stands.
    if (!g_printer) {
        g_printer = new QtPrinter;
        qAddPostRoutine([] {
            delete g_printer;
            g_printer = nullptr;
        });
    }
    return *g_printer;
}

QtPrinter::QtPrinter() = default;

QtPrinter::~QtPrinter() {
    if (canvas_.isActive()) canvas_.end();
}

QPrinter& QtPrinter::printer() {
    // Made on first use (it needs the application) and kept, so the
    // set-up dialog's choice holds for every later job. A printer
    // removed since, or none at the time, gives way to the default one.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (!names.contains(printer_->printerName()) && !names.isEmpty()) {
        const QString def = QPrinterInfo::defaultPrinterName();
        printer_->setPrinterName(names.contains(def) ? def : names.front());
    }
    // Qt would keep its own A4 and 1200 dpi for any queue.
    if (printer_->printerName() != queue_) queueDefaults(true);
    return *printer_;
}

void QtPrinter::queueDefaults(bool paper) {
    QPrinter& p = *printer_;
    queue_ = p.printerName();
    if (paper) {
        const QPageSize size = QPrinterInfo(p).defaultPageSize();
        if (size.isValid()) p.setPageSize(size);
    }
    // The card's pixel insets are pixels of the printer.
    if (const int dpi = defaultResolution(queue_); dpi > 0) p.setResolution(dpi);
}

QPrinter& QtPrinter::page() {
    // Qt's default margins would move the origin into the printable area.
    QPrinter& p = printer();
    p.setFullPage(false);
    const QPageLayout layout = p.pageLayout();
    if (layout.margins() != layout.minimumMargins()) p.setPageMargins(layout.minimumMargins(), layout.units());
    return p;
}

int QtPrinter::Count() { return static_cast<int>(QPrinterInfo::availablePrinterNames().size()); }

QString QtPrinter::PrinterName() { return printer().printerName(); }
void QtPrinter::SetPrinterName(const QString& name) {
    printer().setPrinterName(name);
    if (printer_->printerName() != queue_) queueDefaults(true);
}

void QtPrinter::SetOrientation(TPrinterOrientation orientation) {
    printer().setPageOrientation(orientation == TPrinterOrientation::poPortrait ? QPageLayout::Portrait
                                                                                : QPageLayout::Landscape);
}

int QtPrinter::HorzSize() { return page().widthMM(); }
int QtPrinter::VertSize() { return page().heightMM(); }
int QtPrinter::LogPixelsX() { return printer().logicalDpiX(); }
int QtPrinter::LogPixelsY() { return printer().logicalDpiY(); }

void QtPrinter::SetTitle(const QString& title) { printer().setDocName(title); }

QPainter& QtPrinter::BeginDoc() {
    QPrinter& p = page();
    if (canvas_.isActive()) throw EPrinter(QStringLiteral("Trwa drukowanie"));
    // Qt puts the origin at the printable area's corner rounded to whole
    // points, which may be outside it, where the print system clips a
    // line away. The canvas covers the whole sheet instead, its origin
    // moved to the first whole pixel inside the printable area.
    const QPageLayout layout = p.pageLayout();
    const QMarginsF margins = layout.minimumMargins() * pointsPerUnit(layout.units());
    const auto inside = [](double points, int dpi) {
        // Less the noise of the conversion, so that a margin of whole
        // pixels does not move a pixel further in.
        return static_cast<int>(std::ceil(points * dpi / 72.0 - 1e-6));
    };
    const QPoint origin(inside(margins.left(), p.resolution()), inside(margins.top(), p.resolution()));
    p.setFullPage(true);
    if (!canvas_.begin(&p)) {
        p.setFullPage(false);
        throw EPrinter(QStringLiteral("Nie można rozpocząć wydruku na drukarce ") + p.printerName());
    }
    canvas_.translate(origin);
    return canvas_;
}

void QtPrinter::EndDoc() {
    if (!canvas_.isActive()) return;
    // The job goes to the print system when the canvas ends.
    const bool ended = canvas_.end();
    // The set-up dialog shows the printable area again.
    printer_->setFullPage(false);
    if (!ended) throw EPrinter(QStringLiteral("Nie można zakończyć wydruku"));
}

bool QtPrinter::SetupDialog(QWidget* owner) {
    QPrintDialog dlg(&printer(), owner);
    dlg.setWindowTitle(QStringLiteral("Ustawienia wydruku"));
    // A set-up, not a print: the printer, its paper and properties only.
    dlg.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (auto* box = dlg.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    przetlumacz(dlg);
    // The properties dialog is made anew for every queue chosen.
    PolskieOkna wlasciwosci(dlg);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (printer_->printerName() != queue_) {
        // Qt keeps the old queue's paper wherever the new queue has it too,
        // whatever the dialog showed; what it showed for the new queue is
        // that queue's default paper unless another was chosen there.
        queueDefaults(false);
        const QPrinterInfo info(*printer_);
        QPageSize paper;
        if (auto* combo = dlg.findChild<QComboBox*>(QStringLiteral("pageSizeCombo")))
            paper = combo->currentData().value<QPageSize>();
        if (!paper.isValid() || !info.supportedPageSizes().contains(paper)) paper = info.defaultPageSize();
        if (paper.isValid()) printer_->setPageSize(paper);
    }
    return accepted;
}

} // namespace plat
