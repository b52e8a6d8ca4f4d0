/*
 * Tests the CP1250 conversion: all 256 byte values survive bytes-to-text-to-bytes, bytes from 0x80
 * up match Qt's windows-1250 decoder (apart from five listed ones), Polish letters come back
 * unchanged, and text outside the code page is reported as unstorable and written as '?'.
 */
#include "cp1250.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace plat;

TEST(Cp1250, EveryByteSurvivesTheWidgetBoundary) {
    Bytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    bool ok = false;
    // The round trip must return the same 256 bytes and report success.
    EXPECT_EQ(toCp1250(fromCp1250(all), &ok), all);
    EXPECT_TRUE(ok);
}

TEST(Cp1250, DefinedBytesMatchTheSystemCodec) {
    QStringDecoder sys("windows-1250");
    // A Qt build without that codec skips the test rather than failing it.
    if (!sys.isValid()) GTEST_SKIP() << "no windows-1250 codec in this Qt";
    for (int b = 0x80; b < 256; ++b) {
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) continue;
        const char c = static_cast<char>(b);
        const QString expected = sys.decode(QByteArrayView(&c, 1));
        EXPECT_EQ(fromCp1250(Bytes(1, c)), expected) << "byte " << b;
    }
}

TEST(Cp1250, PolishLettersAndRefusals) {
    const QString polish = QStringLiteral("Zażółć gęślą jaźń ŁŚŻŹĆŃÓĘĄ");
    bool ok = false;
    const Bytes b = toCp1250(polish, &ok);
    EXPECT_TRUE(ok);
    // Each letter is one byte, so index 2 is the third letter of the phrase.
    EXPECT_EQ(static_cast<unsigned char>(b[2]), 0xBF); // ż
    EXPECT_EQ(fromCp1250(b), polish);

    struct Case {
        QString text;
        bool storable;
    } cases[] = {
        {QStringLiteral("€„”–"), true},
        {QStringLiteral("Ж"), false},
        {QStringLiteral("ñ"), false},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), false},
    };
    for (const Case& c : cases) {
        // isCp1250 and the ok flag of toCp1250 must agree for each case.
        EXPECT_EQ(isCp1250(c.text), c.storable) << c.text.toStdString();
        toCp1250(c.text, &ok);
        EXPECT_EQ(ok, c.storable);
    }
    EXPECT_EQ(toCp1250(QStringLiteral("aЖb")), "a?b");
}
