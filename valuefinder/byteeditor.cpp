#include "byteeditor.h"

#include "exceptions.h"
#include "files.h"
#include "rawfile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {

std::optional<std::uint8_t> ReadSaveByte(const QString& saveFile, std::int64_t address) {
    if (address < 0) return std::nullopt;
    InputFile file(saveFile);
    std::uint8_t b = 0;
    if (file.ReadAt(address, &b, 1) != 1) return std::nullopt;
    return b;
}

bool WriteSaveByte(const QString& saveFile, std::int64_t address, std::uint8_t value) {
    if (saveFile.isEmpty() || address < 0) return false;
    // In place, one byte: the game's file keeps its identity, rights and links.
    const int fd = ::open(QFile::encodeName(saveFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        ssize_t r;
        do r = ::pwrite(fd, &value, 1, static_cast<off_t>(address));
        while (r < 0 && errno == EINTR);
        ok = r == 1;
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

QStringList SaveFileLines(const QString& saveFile) {
    InputFile file(saveFile);
    if (!file.IsOpen()) throw plat::EFOpenError(plat::CannotOpenText(QDir::toNativeSeparators(saveFile)));
    plat::Bytes text;
    char chunk[65536];
    for (;;) {
        const std::size_t got = file.Read(chunk, sizeof chunk);
        if (got == 0) break;
        const void* zero = std::memchr(chunk, 0, got);
        if (zero) {
            text.append(chunk, static_cast<std::size_t>(static_cast<const char*>(zero) - chunk));
            break;
        }
        text.append(chunk, got);
    }
    QStringList out;
    for (const plat::Bytes& line : plat::LineList::Split(text)) out << plat::fromCp1250(line);
    return out;
}

} // namespace qvn
