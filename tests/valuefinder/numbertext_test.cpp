/*
 * Checks how text turns into numbers. NumberFromText reads the leading decimal number, truncates
 * it toward zero and reports whether one was found. AddressFromText and ByteFromText keep only the
 * low 32 or 8 bits of that number.
 */
#include "numbertext.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The results expected when a number lies beyond the int64 range and is clamped to the nearest
// end.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// One row: the input text, the value expected back, and whether a number should be reported found.
struct NumberCase {
    const char* text;
    std::int64_t value;
    bool found;
};

class NumberFromTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFromTextTest, ReadsTheLeadingDecimalNumberTruncatedTowardZero) {
    const NumberCase& c = GetParam();
    // Starts as the opposite of the expected flag, so the check below fails unless NumberFromText
    // actually writes it.
    bool found = !c.found;
    EXPECT_EQ(qvn::NumberFromText(QString::fromUtf8(c.text), &found), c.value) << "text: [" << c.text << "]";
    EXPECT_EQ(found, c.found) << "text: [" << c.text << "]";
}

// Rows cover signs, leading white space, fractions, exponents and clamping. For example, "1.999e2"
// is 199.9 and truncates to 199, and "1e" stops at the bare "e" to give 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberFromTextTest,
    ::testing::Values(NumberCase{"  12abc", 12, true}, NumberCase{"-7.9", -7, true}, NumberCase{"1e3", 1000, true},
                      NumberCase{"1,5", 1, true}, NumberCase{".5", 0, true}, NumberCase{"", 0, false},
                      NumberCase{"x12", 0, false}, NumberCase{"12.9", 12, true}, NumberCase{"-3.7", -3, true},
                      NumberCase{"+5", 5, true}, NumberCase{"5.", 5, true}, NumberCase{".", 0, false},
                      NumberCase{"-", 0, false}, NumberCase{"- 5", 0, false}, NumberCase{"\t\n 7", 7, true},
                      NumberCase{"1e", 1, true}, NumberCase{"1e+", 1, true}, NumberCase{"1E+2", 100, true},
                      NumberCase{"2.5e1", 25, true}, NumberCase{"0.05e3", 50, true}, NumberCase{"1e-1", 0, true},
                      NumberCase{"-0.9", 0, true}, NumberCase{"007", 7, true}, NumberCase{"1.999e2", 199, true},
                      NumberCase{"123456789012345678", 123456789012345678, true},
                      // Exact to the last digit, where a double would round.
                      NumberCase{"9007199254740993", 9007199254740993, true},
                      NumberCase{"9223372036854775807", kMax, true}, NumberCase{"-9223372036854775808", kMin, true},
                      // Beyond the range: the nearest end.
                      NumberCase{"9223372036854775808", kMax, true}, NumberCase{"-9223372036854775809", kMin, true},
                      NumberCase{"1e30", kMax, true}, NumberCase{"-1e30", kMin, true},
                      NumberCase{"1e999999999999", kMax, true}, NumberCase{"1e-999999999999", 0, true}));

TEST(TypedNumberLowBits, AddressKeepsLow32BitsAndByteLow8Bits) {
    struct Case {
        const char* text;
        std::int32_t address;
        std::uint8_t byte;
    };
    // Each row gives the expected address and byte. Because 200 ≡ -56 ≡ 456 mod 256, all three
    // yield the byte 0xC8. 2147483648 wraps to the int32 minimum, and 4294967296 wraps to 0.
    const Case cases[] = {
        {"300", 300, 44},
        {"-1", -1, 0xFF},
        {"255", 255, 0xFF},
        {"256", 256, 0},
        {"200", 200, 0xC8},
        {"-56", -56, 0xC8},
        {"456", 456, 0xC8},
        {"4294967296", 0, 0},
        {"4294967295", -1, 0xFF},
        {"2147483648", std::numeric_limits<std::int32_t>::min(), 0},
        {"3.9", 3, 3},
        {"abc", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qvn::AddressFromText(QString::fromLatin1(c.text)), c.address) << c.text;
        EXPECT_EQ(qvn::ByteFromText(QString::fromLatin1(c.text)), c.byte) << c.text;
    }
}

} // namespace
