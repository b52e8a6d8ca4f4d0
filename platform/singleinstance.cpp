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

// Without a runtime folder the lock lives in the user's cache folder, never
// in a folder others can write to: $XDG_CACHE_HOME, or ~/.cache.
QString cacheFolder() {
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.startsWith('/')) return QFile::decodeName(cache);
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        if (const passwd* pw = ::getpwuid(::geteuid())) home = pw->pw_dir;
    if (home.isEmpty()) return {};
    return QFile::decodeName(home) + QStringLiteral("/.cache");
}

// The folder and those above it, each one made for the user alone.
void makeFolder(const QString& path) {
    const QByteArray p = QFile::encodeName(QDir::cleanPath(path));
    for (qsizetype i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        if (::mkdir(p.left(i).constData(), 0700) != 0 && errno != EEXIST)
            qCDebug(lcFiles) << "cannot make the folder" << p.left(i) << std::strerror(errno);
    }
}

} // namespace

QString SingleInstance::PathFor(const QString& name) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString base = runtime.isEmpty() ? cacheFolder() : QFile::decodeName(runtime);
    if (base.isEmpty()) return {};
    return base + QStringLiteral("/%1-%2.instance").arg(name).arg(::getuid());
}

SingleInstance::SingleInstance(const QString& name) {
    const QString path = PathFor(name);
    if (path.isEmpty()) {
        error_ = ENOENT;
        qCDebug(lcFiles) << "no folder for the one-instance lock";
        return;
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) makeFolder(QFileInfo(path).path());
    const QByteArray p = QFile::encodeName(path);
    // Never through a link, and only a file of this user's: what someone
    // else put there cannot stop the start (the program then runs without
    // the lock).
    fd_ = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd_ < 0) {
        error_ = static_cast<unsigned>(errno);
        qCDebug(lcFiles) << "cannot open the one-instance lock" << p << std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        error_ = EPERM;
        qCDebug(lcFiles) << "the one-instance lock" << p << "is not a file of this user's; not used";
        Close();
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno == EWOULDBLOCK ? ERROR_ALREADY_EXISTS : static_cast<unsigned>(errno);
        if (error_ != ERROR_ALREADY_EXISTS) qCDebug(lcFiles) << "cannot lock" << p << std::strerror(errno);
        Close();
    }
}

SingleInstance::~SingleInstance() { Close(); }

void SingleInstance::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace plat
