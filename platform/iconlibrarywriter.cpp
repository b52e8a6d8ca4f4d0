/*
 * Builds a minimal 32-bit PE file that holds only a resource section. IconImageData turns each
 * pixel image into a bitmap with a 40-byte header, 32-bit BGRA rows and an AND mask.
 * BuildIconLibrary pairs each bitmap with a one-entry group directory and lays out the resource
 * tree, with the blobs appended at 8-byte alignment. It puts that section behind hand-written DOS,
 * COFF and optional headers in one 0x200-byte block. Image k and group k both get resource number
 * k + 1, so each group names its image by the same number.
 */
#include "iconlibrarywriter.h"

#include <stdexcept>

namespace plat {

namespace {

void Put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}
// Rounds n up to a multiple of a: Align(300, 0x200) is 512.
std::size_t Align(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }

// Data entries store kSectionRva plus their offset inside the section, because they hold addresses
// in memory, not file offsets.
constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::size_t kFileAlign = 0x200;

// A bitmap icon image: info header, bottom-up BGRA rows, the AND mask.
std::string IconImageData(const IconImage& img) {
    // Throws std::invalid_argument for a PNG image, a side outside 1 .. MaxIconSide, or a pixel
    // count that does not match the size.
    if (img.IsPng() || img.width <= 0 || img.height <= 0 || img.width > MaxIconSide || img.height > MaxIconSide ||
        img.argb.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height))
        throw std::invalid_argument("icon library image");
    const std::size_t w = static_cast<std::size_t>(img.width), h = static_cast<std::size_t>(img.height);
    const std::size_t maskStride = (w + 31) / 32 * 4;
    std::string d(40 + w * h * 4 + maskStride * h, '\0');
    Put32(d, 0, 40);
    Put32(d, 4, static_cast<std::uint32_t>(w));
    // The stored height counts colour rows and mask rows; DecodeIconImage halves it again.
    Put32(d, 8, static_cast<std::uint32_t>(h * 2));
    Put16(d, 12, 1);
    Put16(d, 14, 32);
    // Size of the pixel data: a 32x32 image takes 4096 colour bytes plus 128 mask bytes, 4224.
    Put32(d, 20, static_cast<std::uint32_t>(w * h * 4 + maskStride * h));
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t c = img.argb[y * w + x];
            const std::size_t row = h - 1 - y;
            // Put32 writes little-endian, so 0xAARRGGBB lands in the file as blue, green, red,
            // alpha.
            Put32(d, 40 + (row * w + x) * 4, c);
            // The mask marks only pixels whose alpha is 0. DecodeIconImage ignores the mask when
            // any alpha is nonzero, but an image that is transparent throughout still reads back
            // transparent through its mask.
            if ((c >> 24) == 0) {
                const std::size_t m = 40 + w * h * 4 + row * maskStride + x / 8;
                d[m] = static_cast<char>(d[m] | (0x80 >> (x % 8)));
            }
        }
    return d;
}

} // namespace

std::string BuildIconLibrary(const std::vector<IconImage>& icons) {
    const std::size_t n = icons.size();
    // An empty list is refused, and the cap keeps the count within the 16-bit entry counts of the
    // directories.
    if (n == 0 || n > 0x7FFF) throw std::invalid_argument("icon library size");
    std::vector<std::string> images, groups;
    for (std::size_t k = 0; k < n; ++k) {
        images.push_back(IconImageData(icons[k]));
        // A group holds a 6-byte header (reserved 0, type 1, count 1) and one 14-byte entry.
        std::string g(6 + 14, '\0');
        Put16(g, 2, 1);
        Put16(g, 4, 1);
        // A side of 256 goes into the byte as 0, which ParseIconDirectory reads back as 256.
        g[6] = static_cast<char>(icons[k].width >= 256 ? 0 : icons[k].width);
        g[7] = static_cast<char>(icons[k].height >= 256 ? 0 : icons[k].height);
        Put16(g, 10, 1);
        Put16(g, 12, 32);
        Put32(g, 14, static_cast<std::uint32_t>(images.back().size()));
        Put16(g, 18, static_cast<std::uint32_t>(k + 1));
        groups.push_back(std::move(g));
    }

    // The resource tree: root, the two type directories, a language
    // directory per resource, the data entries, then the data.
    const std::size_t typeDirSize = 16 + n * 8;
    // For n = 2: each type directory takes 32 bytes, so the icon one starts at 32, the group one
    // at 64, the language ones at 96, the data entries at 192 and the data at 256.
    const std::size_t rootAt = 0, iconDirAt = 32, groupDirAt = iconDirAt + typeDirSize;
    const std::size_t langAt = groupDirAt + typeDirSize; // 2n directories of 24 bytes
    const std::size_t entryAt = langAt + 2 * n * 24;     // 2n data entries of 16 bytes
    std::size_t dataAt = entryAt + 2 * n * 16;
    std::string rsrc(dataAt, '\0');
    // Each directory has a 16-byte header whose id-entry count sits at offset 14; its 8-byte
    // entries follow it.
    auto directory = [&](std::size_t at, std::uint16_t ids) { Put16(rsrc, at + 14, ids); };
    directory(rootAt, 2);
    Put32(rsrc, rootAt + 16, 3);
    // The high bit marks an entry that leads to a subdirectory; offsets count from the start of
    // the section.
    Put32(rsrc, rootAt + 20, 0x80000000u | static_cast<std::uint32_t>(iconDirAt));
    Put32(rsrc, rootAt + 24, 14);
    Put32(rsrc, rootAt + 28, 0x80000000u | static_cast<std::uint32_t>(groupDirAt));
    directory(iconDirAt, static_cast<std::uint16_t>(n));
    directory(groupDirAt, static_cast<std::uint16_t>(n));
    for (std::size_t t = 0; t < 2; ++t) {
        const std::vector<std::string>& blobs = t == 0 ? images : groups;
        const std::size_t typeAt = t == 0 ? iconDirAt : groupDirAt;
        for (std::size_t k = 0; k < n; ++k) {
            // r numbers all 2n resources, the images first and then the groups, and picks each
            // one's language directory and data entry.
            const std::size_t r = t * n + k;
            const std::size_t lang = langAt + r * 24, entry = entryAt + r * 16;
            Put32(rsrc, typeAt + 16 + k * 8, static_cast<std::uint32_t>(k + 1));
            Put32(rsrc, typeAt + 20 + k * 8, 0x80000000u | static_cast<std::uint32_t>(lang));
            directory(lang, 1);
            Put32(rsrc, lang + 16, 0);
            // Without the high bit the language entry leads to a data entry, not a directory.
            Put32(rsrc, lang + 20, static_cast<std::uint32_t>(entry));
            // Each blob starts on an 8-byte boundary after what is already written.
            dataAt = Align(rsrc.size(), 8);
            rsrc.resize(dataAt, '\0');
            rsrc += blobs[k];
            Put32(rsrc, entry, kSectionRva + static_cast<std::uint32_t>(dataAt));
            Put32(rsrc, entry + 4, static_cast<std::uint32_t>(blobs[k].size()));
        }
    }

    // The section's size on disk is padded to the file alignment.
    const std::size_t rawSize = Align(rsrc.size(), kFileAlign);
    std::string file(kFileAlign, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    // The offset at 0x3C leads to the signature at 0x40, where KindOf looks.
    Put32(file, 0x3C, 0x40);
    file.replace(0x40, 4, std::string("PE\0\0", 4));
    // The COFF header takes 20 bytes and the optional header 224, and the one section header
    // follows them.
    const std::size_t coff = 0x44, opt = coff + 20, section = opt + 224;
    Put16(file, coff, 0x014C); // i386
    Put16(file, coff + 2, 1);  // one section
    Put16(file, coff + 16, 224);
    Put16(file, coff + 18, 0x2102); // executable, 32-bit, library
    Put16(file, opt, 0x10B);
    Put32(file, opt + 8, static_cast<std::uint32_t>(rawSize));
    Put32(file, opt + 20, kSectionRva);
    Put32(file, opt + 24, kSectionRva);
    Put32(file, opt + 28, 0x10000000u);
    Put32(file, opt + 32, 0x1000);
    Put32(file, opt + 36, kFileAlign);
    Put16(file, opt + 40, 4);
    Put16(file, opt + 48, 4);
    // The image size runs to the end of the section, rounded up to a 0x1000 page.
    Put32(file, opt + 56, kSectionRva + static_cast<std::uint32_t>(Align(rsrc.size(), 0x1000)));
    Put32(file, opt + 60, kFileAlign);
    Put16(file, opt + 68, 2);
    Put32(file, opt + 72, 0x100000);
    Put32(file, opt + 76, 0x1000);
    Put32(file, opt + 80, 0x100000);
    Put32(file, opt + 84, 0x1000);
    Put32(file, opt + 92, 16);
    // The third data-directory slot is set to the resource section's address and size.
    Put32(file, opt + 96 + 2 * 8, kSectionRva);
    Put32(file, opt + 96 + 2 * 8 + 4, static_cast<std::uint32_t>(rsrc.size()));
    file.replace(section, 8, std::string(".rsrc\0\0\0", 8));
    Put32(file, section + 8, static_cast<std::uint32_t>(rsrc.size()));
    Put32(file, section + 12, kSectionRva);
    Put32(file, section + 16, static_cast<std::uint32_t>(rawSize));
    Put32(file, section + 20, kFileAlign);
    Put32(file, section + 36, 0x40000040u); // initialised data, readable
    // With the section padded to rawSize, it starts in the file right at offset 0x200, as its
    // section header states.
    rsrc.resize(rawSize, '\0');
    return file + rsrc;
}

} // namespace plat
