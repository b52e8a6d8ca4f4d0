#pragma once
// The Windows folder and the system folder of our stand-in: folders of the
// registry store's folder, so that a store of a test's own brings its own.
//   <store>/windows          the Windows folder (the shell's icon cache)
//   <store>/windows/system   the system folder (libraries found by bare name)
#include <QString>

namespace plat {

QString WindowsFolder();
QString SystemFolder();
// The file of that bare name in the system folder, its case ignored as
// Windows ignores it; empty when there is none.
QString FindInSystemFolder(const QString& name);
// The bare name of the shell's icon library in the system folder.
QString StockShellLibraryName(); // "shell32.dll"

} // namespace plat
