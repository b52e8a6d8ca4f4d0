// Today's name days and the clock: the table, the counts, and the window's
// panel across the leap day and across midnight.
#include "okno_kontaktow.h"

#include "contacts/nota_imieniny.h"
#include "datetime.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using testing_support::fake;

namespace {

QString imiona(const plat::Bytes& b) { return plat::fromCp1250(b); }

TEST(TabelaImienin, HasEveryDayOfALeapYearInOrderInColumnsOf12) {
    const std::vector<plat::Bytes> t = nota::TabelaImienin();
    ASSERT_EQ(t.size(), 367u);
    EXPECT_EQ(t[0], "");
    plat::TDateTime d = plat::EncodeDate(2024, 1, 1);
    for (size_t i = 1; i < t.size(); ++i, d += 1) {
        const plat::Bytes& row = t[i];
        SCOPED_TRACE(row);
        ASSERT_EQ(row.substr(0, 5), nota::KluczImienin(d));
        EXPECT_EQ(row[5], ' ');
        EXPECT_GE(row.size(), 30u);
        EXPECT_LE(row.size(), 83u);
        const auto names = nota::ImionaWiersza(row);
        EXPECT_GE(names.size(), 2u);
        EXPECT_LE(names.size(), 6u);
        for (size_t k = 0; k < names.size(); ++k) {
            // Left-aligned in its column, blank-filled to 12.
            const size_t col = 12 * (k + 1) - 6;
            EXPECT_NE(row[col], ' ');
            EXPECT_LE(names[k].size(), 12u);
            const std::string_view column = std::string_view(row).substr(col, 12);
            EXPECT_EQ(column.substr(0, names[k].size()), names[k]);
            EXPECT_EQ(column.substr(names[k].size()).find_first_not_of(' '), std::string_view::npos);
            EXPECT_TRUE(plat::isCp1250(imiona(names[k])));
            for (const QChar c : imiona(names[k])) EXPECT_TRUE(c.isLetter());
        }
        // Nothing stands after the last name.
        const size_t end = 12 * (names.size() + 1) - 6;
        if (end < row.size()) {
            EXPECT_EQ(row.find_first_not_of(' ', end), plat::Bytes::npos);
        }
    }
    EXPECT_EQ(d, plat::EncodeDate(2025, 1, 1));
}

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
        const plat::Bytes row = okno::pl(r);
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
        const auto got = nota::ImionaDnia(t, nota::KluczImienin(plat::EncodeDate(c.y, c.m, c.d)));
        ASSERT_TRUE(got.has_value()) << c.names;
        EXPECT_EQ(imiona(*got), QString::fromUtf8(c.names));
    }
    EXPECT_FALSE(nota::ImionaDnia(t, "13.01").has_value());
    // A row without names gives an empty text.
    EXPECT_EQ(nota::ImionaDnia({"", "05.05 "}, "05.05"), plat::Bytes());
}

TEST(TabelaImienin, WeekdayAndDayOfYear) {
    const struct {
        int y, m, d, weekday, dayOfYear;
    } cases[] = {
        {1998, 11, 1, 0, 305},   // Sunday, the count's start
        {1998, 1, 1, 4, 1},      // Thursday, before the start
        {1998, 10, 31, 6, 304},
        {1998, 11, 7, 6, 311},
        {1899, 12, 30, 6, 364},
        {2023, 12, 31, 0, 365},
        {2024, 12, 31, 2, 366},
        {2024, 2, 29, 4, 60},
        {2024, 3, 1, 5, 61},
    };
    for (const auto& c : cases) {
        const plat::TDateTime d = plat::EncodeDate(c.y, c.m, c.d) + 0.75;
        EXPECT_EQ(nota::DzienTygodnia(d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(plat::DayOfWeek(d), c.weekday + 1);
        EXPECT_EQ(nota::DzienRoku(d), c.dayOfYear) << c.y << "-" << c.m << "-" << c.d;
    }
}

class ZegarOkna : public okno::OknoKontaktow {};

TEST_F(ZegarOkna, ThePanelFollowsTheDayAcrossMidnight) {
    dane({okno::linia("10000", "Adamski")});
    fake().now = plat::EncodeDate(2024, 2, 29) + (23 * 3600 + 59 * 60 + 59.5) / 86400.0;
    auto& w = otworz();
    EXPECT_EQ(w.Timer1->interval(), 250);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Label_wypisz2->text(), QString::fromUtf8("Swald, Lutosława, Roman"));
    EXPECT_EQ(w.Label1->text(), QString::fromUtf8("Dziś jest ") + plat::LongDayName(5));
    EXPECT_EQ(w.Label3->text(), QString::fromUtf8("60 dzień roku"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Label_Data->text(), QStringLiteral("29.02.2024"), 2000);
    EXPECT_EQ(w.Label_Godzina->text(), plat::TimeToStr(fake().now));
    EXPECT_TRUE(w.Label_Godzina->text().contains(QStringLiteral("23:59:59")));

    // Midnight passes: the next tick shows the new day.
    fake().now = plat::EncodeDate(2024, 3, 1) + 0.2 / 86400.0;
    QTRY_COMPARE_WITH_TIMEOUT(w.Label_Data->text(), QStringLiteral("01.03.2024"), 2000);
    EXPECT_EQ(w.Label_wypisz2->text(), QString::fromUtf8("Albin, Antonina, Feliks, Radosław, Eudoksja, Taida"));
    EXPECT_EQ(w.Label1->text(), QString::fromUtf8("Dziś jest ") + plat::LongDayName(6));
    EXPECT_EQ(w.Label3->text(), QString::fromUtf8("61 dzień roku"));
    EXPECT_TRUE(w.Label_Godzina->text().contains(QStringLiteral("00:00:00")));
    // The clock is no change of the record.
    EXPECT_EQ(w.Tag, 0);
}

TEST_F(ZegarOkna, NewYearsEveOfALeapYear) {
    fake().now = plat::EncodeDate(2024, 12, 31) + 0.5;
    auto& w = otworz();
    EXPECT_EQ(w.Label3->text(), QString::fromUtf8("366 dzień roku"));
    fake().now = plat::EncodeDate(2025, 1, 1) + 0.5;
    w.Timer1Timer();
    EXPECT_EQ(w.Label3->text(), QString::fromUtf8("1 dzień roku"));
    EXPECT_EQ(w.Label_wypisz2->text(), QString::fromUtf8("Masław, Mieczysław, Maria, Mieszko"));
}

} // namespace
