/*
 * Supplies a TPrinter for a system with no printers: counts and capabilities are zero, the setters
 * and EndDoc do nothing, the set-up dialog is never accepted, and BeginDoc raises EPrinter.
 */
#include "printer.h"

#include "exceptions.h"

namespace plat {
namespace {

class BrakDrukarki : public TPrinter {
public:
    int Count() override { return 0; }
    void SetOrientation(TPrinterOrientation) override {}
    int HorzSize() override { return 0; }
    int VertSize() override { return 0; }
    int LogPixelsX() override { return 0; }
    int LogPixelsY() override { return 0; }
    void SetTitle(const QString&) override {}
    QPainter& BeginDoc() override { throw EPrinter(QStringLiteral("W tym komputerze nie zainstalowano drukarki!")); }
    void EndDoc() override {}
    bool SetupDialog(QWidget*) override { return false; }
};

} // namespace

TPrinter& NoPrinter() {
    // One function-local static object, shared by every caller.
    static BrakDrukarki none;
    return none;
}

} // namespace plat
