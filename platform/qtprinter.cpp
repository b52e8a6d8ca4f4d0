#include "qtprinter.h"

#include "exceptions.h"
#include "desktopseam.h"
#include "logging.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <cups/cups.h>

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
    if (!canvas_.begin(&p))
        throw EPrinter(QStringLiteral("Nie można rozpocząć wydruku na drukarce ") + p.printerName());
    return canvas_;
}

void QtPrinter::EndDoc() {
    if (!canvas_.isActive()) return;
    // The job goes to the print system when the canvas ends.
    if (!canvas_.end()) throw EPrinter(QStringLiteral("Nie można zakończyć wydruku"));
}

bool QtPrinter::SetupDialog(QWidget* owner) {
    QPrintDialog dlg(&printer(), owner);
    dlg.setWindowTitle(QStringLiteral("Ustawienia wydruku"));
    // A set-up, not a print: the printer, its paper and properties only.
    dlg.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (auto* box = dlg.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    const bool accepted = dlg.exec() == QDialog::Accepted;
    // Another queue chosen there keeps the paper shown in the dialog.
    if (printer_->printerName() != queue_) queueDefaults(false);
    return accepted;
}

} // namespace plat
