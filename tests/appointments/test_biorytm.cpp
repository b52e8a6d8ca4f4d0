// Biorhythm values, month lengths and the chart's pixels, without a window.
#include "appointments/biorytm.h"
#include "datetime.h"
#include "shell/unit_shared.h"

#include <gtest/gtest.h>
#include <set>

using namespace biorytm;

namespace {

// Local copy of the date helper, so this test does not need pomoc.h.
plat::TDateTime dzien(int y, int m, int d) { return plat::EncodeDate(y, m, d); }

TEST(Biorytm, ValuesOnDaysOfLife) {
    struct Case {
        int okres;
        int d;
        int wartosc;
    };
    // Values are scaled to ±10000, with d counted in days after birth. In the 28-day cycle, day 7
    // is the peak, day 14 zero and day 21 the trough; day 0 and every day before birth give 0.
    const Case cases[] = {
        {23, 1, 2697},
        {23, 12, -1362},
        {23, 22, -2698},
        {28, 7, 10000},
        {28, 14, 0},
        {28, 21, -10000},
        {33, 1, 1892},
        {23, 0, 0},
        {28, 0, 0},
        {33, 0, 0},
        {23, -1, 0},
        {28, -5, 0},
        {33, -400, 0},              // before birth
        {28, 28 * 1000 + 7, 10000}, // whole cycles later
    };
    const plat::TDateTime urodziny = dzien(2000, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.okres << " day " << c.d);
        EXPECT_EQ(Biorytm_Licz(c.okres, urodziny, urodziny + c.d), c.wartosc);
        // A time of day changes nothing: whole days count.
        EXPECT_EQ(Biorytm_Licz(c.okres, urodziny + 0.25, urodziny + c.d + 0.75), c.wartosc);
    }
}

// Each value is divided by 100 and cut toward zero. The 23-day value 2697 on day 1 shows as 26%,
// and -1362 on day 12 as -13%, not -14%.
TEST(Biorytm, TheLabelsShowPercentagesCutTowardZero) {
    struct Case {
        int d;
        const char* tekst;
        long long dzienZycia;
    };
    // The day of life is d + 1 from birth onward, and 0 before birth.
    const Case cases[] = {
        {1, "Intelektualny  18%   Emocjonalny  22%   Fizyczny  26%", 2},
        {7, "Intelektualny  97%   Emocjonalny  100%   Fizyczny  94%", 8},
        {12, "Intelektualny  75%   Emocjonalny  43%   Fizyczny  -13%", 13},
        {21, "Intelektualny  -75%   Emocjonalny  -100%   Fizyczny  -51%", 22},
        {22, "Intelektualny  -86%   Emocjonalny  -97%   Fizyczny  -26%", 23},
        {0, "Intelektualny  0%   Emocjonalny  0%   Fizyczny  0%", 1},
        {-1, "Intelektualny  0%   Emocjonalny  0%   Fizyczny  0%", 0},
    };
    const plat::TDateTime urodziny = dzien(2000, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(TekstWartosci(urodziny, urodziny + c.d), QString::fromUtf8(c.tekst));
        EXPECT_EQ(DzienZycia(urodziny, urodziny + c.d), c.dzienZycia);
    }
    // Born 01.01.2000, seen on 31.12.1999.
    EXPECT_EQ(DzienZycia(urodziny, dzien(1999, 12, 31)), 0);
}

TEST(Biorytm, MonthLengthsComeFromTheDateTexts) {
    struct Case {
        int m, y, dni;
    };
    // 2000 is a leap year and 1900 is not, so February has 29 and 28 days.
    const Case cases[] = {
        {2, 2024, 29}, {2, 2023, 28},  {2, 2000, 29}, {2, 1900, 28}, {5, 2024, 31},
        {4, 2024, 30}, {12, 3000, 31}, {1, 1000, 31}, {0, 2024, 0}, // no month selected
        {5, 999, 0},                                                // a year not written with four digits
        {5, 10000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DniMiesiaca(c.m, c.y), c.dni) << c.m << "." << c.y;
    EXPECT_EQ(TekstDnia(3, 5, 2024), QStringLiteral("03.05.2024"));
    // Day and month are padded to two digits, but the year is written as given, so 999 keeps
    // three.
    EXPECT_EQ(TekstDnia(31, 12, 999), QStringLiteral("31.12.999"));
}

TEST(Biorytm, APenStopsOnePixelBeforeItsTarget) {
    struct Case {
        QPoint a, b;
        std::vector<QPoint> piksele;
    };
    // The end point is never drawn, so a zero-length line draws nothing. Points beyond the 5x5
    // picture are cut.
    const Case cases[] = {
        {{1, 1}, {4, 1}, {{1, 1}, {2, 1}, {3, 1}}},
        {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{3, 2}, {0, 2}, {{3, 2}, {2, 2}, {1, 2}}},
        {{2, 2}, {2, 2}, {}},
        {{4, 0}, {9, 0}, {{4, 0}}}, // off the picture it is cut
    };
    for (const Case& c : cases) {
        QImage obraz(5, 5, QImage::Format_RGB32);
        obraz.fill(Qt::white);
        Linia(obraz, c.a, c.b, Qt::black);
        std::vector<QPoint> czarne;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                if (obraz.pixelColor(x, y) == QColor(Qt::black)) czarne.emplace_back(x, y);
        // Both lists are sorted by row and then column, so the comparison ignores the order in
        // which pixels were drawn.
        std::sort(czarne.begin(), czarne.end(),
                  [](QPoint p, QPoint q) { return std::pair(p.y(), p.x()) < std::pair(q.y(), q.x()); });
        std::vector<QPoint> oczekiwane = c.piksele;
        std::sort(oczekiwane.begin(), oczekiwane.end(),
                  [](QPoint p, QPoint q) { return std::pair(p.y(), p.x()) < std::pair(q.y(), q.x()); });
        EXPECT_EQ(czarne, oczekiwane) << c.a.x() << "," << c.a.y() << " -> " << c.b.x() << "," << c.b.y();
    }
}

TEST(Biorytm, TheReadOutDayChangesAtTheGridLines) {
    struct Case {
        int x, dzien;
    };
    // The day under the pointer steps up just past each boundary shown: 15 to 16, 225 to 226, 450
    // to 451.
    for (const Case& c :
         {Case{0, 1}, Case{15, 1}, Case{16, 2}, Case{225, 15}, Case{226, 16}, Case{450, 30}, Case{451, 31}})
        EXPECT_EQ(DzienPodWskaznikiem(30, c.x, Szerokosc), c.dzien) << c.x;
}

// One chart of May 2024 (31 days) with nothing ticked but what a test asks for.
class Obraz : public ::testing::Test {
protected:
    // Runs before each test, so every chart is drawn under the same date format.
    void SetUp() override { UstawFormatDaty(); }
    QImage obraz{Szerokosc, Wysokosc, QImage::Format_RGB32};
    Wykres w = [] {
        Wykres w;
        w.Miesiac = 5;
        w.Rok = 2024;
        w.Urodziny = plat::EncodeDate(2024, 4, 24); // 01.05 is day 7 of life
        // Every layer starts off, so each test sees only the layers it switches on. Today is
        // 10.05.2024.
        w.Inte = w.Emoc = w.Fizy = w.Dzisiaj = w.Zero = w.Siatka = false;
        w.DzisDzien = 10;
        w.DzisMiesiac = 5;
        w.DzisRok = 2024;
        return w;
    }();
    // The tests expect one less than the month's length (30 for May) and -1 when no month is set.
    int rysuj() { return Biorytm_Rysuj(obraz, w); }
    bool kolumnaCala(int x, const QColor& k) const {
        // A column counts only when every pixel in it has the colour, so a grid line crossed by a
        // curve would not count.
        for (int y = 0; y < obraz.height(); ++y)
            if (obraz.pixelColor(x, y) != k) return false;
        return true;
    }
    std::set<int> kolumnyCale(const QColor& k) const {
        std::set<int> s;
        for (int x = 0; x < obraz.width(); ++x)
            if (kolumnaCala(x, k)) s.insert(x);
        return s;
    }
    int ile(const QColor& k) const {
        int n = 0;
        for (int y = 0; y < obraz.height(); ++y)
            for (int x = 0; x < obraz.width(); ++x) n += obraz.pixelColor(x, y) == k;
        return n;
    }
};

TEST_F(Obraz, CurvePointsOfA31DayMonth) {
    // 31 points, one per day of May, with 91 as the middle row: 10000 at row 0, 0 at 91, -10000 at
    // 182.
    const std::vector<QPoint> p = PunktyKrzywej(30, 91, 5, 2024, w.Urodziny, OkresEmocjonalny, Szerokosc);
    ASSERT_EQ(p.size(), 31u);
    EXPECT_EQ(p[0].x(), 0);
    EXPECT_EQ(p[1].x(), 15);
    EXPECT_EQ(p[15].x(), 226);
    EXPECT_EQ(p[29].x(), 436);
    EXPECT_EQ(p[30].x(), 452);
    // Day 7 of life is the peak, 14 the middle, 21 the trough.
    EXPECT_EQ(p[0].y(), 0);
    EXPECT_EQ(p[7].y(), 91);
    EXPECT_EQ(p[14].y(), 182);

    w.Emoc = true;
    // A drawn curve must keep its exact points' colour, and the loop below proves it reaches every
    // column.
    EXPECT_EQ(rysuj(), 30);
    for (int i : {0, 1, 7, 14, 15, 29}) EXPECT_EQ(obraz.pixelColor(p[i]), KolorEmoc) << i;
    // The curve runs across every column, the last one included.
    for (int x = 0; x < Szerokosc; ++x) {
        bool jest = false;
        for (int y = 0; y < Wysokosc && !jest; ++y) jest = obraz.pixelColor(x, y) == KolorEmoc;
        ASSERT_TRUE(jest) << x;
    }
}

TEST_F(Obraz, ValuesAreDrawnAtTheirHeights) {
    // 10000 at the top, -10000 at 182, 2697 at 67.
    w.Emoc = true;
    rysuj();
    EXPECT_EQ(obraz.pixelColor(0, 0), KolorEmoc);
    EXPECT_EQ(obraz.pixelColor(210, 182), KolorEmoc); // day 15, day 21 of life
    w.Emoc = false;
    w.Fizy = true;
    w.Urodziny = dzien(2024, 4, 30); // 01.05 is day 1 of life
    rysuj();
    // The neighbours at rows 66 and 68 are checked too, so the curve is exactly one pixel thick in
    // that column.
    EXPECT_EQ(obraz.pixelColor(0, 67), KolorFizy);
    EXPECT_NE(obraz.pixelColor(0, 66), KolorFizy);
    EXPECT_NE(obraz.pixelColor(0, 68), KolorFizy);
}

TEST_F(Obraz, BeforeBirthTheCurvesRunAlongTheMiddle) {
    w.Fizy = true;
    // Birth falls after the whole month, so every value is 0 and the curve is a flat line on row
    // 91, one pixel per column.
    w.Urodziny = dzien(2024, 6, 1);
    rysuj();
    for (int x = 0; x < Szerokosc; ++x) EXPECT_EQ(obraz.pixelColor(x, 91), KolorFizy) << x;
    EXPECT_EQ(ile(KolorFizy), Szerokosc);
}

TEST_F(Obraz, GridLinesStandAtTheDaysOfTheGrid) {
    w.Siatka = true;
    EXPECT_EQ(rysuj(), 30);
    std::set<int> oczekiwane;
    // One line per day boundary, 31 in all. For example e = 15 gives 451.0 / 30 * 15 = 225.5, cut
    // to column 225.
    for (int e = 0; e <= 30; ++e) oczekiwane.insert(static_cast<int>(451.0 / 30 * e));
    EXPECT_EQ(kolumnyCale(KolorSiatka), oczekiwane);
    for (int x : {0, 15, 225, 435, 451}) EXPECT_TRUE(oczekiwane.count(x)) << x;
    for (int x : {16, 226, 436}) EXPECT_FALSE(oczekiwane.count(x)) << x;
    // A pixel off every line keeps the background, so the grid draws only lines.
    EXPECT_EQ(obraz.pixelColor(1, 1), KolorTla);
}

TEST_F(Obraz, FebruaryOfALeapYearHas29Days) {
    w.Siatka = true;
    struct Case {
        int rok, n;
    };
    // The line count is one more than the result: a 29-day February returns 28 and draws 29 lines.
    for (const Case& c : {Case{2024, 28}, Case{2023, 27}, Case{2000, 28}, Case{1900, 27}}) {
        w.Miesiac = 2;
        w.Rok = c.rok;
        EXPECT_EQ(rysuj(), c.n) << c.rok;
        EXPECT_EQ(kolumnyCale(KolorSiatka).size(), static_cast<size_t>(c.n + 1)) << c.rok;
    }
}

TEST_F(Obraz, TheTodayBandOnlyInTodaysMonth) {
    w.Dzisiaj = true;
    rysuj();
    std::set<int> pasmo;
    // Today is 10.05.2024; the band is drawn only when the month and the year both match.
    for (int x = 135; x <= 150; ++x) pasmo.insert(x); // from day 10's column to day 11's
    EXPECT_EQ(kolumnyCale(KolorDzisiaj), pasmo);
    struct Case {
        int m, y;
    };
    for (const Case& c : {Case{6, 2024}, Case{5, 2023}, Case{4, 2024}}) {
        w.Miesiac = c.m;
        w.Rok = c.y;
        rysuj();
        EXPECT_EQ(ile(KolorDzisiaj), 0) << c.m << "." << c.y;
    }
    // On the last day the band starts at the right edge and runs off.
    w.Miesiac = 5;
    w.Rok = 2024;
    w.DzisDzien = 31;
    rysuj();
    // Only column 451 stays in the picture; the rest of the band lies past the right edge.
    EXPECT_EQ(kolumnyCale(KolorDzisiaj), std::set<int>{451});
}

TEST_F(Obraz, UntickedCyclesAreNotDrawn) {
    struct Case {
        bool fizy, inte, emoc;
    };
    const Case cases[] = {
        {true, true, true}, {false, true, true}, {true, false, true}, {true, true, false}, {false, false, false}};
    // The 1974 birth date puts non-zero values on the chart, so every ticked curve leaves pixels
    // of its colour.
    w.Urodziny = dzien(1974, 12, 15);
    for (const Case& c : cases) {
        w.Fizy = c.fizy;
        w.Inte = c.inte;
        w.Emoc = c.emoc;
        rysuj();
        SCOPED_TRACE(testing::Message() << c.fizy << c.inte << c.emoc);
        EXPECT_EQ(ile(KolorFizy) > 0, c.fizy);
        EXPECT_EQ(ile(KolorInte) > 0, c.inte);
        EXPECT_EQ(ile(KolorEmoc) > 0, c.emoc);
    }
}

TEST_F(Obraz, TheZeroLineIsDrawnLastAcrossTheMiddle) {
    w.Zero = true;
    w.Fizy = true;
    // The curve lies on row 91 as well, so the zero line drawn over it leaves no curve pixel
    // anywhere.
    w.Urodziny = dzien(2030, 1, 1); // the curve lies on the middle line too
    rysuj();
    for (int x = 0; x < Szerokosc; ++x) ASSERT_EQ(obraz.pixelColor(x, 91), QColor(Qt::black)) << x;
    EXPECT_EQ(ile(QColor(Qt::black)), Szerokosc);
    EXPECT_EQ(ile(KolorFizy), 0);
}

TEST_F(Obraz, WithoutAMonthOnlyTheGroundAndTheZeroLine) {
    w.Miesiac = 0;
    w.Zero = w.Siatka = w.Dzisiaj = w.Fizy = w.Inte = w.Emoc = true;
    w.DzisMiesiac = 0;
    // With no month the result is -1, and even with every layer ticked only one row of black is
    // drawn.
    EXPECT_EQ(rysuj(), -1);
    EXPECT_EQ(ile(QColor(Qt::black)), Szerokosc);
    // Every pixel off the zero line keeps the background colour.
    EXPECT_EQ(ile(KolorTla), Szerokosc * (Wysokosc - 1));
}

} // namespace
