/*
 * Builds the Windows and system folder paths on RegistryStore::Directory() and finds a library in
 * the system folder by its bare name.
 */
#include "winfolders.h"

#include "registry.h"

#include <QDir>
#include <QFileInfo>

namespace plat {

QString WindowsFolder() { return RegistryStore::Directory() + QStringLiteral("/windows"); }

QString SystemFolder() { return WindowsFolder() + QStringLiteral("/system"); }

QString StockShellLibraryName() { return QStringLiteral("shell32.dll"); }

QString FindInSystemFolder(const QString& name) {
    // Names with separators are refused, so the lookup stays in the folder; among entries
    // differing only by case, the first in entryList order wins.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return {};
    const QDir dir(SystemFolder());
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

} // namespace plat
