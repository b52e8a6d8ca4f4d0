#pragma once
// One image of an icon as icon files keep it: the directory that lists an
// icon's images, the choice of the image shown at 32 x 32, and the
// decoding of a bitmap image with its mask into pixels. PNG-compressed
// images are handed on as they are, for the picture side to decode.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // top row first, 0xAARRGGBB, not premultiplied
    std::string png;                 // the whole PNG stream when the image is one

    bool IsPng() const { return !png.empty(); }
};

// Limits that keep a lying file from costing time or memory.
constexpr int MaxIconSide = 256;                      // bitmap images
constexpr int MaxPngIconSide = 1024;                  // PNG images, as their header states
constexpr std::uint32_t MaxIconImageBytes = 4u << 20; // one image's data
constexpr std::uint32_t MaxIconDirBytes = 1u << 20;   // one icon directory

struct IconDirEntry {
    int width = 0; // 0 in the directory stands for 256
    int height = 0;
    int colours = 0;
    int bitCount = 0;
    std::uint32_t bytes = 0;  // size of the image data
    std::uint32_t offset = 0; // .ico: where the image starts in the file
    std::uint16_t id = 0;     // icon resource: the image's resource number
};

// The entries of an icon directory: the 6-byte header (reserved 0, type 1,
// count) and 16-byte entries in a .ico file or 14-byte ones in an icon
// group resource. Empty when the header is not an icon's; entries that do
// not fit are left out.
std::vector<IconDirEntry> ParseIconDirectory(std::string_view data, bool groupResource);

// The entry shown in a 32 x 32 image list: the smallest size of 32 or more
// (32 itself first), else the largest smaller one; among equal sizes the
// most colours. The size is the longer side. -1 for none.
int BestIconEntry(const std::vector<IconDirEntry>& entries);

// A bitmap image (core or info header, 1, 4, 8, 16, 24 or 32 bits, with
// its AND mask) into pixels, or a PNG image kept whole. Nothing for data
// that is neither or that does not fit its own header.
std::optional<IconImage> DecodeIconImage(std::string_view data);

} // namespace plat

#include <functional>
namespace plat {
// An icon kept as a group resource: its directory picks the image, whose
// data imageById fetches (empty when there is none).
std::optional<IconImage> DecodeGroupIcon(std::string_view groupData,
                                         const std::function<std::string(std::uint16_t id)>& imageById);
} // namespace plat
