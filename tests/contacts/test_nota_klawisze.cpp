// The contacts window's keyboard: which control's keys are handled, the
// modifier sets, Enter and Esc with the name list open or closed, the
// arrow keys selecting the current entry, the function keys and the
// command letters.
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"

#include "application.h"
#include "fakeseam.h"
#include "files.h"
#include "tfinddialog.h"
#include "shell/unit_main.h"
#include "tempdir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using testing_support::fake;
using testing_support::TempDir;

namespace {

// Builds one stored contact line with an ID, a CP1250 name and a home number. The three lines in
// plik differ in these fields, so a sorted save can be recognised by its bytes.
plat::Bytes linia(const char* id, const char* nazwa, const char* telDom = "") {
    RekordKontaktu r;
    r.pola[nota::ID] = id;
    r.pola[nota::Nazwa] = plat::toCp1250(QString::fromUtf8(nazwa));
    r.pola[nota::TelDom] = telDom;
    return r.Linia();
}

// Declared ahead of its definition because Przypadek's check function takes the fixture by
// reference.
class KlawiszeNotatniczka;

// One test case: nazwa becomes the test's name, and sprawdz runs against the fixture and the open
// contacts window.
struct Przypadek {
    const char* nazwa;
    std::function<void(KlawiszeNotatniczka&, TForm_Notatniczek&)> sprawdz;
};

// Lets gtest print a case by its name instead of dumping the bytes of the std::function.
void PrintTo(const Przypadek& p, std::ostream* os) { *os << p.nazwa; }

class KlawiszeNotatniczka : public ::testing::TestWithParam<Przypadek> {
public:
    TempDir dir;
    testing_support::TempRegistry registry;
    std::unique_ptr<TForm_Main> main;
    // Out of order on purpose: a save sorts and rewrites the whole file.
    const plat::Bytes plik = plat::LineList::Join(
        {linia("10002", "Cis", "333"), linia("10000", "Adamski", "111"), linia("10001", "Bąk", "222")});

    // Each case gets a fresh folder and registry, the unsorted file, and an active contacts window
    // opened on record 0. The terminated flag is cleared here and again in TearDown, because the
    // Ctrl+Alt+Shift+Q case sets it.
    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file("Kestrova");
        Biezacy = -1;
        plat::Application::ResetTerminated();
        dir.write("Kestrova.ini", "[Terminy]\r\nAUTOTERMINY=0\r\n");
        dir.write("Kestrova.data", plik);
        main = std::make_unique<TForm_Main>();
        main->KontaktyClick();
        ASSERT_NE(Form_Notatniczek, nullptr);
        QApplication::setActiveWindow(Form_Notatniczek);
        fake().boxes.clear();
        fake().beeps.clear();
    }

    // The contacts window is deleted and deferred deletes are flushed before the main window goes;
    // deleting a null pointer, after a case that already closed the window, does nothing.
    void TearDown() override {
        plat::Application::ResetTerminated();
        delete Form_Notatniczek;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }

    plat::Bytes zapisane() { return dir.read("Kestrova.data"); }
};

// The key as the focused control gets it.
void klawisz(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The focus is set first, so the key goes through the chosen control's own handling rather
    // than whichever widget last had the focus.
    w->setFocus();
    QTest::keyClick(w, key, mods);
}
// Keys to the open name list.
void wLiscie(TForm_Notatniczek& w, Qt::Key key) { QTest::keyClick(w.ComboBox_Nazwa->view(), key); }
QString nazwa(TForm_Notatniczek& w) { return w.ComboBox_Nazwa->Text(); }

// The file is opened on record 0 ("Cis", as stored); a save sorts the three
// as Adamski, Bąk, Cis.
const Przypadek przypadki[] = {
    {"EnterAfterNextMovesTheFocus",
     [](auto&, auto& w) {
         w.Edit_TelDom->setFocus();
         // The next-record button moves to record 1 and leaves no name selected, with ItemIndex
         // -1. With nothing selected, Enter only moves the focus and reloads nothing.
         w.BitBtn3->click();
         ASSERT_EQ(Biezacy, 1);
         EXPECT_EQ(w.ComboBox_Nazwa->ItemIndex(), -1);
         klawisz(w.Edit_TelDom, Qt::Key_Return);
         EXPECT_EQ(QApplication::focusWidget(), w.Edit_TelSlu);
         EXPECT_EQ(Biezacy, 1);
         // The keypad's Enter is the same key.
         QTest::keyClick(w.Edit_TelSlu, Qt::Key_Enter, Qt::KeypadModifier);
         // The keypad's Enter moves the focus on in the same way as Return.
         EXPECT_EQ(QApplication::focusWidget(), w.Edit_TelWew);
         // A button bound to the handler passes the focus on as well.
         klawisz(w.Button_Zamknij, Qt::Key_Return);
         EXPECT_NE(QApplication::focusWidget(), w.Button_Zamknij);
         EXPECT_TRUE(w.isVisible());
     }},
    {"DownAndEnterInTheOpenListShowThatContact",
     [](auto&, auto& w) {
         w.ComboBox_Nazwa->setFocus();
         w.ComboBox_Nazwa->showPopup();
         wLiscie(w, Qt::Key_Down);
         // Moving through the open list changes only the combo's text; no record is loaded until
         // Enter.
         EXPECT_EQ(Biezacy, 0); // browsing alone shows nothing
         EXPECT_EQ(nazwa(w), "Adamski");
         wLiscie(w, Qt::Key_Return);
         EXPECT_FALSE(w.ComboBox_Nazwa->DroppedDown());
         EXPECT_EQ(Biezacy, 1);
         EXPECT_EQ(w.Edit_TelDom->text(), "111");
         EXPECT_EQ(w.ComboBox_Nazwa->ItemIndex(), 1);
         EXPECT_TRUE(fake().boxes.empty());
     }},
    {"DownAndEscInTheOpenListShowTheCurrentContactAgain",
     [](auto&, auto& w) {
         w.ComboBox_Nazwa->setFocus();
         w.Edit_TelDom->setText("999");
         w.ComboBox_Nazwa->showPopup();
         wLiscie(w, Qt::Key_Down);
         wLiscie(w, Qt::Key_Down);
         EXPECT_EQ(nazwa(w), QString::fromUtf8("Bąk"));
         // Esc closes the list and reloads the current record, so both the name and the edited
         // number go back to record 0's values.
         wLiscie(w, Qt::Key_Escape);
         EXPECT_FALSE(w.ComboBox_Nazwa->DroppedDown());
         EXPECT_EQ(Biezacy, 0);
         EXPECT_EQ(nazwa(w), "Cis");
         EXPECT_EQ(w.Edit_TelDom->text(), "333");
         EXPECT_EQ(Form_Notatniczek, &w); // the window stays
         EXPECT_TRUE(w.isVisible());
         EXPECT_TRUE(fake().boxes.empty());
     }},
    {"EnterInTheMemoBreaksTheLineOnly",
     [](auto&, auto& w) {
         w.PageControl1->setCurrentWidget(w.TabSheet4);
         // Enter in the memo only breaks the line. Even with an entry selected in the name box, no
         // record is reloaded and the focus stays in the memo; the typing itself sets Tag to 1.
         w.ComboBox_Nazwa->SetItemIndex(2); // a selected entry changes nothing here
         w.Memo_Notatki->setFocus();
         QTest::keyClicks(w.Memo_Notatki, "ab");
         QTest::keyClick(w.Memo_Notatki, Qt::Key_Return);
         QTest::keyClicks(w.Memo_Notatki, "c");
         EXPECT_EQ(w.Memo_Notatki->Text(), "ab\nc");
         EXPECT_EQ(QApplication::focusWidget(), w.Memo_Notatki);
         EXPECT_EQ(Biezacy, 0);
         EXPECT_EQ(w.Tag, 1);
     }},
    {"EnterWithAPickedEntryShowsItAgainDroppingEdits",
     [](auto&, auto& w) {
         w.ComboBox_Nazwa->setFocus();
         w.ComboBox_Nazwa->showPopup();
         wLiscie(w, Qt::Key_Down);
         wLiscie(w, Qt::Key_Return);
         ASSERT_EQ(Biezacy, 1);
         klawisz(w.Edit_TelDom, Qt::Key_End);
         QTest::keyClicks(w.Edit_TelDom, "9");
         EXPECT_EQ(w.Tag, 1);
         klawisz(w.Edit_TelDom, Qt::Key_Return);
         // Enter with a selected entry reloads that record, which drops the appended '9', clears
         // Tag and keeps the focus in the edit.
         EXPECT_EQ(w.Edit_TelDom->text(), "111");
         EXPECT_EQ(w.Tag, 0);
         EXPECT_EQ(QApplication::focusWidget(), w.Edit_TelDom);
         EXPECT_TRUE(fake().boxes.empty());
     }},
    {"CtrlSAndAltSSaveAnUnchangedContact",
     [](auto& t, auto& w) {
         ASSERT_EQ(w.Tag, 0);
         klawisz(w.Edit_TelDom, Qt::Key_S, Qt::ControlModifier);
         const plat::Bytes posortowany = plat::LineList::Join(
             {linia("10000", "Adamski", "111"), linia("10001", "Bąk", "222"), linia("10002", "Cis", "333")});
         // Ctrl+S saves even though Tag is 0. The file is rewritten sorted by name, and Biezacy
         // follows "Cis" to its new index, 2.
         EXPECT_EQ(t.zapisane(), posortowany);
         EXPECT_EQ(Biezacy, 2);
         EXPECT_EQ(w.Label_Ile->text(), "3/3");
         // Alt+S, with the toolbar's save button disabled, from the name box.
         t.dir.write("Kestrova.data", t.plik);
         w.Button_Zapisz->setEnabled(false);
         klawisz(w.ComboBox_Nazwa, Qt::Key_S, Qt::AltModifier);
         EXPECT_EQ(t.zapisane(), posortowany);
         EXPECT_TRUE(fake().boxes.empty());
     }},
    {"CtrlShiftSAndCtrlAltSDoNothing",
     [](auto& t, auto& w) {
         // None of these combinations is a command. The file is unchanged, no record is added, and
         // Tag keeps the 1 set by setText.
         w.Edit_TelDom->setText("999");
         klawisz(w.Edit_TelDom, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
         klawisz(w.Edit_TelDom, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
         klawisz(w.Edit_TelDom, Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier);
         klawisz(w.Edit_TelDom, Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier);
         EXPECT_EQ(t.zapisane(), t.plik);
         EXPECT_EQ(w.SH_Data.Count(), 3);
         EXPECT_EQ(w.Tag, 1);
         EXPECT_TRUE(fake().boxes.empty());
     }},
    {"CtrlAltShiftQEndsWithoutAQuestion",
     [](auto& t, auto& w) {
         w.Edit_TelDom->setText("999");
         // Ctrl+Alt+Q alone does not end the program.
         klawisz(w.Edit_TelDom, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
         EXPECT_FALSE(plat::Application::Terminated());
         klawisz(w.Edit_TelDom, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
         // With Shift as well, the program is flagged as terminated straight away: no question is
         // asked, the window is not closed, and the edited number is not written to the file.
         EXPECT_TRUE(plat::Application::Terminated());
         EXPECT_TRUE(fake().boxes.empty());
         EXPECT_EQ(Form_Notatniczek, &w); // no close handling
         EXPECT_EQ(w.Tag, 1);
         EXPECT_EQ(t.zapisane(), t.plik);
     }},
    {"F9ToF12SwitchPagesAlsoFromTheNameBox",
     [](auto&, auto& w) {
         // The pages are visited out of order, so each key is shown to select its own page rather
         // than step to the next one.
         const std::pair<Qt::Key, QWidget*> strony[] = {{Qt::Key_F11, w.TabSheet3},
                                                        {Qt::Key_F10, w.TabSheet2},
                                                        {Qt::Key_F12, w.TabSheet4},
                                                        {Qt::Key_F9, w.TabSheet1}};
         for (const auto& [key, strona] : strony) {
             klawisz(w.ComboBox_Nazwa, key);
             EXPECT_EQ(w.PageControl1->currentWidget(), strona);
         }
         klawisz(w.Button_Zamknij, Qt::Key_F12);
         EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet4);
         klawisz(w.Memo_Notatki, Qt::Key_F10);
         EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
         klawisz(w.Edit_Pseudo, Qt::Key_F9);
         EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
     }},
    {"F5ToF8MoveBetweenContacts",
     [](auto&, auto& w) {
         // From the e-mail edit, F8 goes to the last record, F6 to the previous one, F5 to the
         // first and F7 to the next; no move beeps.
         const std::pair<Qt::Key, int> ruchy[] = {{Qt::Key_F8, 2}, {Qt::Key_F6, 1}, {Qt::Key_F5, 0}, {Qt::Key_F7, 1}};
         for (const auto& [key, poz] : ruchy) {
             klawisz(w.Edit_Email, key);
             EXPECT_EQ(Biezacy, poz);
         }
         EXPECT_TRUE(fake().beeps.empty());
         // With Shift, F5 is not handled, and the record stays at 1.
         klawisz(w.Edit_Email, Qt::Key_F5, Qt::ShiftModifier); // not with a modifier
         EXPECT_EQ(Biezacy, 1);
     }},
    {"UpAndDownSelectTheCurrentEntry",
     [](auto&, auto& w) {
         w.BitBtn3->click();
         ASSERT_EQ(Biezacy, 1);
         ASSERT_EQ(w.ComboBox_Nazwa->ItemIndex(), -1);
         // In an edit the selection alone changes; Enter then shows it again.
         klawisz(w.Edit_Email, Qt::Key_Up);
         EXPECT_EQ(w.ComboBox_Nazwa->ItemIndex(), 1);
         EXPECT_EQ(Biezacy, 1);
         // In the name box the key then moves to the neighbour, without the
         // save question.
         w.Edit_TelDom->setText("999");
         // In the name box, Down loads the next record at once and drops the unsaved "999" without
         // asking. At the last record it stays put.
         klawisz(w.ComboBox_Nazwa, Qt::Key_Down);
         EXPECT_EQ(Biezacy, 2);
         EXPECT_EQ(nazwa(w), QString::fromUtf8("Bąk"));
         EXPECT_EQ(w.Edit_TelDom->text(), "222");
         EXPECT_TRUE(fake().boxes.empty());
         klawisz(w.ComboBox_Nazwa, Qt::Key_Down); // the last name
         EXPECT_EQ(Biezacy, 2);
         klawisz(w.ComboBox_Nazwa, Qt::Key_Up);
         EXPECT_EQ(Biezacy, 1);
         EXPECT_EQ(nazwa(w), "Adamski");
     }},
    {"EscClosesTheWindowAskingFirst",
     [](auto&, auto& w) {
         w.Edit_TelDom->setText("999");
         // The edit makes the window ask before closing. The answer IDNO is queued for that single
         // box, and the window still closes.
         fake().boxAnswers = {plat::IDNO};
         klawisz(w.Edit_TelDom, Qt::Key_Escape);
         ASSERT_EQ(fake().boxes.size(), 1u);
         EXPECT_EQ(fake().boxes[0].caption, QString::fromUtf8("Ostrzeżenie!"));
         EXPECT_EQ(Form_Notatniczek, nullptr);
     }},
    {"CtrlNAddsAContact",
     [](auto& t, auto& w) {
         // Ctrl+N adds a record and the file is written at once with four lines. The new record
         // becomes current and the focus goes to the name box.
         klawisz(w.Edit_Firma, Qt::Key_N, Qt::ControlModifier);
         EXPECT_EQ(w.SH_Data.Count(), 4);
         EXPECT_EQ(Biezacy, 3);
         EXPECT_EQ(plat::LineList::Split(t.zapisane()).size(), 4u);
         EXPECT_EQ(QApplication::focusWidget(), w.ComboBox_Nazwa);
         // Alt+N adds as well, rather than opening the page "&Notatki".
         klawisz(w.Edit_Firma, Qt::Key_N, Qt::AltModifier);
         EXPECT_EQ(w.SH_Data.Count(), 5);
         EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
     }},
    {"CtrlFAndAltFOpenTheSearch",
     [](auto&, auto& w) {
         klawisz(w.Edit_Email, Qt::Key_F, Qt::ControlModifier);
         EXPECT_TRUE(w.FindDialog1->isVisible());
         w.FindDialog1->hide();
         klawisz(w.Memo_Notatki, Qt::Key_F, Qt::AltModifier);
         EXPECT_TRUE(w.FindDialog1->isVisible());
         w.FindDialog1->hide();
         // With both Ctrl and Alt, F is not the search command, and the dialog stays hidden.
         klawisz(w.Edit_Email, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
         EXPECT_FALSE(w.FindDialog1->isVisible());
     }},
    {"F4AndKeysInUnboundControlsAreNotHandled",
     [](auto& t, auto& w) {
         // F4 is not bound: neither the page nor the record changes.
         klawisz(w.Edit_TelDom, Qt::Key_F4);
         EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
         EXPECT_EQ(Biezacy, 0);
         // The page tabs and a toolbar button: the keys go up to the window,
         // which leaves them.
         QTabBar* zakladki = w.PageControl1->tabBar();
         for (QWidget* k : {static_cast<QWidget*>(zakladki), static_cast<QWidget*>(w.BitBtn1)}) {
             // Strong focus lets the tab bar and the toolbar button take the focus, so the keys
             // really start there; none of them may move, save, search or close.
             k->setFocusPolicy(Qt::StrongFocus);
             klawisz(k, Qt::Key_F7);
             klawisz(k, Qt::Key_F12);
             klawisz(k, Qt::Key_S, Qt::ControlModifier);
             klawisz(k, Qt::Key_F, Qt::ControlModifier);
             klawisz(k, Qt::Key_Escape);
         }
         EXPECT_EQ(Biezacy, 0);
         EXPECT_EQ(t.zapisane(), t.plik);
         EXPECT_EQ(Form_Notatniczek, &w);
         EXPECT_TRUE(fake().beeps.empty());
         EXPECT_FALSE(w.FindDialog1->isVisible());
     }},
};

TEST_P(KlawiszeNotatniczka, Przypadek) {
    TForm_Notatniczek& w = *Form_Notatniczek;
    // Every case starts on record 0, which is "Cis" in the stored, unsorted order.
    ASSERT_EQ(Biezacy, 0);
    ASSERT_EQ(w.ComboBox_Nazwa->Text(), "Cis");
    GetParam().sprawdz(*this, w);
}

// Each test is named after its case's nazwa, so every nazwa must be unique and made only of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Klawisze, KlawiszeNotatniczka, ::testing::ValuesIn(przypadki),
                         [](const ::testing::TestParamInfo<Przypadek>& i) { return std::string(i.param.nazwa); });

} // namespace
