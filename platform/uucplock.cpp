#include "uucplock.h"

#include "logging.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Lock files this process wrote and still holds: a file naming our own id
// that is not among them was left by an earlier process of that id.
// Never destroyed: the program's end still releases locks after statics go.
std::mutex g_mutex;
std::set<QString>& ownFiles() {
    static auto* s = new std::set<QString>;
    return *s;
}

bool alive(long pid) {
    if (pid <= 0 || pid > 0x7FFFFFFFL) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A lock that still stands: a live process other than this one, or this
// process under another of the device's names.
bool standing(const QString& file, long owner) {
    if (owner == long(::getpid())) {
        std::lock_guard<std::mutex> l(g_mutex);
        return ownFiles().count(file) > 0;
    }
    return alive(owner);
}

QByteArray content() {
    char text[16];
    std::snprintf(text, sizeof text, "%10ld\n", long(::getpid()));
    return QByteArray(text);
}

// Writes the lock whole under a passing name, then links it into place:
// no other program ever sees a half-written lock. errno tells why not.
bool place(const QString& file) {
    const QByteArray target = QFile::encodeName(file);
    QByteArray tmp = QFile::encodeName(QFileInfo(file).absolutePath()) + "/.LTMP.XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    const QByteArray text = content();
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    ::close(fd);
    if (!written) {
        const int e = errno;
        ::unlink(tmp.constData());
        errno = e;
        return false;
    }
    int r = ::link(tmp.constData(), target.constData());
    int e = errno;
    if (r != 0 && e != EEXIST) {
        // A file system without hard links: created exclusively instead.
        const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        e = errno;
        if (out >= 0) {
            r = ::write(out, text.constData(), size_t(text.size())) == ssize_t(text.size()) ? 0 : -1;
            e = errno;
            ::close(out);
        } else r = -1;
    }
    if (::unlink(tmp.constData()) != 0)
        qCDebug(lcSerial) << "passing lock file" << tmp << "not removed:" << std::strerror(errno);
    errno = e;
    return r == 0;
}

} // namespace

QString UucpLock::Directory() {
    const QString d = qEnvironmentVariable("SERIAL_LOCK_DIR");
    return d.isEmpty() ? QStringLiteral("/var/lock") : d;
}

QStringList UucpLock::FilesFor(const QString& devicePath) {
    QStringList names;
    const QFileInfo info(devicePath);
    if (!info.fileName().isEmpty()) names << info.fileName();
    const QString real = QFileInfo(info.canonicalFilePath()).fileName();
    if (!real.isEmpty() && !names.contains(real)) names << real;
    QStringList files;
    for (const QString& n : names) files << Directory() + QStringLiteral("/LCK..") + n;
    return files;
}

long UucpLock::OwnerOf(const QString& lockFile) {
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n <= 0 || n == ssize_t(sizeof buf)) return 0;
    bool text = true;
    for (ssize_t i = 0; i < n; ++i)
        if (!(buf[i] == ' ' || buf[i] == '\n' || buf[i] == '\t' || (buf[i] >= '0' && buf[i] <= '9'))) text = false;
    if (!text) {
        // Older programs wrote the id as a 4-byte binary number.
        if (n != 4) return 0;
        std::int32_t v;
        std::memcpy(&v, buf, 4);
        return v > 0 ? long(v) : 0;
    }
    long pid = 0;
    bool digits = false, ended = false;
    for (ssize_t i = 0; i < n; ++i) {
        const char c = buf[i];
        if (c >= '0' && c <= '9') {
            if (ended || pid > 0x7FFFFFFFL) return 0;
            pid = pid * 10 + (c - '0');
            digits = true;
        } else if (digits) {
            ended = true;
        }
    }
    return digits && pid <= 0x7FFFFFFFL ? pid : 0;
}

UucpLock::Result UucpLock::Acquire(const QString& devicePath) {
    Release();
    bool unwritable = false;
    for (const QString& file : FilesFor(devicePath)) {
        const QByteArray path = QFile::encodeName(file);
        bool done = false;
        for (int attempt = 0; attempt < 3 && !done; ++attempt) {
            if (!unwritable && place(file)) {
                qCDebug(lcSerial) << "lock file" << file << "taken";
                held_ << file;
                std::lock_guard<std::mutex> l(g_mutex);
                ownFiles().insert(file);
                done = true;
                break;
            }
            const bool exists = errno == EEXIST || unwritable;
            if (!exists) {
                qCDebug(lcSerial) << "lock file" << file << "cannot be written:" << std::strerror(errno);
                unwritable = true;
            }
            struct stat st;
            if (::lstat(path.constData(), &st) != 0) {
                // Nothing there: free, only we cannot write our own lock.
                if (unwritable) done = true;
                continue;
            }
            const long owner = OwnerOf(file);
            if (standing(file, owner)) {
                qCDebug(lcSerial) << "lock file" << file << "held by process" << owner << ": the device is in use";
                Release();
                return InUse;
            }
            // The owner has ended: its lock goes.
            qCDebug(lcSerial) << "lock file" << file << "of process" << owner << "is stale: removed";
            if (::unlink(path.constData()) != 0) {
                qCDebug(lcSerial) << "stale lock file" << file << "not removed:" << std::strerror(errno);
                if (unwritable) done = true;
            }
        }
        if (!done) {
            // Something keeps putting the lock back: someone is using the device.
            qCDebug(lcSerial) << "lock file" << file << "keeps coming back: the device is in use";
            Release();
            return InUse;
        }
    }
    if (unwritable) {
        qCDebug(lcSerial) << devicePath << "used without a lock file: none can be written in" << Directory();
        Release();
        return Unlockable;
    }
    return Locked;
}

void UucpLock::Release() {
    for (const QString& file : held_) {
        {
            std::lock_guard<std::mutex> l(g_mutex);
            ownFiles().erase(file);
        }
        // Only our own: a lock another program put in its place stays.
        if (OwnerOf(file) != long(::getpid())) {
            qCDebug(lcSerial) << "lock file" << file << "no longer ours: left in place";
        } else if (::unlink(QFile::encodeName(file).constData()) != 0) {
            qCDebug(lcSerial) << "lock file" << file << "not removed:" << std::strerror(errno);
        } else {
            qCDebug(lcSerial) << "lock file" << file << "removed";
        }
    }
    held_.clear();
}

} // namespace plat
