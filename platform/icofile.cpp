/*
 * Reads .ico files through an IconSource. Directory checks the 6-byte header and makes sure the
 * file holds every declared 16-byte entry before parsing them. IcoReadIcon then picks one entry
 * with BestIconEntry and copies only that entry's byte range for decoding.
 */
#include "icofile.h"

namespace plat {

namespace {

std::vector<IconDirEntry> Directory(IconSource& src) {
    std::uint16_t reserved = 1, type = 0, count = 0;
    if (!src.U16(0, reserved) || !src.U16(2, type) || !src.U16(4, count)) return {};
    if (reserved != 0 || type != 1 || count == 0) return {};
    // A count the file cannot hold is a lie: no icon.
    const std::uint64_t bytes = 6 + std::uint64_t{count} * 16;
    if (!src.Holds(0, bytes)) return {};
    return ParseIconDirectory(src.Bytes(0, static_cast<std::size_t>(bytes)), false);
}

} // namespace

int IcoIconCount(IconSource& src) { return Directory(src).empty() ? 0 : 1; }

std::optional<IconImage> IcoReadIcon(IconSource& src, int index) {
    if (index != 0) return std::nullopt;
    const std::vector<IconDirEntry> entries = Directory(src);
    const int best = BestIconEntry(entries);
    if (best < 0) return std::nullopt;
    const IconDirEntry& e = entries[static_cast<std::size_t>(best)];
    // Offset and size come from the file itself, so the range is checked against the file and
    // against MaxIconImageBytes before any byte is copied.
    if (e.bytes == 0 || e.bytes > MaxIconImageBytes || !src.Holds(e.offset, e.bytes)) return std::nullopt;
    return DecodeIconImage(src.Bytes(e.offset, e.bytes));
}

} // namespace plat
