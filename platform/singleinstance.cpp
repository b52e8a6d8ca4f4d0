#include "singleinstance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

QString SingleInstance::PathFor(const QString& name) {
    QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
    QString base = dir.isEmpty() ? QDir::tempPath() : QFile::decodeName(dir);
    return base + QStringLiteral("/%1-%2.instance").arg(name).arg(::getuid());
}

SingleInstance::SingleInstance(const QString& name) {
    const QByteArray p = QFile::encodeName(PathFor(name));
    fd_ = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = static_cast<unsigned>(errno);
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno == EWOULDBLOCK ? ERROR_ALREADY_EXISTS : static_cast<unsigned>(errno);
        ::close(fd_);
        fd_ = -1;
    }
}

SingleInstance::~SingleInstance() { Close(); }

void SingleInstance::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace plat
