/*
 * Reads icons from 32- and 64-bit Windows program files by walking the PE headers to the resource
 * directory, then to its group-icon and icon type directories. PeFile parses once, at
 * construction: it checks the signatures, reads the section table and maps the resource root to a
 * file offset; the other methods are meaningful only when ok() is true. PeIconCount counts the
 * group-icon directory's entries. PeReadIcon picks one group and hands its data to
 * DecodeGroupIcon, together with a lookup that fetches each icon image resource by its id.
 */
#include "peicons.h"

#include <vector>

namespace plat {

namespace {

constexpr std::uint16_t kIconType = 3;
constexpr std::uint16_t kGroupIconType = 14;
constexpr std::uint16_t kPe32 = 0x10B;
constexpr std::uint16_t kPe32Plus = 0x20B;
// Index of the resource entry among the optional header's data directories.
constexpr std::uint32_t kResourceSlot = 2;
// Bounds the section table that is read; a file claiming more sections is refused.
constexpr std::uint32_t kMaxSections = 96;
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::uint32_t kNamed = 0x80000000u;

// span is the larger of the virtual and raw sizes, so an RVA inside either one finds the section;
// rawSize alone bounds the bytes that really lie in the file.
struct Section {
    std::uint32_t va, span, raw, rawSize;
};

struct DirEntry {
    std::uint32_t name;   // an id, or with kNamed an offset to a name
    std::uint32_t target; // with kSubdirectory a directory, else a data entry
};

class PeFile {
public:
    explicit PeFile(IconSource& src) : src_(src) { ok_ = Parse(); }
    bool ok() const { return ok_; }

    // The entries of the directory at offset (from the resource root).
    std::vector<DirEntry> Entries(std::uint32_t dir) {
        // A directory is a 16-byte header, with its named and id counts at offsets 12 and 14,
        // followed by 8-byte entries; for example 1 named and 3 ids give a 32-byte table at offset
        // 16. The sum is taken in 64 bits, and an unreadable header or table yields no entries.
        std::vector<DirEntry> out;
        std::uint16_t named = 0, ids = 0;
        const std::uint64_t at = root_ + dir;
        if (!src_.U16(at + 12, named) || !src_.U16(at + 14, ids)) return out;
        const std::uint64_t n = std::uint64_t{named} + ids;
        if (!src_.Holds(at + 16, n * 8)) return out;
        const std::string table = src_.Bytes(at + 16, static_cast<std::size_t>(n * 8));
        out.reserve(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < n; ++i) out.push_back({Le32(table, i * 8), Le32(table, i * 8 + 4)});
        return out;
    }

    // How many entries the directory holds; 0 when its table lies past the end.
    std::size_t Count(std::uint32_t dir) {
        std::uint16_t named = 0, ids = 0;
        const std::uint64_t at = root_ + dir;
        if (!src_.U16(at + 12, named) || !src_.U16(at + 14, ids)) return 0;
        const std::uint64_t n = std::uint64_t{named} + ids;
        return src_.Holds(at + 16, n * 8) ? static_cast<std::size_t>(n) : 0;
    }

    // The subdirectory of type id at the top level; false when missing.
    bool TypeDirectory(std::uint16_t type, std::uint32_t& dir) {
        // Only id entries that lead to a subdirectory count; the first one that matches wins.
        for (const DirEntry& e : Entries(0))
            if (!(e.name & kNamed) && e.name == type && (e.target & kSubdirectory)) {
                dir = e.target & ~kSubdirectory;
                return true;
            }
        return false;
    }

    // The data of a name entry: its first language's resource.
    std::string Data(const DirEntry& nameEntry, std::uint32_t limit) {
        // A name entry leads to a language directory, and that to a data entry holding an RVA and
        // a size. Language entries that are subdirectories are skipped, and the first data entry
        // decides: a size of zero, a size over the limit, or an RVA that does not map gives empty
        // data.
        if (!(nameEntry.target & kSubdirectory)) return {};
        const std::vector<DirEntry> langs = Entries(nameEntry.target & ~kSubdirectory);
        for (const DirEntry& l : langs) {
            if (l.target & kSubdirectory) continue;
            std::uint32_t rva = 0, size = 0;
            const std::uint64_t at = root_ + l.target;
            if (!src_.U32(at, rva) || !src_.U32(at + 4, size)) return {};
            std::uint64_t offset = 0;
            if (size == 0 || size > limit || !Map(rva, size, offset)) return {};
            return src_.Bytes(offset, size);
        }
        return {};
    }

private:
    static std::uint32_t Le32(const std::string& s, std::size_t at) {
        return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8) |
               (static_cast<unsigned char>(s[at + 2]) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24);
    }

    bool Parse() {
        std::uint16_t mz = 0;
        std::uint32_t pe = 0, sig = 0;
        // The offset of the PE header is read from 0x3C, and the signature there must read "PE"
        // followed by two zero bytes.
        if (!src_.U16(0, mz) || mz != 0x5A4D || !src_.U32(0x3C, pe) || !src_.U32(pe, sig)) return false;
        if (sig != 0x00004550) return false;
        std::uint16_t sections = 0, optSize = 0, magic = 0;
        const std::uint64_t coff = std::uint64_t{pe} + 4;
        // The COFF header follows the 4-byte signature; the section count is at +2 and the
        // optional header's size at +16.
        if (!src_.U16(coff + 2, sections) || !src_.U16(coff + 16, optSize)) return false;
        const std::uint64_t opt = coff + 20;
        if (!src_.U16(opt, magic)) return false;
        std::uint32_t countAt = 0, dirsAt = 0;
        if (magic == kPe32) countAt = 92, dirsAt = 96;
        else if (magic == kPe32Plus) countAt = 108, dirsAt = 112;
        else return false;
        std::uint32_t dirCount = 0, resRva = 0, resSize = 0;
        if (!src_.U32(opt + countAt, dirCount) || dirCount <= kResourceSlot) return false;
        // For PE32 the resource slot ends at 96 + 3 * 8 = 120, which must lie inside the optional
        // header.
        if (dirsAt + (kResourceSlot + 1) * 8 > optSize) return false;
        if (!src_.U32(opt + dirsAt + kResourceSlot * 8, resRva) ||
            !src_.U32(opt + dirsAt + kResourceSlot * 8 + 4, resSize))
            return false;
        if (resRva == 0) return false;
        if (sections > kMaxSections) return false;
        const std::uint64_t table = opt + optSize;
        if (!src_.Holds(table, std::uint64_t{sections} * 40)) return false;
        const std::string s = src_.Bytes(table, std::size_t{sections} * 40);
        for (std::size_t i = 0; i < sections; ++i) {
            // Each 40-byte section header holds its virtual size at 8, its address at 12, its raw
            // size at 16 and its file offset at 20.
            const std::uint32_t vsize = Le32(s, i * 40 + 8), va = Le32(s, i * 40 + 12);
            const std::uint32_t rawSize = Le32(s, i * 40 + 16), raw = Le32(s, i * 40 + 20);
            sections_.push_back({va, vsize > rawSize ? vsize : rawSize, raw, rawSize});
        }
        std::uint64_t root = 0;
        // The root must hold at least the 16-byte directory header.
        if (!Map(resRva, 16, root)) return false;
        root_ = root;
        return true;
    }

    // The file offset of size bytes at rva, all inside one section's data.
    bool Map(std::uint32_t rva, std::uint32_t size, std::uint64_t& offset) const {
        // The first section whose span contains the RVA decides; the bytes must end within its raw
        // data. For example va 0x1000, raw 0x400, rawSize 0x200, rva 0x1100 and size 0x80 give
        // into 0x100, which fits because 0x180 <= 0x200, and the offset is 0x500.
        for (const Section& sec : sections_) {
            if (rva < sec.va || rva - sec.va >= sec.span) continue;
            const std::uint64_t into = rva - sec.va;
            if (into + size > sec.rawSize) return false;
            offset = std::uint64_t{sec.raw} + into;
            return src_.Holds(offset, size);
        }
        return false;
    }

    IconSource& src_;
    std::vector<Section> sections_;
    std::uint64_t root_ = 0;
    bool ok_ = false;
};

} // namespace

int PeIconCount(IconSource& src) {
    PeFile pe(src);
    std::uint32_t groups = 0;
    if (!pe.ok() || !pe.TypeDirectory(kGroupIconType, groups)) return 0;
    // Both named and id groups are counted.
    return static_cast<int>(pe.Count(groups));
}

std::optional<IconImage> PeReadIcon(IconSource& src, int index) {
    PeFile pe(src);
    std::uint32_t groups = 0, icons = 0;
    if (!pe.ok() || !pe.TypeDirectory(kGroupIconType, groups) || !pe.TypeDirectory(kIconType, icons))
        return std::nullopt;
    const std::vector<DirEntry> entries = pe.Entries(groups);
    const DirEntry* group = nullptr;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) < entries.size()) group = &entries[static_cast<std::size_t>(index)];
    } else {
        for (const DirEntry& e : entries)
            if (!(e.name & kNamed) && static_cast<std::int64_t>(e.name) == -static_cast<std::int64_t>(index)) {
                group = &e;
                break;
            }
    }
    if (!group) return std::nullopt;
    const std::string groupData = pe.Data(*group, MaxIconDirBytes);
    const std::vector<DirEntry> images = pe.Entries(icons);
    // An icon id with no matching icon resource gives empty data.
    return DecodeGroupIcon(groupData, [&](std::uint16_t id) -> std::string {
        for (const DirEntry& e : images)
            if (!(e.name & kNamed) && e.name == id) return pe.Data(e, MaxIconImageBytes);
        return {};
    });
}

} // namespace plat
