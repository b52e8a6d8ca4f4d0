// The calculations window: the linked boxes in every category, the VAT
// amounts, the category kept in the settings, the keys and the keypad.
#include "application.h"
#include "seam.h"
#include "appointments/kalkulator_popup.h"
#include "appointments/rxcalcedit.h"
#include "appointments/unit_kalk.h"
#include "fakeseam.h"
#include "shell/unit_main.h"
#include "tempdir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using testing_support::fake;
using testing_support::TempDir;

namespace {

// Runs the deleteLater deletions already posted, so a window that closed itself is really gone and
// any QPointer to it reads null right afterwards.
void usunZamkniete() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Delivers one key press synchronously to the given widget, with no text and no modifiers; no
// release follows, so only press handlers run.
void klawisz(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Points the fake seam at a temporary program folder, writes a settings file, builds a fresh main
// window on it and tracks the opened calculations window through a QPointer, so teardown can free
// it whether or not it already deleted itself.
class OknoKalk : public ::testing::Test {
protected:
    TempDir dir;
    testing_support::TempRegistry rejestr;
    std::unique_ptr<TForm_Main> main;
    QPointer<TForm_Kalk> okno;

    // The settings file has to exist before TForm_Main is built, because ustawienia writes it
    // first and only then constructs the main window that reads it.
    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file(QStringLiteral("Kestrova"));
        ustawienia("");
    }
    // kalkulacje is pasted as is into the [Kalkulacje] section, so each entry must carry its own
    // CRLF; AUTOTERMINY=0 keeps the main window from running the appointments reminder. The old
    // main window goes before the new one is made, and beeps from its construction are cleared so
    // each test counts only its own.
    void ustawienia(const std::string& kalkulacje) {
        dir.write(QStringLiteral("Kestrova.ini"), "[Kalkulacje]\r\n" + kalkulacje + "[Terminy]\r\nAUTOTERMINY=0\r\n");
        main.reset();
        main = std::make_unique<TForm_Main>();
        fake().beeps.clear();
    }
    // Order matters: the window is deleted while the main window still exists, pending deferred
    // deletions run, then main goes; Form_Kalk is cleared so the next open starts from no window.
    // If the window already deleted itself, data() is null and the delete does nothing.
    void TearDown() override {
        delete okno.data();
        usunZamkniete();
        main.reset();
        Form_Kalk = nullptr;
    }
    // Opens through the main window's tray handler, which fills the global Form_Kalk; making it
    // the active window lets the focus checks that follow see it as active.
    TForm_Kalk& otworz() {
        main->KalkulacjeClick();
        okno = Form_Kalk;
        QApplication::setActiveWindow(okno);
        return *okno;
    }
    // As the user types it: into the focused box.
    void wpisz(TRxCalcEdit* c, const QString& tekst) {
        // Focus comes first: text typed into the focused box recomputes the others, while a value
        // the window sets itself does not, as AValueTheWindowSetsChangesNoOtherBox shows.
        c->setFocus();
        // An ASSERT in a void helper returns only from the helper; the test carries on but is
        // already marked failed.
        ASSERT_TRUE(c->hasFocus());
        c->setText(tekst);
    }
    void wybierzKategorie(TForm_Kalk& w, int i) {
        // setCurrentIndex alone does not emit activated, the signal a user's pick fires, so it is
        // emitted by hand to run the window's change of category.
        w.ComboBox1->setCurrentIndex(i);
        emit w.ComboBox1->activated(i);
    }
    using Teksty = std::vector<QString>;
    // Fixed order of three value boxes then the two VAT amount labels, so whole snapshots can be
    // compared.
    static Teksty teksty(TForm_Kalk& w) {
        return {w.C1->text(), w.C2->text(), w.C3->text(), w.LVAT1->text(), w.LVAT2->text()};
    }
};

// A second open must keep the same window, record exactly one beep and bring it to the front;
// Button1 then closes it, clears Form_Kalk and sets the tray icon index back to 0.
TEST_F(OknoKalk, TheTrayItemOpensItAndASecondOpenBeepsAndBringsItForward) {
    TForm_Kalk& w = otworz();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kestrova - Kalkulacje"));
    EXPECT_EQ(w.size(), QSize(117, 205));
    EXPECT_TRUE(w.windowFlags() & Qt::Tool);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    EXPECT_EQ(w.focusWidget(), w.C1);
    EXPECT_TRUE(fake().beeps.empty());
    EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(teksty(w), (Teksty{"0,00", "0,00", "0,00", "0,00", "0,00"}));

    // Another window takes activation first; without it the later isActiveWindow check would prove
    // nothing.
    QWidget inny;
    inny.show();
    inny.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.isActiveWindow());
    main->KalkulacjeClick();
    EXPECT_EQ(Form_Kalk, &w);
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{0x30});
    // Activation may arrive as a posted event, so events are processed before checking.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isActiveWindow());

    w.Button1->click();
    EXPECT_EQ(Form_Kalk, nullptr);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
    // The closed window is freed only when deferred deletions run; before that the QPointer still
    // holds it.
    usunZamkniete();
    EXPECT_TRUE(okno.isNull());
}

TEST_F(OknoKalk, VatExamples) {
    struct Case {
        int pole;
        const char* wpis;
        Teksty po;
    };
    const Case cases[] = {
        {1, "100", {"100", "122,00", "107,00", "22,00", "7,00"}},
        {2, "100", {"81,97", "100", "87,70", "18,03", "5,73"}},
        {1, "5", {"5", "6,10", "5,35", "1,10", "0,35"}},
        {1, "1", {"1", "1,22", "1,07", "0,22", "0,07"}},
        {1, "15", {"15", "18,30", "16,05", "3,30", "1,05"}},
        {1, "100,5", {"100,5", "122,61", "107,54", "22,11", "7,04"}},
        {1, "100.5", {"100.5", "122,61", "107,54", "22,11", "7,04"}},
        {3, "107", {"100,00", "122,00", "107", "22,00", "7,00"}},
        {1, "-10", {"-10", "-12,20", "-10,70", "-2,20", "-0,70"}},
        {1, "", {"", "0,00", "0,00", "0,00", "0,00"}},
    };
    TForm_Kalk& w = otworz();
    EXPECT_EQ(w.L1->text(), QStringLiteral("Bez VAT"));
    EXPECT_EQ(w.L2->text(), QStringLiteral("VAT 22%"));
    EXPECT_EQ(w.L3->text(), QStringLiteral("VAT 7%"));
    // Index 0 is unused so a case's pole of 1 to 3 maps straight to C1 to C3.
    TRxCalcEdit* pola[] = {nullptr, w.C1, w.C2, w.C3};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "C" << c.pole << " " << c.wpis);
        wpisz(pola[c.pole], QString::fromLatin1(c.wpis));
        EXPECT_EQ(teksty(w), c.po);
    }
}

// Texts the box accepts while typing but that parse as no number leave the other boxes at the
// results for the last valid input, 100.
TEST_F(OknoKalk, ATextThatIsNoNumberLeavesTheOtherBoxes) {
    TForm_Kalk& w = otworz();
    wpisz(w.C1, QStringLiteral("100"));
    for (const char* zly : {"-", ",", "abc", "1,2,3"}) {
        wpisz(w.C1, QString::fromLatin1(zly));
        EXPECT_EQ(teksty(w), (Teksty{QString::fromLatin1(zly), "122,00", "107,00", "22,00", "7,00"})) << zly;
    }
    // Typing refuses what is not part of a number, and more than two decimals.
    w.C1->setText(QStringLiteral("12,34"));
    // Cursor after all five characters, so a typed digit would become a third decimal.
    w.C1->setCursorPosition(5);
    for (const char* z : {"5", "x"}) {
        // Key code 0 with only text, so the box's input check alone decides.
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(z));
        QApplication::sendEvent(w.C1, &e);
    }
    // Both keys are refused: "5" would be a third decimal and "x" is no part of a number.
    EXPECT_EQ(w.C1->text(), QStringLiteral("12,34"));
}

TEST_F(OknoKalk, AValueTheWindowSetsChangesNoOtherBox) {
    TForm_Kalk& w = otworz();
    wpisz(w.C1, QStringLiteral("100"));
    // SetValue(5000) shows as 50,00; since the window set it rather than the user typing into the
    // focused box, C2 and the labels keep their results.
    w.C3->SetValue(5000); // C1 has the focus
    EXPECT_EQ(teksty(w), (Teksty{"100", "122,00", "50,00", "22,00", "7,00"}));
    // Leaving a box shows its value in the box's form, changing nothing else.
    w.C2->setFocus();
    // Only C1 changes, reformatted from 100 to 100,00 once it loses focus.
    EXPECT_EQ(teksty(w), (Teksty{"100,00", "122,00", "50,00", "22,00", "7,00"}));
}

// A category pick relabels the three boxes and recomputes C2 and C3 from C1, emptying the VAT
// labels in unit categories; for example 100 cm gives 100 / 2.54 = 39,37 inches and 100 / 30.48 =
// 3,28 feet.
TEST_F(OknoKalk, UnitCategoriesAndAChangeOfCategoryKeepsC1) {
    struct Case {
        int kategoria;
        const char *l1, *l2, *l3;
        Teksty po;
    };
    const Case cases[] = {
        {1, "centymetry", "cale", "stopy", {"100", "39,37", "3,28", "", ""}},
        {2, "metry", "stopy", "jardy", {"100", "328,08", "109,89", "", ""}},
        {3, "kilometry", "mile lądowe", "mile morskie", {"100", "62,14", "53,96", "", ""}},
        {4, "kilogramy", "funty", "uncje", {"100", "222,22", "3527,40", "", ""}},
        {0, "Bez VAT", "VAT 22%", "VAT 7%", {"100", "122,00", "107,00", "22,00", "7,00"}},
    };
    TForm_Kalk& w = otworz();
    wpisz(w.C1, QStringLiteral("100"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kategoria);
        wybierzKategorie(w, c.kategoria);
        EXPECT_EQ(w.L1->text(), QString::fromUtf8(c.l1));
        EXPECT_EQ(w.L2->text(), QString::fromUtf8(c.l2));
        EXPECT_EQ(w.L3->text(), QString::fromUtf8(c.l3));
        EXPECT_EQ(teksty(w), c.po);
    }
    wybierzKategorie(w, 1);
    // Typing into C2 drives the other boxes from it: 1 inch gives 2,54 cm and 1 / 12 = 0,08 feet.
    wpisz(w.C2, QStringLiteral("1"));
    EXPECT_EQ(teksty(w), (Teksty{"2,54", "1", "0,08", "", ""}));
    // Picking with the keyboard is a change too.
    w.ComboBox1->setFocus();
    // Key_Up moves from index 1 to 0, the VAT category, which recomputes from C1 = 2,54: 2,54 x
    // 1.22 = 3,10 and 2,54 x 1.07 = 2,72, differences 0,56 and 0,18.
    klawisz(w.ComboBox1, Qt::Key_Up);
    EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(teksty(w), (Teksty{"2,54", "3,10", "2,72", "0,56", "0,18"}));
}

TEST_F(OknoKalk, TheRatesOfTheSettingsAreUsedAsTheyStand) {
    // VAT1 and VAT2 replace the 22 and 7 rates; a rate of 0 is kept as 0, so 100 gives 123,00 and
    // 100,00.
    ustawienia("VAT1=23\r\nVAT2=0\r\n");
    TForm_Kalk& w = otworz();
    EXPECT_EQ(w.L2->text(), QStringLiteral("VAT 23%"));
    EXPECT_EQ(w.L3->text(), QStringLiteral("VAT 0%"));
    wpisz(w.C1, QStringLiteral("100"));
    EXPECT_EQ(teksty(w), (Teksty{"100", "123,00", "100,00", "23,00", "0,00"}));
}

TEST_F(OknoKalk, LargeResultsAreRoundedOnce) {
    TForm_Kalk& w = otworz();
    // Category 4 is kilograms; its second factor turns 100 into 3527,40.
    wybierzKategorie(w, 4);
    // 9999999986 x 35.27396195 = 352739619006.1645...
    wpisz(w.C1, QStringLiteral("9999999986"));
    // The ,16 holds only if the exact product is rounded to two decimals once; rounding ,1645 to
    // three decimals first gives ,165 and then ,17.
    EXPECT_EQ(teksty(w), (Teksty{"9999999986", "22221999968,89", "352739619006,16", "", ""}));
}

TEST_F(OknoKalk, AFactorOfZeroGivesOneBoxInPolishPerKey) {
    // VAT2=-100 gives C3 a factor of zero, so 100 in C1 yields 0,00 in C3, and typing into C3
    // needs a division by that zero factor.
    ustawienia("VAT2=-100\r\n");
    TForm_Kalk& w = otworz();
    wpisz(w.C1, QStringLiteral("100"));
    ASSERT_EQ(teksty(w), (Teksty{"100", "122,00", "0,00", "22,00", "-100,00"}));
    // What reaches the box while its error box is up (the error box's own
    // loop runs) starts no second round.
    fake().onBox = [&](const testing_support::BoxCall&) { w.C3->setText(QStringLiteral("5,00")); };
    wpisz(w.C3, QStringLiteral("5"));
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("Nieprawidłowa operacja zmiennoprzecinkowa."));
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    // C1 shows 100,00 because focus left it; the other results stay as they were before the error.
    EXPECT_EQ(teksty(w), (Teksty{"100,00", "122,00", "5,00", "22,00", "-100,00"}));
    // The next key works again.
    fake().onBox = nullptr;
    wpisz(w.C2, QStringLiteral("61"));
    // 61 / 1.22 = 50,00 net, VAT 11,00, and the zero factor gives 0,00 and -50,00, with no new
    // error box.
    EXPECT_EQ(teksty(w), (Teksty{"50,00", "61", "0,00", "11,00", "-50,00"}));
    EXPECT_EQ(fake().boxes.size(), 1u);
}

// Closing stores the category in main->KategoriaKalk; reopening selects it again but starts the
// boxes at zero, and INIZapisz writes it as KALK=3.
TEST_F(OknoKalk, ReopeningShowsTheLastCategoryWithTheBoxesAtZero) {
    TForm_Kalk& w = otworz();
    wybierzKategorie(w, 3);
    wpisz(w.C1, QStringLiteral("7"));
    w.Button1->click();
    usunZamkniete();
    EXPECT_EQ(main->KategoriaKalk, 3);
    TForm_Kalk& w2 = otworz();
    EXPECT_EQ(w2.ComboBox1->currentIndex(), 3);
    EXPECT_EQ(w2.L1->text(), QStringLiteral("kilometry"));
    EXPECT_EQ(teksty(w2), (Teksty{"0,00", "0,00", "0,00", "", ""}));
    w2.Button1->click();
    usunZamkniete();
    main->INIZapisz(TForm_Main::PlikUstawien());
    EXPECT_NE(dir.read(QStringLiteral("Kestrova.ini")).find("KALK=3\r\n"), std::string::npos);
}

// A stored category outside the list selects index -1, the generic label and a zero factor; typed
// values then change no other box and raise no error box, unlike the zero VAT factor, and closing
// stores -1 for both 7 and -1.
TEST_F(OknoKalk, AStoredCategoryOutsideTheListSelectsNoneAndTheBoxesStayInert) {
    for (const char* kalk : {"KALK=7\r\n", "KALK=-1\r\n"}) {
        SCOPED_TRACE(kalk);
        ustawienia(kalk);
        TForm_Kalk& w = otworz();
        EXPECT_EQ(w.ComboBox1->currentIndex(), -1);
        EXPECT_EQ(w.L1->text(), QStringLiteral("Wartość"));
        EXPECT_EQ(w.Przelicznik2, 0.0);
        wpisz(w.C1, QStringLiteral("100"));
        wpisz(w.C2, QStringLiteral("5"));
        EXPECT_EQ(teksty(w), (Teksty{"100,00", "5", "0,00", "", ""}));
        EXPECT_TRUE(fake().boxes.empty());
        w.Button1->click();
        usunZamkniete();
        EXPECT_EQ(main->KategoriaKalk, -1);
    }
}

// Return moves focus like Tab and wraps from Button1 back to ComboBox1 without pressing the
// button; Esc then closes the window with result 2.
TEST_F(OknoKalk, EnterWalksTheTabOrderAndEscCloses) {
    TForm_Kalk& w = otworz();
    w.ComboBox1->setFocus();
    QWidget* kolejno[] = {w.C1, w.C2, w.C3, w.Button1, w.ComboBox1};
    for (QWidget* nastepny : kolejno) {
        // Sent to whatever holds focus at the time, so each step starts where the last one ended.
        klawisz(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), nastepny) << nastepny->objectName().toStdString();
    }
    EXPECT_EQ(Form_Kalk, &w) << "Enter on the button does not press it";
    klawisz(w.C2, Qt::Key_Escape);
    EXPECT_EQ(Form_Kalk, nullptr);
    EXPECT_EQ(w.result(), 2);
}

// The keypad opens on the box's value 3; digits typed after opening replace it, so 25 * 4 shows 4
// and then K puts 100 into C1, which recomputes the other boxes as typed input would.
TEST_F(OknoKalk, TheKeypadPutsItsResultIntoTheBox) {
    TForm_Kalk& w = otworz();
    wpisz(w.C1, QStringLiteral("3"));
    w.C1->PrzyciskKalkulatora->trigger();
    QPointer<TKalkulatorPopup> p = w.C1->Kalkulator();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->Wyswietlacz->text(), QStringLiteral("3"));
    for (char k : {'2', '5', '*', '4'}) p->Przycisk(QLatin1Char(k))->click();
    EXPECT_EQ(p->Wyswietlacz->text(), QStringLiteral("4"));
    p->Przycisk(QLatin1Char('K'))->click();
    usunZamkniete();
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(teksty(w), (Teksty{"100,00", "122,00", "107,00", "22,00", "7,00"}));
    // An error stays in the keypad; Esc closes it without touching the box.
    w.C2->PrzyciskKalkulatora->trigger();
    p = w.C2->Kalkulator();
    // Nacisnij presses by character without a button click; 1 / 0 shows the error text and K then
    // leaves the keypad open.
    for (char k : {'1', '/', '0', 'K'}) p->Nacisnij(QLatin1Char(k));
    EXPECT_EQ(p->Wyswietlacz->text(), QStringLiteral("Błąd"));
    EXPECT_TRUE(p->isVisible());
    // Esc is sent to the keypad itself, not to the box.
    klawisz(p, Qt::Key_Escape);
    usunZamkniete();
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(teksty(w), (Teksty{"100,00", "122,00", "107,00", "22,00", "7,00"}));
}

} // namespace
