// The window's date, clock and name-day panel across the leap day and
// across midnight.
#include "okno_kontaktow.h"

#include "contacts/nota_imieniny.h"
#include "datetime.h"
#include "formfont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <optional>

using testing_support::fake;

namespace {

// The fixture is OknoKontaktow unchanged; dane and otworz come from it.
class ZegarOkna : public okno::OknoKontaktow {};

TEST_F(ZegarOkna, ThePanelFollowsTheDayAcrossMidnight) {
    dane({okno::linia("10000", "Adamski")});
    // The time is half a second before the end of the leap day, written as a fraction of a day
    // added to the encoded date.
    fake().now = plat::EncodeDate(2024, 2, 29) + (23 * 3600 + 59 * 60 + 59.5) / 86400.0;
    auto& w = otworz();
    // The clock ticks every 250 ms, so a change of day shows within one tick; QTRY allows up to 2
    // s for it.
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
    // Calls the tick handler directly instead of waiting for the timer, so the year change is seen
    // at once.
    w.Timer1Timer();
    EXPECT_EQ(w.Label3->text(), QString::fromUtf8("1 dzień roku"));
    EXPECT_EQ(w.Label_wypisz2->text(), QString::fromUtf8("Masław, Mieczysław, Maria, Mieszko"));
}

// The texts fit their labels in the fonts installed for the forms' font:
// the program's choice and fontconfig's default sans.
class TekstyOkna : public okno::OknoKontaktow, public ::testing::WithParamInterface<const char*> {
protected:
    // SetUp checks that the family named by the parameter is installed, runs the base SetUp, then
    // sets up that family through FormFont. It finally sets the application font to "MS Sans
    // Serif" at 11 pixels. TearDown undoes these steps in reverse order, ending with the default
    // application font.
    void SetUp() override {
        ASSERT_TRUE(testing_support::FormFont::Installed(GetParam()));
        okno::OknoKontaktow::SetUp();
        font.emplace(GetParam());
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPixelSize(11);
        QApplication::setFont(f);
    }
    void TearDown() override {
        okno::OknoKontaktow::TearDown();
        font.reset();
        QApplication::setFont(QFont());
    }
    std::optional<testing_support::FormFont> font;
    // The text's extent inside the label, and the label inside its room.
    static void expectFits(const QLabel* l, const QRect& room, const QString& what) {
        // The text is measured in the label's own font, within the label's width and a height of
        // 2^20 pixels that never limits it. The label's horizontal alignment and word wrap are
        // honoured, so a wrapped text is compared by height rather than width.
        const int flags = int(l->alignment() & Qt::AlignHorizontal_Mask) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect text = QFontMetrics(l->font()).boundingRect(QRect(0, 0, l->width(), 1 << 20), flags, l->text());
        const std::string shown = what.toStdString() + " \"" + l->text().toStdString() + "\"";
        EXPECT_LE(text.width(), l->width()) << shown;
        EXPECT_LE(text.height(), l->height()) << shown;
        const QRect placed = l->geometry();
        EXPECT_TRUE(room.contains(placed))
            << shown << ": label " << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
            << " outside " << room.x() << "," << room.y() << " " << room.width() << "x" << room.height();
    }
};

TEST_P(TekstyOkna, TheClockShowsItsWidestTimesWhole) {
    auto& w = otworz();
    // Short of the group box's frame.
    const QRect room(0, 0, w.GroupBox1->width() - 1, w.GroupBox1->height());
    for (const double t : {23 * 3600 + 59 * 60 + 58.0, 8 * 3600 + 8 * 60 + 8.0, 0.0, 20 * 3600 + 0.0}) {
        fake().now = plat::EncodeDate(2024, 3, 24) + t / 86400.0;
        w.Timer1Timer();
        expectFits(w.Label_Godzina, room, QStringLiteral("clock"));
    }
}

TEST_P(TekstyOkna, TheNamesOfEveryDayOfALeapYearFitThePanel) {
    auto& w = otworz();
    const QRect room = w.Panel2->contentsRect();
    const plat::TDateTime first = plat::EncodeDate(2024, 1, 1);
    // The loop stops at the first failure, so a font that is too wide reports one day instead of
    // up to 366.
    for (int d = 0; d < 366 && !HasFailure(); ++d) {
        fake().now = first + d + 0.5;
        w.Imieniny();
        expectFits(w.Label_wypisz2, room, plat::FormatDate(QStringLiteral("dd.MM"), first + d));
    }
    // A short row after a long one is shown in the label's own font again.
    fake().now = plat::EncodeDate(2024, 11, 1) + 0.5;
    w.Imieniny();
    EXPECT_EQ(w.Label_wypisz2->font(), w.Label3->font());
}

INSTANTIATE_TEST_SUITE_P(Fonts, TekstyOkna, ::testing::ValuesIn(testing_support::FormFont::Families),
                         testing_support::FormFont::TestName);

} // namespace
