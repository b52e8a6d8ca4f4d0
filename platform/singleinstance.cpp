#include "singleinstance.h"

#include "logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

bool ownFolder(const QByteArray& path) {
    struct stat st {};
    return path.startsWith('/') && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid();
}

// $HOME is what every way in (the desktop, su -, ssh, sudo -i) sets to the
// same folder; one that is not the user's own (what sudo -u may leave) or
// none at all gives way to the user database. $XDG_CACHE_HOME is left out:
// a desktop session may set it where a shell does not.
QString homeFolder() {
    const QByteArray home = qgetenv("HOME");
    if (ownFolder(home)) return QFile::decodeName(home);
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return QFile::decodeName(pw->pw_dir);
    return {};
}

// The folder and those above it, each one made for the user alone.
void makeFolder(const QString& path) {
    const QByteArray p = QFile::encodeName(QDir::cleanPath(path));
    for (qsizetype i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        if (::mkdir(p.left(i).constData(), 0700) != 0 && errno != EEXIST && errno != EACCES)
            qCDebug(lcFiles) << "cannot make the folder" << p.left(i) << std::strerror(errno);
    }
}

enum class Place { Held, Busy, Elsewhere };

// One place: the lock file opened, never through a link, and only a file of
// this user's; what someone else put there is never used, nor followed.
// fd holds the lock when it is Held, else it is closed.
Place tryPlace(const QByteArray& p, int& fd, unsigned& error) {
    const auto without = [&fd](Place place) {
        if (fd >= 0) ::close(fd);
        fd = -1;
        return place;
    };
    fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        // A link (ELOOP), a file of another user, or a folder that holds no
        // file of this user's (none, not a folder, read-only).
        error = static_cast<unsigned>(errno);
        qCDebug(lcFiles) << "cannot open the one-instance lock" << p << std::strerror(errno);
        return without(Place::Elsewhere);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        error = EPERM;
        qCDebug(lcFiles) << "the one-instance lock" << p << "is not a file of this user's; not used";
        return without(Place::Elsewhere);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Place::Held;
    if (errno == EWOULDBLOCK) {
        error = ERROR_ALREADY_EXISTS;
        return without(Place::Busy);
    }
    // A file system without locks (an NFS home without its lock service).
    error = static_cast<unsigned>(errno);
    qCDebug(lcFiles) << "cannot lock" << p << std::strerror(errno);
    return without(Place::Elsewhere);
}

} // namespace

QStringList SingleInstance::PlacesFor(const QString& name) {
    const QString file = QStringLiteral("/%1-%2.instance").arg(name).arg(::geteuid());
    QStringList places;
    if (const QString home = homeFolder(); !home.isEmpty()) places << home + QStringLiteral("/.cache") + file;
    // The sticky temporary folder: nobody else can take away or swap a file
    // of this user's there; one put there first by another user is refused.
    places << QStringLiteral("/tmp") + file;
    return places;
}

QString SingleInstance::PathFor(const QString& name) { return PlacesFor(name).constFirst(); }

SingleInstance::SingleInstance(const QString& name) {
    const QStringList places = PlacesFor(name);
    for (qsizetype i = 0; i < places.size(); ++i) {
        path_ = places[i];
        if (i + 1 < places.size()) makeFolder(QFileInfo(path_).path()); // the home's cache folder
        switch (tryPlace(QFile::encodeName(path_), fd_, error_)) {
        case Place::Held:
            error_ = 0;
            if (i > 0) qCDebug(lcFiles) << "the one-instance lock is" << path_;
            return;
        case Place::Busy: return;
        // Every start of the user meets the same there and goes on to the
        // same next place.
        case Place::Elsewhere: continue;
        }
    }
    qCWarning(lcFiles) << "no place for the one-instance lock; starting without it:" << places;
}

SingleInstance::~SingleInstance() { Close(); }

void SingleInstance::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace plat
