#pragma once
// JPEG pictures through libjpeg's version 6 interface.
#include "cp1250.h"

#include <QImage>
#include <QSize>
#include <cstddef>

namespace plat {

// A decoded picture whose pixel buffer would pass this many bytes is
// refused, and libjpeg may not use more than kJpegMemoryLimit for its own
// buffers (a progressive picture keeps all its coefficients), so data
// claiming huge dimensions cannot exhaust memory.
constexpr std::size_t kJpegPixelLimit = std::size_t(64) << 20;
constexpr std::size_t kJpegMemoryLimit = std::size_t(160) << 20;

// Why no picture came out.
enum class JpegFault {
    None,
    NoPicture, // not a whole JPEG picture: cut short, corrupt, not JPEG
    TooLarge,  // decoding it would pass the limits above
};

// A null image when the data is not a whole JPEG picture or is beyond the
// limits above; fault, when given, says which. CMYK and YCCK pictures come
// out as RGB (Adobe's files store the ink inverted).
QImage DecodeJpeg(const Bytes& data, JpegFault* fault = nullptr);
// Decoded at the smallest of libjpeg's scales (n/8) whose size is not
// below atLeast in both directions, full size when the picture is smaller:
// a picture shown small never needs its full-size buffer.
QImage DecodeJpeg(const Bytes& data, QSize atLeast, JpegFault* fault = nullptr);
// Baseline 24-bit JPEG of the given quality; empty when it cannot be made.
Bytes EncodeJpeg(const QImage& image, int quality);

} // namespace plat
