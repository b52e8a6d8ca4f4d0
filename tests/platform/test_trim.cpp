#include "trim.h"

#include <gtest/gtest.h>

// Code 32 or less goes from both ends, nothing else: not the no-break
// space of code page 1250 (0xA0), not what lies inside.
TEST(Trim, OneRuleForTextsAndBytes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\t\r\na\x01", "a"},
        {std::string("\0x\0", 3), "x"},
        {"\x1F\x20", ""},
        {"", ""},
        {"\xA0"
         "a\xA0",
         "\xA0"
         "a\xA0"},
        {"\x7F"
         "a",
         "\x7F"
         "a"},
        {"a\x01"
         "b",
         "a\x01"
         "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(plat::Trim(std::string_view(c.in))), c.out);
        EXPECT_EQ(plat::Trim(QString::fromLatin1(c.in.data(), static_cast<qsizetype>(c.in.size()))),
                  QString::fromLatin1(c.out.data(), static_cast<qsizetype>(c.out.size())));
    }
    EXPECT_EQ(plat::Trim(QString(QChar(0x2003)) + QStringLiteral("a")), QString(QChar(0x2003)) + QStringLiteral("a"));
}
