/*
 * Provides the byte access behind the icon readers. U16 and U32 assemble little-endian values from
 * Read, and Bytes copies a range only after Holds confirms it. MemoryIconSource reads from a
 * string_view, while FileIconSource reads from a descriptor that its constructor opens once and
 * its destructor closes.
 */
#include "iconsource.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool IconSource::U16(std::uint64_t offset, std::uint16_t& v) {
    unsigned char b[2];
    if (!Read(offset, b, 2)) return false;
    v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool IconSource::U32(std::uint64_t offset, std::uint32_t& v) {
    unsigned char b[4];
    if (!Read(offset, b, 4)) return false;
    v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

std::string IconSource::Bytes(std::uint64_t offset, std::size_t n) {
    // Checking first keeps a size read from a file from causing a large allocation when the range
    // is not there.
    if (!Holds(offset, n)) return {};
    std::string out(n, '\0');
    if (!Read(offset, out.data(), n)) return {};
    return out;
}

bool MemoryIconSource::Read(std::uint64_t offset, void* out, std::size_t n) {
    if (!Holds(offset, n)) return false;
    if (n) std::memcpy(out, bytes_.data() + offset, n);
    return true;
}

FileIconSource::FileIconSource(const QString& path) {
    if (path.isEmpty()) return;
    const QByteArray name = QFile::encodeName(path);
    // These flags keep open from waiting on a FIFO and from taking a terminal as controlling;
    // fstat then turns away anything that is not a regular file.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    // The size is fixed at opening; reads past it fail in Holds even if the file grows.
    size_ = static_cast<std::uint64_t>(st.st_size);
}

FileIconSource::~FileIconSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileIconSource::Read(std::uint64_t offset, void* out, std::size_t n) {
    if (fd_ < 0 || !Holds(offset, n)) return false;
    auto* p = static_cast<char*>(out);
    // pread may return fewer bytes than asked, so the loop goes on; an interrupted call is
    // retried, and a return of 0 (the file shrank) fails the read.
    while (n > 0) {
        const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace plat
