// The contacts window's buttons beside the fields: the quick-dial copy
// buttons and editor, dialing through the simulated modem, e-mail, web
// pages, the date picker and the biorhythm window.
#include "appointments/unit_bio.h"
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"
#include "contacts/unit_szybkie.h"

#include "cp1250.h"
#include "fakeseam.h"
#include "files.h"
#include "hayessim.h"
#include "modemline/formdialing.h"
#include "modemline/tapiline.h"
#include "shell/unit_kalend.h"
#include "shell/unit_main.h"
#include "tapi.h"
#include "tempdir.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using testing_support::fake;
using testing_support::HayesSim;
using testing_support::TempDir;
using testing_support::waitUntil;

namespace {

const QString kNoModem = QStringLiteral("W tym komputerze nie zainstalowano modemu!");

// Builds one stored contact line with ID "1" and the given name. The UTF-8 name is converted to
// CP1250 before RekordKontaktu::Linia turns the record into bytes. SetUp stores this line as the
// only record, so the contacts window opens on "Kowalski Jan", the name that the copy buttons put
// in front of their suffixes.
plat::Bytes linia(const char* nazwa) {
    RekordKontaktu r;
    r.pola[nota::ID] = "1";
    r.pola[nota::Nazwa] = plat::toCp1250(QString::fromUtf8(nazwa));
    return r.Linia();
}

// Each test gets a temporary program folder, a temporary registry and a simulated Hayes modem. The
// main window is not built here but in otworz, so a test can choose whether a modem is registered
// before the window reads the modem list.
class AkcjeKontaktu : public ::testing::Test {
protected:
    TempDir dir;
    testing_support::TempRegistry registry;
    HayesSim sim;
    // Holds the global TAPI timings so that TearDown can put them back after SetUp replaces them
    // for the duration of the test.
    plat::TapiTimings saved;
    std::unique_ptr<TForm_Main> main;

    // SetUp points the fake program path into the temporary folder and swaps in the test's TAPI
    // timings. It writes an ini that turns AUTOTERMINY off and a data file with the single record
    // from linia. The ASSERT on sim.ok() ends the test before any file is written if the simulator
    // could not start.
    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file("Kestrova");
        saved = plat::tapiTimings();
        plat::tapiTimings() = plat::TapiTimings{400, 300, 20, 300, 50};
        // Biezacy is a global, so it is reset here to keep one test's current-record index from
        // reaching the next test.
        Biezacy = -1;
        ASSERT_TRUE(sim.ok());
        dir.write("Kestrova.ini", "[Terminy]\r\nAUTOTERMINY=0\r\n");
        dir.write("Kestrova.data", plat::LineList::Join({linia("Kowalski Jan")}));
    }
    // The order of teardown matters. The editor, biorhythm and contacts windows go first, through
    // their global pointers; deleting a pointer that is already null does nothing. Posted deferred
    // deletes are then flushed so that windows closed with deleteLater are really gone. Only after
    // that is the main window destroyed, the event loop pumped briefly, and the timings restored.
    void TearDown() override {
        delete Form_Szybkie;
        delete Form_Biorytmy;
        delete Form_Notatniczek;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        testing_support::pump(20);
        plat::tapiTimings() = saved;
    }

    // Registers the simulated modem at index 0 unless modem is false, builds the main window and
    // opens the contacts window through its Kontakty action. Beeps and boxes from start-up are
    // cleared, so each test sees only what its own clicks cause.
    TForm_Notatniczek& otworz(bool modem = true) {
        if (modem) testing_support::addModem(0, QStringLiteral("Modem"), sim.slavePath());
        main = std::make_unique<TForm_Main>();
        main->KontaktyClick();
        EXPECT_NE(Form_Notatniczek, nullptr);
        fake().beeps.clear();
        fake().boxes.clear();
        return *Form_Notatniczek;
    }
    // Rewrites all eight quick-dial entries, indexes 1 to 8, of the main window. The first
    // wpisy.size() entries get the given name and number and the rest are emptied, so each case
    // starts from a known list. Pairs beyond the eighth are never read.
    void lista(const std::vector<std::pair<const char*, const char*>>& wpisy) {
        for (int k = 1; k <= 8; ++k) {
            const bool jest = k <= static_cast<int>(wpisy.size());
            main->SzybkieNazwy[k] = jest ? QString::fromUtf8(wpisy[k - 1].first) : QString();
            main->SzybkieTelefony[k] = jest ? QString::fromUtf8(wpisy[k - 1].second) : QString();
        }
    }
    static void klawisz(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QTest::keyClick(w, key, mod);
    }
    // Opens the quick-dial editor with the contacts window's button and makes it the active
    // window, so that key clicks and focus changes in the editor tests behave as they would for a
    // window the user is working in.
    TForm_Szybkie& edytor(TForm_Notatniczek& w) {
        w.Button_Szybkie->click();
        EXPECT_NE(Form_Szybkie, nullptr);
        QApplication::setActiveWindow(Form_Szybkie);
        return *Form_Szybkie;
    }
};

// ------------------------------------------------------------ copy buttons

TEST_F(AkcjeKontaktu, CopyButtonsFillTheFirstFreeEntry) {
    using Lista = std::vector<std::pair<const char*, const char*>>;
    // Every one of the eight entries is taken, so no entry is free for the "full list is silent"
    // case.
    const Lista pelna(8, {"x", "1"});
    // Each case sets up the list, puts one number and a company into the window, and clicks one
    // copy button. The table traces the rules: blanks-only entries count as free, while an entry
    // with only a number does not. The number is trimmed on both ends. The suffix is "dom", the
    // trimmed company or else "praca", or "komórka". A full list or a blank number changes
    // nothing.
    struct Case {
        const char* what;
        Lista przed;
        // Indexes both numery and przyciski below, which are listed in the same home, work, mobile
        // order.
        int przycisk; // 0 home, 1 work, 2 mobile
        const char* numer;
        const char* firma;
        int wpis; // the entry filled, 0 = none
        const char* nazwa;
        const char* telefon;
    } cases[] = {
        {"entry 3 of blanks",
         {{"A", "1"}, {"B", "2"}, {"  ", " "}},
         0,
         " 22 123 45 ",
         "",
         3,
         "Kowalski Jan - dom",
         "22 123 45"},
        {"name-only entry is not free", {{"", "555"}}, 0, "12", "", 2, "Kowalski Jan - dom", "12"},
        {"company in the suffix", {}, 1, "34", "  Acme SA ", 1, "Kowalski Jan - Acme SA", "34"},
        {"no company", {}, 1, "34", "   ", 1, "Kowalski Jan - praca", "34"},
        {"mobile", {{"A", "1"}}, 2, "600", "Acme", 2, "Kowalski Jan - komórka", "600"},
        {"full list is silent", pelna, 0, "12", "", 0, "", ""},
        {"blank number is silent", {}, 2, "   ", "", 0, "", ""},
    };
    auto& w = otworz();
    for (const Case& c : cases) {
        lista(c.przed);
        fake().beeps.clear();
        // All three number edits are cleared first, so only the edit that belongs to the clicked
        // button holds a number.
        QLineEdit* numery[] = {w.Edit_TelDom, w.Edit_TelSlu, w.Edit_TelKom};
        QToolButton* przyciski[] = {w.SB_SzybkieTelDom, w.SB_SzybkieTelSlu, w.SB_SzybkieTelKom};
        for (QLineEdit* e : numery) e->clear();
        numery[c.przycisk]->setText(QString::fromUtf8(c.numer));
        w.Edit_Firma->setText(QString::fromUtf8(c.firma));
        // Takes a snapshot of all eight entries before the click, so that every entry other than
        // c.wpis can be checked as untouched; index 0 is left unused.
        QString nazwyPrzed[9], telPrzed[9];
        for (int k = 1; k <= 8; ++k) nazwyPrzed[k] = main->SzybkieNazwy[k], telPrzed[k] = main->SzybkieTelefony[k];

        przyciski[c.przycisk]->click();

        for (int k = 1; k <= 8; ++k) {
            if (k == c.wpis) {
                EXPECT_EQ(main->SzybkieNazwy[k], QString::fromUtf8(c.nazwa)) << c.what;
                EXPECT_EQ(main->SzybkieTelefony[k], QString::fromUtf8(c.telefon)) << c.what;
            } else {
                EXPECT_EQ(main->SzybkieNazwy[k], nazwyPrzed[k]) << c.what << " entry " << k;
                EXPECT_EQ(main->SzybkieTelefony[k], telPrzed[k]) << c.what << " entry " << k;
            }
        }
        // A successful copy gives exactly one MB_OK beep, and the silent cases give none; no case
        // shows a message box.
        EXPECT_EQ(fake().beeps, c.wpis ? std::vector<unsigned>{plat::MB_OK} : std::vector<unsigned>{}) << c.what;
        EXPECT_TRUE(fake().boxes.empty()) << c.what;
    }
}

// Without a registered modem, copying is silent: nothing is stored, and there is no beep and no
// box. The editor button, by contrast, refuses with one exclamation beep and the "no modem" box,
// and no editor window is created.
TEST_F(AkcjeKontaktu, WithoutAModemCopyIsSilentAndTheEditorRefuses) {
    auto& w = otworz(false);
    lista({});
    w.Edit_TelDom->setText("12");
    w.SB_SzybkieTelDom->click();
    EXPECT_EQ(main->SzybkieNazwy[1], "");
    EXPECT_TRUE(fake().beeps.empty());
    EXPECT_TRUE(fake().boxes.empty());

    w.Button_Szybkie->click();
    EXPECT_EQ(Form_Szybkie, nullptr);
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, kNoModem);
    EXPECT_EQ(fake().boxes[0].caption, QStringLiteral("Błąd!"));
    EXPECT_EQ(fake().boxes[0].flags, 48u);
}

// ------------------------------------------------------------ quick-dial editor

TEST_F(AkcjeKontaktu, EditorShowsTheListWholeAndOpensOnce) {
    auto& w = otworz();
    const QString dluga = QStringLiteral("Kowalski Jan Maria Zenon - Przedsiębiorstwo Handlowe");
    // Checks the premise that the stored name is longer than the 32-character typing limit tested
    // below, so the editor is shown to display a stored name in full rather than cut.
    ASSERT_GT(dluga.size(), 32);
    lista({{"Dom", "12"}});
    main->SzybkieNazwy[3] = dluga;
    main->SzybkieTelefony[3] = "34";
    TForm_Szybkie& e = edytor(w);
    EXPECT_EQ(e.windowTitle(), "Kestrova - Szybkie wybieranie");
    EXPECT_EQ(e.size(), QSize(282, 270));
    EXPECT_EQ(e.EN[1]->objectName(), "EN1");
    EXPECT_EQ(e.ET[8]->objectName(), "ET8");
    EXPECT_EQ(e.EN[1]->text(), "Dom");
    EXPECT_EQ(e.ET[1]->text(), "12");
    EXPECT_EQ(e.EN[3]->text(), dluga);
    EXPECT_EQ(e.ET[3]->text(), "34");
    EXPECT_EQ(e.EN[2]->text(), "");
    // Tray icon index 1 is the face shown while a window is open; the cancel test shows it going
    // back to 0 when the last window closes.
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    // Neither button may be default or auto-default, so that Enter in an edit is left to the
    // editor's own handling, which EditorKeys shows moving the focus instead of clicking a button.
    EXPECT_FALSE(e.Button_OK->isDefault() || e.Button_OK->autoDefault());
    EXPECT_FALSE(e.Button_Zamknij->isDefault() || e.Button_Zamknij->autoDefault());
    EXPECT_TRUE(fake().beeps.empty());

    // Typing stops at 32 characters.
    e.EN[2]->setFocus();
    // Forty keystrokes are typed, but only the first 32 characters are kept.
    QTest::keyClicks(e.EN[2], QString(40, QLatin1Char('a')));
    EXPECT_EQ(e.EN[2]->text(), QString(32, QLatin1Char('a')));

    // Asked again: a beep, the same window.
    w.Button_Szybkie->click();
    // A second request neither builds a new editor nor shows a box: the same window stays and a
    // single exclamation beep is given.
    EXPECT_EQ(Form_Szybkie, &e);
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
    EXPECT_TRUE(fake().boxes.empty());
}

// OK writes all eight edits back to the main window's list exactly as typed. Here the copy stores
// entry 2 in the list while the editor's EN[2] stays empty. OK then overwrites it with the
// editor's old, empty value.
TEST_F(AkcjeKontaktu, OkStoresAsTypedAndRebuildsTheMenu) {
    auto& w = otworz();
    lista({{"Dom", "12"}});
    TForm_Szybkie& e = edytor(w);
    // A copy made while the editor is open is overwritten by its old list.
    w.Edit_TelKom->setText("600");
    w.SB_SzybkieTelKom->click();
    EXPECT_EQ(main->SzybkieNazwy[2], QStringLiteral("Kowalski Jan - komórka"));
    EXPECT_EQ(e.EN[2]->text(), "");

    e.EN[1]->setFocus();
    e.EN[1]->end(false);
    // The two trailing blanks are kept: entry 1 ends up stored as "Dom  ", not trimmed.
    QTest::keyClicks(e.EN[1], "  "); // trailing blanks
    e.ET[4]->setFocus();
    QTest::keyClicks(e.ET[4], "77");
    e.EN[4]->setText("Biuro");
    e.Button_OK->click();
    // The editor closes through a deferred delete, so posted events are flushed before
    // Form_Szybkie is expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(Form_Szybkie, nullptr);
    EXPECT_EQ(main->SzybkieNazwy[1], "Dom  ");
    EXPECT_EQ(main->SzybkieTelefony[1], "12");
    EXPECT_EQ(main->SzybkieNazwy[2], "");
    EXPECT_EQ(main->SzybkieTelefony[2], "");
    EXPECT_EQ(main->SzybkieNazwy[4], "Biuro");
    EXPECT_EQ(main->SzybkieTelefony[4], "77");
    // The tray's quick-dial items were rebuilt from the new list.
    EXPECT_TRUE(main->MI[4]->isVisible());
    EXPECT_EQ(main->MI[4]->text(), "Biuro");
    EXPECT_FALSE(main->MI[2]->isVisible());
    // Only the contacts window is left: the tray keeps its window-open face.
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
}

TEST_F(AkcjeKontaktu, CancelAndEscKeepTheListAndTheLastWindowRestoresTheIcon) {
    auto& w = otworz();
    lista({{"Dom", "12"}});
    // Cancel and Esc are each run against the same list. The text typed into EN[1] must be dropped
    // each time, and the editor must be gone afterwards.
    for (bool esc : {false, true}) {
        TForm_Szybkie& e = edytor(w);
        e.EN[1]->setText("Zmienione");
        if (esc) klawisz(e.EN[1], Qt::Key_Escape);
        else e.Button_Zamknij->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Form_Szybkie, nullptr) << esc;
        EXPECT_EQ(main->SzybkieNazwy[1], "Dom") << esc;
    }
    // The editor outlives the contacts window; closing it last brings back the idle face.
    edytor(w);
    w.Button_Zamknij->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Form_Notatniczek, nullptr);
    ASSERT_NE(Form_Szybkie, nullptr);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    Form_Szybkie->Button_Zamknij->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form_Szybkie, nullptr);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
}

TEST_F(AkcjeKontaktu, EditorKeys) {
    auto& w = otworz();
    lista({{"Dom", "12"}});
    TForm_Szybkie& e = edytor(w);
    // Enter walks the tab order: EN1, ET1 … EN8, ET8, then "&OK".
    e.EN[1]->setFocus();
    std::vector<QWidget*> order;
    for (int k = 1; k <= 8; ++k) order.insert(order.end(), {e.EN[k], e.ET[k]});
    order.push_back(e.Button_OK);
    // The loop stops one short of the end: each Return moves the focus from order[i] to
    // order[i+1]. Return on "&OK" clicks it, which is tested at the end.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << i;
        klawisz(order[i], Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), order[i + 1]) << i;
    }
    // F1 to F8 and Shift+F1 to F8 go to the name and number edits.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mod;
        QLineEdit* expected;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, e.EN[1]},    {Qt::Key_F8, Qt::NoModifier, e.EN[8]},
        {Qt::Key_F3, Qt::ShiftModifier, e.ET[3]}, {Qt::Key_F8, Qt::ShiftModifier, e.ET[8]},
        {Qt::Key_F5, Qt::NoModifier, e.EN[5]},
    };
    // Each key is sent to whatever widget has the focus, so each case starts where the previous
    // one left off. This shows the F-keys work from any edit, not just from a matching one.
    for (const Case& c : cases) {
        klawisz(QApplication::focusWidget(), c.key, c.mod);
        EXPECT_EQ(QApplication::focusWidget(), c.expected) << c.key;
    }
    // Ctrl+F2 does nothing here.
    klawisz(QApplication::focusWidget(), Qt::Key_F2, Qt::ControlModifier);
    // Ctrl+F2 from EN[5] neither moves the focus nor switches to a number edit.
    EXPECT_EQ(QApplication::focusWidget(), e.EN[5]);

    // Enter on the focused "&OK" clicks it.
    e.ET[1]->setText("99");
    e.Button_OK->setFocus();
    klawisz(e.Button_OK, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form_Szybkie, nullptr);
    // The "99" typed into ET[1] before Enter shows that Enter on "&OK" stored the list, just as a
    // click would.
    EXPECT_EQ(main->SzybkieTelefony[1], "99");
}

// ------------------------------------------------------------ dialing

TEST_F(AkcjeKontaktu, DialButtonsReachTheModemWithTheirNumbers) {
    // Each dial button reads its own edit. The expected commands show what happens to a number:
    // spaces and dashes are dropped, a leading 0 is followed by a comma, and ATDT and a trailing
    // ';' are put around it.
    auto& w = otworz();
    struct Case {
        QToolButton* button;
        QLineEdit* edit;
        const char* number;
        const char* command;
    } cases[] = {
        {w.SB_TelDom, w.Edit_TelDom, "022 123-45-67", "ATDT0,221234567;"},
        {w.SB_TelSlu, w.Edit_TelSlu, "12 34", "ATDT1234;"},
        {w.SB_TelKom, w.Edit_TelKom, " 600700800", "ATDT600700800;"},
    };
    // All three numbers are set before any click, so a button that read the wrong edit would send
    // another case's digits.
    for (const Case& c : cases) c.edit->setText(QString::fromLatin1(c.number));
    for (const Case& c : cases) {
        // The simulator's log is cleared so that commands() holds only this click's commands; the
        // dial command is the last of them, coming after the modem's set-up.
        sim.clear();
        c.button->click();
        ASSERT_TRUE(sim.waitForCommand("ATD")) << c.number;
        EXPECT_EQ(sim.commands().back(), c.command); // after the modem's set-up
        ASSERT_NE(formDialing, nullptr);
        EXPECT_TRUE(formDialing->isVisible());
        // Each call is hung up and the test waits for ATH and pumps the loop, so the line is free
        // before the next button dials.
        formDialing->bHangUp->click();
        ASSERT_TRUE(sim.waitForCommand("ATH")) << c.number;
        testing_support::pump(50);
    }
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_TRUE(fake().beeps.empty());

    // An empty number is refused by the dial entry.
    w.Edit_TelDom->setText("   ");
    sim.clear();
    w.SB_TelDom->click();
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
    // The loop is given 100 ms so that a dial which was wrongly accepted would have time to reach
    // the simulator; no ATD may arrive.
    testing_support::pump(100);
    EXPECT_EQ(sim.count("ATD"), 0);
}

// F1-F3 in any field dial the home, work and mobile numbers as the buttons
// do; Ctrl+M and Alt+M write e-mail as the e-mail button does.
TEST_F(AkcjeKontaktu, KeysDialAndWriteLikeTheirButtons) {
    auto& w = otworz();
    // The contacts window is made active so that its key handling sees the F-keys and command
    // letters sent to its fields.
    QApplication::setActiveWindow(&w);
    w.Edit_TelDom->setText("111");
    w.Edit_TelSlu->setText("222");
    w.Edit_TelKom->setText("333");
    struct Case {
        Qt::Key key;
        QWidget* field;
        const char* command;
    } cases[] = {
        {Qt::Key_F1, w.Edit_Firma, "ATDT111;"},
        {Qt::Key_F2, w.Memo_Notatki, "ATDT222;"},
        {Qt::Key_F3, w.ComboBox_Nazwa, "ATDT333;"},
    };
    for (const Case& c : cases) {
        sim.clear();
        c.field->setFocus();
        klawisz(c.field, c.key);
        ASSERT_TRUE(sim.waitForCommand("ATD")) << c.command;
        EXPECT_EQ(sim.commands().back(), c.command);
        ASSERT_NE(formDialing, nullptr);
        formDialing->bHangUp->click();
        ASSERT_TRUE(sim.waitForCommand("ATH")) << c.command;
        testing_support::pump(50);
    }

    w.Edit_Email->setText("jan@example.pl");
    // Both Ctrl+M and Alt+M each open exactly one mailto target, built from the e-mail edit, while
    // the focus is in the pseudonym field.
    for (Qt::KeyboardModifier mod : {Qt::ControlModifier, Qt::AltModifier}) {
        fake().opened.clear();
        w.Edit_Pseudo->setFocus();
        klawisz(w.Edit_Pseudo, Qt::Key_M, mod);
        ASSERT_EQ(fake().opened.size(), 1u);
        EXPECT_EQ(fake().opened[0].second, "mailto:jan@example.pl");
    }
    // With Shift as well, or both Ctrl and Alt, the letter is not a command.
    fake().opened.clear();
    klawisz(w.Edit_Pseudo, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    klawisz(w.Edit_Pseudo, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(fake().opened.empty());
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_TRUE(fake().beeps.empty());
}

// ------------------------------------------------------------ e-mail and pages

TEST_F(AkcjeKontaktu, EmailGoesAsOneEncodedMailtoAddress) {
    // Whatever is in the e-mail field goes as a single mailto address, with blanks, '?', '=', '&',
    // ',', ':', a newline and non-ASCII UTF-8 bytes percent-encoded, and '@' and '+' kept. Text
    // such as "?cc=" therefore stays part of the address and never becomes a header field.
    auto& w = otworz();
    struct Case {
        const char* email;
        const char* target;
    } cases[] = {
        {"jan@example.pl", "mailto:jan@example.pl"},
        {"  jan@example.pl", "mailto:%20%20jan@example.pl"}, // leading blanks passed on
        {"jan+x@example.pl", "mailto:jan+x@example.pl"},
        {"a@b.pl?cc=c@d.pl&bcc=e@f.pl", "mailto:a@b.pl%3Fcc%3Dc@d.pl%26bcc%3De@f.pl"},
        {"a@b.pl,c@d.pl", "mailto:a@b.pl%2Cc@d.pl"},
        {"a@b.pl\nBcc: c@d.pl", "mailto:a@b.pl%0ABcc%3A%20c@d.pl"},
        {"łoś@example.pl", "mailto:%C5%82o%C5%9B@example.pl"},
    };
    for (const Case& c : cases) {
        fake().opened.clear();
        w.Edit_Email->setText(QString::fromUtf8(c.email));
        w.SB_Email->click();
        ASSERT_EQ(fake().opened.size(), 1u) << c.email;
        EXPECT_EQ(fake().opened[0].first, "open");
        EXPECT_EQ(fake().opened[0].second, QString::fromUtf8(c.target)) << c.email;
    }
    EXPECT_TRUE(fake().beeps.empty());

    fake().opened.clear();
    // A blank e-mail field opens nothing and gives one exclamation beep.
    w.Edit_Email->setText("   ");
    w.SB_Email->click();
    EXPECT_TRUE(fake().opened.empty());
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
}

TEST_F(AkcjeKontaktu, PageButtonsHandOnlyWebAddressesToTheOpener) {
    auto& w = otworz();
    struct Case {
        const char* address;
        const char* target;
    } cases[] = {
        {"http://www.example.pl/a?b=1&c=2", "http://www.example.pl/a?b=1&c=2"},
        {"HTTPS://example.pl", "HTTPS://example.pl"},
        {"ftp://ftp.example.pl/pub/", "ftp://ftp.example.pl/pub/"},
        {"www.example.pl", "http://www.example.pl"},
        {"/etc/passwd", nullptr},
        {"~/.bashrc", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        // One argument to the opener: shell characters are only characters.
        {"http://x.pl/`reboot`", "http://x.pl/%60reboot%60"},
        {"http://x.pl/$(reboot)", "http://x.pl/$(reboot)"},
        {"http://x.pl/a;rm -rf ~", "http://x.pl/a;rm%20-rf%20~"},
        {"http://x.pl/a|sh", "http://x.pl/a%7Csh"},
        {"http://example.pl/a;b=1", "http://example.pl/a;b=1"},
        {"http://x.pl/\nhttp://y.pl", nullptr},
        {"--help", nullptr},
        {"   ", nullptr},
    };
    // The same table is run through both page buttons, each paired with its own address edit.
    for (QToolButton* b : {w.SB_DomURL, w.SB_PracaURL}) {
        QLineEdit* e = b == w.SB_DomURL ? w.Edit_DomURL : w.Edit_PracaURL;
        for (const Case& c : cases) {
            fake().opened.clear();
            fake().beeps.clear();
            e->setText(QString::fromUtf8(c.address));
            b->click();
            if (c.target) {
                ASSERT_EQ(fake().opened.size(), 1u) << c.address;
                EXPECT_EQ(fake().opened[0], std::make_pair(QStringLiteral("open"), QString::fromUtf8(c.target)));
                EXPECT_TRUE(fake().beeps.empty()) << c.address;
            } else {
                EXPECT_TRUE(fake().opened.empty()) << c.address;
                EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION}) << c.address;
            }
        }
    }
}

// ------------------------------------------------------------ date picker

TEST_F(AkcjeKontaktu, CalendarButtons) {
    auto& w = otworz();
    struct Case {
        QToolButton* button;
        QLineEdit* edit;
        const char* before;
        const char* shown; // what the picker starts from
        bool ok;
        const char* after;
        int tag;
    } cases[] = {
        // Day and month only are not a date: the picker starts from today.
        {w.SB_Imieniny, w.Edit_Imieniny, "12.07", "10.05.2024", true, "03.05", 1},
        {w.SB_Urodziny, w.Edit_Urodziny, "15.12.1974", "15.12.1974", false, "15.12.1974", 0},
        {w.SB_Urodziny, w.Edit_Urodziny, "15.12.1974", "15.12.1974", true, "03.05.1974", 0},
        {w.SB_Slub, w.Edit_Slub, "01.06.2000", "01.06.2000", true, "03.05.2000", 0},
    };
    for (const Case& c : cases) {
        c.edit->setText(QString::fromLatin1(c.before));
        // Tag is reset before each case, so the check after the pick shows whether the pick itself
        // marked the record as changed.
        w.Tag = 0;
        QString shown;
        int tag = -1;
        // click() returns only after the picker has closed, since the results are read right after
        // it. The zero-delay timer therefore fires inside the picker's own loop. It records the
        // date and Tag the picker starts with, picks day 3 of month 5, and presses OK or Cancel.
        QTimer::singleShot(0, [&] {
            if (!Form_Kalendarz) return;
            shown = Form_Kalendarz->Panel_Data->text();
            tag = Form_Kalendarz->Tag;
            Form_Kalendarz->Calendar1->SetDay(3);
            Form_Kalendarz->Calendar1->SetMonth(5);
            (c.ok ? Form_Kalendarz->Button_OK : Form_Kalendarz->Button_Anuluj)->click();
        });
        c.button->click();
        // A value with only a day and a month is not a date, so the picker starts from the fake
        // "today", gets Tag 1, and writes back only the day and month. A full date is shown as it
        // is, and its year is kept on OK.
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.before;
        EXPECT_EQ(tag, c.tag) << c.before;
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.after)) << c.before;
        // Cancel leaves the record unmarked.
        EXPECT_EQ(w.Tag, c.ok ? 1 : 0) << c.before;
        EXPECT_EQ(Form_Kalendarz, nullptr);
    }
    // After the cases the birth date is a full date, and the biorhythm button is enabled.
    EXPECT_TRUE(w.Button_Biorytmy->isEnabled());
}

// ------------------------------------------------------------ biorhythms

TEST_F(AkcjeKontaktu, BiorhythmButtonOpensOneWindowAndKeepsItsDate) {
    auto& w = otworz();
    w.Edit_Urodziny->setText("15.12.1974");
    w.Button_Biorytmy->click();
    ASSERT_NE(Form_Biorytmy, nullptr);
    TForm_Biorytmy* okno = Form_Biorytmy;
    // The new window copies the birth date from the contacts window when it opens.
    EXPECT_EQ(okno->Edit_Urodziny->text(), "15.12.1974");
    EXPECT_TRUE(okno->isVisible());
    EXPECT_TRUE(fake().beeps.empty());

    w.Edit_Urodziny->setText("01.01.2000");
    QWidget inny;
    inny.show();
    inny.raise();
    // A second click while the window is open creates no new window and does not copy the changed
    // birth date. It gives one exclamation beep and brings the existing window back to the front,
    // even over another window raised after it; the test allows up to 2 s for that.
    w.Button_Biorytmy->click();
    EXPECT_EQ(Form_Biorytmy, okno);
    EXPECT_EQ(okno->Edit_Urodziny->text(), "15.12.1974");
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == okno; }, 2000));

    // It stays open after the contacts window closes.
    w.Button_Zamknij->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form_Notatniczek, nullptr);
    EXPECT_EQ(Form_Biorytmy, okno);
}

} // namespace
