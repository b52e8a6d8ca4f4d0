/*
 * Chooses the seam the free functions use: a seam installed with setSeam wins, else the production
 * seam, and with neither installed the program stops through qFatal.
 */
#include "seam.h"

#include "application.h"
#include "printer.h"

#include <QtGlobal>

namespace plat {
namespace {
Seam* g_seam = nullptr;
Seam* g_production = nullptr;
} // namespace

TPrinter& Seam::Printer() { return NoPrinter(); }

Seam& seam() {
    if (g_seam) return *g_seam;
    if (!g_production) qFatal("no seam installed: the program must install the desktop one first");
    return *g_production;
}
void setSeam(Seam* s) { g_seam = s; }
void setProductionSeam(Seam* s) { g_production = s; }

void ShowMessage(const QString& text) { seam().MessageBox(ActiveWindow(), text, Application::Title(), MB_OK); }

} // namespace plat
