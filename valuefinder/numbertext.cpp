#include "numbertext.h"

#include <limits>
#include <string>

namespace qvn {
namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

std::int64_t NumberFromText(const QString& text, bool* found) {
    if (found) *found = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i].isSpace()) ++i;

    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // The significant digits of the mantissa, with the point's place among them.
    std::string digits;
    qsizetype intDigits = 0;
    bool anyDigit = false;
    while (i < n && isDigit(text[i])) {
        anyDigit = true;
        if (!digits.empty() || text[i] != QLatin1Char('0')) digits += char(text[i].unicode());
        ++i;
    }
    intDigits = static_cast<qsizetype>(digits.size());
    if (i < n && text[i] == QLatin1Char('.')) {
        qsizetype j = i + 1;
        bool fracDigit = false;
        std::string frac;
        qsizetype leadingFracZeros = 0;
        while (j < n && isDigit(text[j])) {
            fracDigit = true;
            if (digits.empty() && frac.empty() && text[j] == QLatin1Char('0')) ++leadingFracZeros;
            else frac += char(text[j].unicode());
            ++j;
        }
        if (anyDigit || fracDigit) {
            i = j;
            anyDigit = true;
            // Zeros right after the point of a number below 1 only move the point.
            intDigits -= leadingFracZeros;
            digits += frac;
        }
    }
    if (!anyDigit) return 0;
    if (found) *found = true;

    // Exponent: only when digits follow the "e" and its sign.
    long long exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-'))) {
            expNegative = text[j] == QLatin1Char('-');
            ++j;
        }
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j])) {
                // Past a million the number is out of range or zero anyway.
                if (exponent < 1000000) exponent = exponent * 10 + (text[j].unicode() - '0');
                ++j;
            }
            if (expNegative) exponent = -exponent;
        }
    }

    // The integer part: the first (intDigits + exponent) significant digits.
    const long long point = static_cast<long long>(intDigits) + exponent;
    if (digits.empty() || point <= 0) return 0;
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    bool overflow = point > 19;
    for (long long k = 0; k < point && !overflow; ++k) {
        const unsigned d = k < static_cast<long long>(digits.size()) ? unsigned(digits[size_t(k)] - '0') : 0u;
        if (value > (limit - d) / 10) overflow = true;
        else value = value * 10 + d;
    }
    if (overflow) return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    if (negative) return value == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(value);
    return static_cast<std::int64_t>(value);
}

std::int32_t AddressFromText(const QString& text) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(NumberFromText(text))));
}

std::uint8_t ByteFromText(const QString& text) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(NumberFromText(text)));
}

} // namespace qvn
