/*
 * Finds the user's home by trying $HOME, then the user database's entry, then Qt's own answer;
 * ownFolder vets each of the first two, so a candidate passes only when it is absolute, names an
 * existing directory owned by the effective user, and is not "/".
 */
#include "homefolder.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

QString ownFolder(const QByteArray& path) {
    // An empty or relative HOME is refused before it is cleaned, so no path is ever resolved
    // against the current folder.
    if (!path.startsWith('/')) return {};
    const QString clean = QDir::cleanPath(QFile::decodeName(path));
    struct stat st {};
    if (clean == QLatin1String("/") || ::stat(QFile::encodeName(clean).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid())
        return {};
    return clean;
}

} // namespace

QString UserDatabaseHome() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_dir ? ownFolder(QByteArray(pw->pw_dir)) : QString();
}

QString HomeFolder() {
    if (QString home = ownFolder(qgetenv("HOME")); !home.isEmpty()) return home;
    if (QString home = UserDatabaseHome(); !home.isEmpty()) return home;
    return QDir::homePath();
}

} // namespace plat
