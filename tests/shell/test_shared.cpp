#include "fakeseam.h"
#include "registry.h"
#include "tempdir.h"
#include "shell/unit_shared.h"

#include <gtest/gtest.h>

using testing_support::TempDir;

// Only a ten-character dd.MM.yyyy text parses, once surrounding whitespace is trimmed; short
// years, one-digit days, other separators and impossible days such as 31.02 all give -1, while a
// real leap day such as 29.02.2024 parses.
TEST(TekstNaDate, OnlyExactTenCharacterDates) {
    const double d15 = plat::EncodeDate(1974, 12, 15);
    struct Case {
        QString text;
        double value;
    } cases[] = {
        {QStringLiteral("15.12.1974"), d15},       {QStringLiteral(" 15.12.1974 "), d15},
        {QStringLiteral("\t15.12.1974\r\n"), d15}, {QStringLiteral("15.12.74"), -1},
        {QStringLiteral("1.12.1974"), -1},         {QString(), -1},
        {QStringLiteral("31.02.2000"), -1},        {QStringLiteral("15-12-1974"), -1},
        {QStringLiteral("1.1.1974 x"), -1},        {QStringLiteral("29.02.2024"), plat::EncodeDate(2024, 2, 29)},
    };
    for (const Case& c : cases) EXPECT_EQ(TekstNaDate(c.text), c.value) << c.text.toStdString();
}

// Whatever separator and short format were set before, the parse still reads dots and leaves
// ShortDateFormat set to dd.MM.yyyy.
TEST(TekstNaDate, SetsTheFormatItself) {
    plat::formatSettings().DateSeparator = QLatin1Char('/');
    plat::formatSettings().ShortDateFormat = QStringLiteral("M/d/yyyy");
    EXPECT_EQ(TekstNaDate(QStringLiteral("15.12.1974")), plat::EncodeDate(1974, 12, 15));
    EXPECT_EQ(plat::formatSettings().ShortDateFormat, QStringLiteral("dd.MM.yyyy"));
}

TEST(SharedTexts, DigitsPaddingAndWordSwap) {
    EXPECT_EQ(DwieCyfry(0), QStringLiteral("00"));
    EXPECT_EQ(DwieCyfry(9), QStringLiteral("09"));
    EXPECT_EQ(DwieCyfry(10), QStringLiteral("10"));
    EXPECT_EQ(DwieCyfry(123), QStringLiteral("123"));

    // Both padders cut or space-fill to exactly width characters, so width 0 gives an empty text.
    struct Pad {
        QString text;
        int width;
        QString out;
    } pads[] = {
        {QStringLiteral("ab"), 5, QStringLiteral("ab   ")},
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {QStringLiteral("abcd"), 4, QStringLiteral("abcd")},
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const Pad& p : pads) {
        EXPECT_EQ(Dopelnij(p.text, p.width), p.out);
        EXPECT_EQ(DopelnijBajty(p.text.toStdString(), p.width), p.out.toStdString());
    }

    // The first word goes behind the rest and the result always ends in a space; outer spaces are
    // dropped, but a double space inside leaves an empty word, so "Jan  Kowalski" starts with a
    // space.
    struct Swap {
        QString in, out;
    } swaps[] = {
        {QStringLiteral("Jan Maria Kowalski"), QStringLiteral("Maria Kowalski Jan ")},
        {QStringLiteral("Kowalski"), QStringLiteral("Kowalski ")},
        {QStringLiteral("  Jan Kowalski  "), QStringLiteral("Kowalski Jan ")},
        {QString(), QStringLiteral(" ")},
        {QStringLiteral("Jan  Kowalski"), QStringLiteral(" Kowalski Jan ")},
    };
    for (const Swap& s : swaps) EXPECT_EQ(PrzestawSlowa(s.in), s.out) << s.in.toStdString();
}

class Autostart : public ::testing::Test {
protected:
    static QString runValue() {
        plat::TRegistry r;
        r.RootKey = plat::HKEY_CURRENT_USER;
        if (!r.OpenKey(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"), false))
            return QStringLiteral("<no key>");
        return r.ValueExists(QStringLiteral("Kestrova")) ? r.ReadString(QStringLiteral("Kestrova"))
                                                         : QStringLiteral("<none>");
    }
    testing_support::TempRegistry registry;
};

// Mode 0 queries and returns true only when the value matches, mode 1 adds without overwriting,
// mode 2 removes, and mode 7 changes nothing.
TEST_F(Autostart, AddQueryRemove) {
    const QString me = QStringLiteral("/opt/Kestrova/Kestrova");
    EXPECT_FALSE(UstawAutostart(0, me));
    EXPECT_EQ(runValue(), QStringLiteral("<none>")) << "the query creates the key";
    EXPECT_FALSE(UstawAutostart(1, me));
    EXPECT_EQ(runValue(), me);
    EXPECT_TRUE(UstawAutostart(0, me));
    EXPECT_FALSE(UstawAutostart(1, QStringLiteral("/elsewhere/Kestrova")));
    EXPECT_EQ(runValue(), me) << "an existing value is never overwritten";
    EXPECT_FALSE(UstawAutostart(7, me));
    EXPECT_EQ(runValue(), me);
    EXPECT_FALSE(UstawAutostart(2, me));
    EXPECT_EQ(runValue(), QStringLiteral("<none>"));
}

// A value that differs only in letter case counts as pointing elsewhere, so the query deletes it.
TEST_F(Autostart, AQueryDeletesAValuePointingElsewhereEvenInOtherCase) {
    UstawAutostart(1, QStringLiteral("/OPT/KESTROVA/KESTROVA"));
    EXPECT_FALSE(UstawAutostart(0, QStringLiteral("/opt/Kestrova/Kestrova")));
    EXPECT_EQ(runValue(), QStringLiteral("<none>"));
}
