#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

const QString& ScratchDir() {
    static QTemporaryDir* dir = [] {
        QString base = qEnvironmentVariable("TMPDIR");
        if (base.isEmpty()) base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QStringLiteral("/tmp");
        auto* d = new QTemporaryDir(base + QStringLiteral("/kestrova-fuzz-XXXXXX"));
        if (!d->isValid()) {
            std::fprintf(stderr, "no scratch folder under %s\n", qPrintable(base));
            std::abort();
        }
        // Removed at exit, also after a crash report's normal exit path.
        std::atexit([] { delete dir; });
        return d;
    }();
    static const QString path = dir->path();
    return path;
}

QString ScratchPath(const char* name) { return ScratchDir() + QLatin1Char('/') + QLatin1String(name); }

void WriteFile(const QString& path, std::string_view data) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

} // namespace fuzz
