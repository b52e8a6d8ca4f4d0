#pragma once
// The printer object on Qt's print support: the system's printers (CUPS on
// this platform), one QPrinter for every job and for the set-up dialog. A
// queue starts from its own default paper and resolution, also when the
// set-up dialog chooses it; the canvas's origin is the first whole pixel
// inside the area the printer can print on.
#include "printer.h"

#include <QPainter>
#include <memory>

class QPrinter;

namespace plat {

class QtPrinter : public TPrinter {
public:
    QtPrinter();
    ~QtPrinter() override;

    int Count() override;
    void SetOrientation(TPrinterOrientation orientation) override;
    int HorzSize() override;
    int VertSize() override;
    int LogPixelsX() override;
    int LogPixelsY() override;
    void SetTitle(const QString& title) override;
    QPainter& BeginDoc() override;
    void EndDoc() override;
    bool SetupDialog(QWidget* owner) override;

    // The current printer's name (empty without one); choosing one by its
    // name is what the set-up dialog does.
    QString PrinterName();
    void SetPrinterName(const QString& name);

private:
    QPrinter& printer();
    // The printer with its margins at the printable area's edges.
    QPrinter& page();
    // Takes the current queue's default resolution and, with paper, its
    // default paper.
    void queueDefaults(bool paper);

    std::unique_ptr<QPrinter> printer_;
    // The queue whose defaults the printer holds.
    QString queue_;
    QPainter canvas_;
};

} // namespace plat
