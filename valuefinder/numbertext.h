#pragma once
// How every number typed into the value finder is read: a decimal number
// (sign, digits, point, exponent) at the start of the text, truncated
// toward zero. Callers keep the low 32 bits for an address and the low
// 8 bits for a byte.
#include <QString>
#include <cstdint>

namespace qvn {

// *found (if given) tells whether the text starts with a number at all.
// A number beyond the 64-bit range gives the nearest end of the range.
std::int64_t NumberFromText(const QString& text, bool* found = nullptr);

// Low 32 bits, signed: 4294967296 gives 0, 4294967295 gives -1.
std::int32_t AddressFromText(const QString& text);
// Low 8 bits: 300 gives 44, -1 gives 0xFF.
std::uint8_t ByteFromText(const QString& text);

} // namespace qvn
