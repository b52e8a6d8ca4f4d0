// The numbers typed into the value finder: any text reads as a number or
// as none, and the address and byte forms are its low bits.
#include "cp1250.h"
#include "fuzzsupport.h"
#include "numbertext.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // As typed into an edit (any Unicode), and as read from a file (cp1250).
    const QString texts[] = {QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())),
                             plat::fromCp1250(bytes)};
    for (const QString& text : texts) {
        bool found = true;
        const std::int64_t n = qvn::NumberFromText(text, &found);
        if (!found) FUZZ_CHECK(n == 0);
        FUZZ_CHECK(qvn::NumberFromText(text) == n);
        FUZZ_CHECK(qvn::AddressFromText(text) == static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
        FUZZ_CHECK(qvn::ByteFromText(text) == static_cast<std::uint8_t>(n));
    }
    return 0;
}
