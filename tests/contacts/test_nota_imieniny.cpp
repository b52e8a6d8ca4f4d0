// The window's date, clock and name-day panel across the leap day and
// across midnight.
#include "okno_kontaktow.h"

#include "contacts/nota_imieniny.h"
#include "datetime.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using testing_support::fake;

namespace {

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
