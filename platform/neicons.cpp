#include "neicons.h"

#include <vector>

namespace plat {

namespace {

constexpr std::uint16_t kIconType = 0x8003;
constexpr std::uint16_t kGroupIconType = 0x800E;
constexpr std::uint16_t kIntegerId = 0x8000;
// The resource table is addressed by 16-bit offsets from the header.
constexpr std::size_t kMaxTable = 0x10000;
constexpr std::uint16_t kMaxShift = 16;

struct NeResource {
    std::uint16_t id; // with kIntegerId a number, else a name's offset
    std::uint64_t offset;
    std::uint64_t length;
};

std::uint16_t Le16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

// Icon groups and icons of the resource table, in table order.
bool ReadTable(IconSource& src, std::vector<NeResource>& groups, std::vector<NeResource>* icons) {
    std::uint16_t mz = 0, sig = 0, tableOffset = 0;
    std::uint32_t ne = 0;
    if (!src.U16(0, mz) || mz != 0x5A4D || !src.U32(0x3C, ne) || !src.U16(ne, sig) || sig != 0x454E) return false;
    if (!src.U16(std::uint64_t{ne} + 0x24, tableOffset)) return false;
    const std::uint64_t start = std::uint64_t{ne} + tableOffset;
    if (!src.Holds(start, 2)) return false;
    const std::uint64_t left = src.Size() - start;
    const std::string t = src.Bytes(start, static_cast<std::size_t>(left < kMaxTable ? left : kMaxTable));
    const std::uint16_t shift = Le16(t, 0);
    if (shift > kMaxShift) return false;
    std::size_t at = 2;
    // Every step moves forward inside the copied table, so a lying table ends.
    while (at + 2 <= t.size()) {
        const std::uint16_t type = Le16(t, at);
        if (type == 0) return true;
        if (at + 8 > t.size()) return false;
        const std::size_t count = Le16(t, at + 2);
        at += 8;
        if (count * 12 > t.size() - at) return false;
        std::vector<NeResource>* into = type == kGroupIconType ? &groups : type == kIconType ? icons : nullptr;
        for (std::size_t i = 0; i < count; ++i, at += 12) {
            if (!into) continue;
            into->push_back(
                {Le16(t, at + 6), std::uint64_t{Le16(t, at)} << shift, std::uint64_t{Le16(t, at + 2)} << shift});
        }
    }
    return false;
}

std::string Data(IconSource& src, const NeResource& r, std::uint32_t limit) {
    if (r.offset >= src.Size() || r.length == 0) return {};
    // The length is rounded up to the alignment; the file may end sooner.
    std::uint64_t n = r.length;
    if (n > src.Size() - r.offset) n = src.Size() - r.offset;
    if (n > limit) return {};
    return src.Bytes(r.offset, static_cast<std::size_t>(n));
}

} // namespace

int NeIconCount(IconSource& src) {
    std::vector<NeResource> groups;
    if (!ReadTable(src, groups, nullptr)) return 0;
    return static_cast<int>(groups.size());
}

std::optional<IconImage> NeReadIcon(IconSource& src, int index) {
    std::vector<NeResource> groups, icons;
    if (!ReadTable(src, groups, &icons)) return std::nullopt;
    const NeResource* group = nullptr;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) < groups.size()) group = &groups[static_cast<std::size_t>(index)];
    } else if (index > -static_cast<int>(kIntegerId)) {
        // A resource number, -1 to -32767; any lower index names none (and
        // is never negated: -INT_MIN does not exist).
        const auto id = static_cast<std::uint16_t>(kIntegerId | static_cast<std::uint16_t>(-index));
        for (const NeResource& g : groups)
            if (g.id == id) {
                group = &g;
                break;
            }
    }
    if (!group) return std::nullopt;
    return DecodeGroupIcon(Data(src, *group, MaxIconDirBytes), [&](std::uint16_t id) -> std::string {
        if (id >= kIntegerId) return {};
        for (const NeResource& r : icons)
            if (r.id == (kIntegerId | id)) return Data(src, r, MaxIconImageBytes);
        return {};
    });
}

} // namespace plat
