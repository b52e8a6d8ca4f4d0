/*
 * Parses icon directories, ranks their entries and turns one image's bytes into pixels.
 * ParseIconDirectory yields the entries, BestIconEntry picks one index, and DecodeIconImage either
 * keeps a PNG stream whole after checking the size in its IHDR, or decodes a bitmap header,
 * palette, colour rows and AND mask into top-down 0xAARRGGBB pixels. DecodeGroupIcon chains the
 * three for group resources, fetching the chosen image's data through a callback.
 */
#include "iconimage.h"

#include <cstdlib>
#include <tuple>

namespace plat {

namespace {

// No bounds check here: the caller must make sure at + 1 (at + 3 for Le32 and Be32) lies inside d.
std::uint32_t Le16(std::string_view d, std::size_t at) {
    return static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8);
}
std::uint32_t Le32(std::string_view d, std::size_t at) { return Le16(d, at) | (Le16(d, at + 2) << 16); }
std::uint32_t Be32(std::string_view d, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 8) |
           static_cast<unsigned char>(d[at + 3]);
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// An entry whose bit count is 0 falls back on its colour count: 2 gives 1 bit, 16 gives 4, any
// other count gives 8.
int BitsOf(const IconDirEntry& e) {
    if (e.bitCount > 0) return e.bitCount;
    if (e.colours == 2) return 1;
    if (e.colours == 16) return 4;
    return 8;
}

// Value of the bits of v under mask, scaled to 0 .. 255.
std::uint32_t Channel(std::uint32_t v, std::uint32_t mask) {
    // A zero mask would also make the shift loop below run forever.
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    const std::uint32_t raw = (v >> shift) & mask;
    // Rounded scaling of a field of n bits to 0 .. 255: with mask 0x7C00 the shift is 10 and the
    // mask 0x1F, so raw 31 gives 255 and raw 16 gives (16 * 255 + 15) / 31 = 132.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(raw) * 255 + mask / 2) / mask);
}

std::optional<IconImage> KeepPng(std::string_view data) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (data.size() < 24 || data.substr(12, 4) != "IHDR") return std::nullopt;
    // Width and height are big-endian at bytes 16 and 20. A PNG larger than MaxPngIconSide is
    // refused rather than handed on.
    const std::uint32_t w = Be32(data, 16), h = Be32(data, 20);
    if (w == 0 || h == 0 || w > MaxPngIconSide || h > MaxPngIconSide) return std::nullopt;
    IconImage img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    // The whole given range is kept, including any bytes after the PNG's end.
    img.png.assign(data.data(), data.size());
    return img;
}

} // namespace

std::vector<IconDirEntry> ParseIconDirectory(std::string_view data, bool groupResource) {
    std::vector<IconDirEntry> out;
    if (data.size() < 6 || Le16(data, 0) != 0 || Le16(data, 2) != 1) return out;
    const std::size_t count = Le16(data, 4);
    const std::size_t step = groupResource ? 14 : 16;
    // The count is capped by what the data holds: 46 bytes with 16-byte entries fit 2 entries, so
    // a stated count of 5 yields 2.
    const std::size_t fits = (data.size() - 6) / step;
    out.reserve(count < fits ? count : fits);
    for (std::size_t i = 0; i < count && i < fits; ++i) {
        const std::size_t at = 6 + i * step;
        IconDirEntry e;
        e.width = static_cast<unsigned char>(data[at]);
        e.height = static_cast<unsigned char>(data[at + 1]);
        if (e.width == 0) e.width = 256;
        if (e.height == 0) e.height = 256;
        e.colours = static_cast<unsigned char>(data[at + 2]);
        e.bitCount = static_cast<int>(Le16(data, at + 6));
        e.bytes = Le32(data, at + 8);
        // The last field of an entry is a 16-bit resource number in a group and a 32-bit file
        // offset in a .ico file.
        if (groupResource) e.id = static_cast<std::uint16_t>(Le16(data, at + 12));
        else e.offset = Le32(data, at + 12);
        out.push_back(e);
    }
    return out;
}

int BestIconEntry(const std::vector<IconDirEntry>& entries) {
    // A larger image shrinks to 32 x 32 cleanly, a smaller one grows
    // blurred: every size of 32 or more comes before every smaller one, the
    // nearest first; the colours decide only between equal sizes (a file's
    // bit count cannot outweigh a size).
    auto key = [](const IconDirEntry& e) {
        const int side = e.width > e.height ? e.width : e.height;
        // Example: 48x48 at 8 bits, 32x32 at 4 bits and 16x16 at 32 bits give keys (false, 16,
        // -8), (false, 0, -4) and (true, 16, -32); false sorts before true, so the 32x32 entry
        // wins.
        return std::make_tuple(side < 32, side >= 32 ? side - 32 : 32 - side, -BitsOf(e));
    };
    int best = -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (best < 0 || key(entries[i]) < key(entries[static_cast<std::size_t>(best)])) best = static_cast<int>(i);
    return best;
}

std::optional<IconImage> DecodeIconImage(std::string_view data) {
    if (data.substr(0, kPngSignature.size()) == kPngSignature) return KeepPng(data);
    // 12 bytes is the smallest header, the core one; anything shorter cannot be a bitmap.
    if (data.size() < 12) return std::nullopt;
    const std::uint32_t headerSize = Le32(data, 0);
    long width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0, clrUsed = 0;
    std::size_t paletteEntry = 4;
    // Core header: 16-bit width and height, and 3-byte palette entries; info headers of 40 to 124
    // bytes use signed 32-bit fields and 4-byte entries.
    if (headerSize == 12) {
        width = static_cast<long>(Le16(data, 4));
        height = static_cast<long>(Le16(data, 6));
        bits = Le16(data, 10);
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (data.size() < headerSize) return std::nullopt;
        // The int32 cast keeps a negative height negative, so it fails the size check below
        // instead of growing huge.
        width = static_cast<std::int32_t>(Le32(data, 4));
        height = static_cast<std::int32_t>(Le32(data, 8));
        bits = Le16(data, 14);
        compression = Le32(data, 16);
        clrUsed = Le32(data, 32);
    } else {
        return std::nullopt;
    }
    // The height counts the colour bitmap and the mask.
    height /= 2;
    // A 32x32 image stores height 64, which halves to 32; a stored height of 1 halves to 0 and is
    // refused.
    if (width <= 0 || height <= 0 || width > MaxIconSide || height > MaxIconSide) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;

    std::size_t at = headerSize;
    std::uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    // With compression 3 the channels come from masks, allowed only for 16 and 32 bits; any other
    // nonzero compression is refused.
    if (compression == 3) {
        if (bits != 16 && bits != 32) return std::nullopt;
        // A header of at least 52 bytes carries the masks itself; a shorter one is followed by 12
        // bytes of masks, which the palette and pixels then come after.
        if (headerSize >= 52) {
            rMask = Le32(data, 40);
            gMask = Le32(data, 44);
            bMask = Le32(data, 48);
            if (headerSize >= 56) aMask = Le32(data, 52);
        } else {
            if (data.size() < at + 12) return std::nullopt;
            rMask = Le32(data, at);
            gMask = Le32(data, at + 4);
            bMask = Le32(data, at + 8);
            at += 12;
        }
    } else if (compression != 0) {
        return std::nullopt;
    } else if (bits == 16) {
        rMask = 0x7C00;
        gMask = 0x03E0;
        bMask = 0x001F;
    }

    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        const std::uint32_t full = 1u << bits;
        // A clrUsed of 0 means a full palette. More entries than the depth can index (up to 256)
        // are skipped in the data but not kept; palette slots the file leaves out stay opaque
        // black.
        const std::uint32_t stored = clrUsed == 0 ? full : clrUsed;
        if (stored > 256) return std::nullopt;
        if (data.size() < at + stored * paletteEntry) return std::nullopt;
        palette.resize(full, 0xFF000000u);
        for (std::uint32_t i = 0; i < stored && i < full; ++i) {
            const std::size_t p = at + i * paletteEntry;
            // Palette entries are stored blue, green, red; the fourth byte of a 4-byte entry is
            // ignored.
            palette[i] = 0xFF000000u | (static_cast<unsigned char>(data[p + 2]) << 16) |
                         (static_cast<unsigned char>(data[p + 1]) << 8) | static_cast<unsigned char>(data[p]);
        }
        at += stored * paletteEntry;
    }

    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // Rows are padded to 4 bytes: 20 pixels at 4 bits take (80 + 31) / 32 * 4 = 12 bytes, and
    // their mask row takes 4.
    const std::size_t stride = ((w * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((w + 31) / 32) * 4;
    // The colour rows must all be present; only the mask may be missing.
    if (data.size() < at + stride * h) return std::nullopt;
    // Some writers leave the mask out of 32-bit images; then nothing is masked.
    const bool hasMask = data.size() >= at + stride * h + maskStride * h;
    const std::size_t maskAt = at + stride * h;

    IconImage img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.argb.resize(w * h);
    bool anyAlpha = false;
    for (std::size_t y = 0; y < h; ++y) {
        const std::size_t row = at + (h - 1 - y) * stride; // rows are stored bottom-up
        for (std::size_t x = 0; x < w; ++x) {
            std::uint32_t c = 0;
            switch (bits) {
            case 1: c = palette[(static_cast<unsigned char>(data[row + x / 8]) >> (7 - x % 8)) & 1u]; break;
            // In a 4-bit row the even pixel is the high nibble.
            case 4: c = palette[(static_cast<unsigned char>(data[row + x / 2]) >> (x % 2 ? 0 : 4)) & 0xFu]; break;
            case 8: c = palette[static_cast<unsigned char>(data[row + x])]; break;
            case 16: {
                const std::uint32_t v = Le16(data, row + x * 2);
                c = 0xFF000000u | (Channel(v, rMask) << 16) | (Channel(v, gMask) << 8) | Channel(v, bMask);
                break;
            }
            case 24: {
                const std::size_t p = row + x * 3;
                c = 0xFF000000u | (static_cast<unsigned char>(data[p + 2]) << 16) |
                    (static_cast<unsigned char>(data[p + 1]) << 8) | static_cast<unsigned char>(data[p]);
                break;
            }
            case 32: {
                const std::uint32_t v = Le32(data, row + x * 4);
                if (compression == 3) {
                    const std::uint32_t a = aMask ? Channel(v, aMask) : 0;
                    c = (a << 24) | (Channel(v, rMask) << 16) | (Channel(v, gMask) << 8) | Channel(v, bMask);
                } else {
                    c = v;
                }
                // Any nonzero alpha byte marks the image as carrying real alpha.
                if (c >> 24) anyAlpha = true;
                break;
            }
            }
            img.argb[y * w + x] = c;
        }
    }
    // A 32-bit image with an alpha channel ignores the mask; one whose
    // alpha is all zero is opaque where the mask says so.
    const bool useAlpha = bits == 32 && anyAlpha;
    for (std::size_t y = 0; y < h; ++y) {
        const std::size_t mrow = maskAt + (h - 1 - y) * maskStride;
        for (std::size_t x = 0; x < w; ++x) {
            std::uint32_t& c = img.argb[y * w + x];
            if (useAlpha) continue;
            // A set mask bit makes the pixel fully transparent, colour included; otherwise its
            // alpha is forced to 255, so palette, 16- and 24-bit pixels become opaque.
            const bool transparent = hasMask && ((static_cast<unsigned char>(data[mrow + x / 8]) >> (7 - x % 8)) & 1u);
            c = transparent ? 0u : (c | 0xFF000000u);
        }
    }
    return img;
}

} // namespace plat

namespace plat {
std::optional<IconImage> DecodeGroupIcon(std::string_view groupData,
                                         const std::function<std::string(std::uint16_t id)>& imageById) {
    const std::vector<IconDirEntry> entries = ParseIconDirectory(groupData, true);
    const int best = BestIconEntry(entries);
    if (best < 0) return std::nullopt;
    const std::string data = imageById(entries[static_cast<std::size_t>(best)].id);
    // An empty string from imageById means the image is missing, and the icon is refused.
    if (data.empty()) return std::nullopt;
    return DecodeIconImage(data);
}
} // namespace plat
