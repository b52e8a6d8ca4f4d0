// The JPEG decoder over any photo file: a picture or a null image, never a
// crash.
#include "jpeg.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const plat::Bytes bytes(reinterpret_cast<const char*>(data), size);
    const QImage image = plat::DecodeJpeg(bytes);
    if (!image.isNull()) (void)image.pixel(image.width() - 1, image.height() - 1);
    return 0;
}
