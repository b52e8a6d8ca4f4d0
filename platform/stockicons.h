#pragma once
// The stock shell library of the system folder: the standard icons of the
// desktop (folders, drives, network, printer, recycle bin, ...) at the
// shell's icon indexes 0 to 44, taken from the desktop's icon theme where
// one is installed, else drawn here.
#include <QImage>
#include <QString>

namespace plat {

constexpr int StockShellIconCount = 45;

// The 32 x 32 standard icon of a shell index.
QImage StockShellIcon(int index);
// Writes the library (all StockShellIconCount icons) to path; false when
// it could not be written.
bool WriteStockShellLibrary(const QString& path);

} // namespace plat
