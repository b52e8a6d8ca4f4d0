/*
 * Finds the version block of an ELF program file and answers queries on it. ProgramFile gives
 * bounded reads of one regular file, and findVersionSection walks the ELF header and section table
 * to the section named VersionSectionName, checking each offset and size first. Both Get functions
 * open and search the file anew on each call. VerQueryValue and MakeVersionBlock work only on the
 * block in memory.
 */
#include "versioninfo.h"

#include <QFile>

#include <array>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Far beyond what a version block or a section table of ours needs; a file
// claiming more is taken as damaged rather than read.
constexpr std::uint64_t kMaxBlock = 64 * 1024;
constexpr std::uint64_t kMaxSectionTable = 4 * 1024 * 1024;
constexpr std::uint64_t kMaxNames = 1024 * 1024;

class ProgramFile {
public:
    explicit ProgramFile(const QString& path) {
        // Without blocking: a named pipe given as the file must not hang us.
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        // A failed fstat or a file that is not regular (a folder, device or pipe) closes the
        // descriptor; size_ then stays 0 and every Read fails.
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) close();
        if (fd_ >= 0) size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~ProgramFile() { close(); }
    ProgramFile(const ProgramFile&) = delete;
    ProgramFile& operator=(const ProgramFile&) = delete;

    std::uint64_t Size() const { return size_; }
    // Exactly n bytes at the offset, all inside the file.
    bool Read(std::uint64_t offset, void* out, std::uint64_t n) const {
        // Comparing n with size_ - offset, rather than offset + n with size_, keeps the sum from
        // overflowing; e.g. size 12, offset 10, n 5: 5 > 2, so the read is refused.
        if (fd_ < 0 || offset > size_ || n > size_ - offset) return false;
        std::uint64_t done = 0;
        while (done < n) {
            // pread may return fewer bytes than asked, so the loop resumes where it stopped; a
            // return of 0 (the file shrank) or an error gives false.
            const ssize_t r = ::pread(fd_, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
            if (r <= 0) return false;
            done += static_cast<std::uint64_t>(r);
        }
        return true;
    }

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Reads the highest index first, so bytes 34 12 with n 2 give 0x1234.
std::uint64_t le(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

struct Section {
    std::uint64_t offset, size;
};

// Where the version section lies, from the ELF header and section table
// (little-endian files, 32- or 64-bit).
std::optional<Section> findVersionSection(const ProgramFile& f) {
    unsigned char h[64];
    // A 32-bit ELF header is 52 bytes, so only those are read until the class is known; a 64-bit
    // file is then read again up to 64 bytes.
    if (!f.Read(0, h, 52)) return std::nullopt;
    // Byte 5, the data encoding, must be 1 (little-endian); byte 4, the class, must be 1 (32-bit)
    // or 2 (64-bit).
    if (std::memcmp(h,
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        h[5] != 1)
        return std::nullopt;
    const bool wide = h[4] == 2;
    if (!wide && h[4] != 1) return std::nullopt;
    if (wide && !f.Read(0, h, 64)) return std::nullopt;
    const std::uint64_t shoff = wide ? le(h + 0x28, 8) : le(h + 0x20, 4);
    const std::uint64_t entsize = wide ? le(h + 0x3A, 2) : le(h + 0x2E, 2);
    const std::uint64_t count = wide ? le(h + 0x3C, 2) : le(h + 0x30, 2);
    const std::uint64_t names = wide ? le(h + 0x3E, 2) : le(h + 0x32, 2);
    // The entry size must be exactly the class's section header size, and the name table's index
    // must lie inside the table.
    if (entsize != (wide ? 64u : 40u) || count == 0 || names >= count) return std::nullopt;
    if (count * entsize > kMaxSectionTable) return std::nullopt;
    Bytes table(static_cast<std::size_t>(count * entsize), '\0');
    if (!f.Read(shoff, table.data(), table.size())) return std::nullopt;
    auto header = [&](std::uint64_t i) {
        const auto* s = reinterpret_cast<const unsigned char*>(table.data()) + i * entsize;
        // name, type, offset, size
        return std::array<std::uint64_t, 4>{le(s, 4), le(s + 4, 4), wide ? le(s + 0x18, 8) : le(s + 0x10, 4),
                                            wide ? le(s + 0x20, 8) : le(s + 0x14, 4)};
    };
    constexpr std::uint64_t kNoBits = 8;
    const auto strtab = header(names);
    if (strtab[1] == kNoBits || strtab[3] > kMaxNames) return std::nullopt;
    Bytes nameBytes(static_cast<std::size_t>(strtab[3]), '\0');
    if (!f.Read(strtab[2], nameBytes.data(), nameBytes.size())) return std::nullopt;
    const std::string_view wanted(VersionSectionName);
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto s = header(i);
        if (s[0] >= nameBytes.size()) continue;
        const std::size_t end = nameBytes.find('\0', static_cast<std::size_t>(s[0]));
        if (end == Bytes::npos) continue;
        if (std::string_view(nameBytes).substr(static_cast<std::size_t>(s[0]), end - s[0]) != wanted) continue;
        // The first section with the wanted name decides, without looking further: an empty one,
        // one with no file bytes, one over kMaxBlock or one past the file's end gives none; e.g.
        // offset 0x1000 and size 0x200 in a file of 0x1100 bytes.
        if (s[1] == kNoBits || s[3] == 0 || s[3] > kMaxBlock || s[2] > f.Size() || s[3] > f.Size() - s[2])
            return std::nullopt;
        return Section{s[2], s[3]};
    }
    return std::nullopt;
}

} // namespace

std::uint32_t GetFileVersionInfoSize(const QString& file) {
    const ProgramFile f(file);
    const auto s = findVersionSection(f);
    return s ? static_cast<std::uint32_t>(s->size) : 0;
}

bool GetFileVersionInfo(const QString& file, std::uint32_t size, Bytes& block) {
    const ProgramFile f(file);
    const auto s = findVersionSection(f);
    if (!s || size == 0) return false;
    // A size below the section's gives only its first bytes (16 of a 300-byte section gives 16); a
    // larger size gives the whole section.
    block.assign(std::min<std::uint64_t>(size, s->size), '\0');
    return f.Read(s->offset, block.data(), block.size());
}

bool VerQueryValue(const Bytes& block, const QString& subBlock, Bytes& value) {
    const std::string_view data(block);
    const std::size_t magic = sizeof VersionBlockMagic; // with its NUL
    if (data.size() < magic || data.substr(0, magic) != std::string_view(VersionBlockMagic, magic)) return false;
    // The query is converted to code page 1250 so that it can be compared with the keys byte for
    // byte.
    const Bytes wanted = toCp1250(subBlock);
    auto same = [&](std::string_view key) {
        if (key.size() != wanted.size()) return false;
        for (std::size_t i = 0; i < key.size(); ++i) {
            const unsigned char a = static_cast<unsigned char>(key[i]), b = static_cast<unsigned char>(wanted[i]);
            // Bytes match when equal, or when both are ASCII and equal ignoring case; bytes of
            // 0x80 and above must be identical.
            if (a != b && !(a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b))) return false;
        }
        return true;
    };
    std::size_t pos = magic;
    for (;;) {
        // E.g. block "VERSIONINFO\0A\0x\0\0" with query "a": the key "A" starts at 12, its value
        // ends at 15, and value becomes "x".
        const std::size_t keyEnd = data.find('\0', pos);
        if (keyEnd == std::string_view::npos || keyEnd == pos) return false; // damaged, or the end
        const std::size_t valueEnd = data.find('\0', keyEnd + 1);
        if (valueEnd == std::string_view::npos) return false;
        if (same(data.substr(pos, keyEnd - pos))) {
            value.assign(data.substr(keyEnd + 1, valueEnd - keyEnd - 1));
            return true;
        }
        pos = valueEnd + 1;
    }
}

Bytes MakeVersionBlock(const std::vector<std::pair<Bytes, Bytes>>& entries) {
    Bytes out(VersionBlockMagic, sizeof VersionBlockMagic);
    for (const auto& [key, value] : entries) {
        out += key;
        out += '\0';
        out += value;
        out += '\0';
    }
    // This final NUL is the empty key that ends the list; a key that is empty or holds a NUL would
    // end or split the list early when it is read.
    out += '\0';
    return out;
}

} // namespace plat
