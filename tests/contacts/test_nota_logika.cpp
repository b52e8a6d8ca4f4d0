// The name-day table, the weekday and day-of-year counts, and upper case by
// code page 1250: no window, no GUI.
#include "contacts/nota_imieniny.h"
#include "contacts/nota_szukanie.h"
#include "datetime.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Test literals are UTF-8 source text, but the table and WielkieLitery work on code page 1250
// bytes, so every expected value goes through this conversion first.
plat::Bytes pl(const char* utf8) { return plat::toCp1250(QString::fromUtf8(utf8)); }

QString imiona(const plat::Bytes& b) { return plat::fromCp1250(b); }

TEST(TabelaImienin, HasEveryDayOfALeapYearInOrderInColumnsOf12) {
    // The table has 367 rows. Row 0 is empty, and rows 1 to 366 follow the days of a leap year,
    // which the loop checks by stepping a 2024 date one day at a time.
    const std::vector<plat::Bytes> t = nota::TabelaImienin();
    ASSERT_EQ(t.size(), 367u);
    EXPECT_EQ(t[0], "");
    plat::TDateTime d = plat::EncodeDate(2024, 1, 1);
    for (size_t i = 1; i < t.size(); ++i, d += 1) {
        const plat::Bytes& row = t[i];
        SCOPED_TRACE(row);
        // The first five bytes are the day's key, so row 1 must carry KluczImienin of 2024-01-01.
        // ASSERT stops at the first out-of-place row instead of reporting every later one.
        ASSERT_EQ(row.substr(0, 5), nota::KluczImienin(d));
        EXPECT_EQ(row[5], ' ');
        // Two names end at byte 30 (6 + 2 × 12) and six names end at byte 78. Up to five more
        // bytes may follow, and the check below requires them to be blanks.
        EXPECT_GE(row.size(), 30u);
        EXPECT_LE(row.size(), 83u);
        const auto names = nota::ImionaWiersza(row);
        EXPECT_GE(names.size(), 2u);
        EXPECT_LE(names.size(), 6u);
        for (size_t k = 0; k < names.size(); ++k) {
            // Left-aligned in its column, blank-filled to 12.
            const size_t col = 12 * (k + 1) - 6;
            // Name k starts at byte 12k + 6, just past the key and its blank: 6, 18, 30 and so on.
            EXPECT_NE(row[col], ' ');
            EXPECT_LE(names[k].size(), 12u);
            const std::string_view column = std::string_view(row).substr(col, 12);
            EXPECT_EQ(column.substr(0, names[k].size()), names[k]);
            // The rest of the 12-byte column holds only blanks, so a 12-letter name fills the
            // column and the next name follows with no blank between them.
            EXPECT_EQ(column.substr(names[k].size()).find_first_not_of(' '), std::string_view::npos);
            EXPECT_TRUE(plat::isCp1250(imiona(names[k])));
            for (const QChar c : imiona(names[k])) EXPECT_TRUE(c.isLetter());
        }
        // Nothing stands after the last name.
        const size_t end = 12 * (names.size() + 1) - 6;
        // end is the first byte after the last column, e.g. 78 for six names; a shorter row ends
        // inside its last column.
        if (end < row.size()) {
            EXPECT_EQ(row.find_first_not_of(' ', end), plat::Bytes::npos);
        }
    }
    EXPECT_EQ(d, plat::EncodeDate(2025, 1, 1));
}

// These rows are compared byte for byte. They include trailing blanks, a row with no trailing
// blank, and a full-width name running straight into the next.
TEST(TabelaImienin, TellingRowsStandAsTheyAre) {
    const std::vector<plat::Bytes> t = nota::TabelaImienin();
    const char* rows[] = {
        "01.01 Masław      Mieczysław  Maria       Mieszko ",
        "02.29 Swald       Lutosława   Roman         ",
        "11.01 Andrzej     Cezary      ",
        "03.01 Albin       Antonina    Feliks      Radosław    Eudoksja    Taida            ",
        "01.11 Aleksander  Feliks      Honorata    Matylda     Krzesimir",
        "03.24 Gabor       Gabriel     Marek       DzierzysławaKatarzyna   Maria            ",
    };
    for (const char* r : rows) {
        const plat::Bytes row = pl(r);
        EXPECT_NE(std::find(t.begin(), t.end(), row), t.end()) << r;
    }
}

TEST(TabelaImienin, NamesOfADay) {
    const std::vector<plat::Bytes> t = nota::TabelaImienin();
    const struct {
        int y, m, d;
        const char* names;
    } cases[] = {
        {2024, 1, 1, "Masław, Mieczysław, Maria, Mieszko"},
        {2024, 2, 29, "Swald, Lutosława, Roman"},
        {2024, 3, 1, "Albin, Antonina, Feliks, Radosław, Eudoksja, Taida"},
        {2023, 3, 1, "Albin, Antonina, Feliks, Radosław, Eudoksja, Taida"},
        {2024, 3, 24, "Gabor, Gabriel, Marek, Dzierzysława, Katarzyna, Maria"},
        {2024, 11, 1, "Andrzej, Cezary"},
        {2024, 1, 11, "Aleksander, Feliks, Honorata, Matylda, Krzesimir"},
    };
    for (const auto& c : cases) {
        // ImionaDnia joins a row's names with ", ". 2023-03-01 finds the same row as 2024-03-01
        // because the key holds only the day and month.
        const auto got = nota::ImionaDnia(t, nota::KluczImienin(plat::EncodeDate(c.y, c.m, c.d)));
        ASSERT_TRUE(got.has_value()) << c.names;
        EXPECT_EQ(imiona(*got), QString::fromUtf8(c.names));
    }
    // A key that no row carries, such as month 13, gives no value at all.
    EXPECT_FALSE(nota::ImionaDnia(t, "13.01").has_value());
    // A row without names gives an empty text.
    EXPECT_EQ(nota::ImionaDnia({"", "05.05 "}, "05.05"), plat::Bytes());
}

TEST(TabelaImienin, WeekdayAndDayOfYear) {
    const struct {
        int y, m, d, weekday, dayOfYear;
    } cases[] = {
        {1998, 11, 1, 0, 305}, // Sunday, the count's start
        {1998, 1, 1, 4, 1},    // Thursday, before the start
        {1998, 10, 31, 6, 304}, {1998, 11, 7, 6, 311}, {1899, 12, 30, 6, 364}, {2023, 12, 31, 0, 365},
        {2024, 12, 31, 2, 366}, {2024, 2, 29, 4, 60},  {2024, 3, 1, 5, 61},
    };
    for (const auto& c : cases) {
        // The time is three quarters of a day past midnight, and both counts must give the same
        // result as for the date alone.
        const plat::TDateTime d = plat::EncodeDate(c.y, c.m, c.d) + 0.75;
        // DzienTygodnia counts from 0 for Sunday to 6 for Saturday; plat::DayOfWeek of the same
        // date is one higher.
        EXPECT_EQ(nota::DzienTygodnia(d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(plat::DayOfWeek(d), c.weekday + 1);
        // DzienRoku starts at 1 for January 1, so 1899-12-30 is day 364 of a common year and
        // 2024-12-31 is day 366 of a leap one.
        EXPECT_EQ(nota::DzienRoku(d), c.dayOfYear) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(WielkieLitery, FollowTheCodePage) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"ąćęłńóśźż", "ĄĆĘŁŃÓŚŹŻ"},
        {"ĄĆĘŁŃÓŚŹŻ", "ĄĆĘŁŃÓŚŹŻ"},
        {"nowak jan 12-345", "NOWAK JAN 12-345"},
        {"šťžľŕáäčďéëíîňôőřůúűüýţ", "ŠŤŽĽŔÁÄČĎÉËÍÎŇÔŐŘŮÚŰÜÝŢ"},
        // No capital in the code page, or none at all: as they are.
        {"ß µ ˙ ÷ ×", "ß µ ˙ ÷ ×"},
    };
    // Both sides go through code page 1250, so the comparison is on bytes, and letters of other
    // languages in the page get their capitals too.
    for (const auto& c : cases) EXPECT_EQ(nota::WielkieLitery(pl(c.in)), pl(c.out)) << c.in;
    // Letters with and without marks stay apart.
    EXPECT_NE(nota::WielkieLitery(pl("żółw")), nota::WielkieLitery(pl("zolw")));
    // Bytes the code page leaves undefined stay as they are.
    EXPECT_EQ(nota::WielkieLitery("\x81\x83\x88\x90\x98"), "\x81\x83\x88\x90\x98");
}

} // namespace
