// The date picker: what it shows for a given text, how the month and year
// boxes move the grid, the keys, and that every caller gets it destroyed.
#include "fakeseam.h"
#include "shell/unit_kalend.h"
#include "shell/unit_shared.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using testing_support::fake;

namespace {

// Builds a plat::TDateTime for a calendar date. SetUp adds 0.6 to it, and the picker still shows
// 10.05.2024, so the fraction does not change the day the picker sees.
plat::TDateTime day(int y, int m, int d) { return plat::EncodeDate(y, m, d); }

// Sends one KeyPress with no modifiers straight to w through sendEvent. The key lands on that
// exact widget whichever control holds the focus, and no KeyRelease follows.
void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The outcome of one pick. accepted is what KalendarzWybierz returned. text starts as the given
// string and ends as whatever the picker wrote back through its reference. destroyed is true only
// when both the form seen while shown and the global are gone.
struct Wynik {
    bool accepted = false;
    QString text;
    bool destroyed = false;
};

// Opens the picker through the callers' protocol, drives it while it is
// shown, and closes it with Cancel should the driver leave it open.
Wynik pick(const QString& given, const std::function<void(TForm_Kalendarz&)>& drive, int tag = 0) {
    Wynik r;
    r.text = given;
    // QPointer goes null when the form is deleted, so the check after KalendarzWybierz returns
    // never touches a freed form.
    QPointer<TForm_Kalendarz> seen;
    // The zero timer is queued before the call and fires from the event loop that runs inside
    // KalendarzWybierz, so the driver acts on the form while it is shown.
    QTimer::singleShot(0, [&] {
        seen = Form_Kalendarz;
        // If the global is not set when the timer fires, the driver and the Cancel click are both
        // skipped.
        if (!seen) return;
        drive(*seen);
        // seen is checked again because the driver may already have closed the form with OK or a
        // key, deleting it.
        if (seen && seen->isVisible()) seen->Button_Anuluj->click();
    });
    r.accepted = KalendarzWybierz(tag, r.text);
    // Both must hold: the form object is gone and the global was reset, so a caller cannot be left
    // holding a dangling pointer.
    r.destroyed = seen.isNull() && Form_Kalendarz == nullptr;
    return r;
}

// A snapshot of every control. d, m and y come from the grid, and year comes from the year box.
// monthItem starts at -2 so that an untaken snapshot differs from -1, which means no month item is
// selected.
struct Shown {
    int d = 0, m = 0, y = 0, year = 0, monthItem = -2;
    QString monthText, panel;
    bool yearEnabled = true;
};

// The braces fill Shown's fields in declaration order, so this list must keep the same order as
// the struct.
Shown look(TForm_Kalendarz& k) {
    return {k.Calendar1->Day(),     k.Calendar1->Month(),       k.Calendar1->Year(),  k.SpinEdit_Rok->Value(),
            k.ComboBox1ItemIndex(), k.ComboBox1->currentText(), k.Panel_Data->text(), k.SpinEdit_Rok->isEnabled()};
}

// Every test here sees 10 May 2024 as today through the fake clock, so the fallback date is known
// in advance.
class Kalendarz : public ::testing::Test {
protected:
    void SetUp() override { fake().now = day(2024, 5, 10) + 0.6; }
};

// One given date must reach all views: the grid, the month box (index 11, since items count from
// zero for January), the year box and the panel. OK then hands the same text back and the form is
// destroyed.
TEST_F(Kalendarz, ShowsAGivenDateEverywhereAndOkReturnsIt) {
    Shown s;
    const Wynik r = pick(QStringLiteral("15.12.1974"), [&](TForm_Kalendarz& k) {
        s = look(k);
        k.Button_OK->click();
    });
    EXPECT_EQ(s.d, 15);
    EXPECT_EQ(s.m, 12);
    EXPECT_EQ(s.y, 1974);
    EXPECT_EQ(s.monthItem, 11);
    EXPECT_EQ(s.monthText, plat::LongMonthName(12));
    EXPECT_EQ(s.year, 1974);
    EXPECT_EQ(s.panel, QStringLiteral("15.12.1974"));
    EXPECT_TRUE(s.yearEnabled);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.text, QStringLiteral("15.12.1974"));
    EXPECT_TRUE(r.destroyed);
}

TEST_F(Kalendarz, ATextThatIsNoDateGivesToday) {
    // None of these is a full dd.mm.yyyy date that exists. They are empty text, no year, one-digit
    // day and month, 31 February, letters and blanks. Each one falls back to the fake today,
    // 10.05.2024.
    for (const char* given : {"", "15.12", "1.2.2000", "31.02.2000", "abcdefghij", "   "}) {
        SCOPED_TRACE(given);
        QString panel;
        const Wynik r = pick(QString::fromLatin1(given), [&](TForm_Kalendarz& k) {
            panel = k.Panel_Data->text();
            k.Button_OK->click();
        });
        EXPECT_EQ(panel, QStringLiteral("10.05.2024"));
        EXPECT_TRUE(r.accepted);
        EXPECT_EQ(r.text, QStringLiteral("10.05.2024"));
    }
}

TEST_F(Kalendarz, ADateIsTakenWholeWhateverTheGridHeld) {
    // With today on 31 May, setting the month to April before the day would ask for 31 April,
    // which the grid refuses (see the grid test). Getting 30.04.2001 back shows the date is
    // applied as one value.
    fake().now = day(2024, 5, 31);
    const Wynik a = pick(QStringLiteral("30.04.2001"), [](TForm_Kalendarz& k) { k.Button_OK->click(); });
    EXPECT_EQ(a.text, QStringLiteral("30.04.2001"));
    // Blanks around a valid date are dropped, both in what is shown and in the text returned.
    const Wynik b = pick(QStringLiteral(" 15.12.1974 "), [](TForm_Kalendarz& k) { k.Button_OK->click(); });
    EXPECT_EQ(b.text, QStringLiteral("15.12.1974"));
}

TEST_F(Kalendarz, AYearOutsideTheYearBoxMovesToTheNearerBound) {
    struct Case {
        const char* given;
        int year;
        const char* panel;
    };
    // The year box spans 1000 to 3000. Year 800 becomes 1000, 3500 becomes 3000, and 1000 itself
    // stays. The grid, the panel and the returned text all follow the moved year.
    for (const Case& c : {Case{"15.06.0800", 1000, "15.06.1000"}, Case{"15.06.3500", 3000, "15.06.3000"},
                          Case{"15.06.1000", 1000, "15.06.1000"}}) {
        SCOPED_TRACE(c.given);
        Shown s;
        const Wynik r = pick(QString::fromLatin1(c.given), [&](TForm_Kalendarz& k) {
            s = look(k);
            k.Button_OK->click();
        });
        EXPECT_EQ(s.year, c.year);
        EXPECT_EQ(s.y, c.year);
        EXPECT_EQ(s.panel, QString::fromLatin1(c.panel));
        EXPECT_EQ(r.text, QString::fromLatin1(c.panel));
    }
}

TEST_F(Kalendarz, PickingAMonthGoesToItsFirstDay) {
    Shown s;
    const Wynik r = pick(QStringLiteral("31.01.2024"), [&](TForm_Kalendarz& k) {
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the test emits it by hand. From 31.01, item 1 (February) moves the grid to 01.02.2024
        // rather than the impossible 31st.
        k.ComboBox1->setCurrentIndex(1);
        emit k.ComboBox1->activated(1);
        s = look(k);
        k.Button_OK->click();
    });
    EXPECT_EQ(s.d, 1);
    EXPECT_EQ(s.m, 2);
    EXPECT_EQ(s.panel, QStringLiteral("01.02.2024"));
    EXPECT_EQ(r.text, QStringLiteral("01.02.2024"));
}

TEST_F(Kalendarz, TypingIntoTheMonthBoxKeepsTheMonthAndLeavingItSelectsJanuary) {
    Shown typed, left;
    pick(QStringLiteral("15.03.2024"), [&](TForm_Kalendarz& k) {
        // setText does not emit textEdited, so the edit is signalled by hand. The item index drops
        // to -1, yet the panel shows 01.03.2024: the month is kept and the day goes to 1.
        k.ComboBox1->lineEdit()->setText(QStringLiteral("x"));
        emit k.ComboBox1->lineEdit()->textEdited(QStringLiteral("x"));
        typed = look(k);
        // ComboBox1Exit is called directly, as leaving the box would call it. It selects item 0
        // (January) in the box, but the panel stays on March.
        k.ComboBox1Exit();
        left = look(k);
    });
    EXPECT_EQ(typed.monthItem, -1);
    EXPECT_EQ(typed.panel, QStringLiteral("01.03.2024"));
    EXPECT_EQ(left.monthItem, 0);
    EXPECT_EQ(left.monthText, plat::LongMonthName(1));
    EXPECT_EQ(left.panel, QStringLiteral("01.03.2024"));
}

TEST_F(Kalendarz, TheYearBoxMovesTheGrid) {
    struct Case {
        const char* given;
        const char* typed;
        const char* panel;
    };
    // No OK is clicked, so pick cancels and only the panel shown mid-edit counts. 29 February 2024
    // into 2023 gives 28.02.2023. Year 0 leaves 15.06.2024 untouched. "19" shows as 15.06.19, the
    // year printed as typed.
    for (const Case& c : {Case{"15.06.2024", "2000", "15.06.2000"},
                          // 29 February into a year without it becomes the 28th.
                          Case{"29.02.2024", "2023", "28.02.2023"}, Case{"29.02.2024", "2028", "29.02.2028"},
                          Case{"15.06.2024", "0", "15.06.2024"},
                          // Typed values count at once, before the box is left.
                          Case{"15.06.2024", "19", "15.06.19"}}) {
        SCOPED_TRACE(c.typed);
        QString panel;
        pick(QString::fromLatin1(c.given), [&](TForm_Kalendarz& k) {
            k.SpinEdit_Rok->lineEdit()->setText(QString::fromLatin1(c.typed));
            panel = k.Panel_Data->text();
        });
        EXPECT_EQ(panel, QString::fromLatin1(c.panel));
    }
}

// A year typed outside the box's bounds: Enter hands back the date the
// panel shows as it stands; OK takes the focus out of the year box first,
// which puts the year to the nearer bound.
TEST_F(Kalendarz, EnterGivesThePanelsDateAndOkTheYearAtItsBound) {
    enum How { Return, KeypadEnter, OkClicked, OkPressed };
    struct Case {
        const char* typed;
        How how;
        const char* text;
    };
    const Case cases[] = {
        {"0", Return, "15.12.1974"},    {"0", KeypadEnter, "15.12.1974"},  {"0", OkClicked, "15.12.1000"},
        {"0", OkPressed, "15.12.1000"}, {"500", Return, "15.12.500"},      {"500", OkClicked, "15.12.1000"},
        {"5000", Return, "15.12.5000"}, {"5000", OkClicked, "15.12.3000"}, {"", Return, "15.12.1000"},
        {"", OkClicked, "15.12.1000"},  {"19", KeypadEnter, "15.12.19"},   {"2001", Return, "15.12.2001"},
    };
    for (const Case& c : cases) {
        // The enum prints as its number, so SCOPED_TRACE reads, for example, "500 2" for
        // OkClicked.
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.how));
        QString shown;
        const Wynik r = pick(QStringLiteral("15.12.1974"), [&](TForm_Kalendarz& p) {
            // The form is made the active window and the year box gets the focus, so QTest's key
            // clicks and the Tab moves reach real focus handling.
            QApplication::setActiveWindow(&p);
            p.SpinEdit_Rok->setFocus();
            // Typed over the whole year: an empty box on the way would count
            // as 1000.
            p.SpinEdit_Rok->lineEdit()->selectAll();
            if (*c.typed) QTest::keyClicks(p.SpinEdit_Rok, QString::fromLatin1(c.typed));
            else QTest::keyClick(p.SpinEdit_Rok, Qt::Key_Delete);
            // The panel is read before the closing key, so the Enter cases can be compared with it
            // below.
            shown = p.Panel_Data->text();
            switch (c.how) {
            case Return: QTest::keyClick(p.SpinEdit_Rok, Qt::Key_Return); break;
            case KeypadEnter: QTest::keyClick(p.SpinEdit_Rok, Qt::Key_Enter, Qt::KeypadModifier); break;
            case OkClicked: QTest::mouseClick(p.Button_OK, Qt::LeftButton); break;
            case OkPressed: // Tab past "Anuluj" to OK, then the space bar
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), p.Button_OK);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                break;
            }
        });
        EXPECT_TRUE(r.accepted);
        EXPECT_EQ(r.text.toStdString(), c.text);
        // Only Enter returns the panel's date as it stands. "500" returns 15.12.500 with Enter,
        // but 15.12.1000 with OK. "0" is refused as a year, so Enter returns the untouched
        // 15.12.1974.
        if (c.how == Return || c.how == KeypadEnter) {
            EXPECT_EQ(r.text.toStdString(), shown.toStdString());
        }
        EXPECT_TRUE(r.destroyed);
    }
}

TEST_F(Kalendarz, TheYearBoxArrowsAndLeavingKeepToTheBounds) {
    // The form is built directly on the stack, without KalendarzWybierz, to test the year box
    // alone.
    TForm_Kalendarz k;
    k.SpinEdit_Rok->SetValue(2999);
    // stepBy stops at the bounds: 2999 plus 5 gives 3000, and 1001 minus 5 gives 1000.
    k.SpinEdit_Rok->stepBy(5);
    EXPECT_EQ(k.SpinEdit_Rok->Value(), 3000);
    k.SpinEdit_Rok->SetValue(1001);
    k.SpinEdit_Rok->stepBy(-5);
    EXPECT_EQ(k.SpinEdit_Rok->Value(), 1000);
    // A typed value outside the bounds is held as it is (5). Clamp, which leaving the box
    // performs, then moves it to the nearer bound, 1000.
    k.SpinEdit_Rok->lineEdit()->setText(QStringLiteral("5"));
    EXPECT_EQ(k.SpinEdit_Rok->Value(), 5);
    k.SpinEdit_Rok->Clamp();
    EXPECT_EQ(k.SpinEdit_Rok->text(), QStringLiteral("1000"));
    QString s = QStringLiteral("12a");
    int pos = 0;
    // Any non-digit makes the text Invalid, so "12a" cannot even be typed, while "1974" is
    // Acceptable.
    EXPECT_EQ(k.SpinEdit_Rok->validate(s, pos), QValidator::Invalid);
    s = QStringLiteral("1974");
    EXPECT_EQ(k.SpinEdit_Rok->validate(s, pos), QValidator::Acceptable);
}

TEST_F(Kalendarz, TagOneFixesTheYearAndHidingClearsIt) {
    bool enabled = true;
    int tagAfter = -1;
    pick(
        QStringLiteral("15.12.1974"),
        [&](TForm_Kalendarz& k) {
            // Tag 1 is read when the form opens and disables the year box. Tag is read back right
            // after OK, while k still exists, and is 0 again.
            enabled = k.SpinEdit_Rok->isEnabled();
            k.Button_OK->click();
            tagAfter = k.Tag;
        },
        1);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(tagAfter, 0);
}

TEST_F(Kalendarz, EscCancelsInEveryControl) {
    // The grid is reached through its inner item view, because that child, not the calendar
    // widget, receives keys when the grid has focus. The last entry is the form itself.
    const std::vector<std::function<QWidget*(TForm_Kalendarz&)>> controls = {
        [](TForm_Kalendarz& k) -> QWidget* { return k.Calendar1->findChild<QAbstractItemView*>(); },
        [](TForm_Kalendarz& k) -> QWidget* { return k.ComboBox1; },
        [](TForm_Kalendarz& k) -> QWidget* { return k.SpinEdit_Rok; },
        [](TForm_Kalendarz& k) -> QWidget* { return k.Button_OK; },
        [](TForm_Kalendarz& k) -> QWidget* { return k.Button_Anuluj; },
        [](TForm_Kalendarz& k) -> QWidget* { return &k; },
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        bool wasOpen = false;
        const Wynik r = pick(QStringLiteral("15.12.1974"), [&](TForm_Kalendarz& k) {
            // The day is changed first, so the test can show that a cancel hands back the original
            // text and not the changed grid.
            k.Calendar1->SetDay(3); // a change that must not reach the caller
            QWidget* w = controls[i](k);
            // A failed ASSERT only leaves the driver lambda; pick then closes the form with
            // Cancel.
            ASSERT_NE(w, nullptr);
            wasOpen = k.isVisible();
            key(w, Qt::Key_Escape);
            if (k.isVisible()) ADD_FAILURE() << "still open";
        });
        EXPECT_TRUE(wasOpen);
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.text, QStringLiteral("15.12.1974"));
        EXPECT_TRUE(r.destroyed);
    }
}

TEST_F(Kalendarz, EnterRightAfterOpeningCancelsButAcceptsInTheGrid) {
    QWidget* focused = nullptr;
    QPushButton* anuluj = nullptr;
    const Wynik a = pick(QStringLiteral("15.12.1974"), [&](TForm_Kalendarz& k) {
        k.Calendar1->SetDay(3);
        // Right after opening, the focus is on Anuluj, so Return sent to it cancels and the day
        // changed to 3 is dropped.
        focused = k.focusWidget();
        anuluj = k.Button_Anuluj;
        key(k.focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(focused, anuluj);
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.text, QStringLiteral("15.12.1974"));

    const Wynik b = pick(QStringLiteral("15.12.1974"), [&](TForm_Kalendarz& k) {
        k.Calendar1->SetDay(3);
        // Return inside the grid's item view accepts instead, returning day 3 of the shown month:
        // 03.12.1974.
        key(k.Calendar1->findChild<QAbstractItemView*>(), Qt::Key_Return);
    });
    EXPECT_TRUE(b.accepted);
    EXPECT_EQ(b.text, QStringLiteral("03.12.1974"));

    const Wynik c = pick(QStringLiteral("15.12.1974"), [&](TForm_Kalendarz& k) { key(k.Button_OK, Qt::Key_Return); });
    EXPECT_TRUE(c.accepted);
}

// Enter reaches the control that has the focus, as a typed key does.
TEST_F(Kalendarz, EnterInTheMonthBoxOrTheYearBoxAccepts) {
    // Return is sent to QApplication::focusWidget rather than the box, so it reaches the widget
    // that actually holds the focus after setFocus.
    const std::vector<std::function<QWidget*(TForm_Kalendarz&)>> controls = {
        [](TForm_Kalendarz& k) -> QWidget* { return k.ComboBox1; },
        [](TForm_Kalendarz& k) -> QWidget* { return k.SpinEdit_Rok; },
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        const Wynik r = pick(QStringLiteral("15.12.1974"), [&](TForm_Kalendarz& k) {
            QApplication::setActiveWindow(&k);
            controls[i](k)->setFocus();
            k.Calendar1->SetDay(3);
            key(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_TRUE(r.accepted);
        EXPECT_EQ(r.text, QStringLiteral("03.12.1974"));
        EXPECT_TRUE(r.destroyed);
    }
}

TEST_F(Kalendarz, OpensAtTheMousePointer) {
    QPoint at, expected;
    pick(QStringLiteral("15.12.1974"), [&](TForm_Kalendarz& k) {
        at = k.pos();
        // The form opens 10 pixels left of and above the pointer. A pointer at (200, 150) puts the
        // form at (190, 140).
        expected = QCursor::pos() - QPoint(10, 10);
    });
    EXPECT_EQ(at, expected);
}

TEST_F(Kalendarz, ShowsTheFormatItSetsItself) {
    // The shared short date format is changed to M/d/yyyy with '/', yet the text returned stays
    // dd.mm.yyyy. The picker uses the format it sets for itself.
    plat::formatSettings().DateSeparator = QLatin1Char('/');
    plat::formatSettings().ShortDateFormat = QStringLiteral("M/d/yyyy");
    const Wynik r = pick(QStringLiteral("15.12.1974"), [](TForm_Kalendarz& k) { k.Button_OK->click(); });
    EXPECT_EQ(r.text, QStringLiteral("15.12.1974"));
}

// The grid alone: a change that would make an impossible date changes nothing.
TEST(Kalendarz_Siatka, RefusesImpossibleDatesAndReportsRealChanges) {
    // The grid starts on 31.01.2024, so every change that leads to a day missing from its month
    // can be tried.
    fake().now = day(2024, 1, 31);
    TCalendar c;
    int changes = 0;
    c.OnChange = [&] { ++changes; };
    struct Step {
        const char* what;
        std::function<void()> act;
        int d, m, y, changes;
    };
    // The steps build on each other: each row starts from the state the previous row left. changes
    // is the running count of OnChange calls. Setting the same day (31) leaves the count
    // unchanged, so only real changes are reported. For example, on 29.02.2024, SetYear(2023) is
    // refused outright (the count stays 2), whereas the form's year box moves such a date to the
    // 28th.
    const std::vector<Step> steps = {
        {"day 0", [&] { c.SetDay(0); }, 31, 1, 2024, 0},
        {"day 32", [&] { c.SetDay(32); }, 31, 1, 2024, 0},
        {"February on the 31st", [&] { c.SetMonth(2); }, 31, 1, 2024, 0},
        {"month 13", [&] { c.SetMonth(13); }, 31, 1, 2024, 0},
        {"month 0", [&] { c.SetMonth(0); }, 31, 1, 2024, 0},
        {"year 0", [&] { c.SetYear(0); }, 31, 1, 2024, 0},
        {"same day", [&] { c.SetDay(31); }, 31, 1, 2024, 0},
        {"day 29", [&] { c.SetDay(29); }, 29, 1, 2024, 1},
        {"February", [&] { c.SetMonth(2); }, 29, 2, 2024, 2},
        {"a year without 29 February", [&] { c.SetYear(2023); }, 29, 2, 2024, 2},
        {"a leap year", [&] { c.SetYear(2000); }, 29, 2, 2000, 3},
        {"day 30 in February", [&] { c.SetDay(30); }, 29, 2, 2000, 3},
    };
    EXPECT_EQ(c.Day(), 31);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(c.Day(), s.d);
        EXPECT_EQ(c.Month(), s.m);
        EXPECT_EQ(c.Year(), s.y);
        EXPECT_EQ(changes, s.changes);
    }
    EXPECT_EQ(c.selectedDate(), QDate(2000, 2, 29));
}

TEST(Kalendarz_Siatka, PickingADayOnTheGridReportsIt) {
    fake().now = day(2024, 5, 10);
    TCalendar c;
    int changes = 0;
    c.OnChange = [&] { ++changes; };
    // Selecting a day on the grid counts as a change, like the setters do.
    c.setSelectedDate(QDate(2024, 5, 20));
    EXPECT_EQ(c.Day(), 20);
    EXPECT_EQ(changes, 1);
    // Days of another month cannot be picked.
    c.setSelectedDate(QDate(2024, 6, 2));
    EXPECT_EQ(c.Month(), 5);
}

} // namespace
