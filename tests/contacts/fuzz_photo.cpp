// The photo decoder over any photo file: the stored photo decoded for the
// photo area, and a chosen picture of either kind. A picture or a refusal,
// never a crash, a hang or unbounded memory.
#include "exceptions.h"
#include "jpeg.h"
#include "picture.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the kind the file name would claim.
    const bool jpeg = (data[0] & 1) == 0;
    const plat::Bytes bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    plat::JpegFault fault = plat::JpegFault::None;
    const QImage shown = plat::DecodeJpeg(bytes, QSize(133, 142), &fault);
    // A reason exactly when there is no picture.
    if (shown.isNull() == (fault == plat::JpegFault::None)) __builtin_trap();
    if (!shown.isNull()) (void)shown.pixel(shown.width() - 1, shown.height() - 1);
    try {
        const plat::Picture p = plat::PictureFromData(bytes, jpeg, QSize(133, 142), QStringLiteral("zdjecie"));
        (void)p.image.pixel(p.image.width() - 1, p.image.height() - 1);
    } catch (const plat::Exception&) {}
    return 0;
}
