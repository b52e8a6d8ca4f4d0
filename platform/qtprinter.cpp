#include "qtprinter.h"

#include "exceptions.h"
#include "desktopseam.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace plat {

namespace {
QtPrinter* g_printer = nullptr;
}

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
    return *printer_;
}

int QtPrinter::Count() { return static_cast<int>(QPrinterInfo::availablePrinterNames().size()); }

QString QtPrinter::PrinterName() { return printer().printerName(); }
void QtPrinter::SetPrinterName(const QString& name) { printer().setPrinterName(name); }

void QtPrinter::SetOrientation(TPrinterOrientation orientation) {
    printer().setPageOrientation(orientation == TPrinterOrientation::poPortrait ? QPageLayout::Portrait
                                                                                : QPageLayout::Landscape);
}

int QtPrinter::HorzSize() { return printer().widthMM(); }
int QtPrinter::VertSize() { return printer().heightMM(); }
int QtPrinter::LogPixelsX() { return printer().logicalDpiX(); }
int QtPrinter::LogPixelsY() { return printer().logicalDpiY(); }

void QtPrinter::SetTitle(const QString& title) { printer().setDocName(title); }

QPainter& QtPrinter::BeginDoc() {
    QPrinter& p = printer();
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
    return dlg.exec() == QDialog::Accepted;
}

} // namespace plat
