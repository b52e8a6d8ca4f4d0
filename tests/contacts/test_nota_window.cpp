// The contacts window's flows: opening, the empty notebook, adding, saving
// with the sort, the save question, deleting, postcodes and closing.
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"

#include "application.h"
#include "fakeseam.h"
#include "files.h"
#include "inifile.h"
#include "jpeg.h"
#include "shell/unit_main.h"
#include "tempdir.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <csignal>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using testing_support::fake;
using testing_support::TempDir;

namespace {

// Converts UTF-8 test text to code page 1250 bytes, the encoding the data file holds.
plat::Bytes pl(const char* utf8) { return plat::toCp1250(QString::fromUtf8(utf8)); }

// Builds a record line from an identifier, a name converted to code page 1250, and other fields
// taken as raw bytes, so callers pass pl() for non-ASCII values.
plat::Bytes linia(const char* id, const char* nazwa, const std::map<nota::Pole, plat::Bytes>& inne = {}) {
    RekordKontaktu r;
    r.pola[nota::ID] = id;
    r.pola[nota::Nazwa] = pl(nazwa);
    for (const auto& [p, v] : inne) r.pola[p] = v;
    return r.Linia();
}

// Gives the bytes the data file holds for these lines, for comparing whole files.
plat::Bytes plik(const std::vector<plat::Bytes>& lines) { return plat::LineList::Join(lines); }

// The placeholder name that an add shows and selects in the name box.
const QString kZastepcza = QString::fromUtf8("\u02D9Wprowadź nazwisko\u02D9");

class Notatniczek : public ::testing::Test {
protected:
    TempDir dir;
    testing_support::TempRegistry registry;

    // The program folder and file point into the temporary folder, so settings and data are read
    // and written there. Biezacy is a global that outlives windows, so it is reset for each test.
    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file("Kestrova");
        Biezacy = -1;
        // Written before any main window exists, so the setting is in place when settings are
        // read.
        ustawienia("Terminy", "AUTOTERMINY", "0");
    }

    void TearDown() override {
        // Deferred deletions are run so nothing from this test is still waiting to be deleted in
        // the next one.
        delete Form_Notatniczek;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }

    void ustawienia(const char* section, const char* key, const char* value) {
        plat::TIniFile ini(dir.file("Kestrova.ini"));
        ini.WriteString(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value));
        // UpdateFile writes the change to disk, so a window opened afterwards reads it.
        ini.UpdateFile();
    }
    QString ustawienie(const char* section, const char* key) {
        return plat::TIniFile(dir.file("Kestrova.ini"))
            .ReadString(QString::fromLatin1(section), QString::fromLatin1(key), "?");
    }

    void dane(const std::vector<plat::Bytes>& lines) { dir.write("Kestrova.data", plik(lines)); }
    plat::Bytes zapisane() { return dir.read("Kestrova.data"); }

    // The main window (settings read from the program folder), then the
    // contacts window through its opener.
    TForm_Notatniczek& otworz() {
        // One main window is made on first use and reused, so reopening the contacts window goes
        // through the same main window.
        if (!main) main = std::make_unique<TForm_Main>();
        main->KontaktyClick();
        // KontaktyClick sets the global Form_Notatniczek; null means the window refused to open.
        EXPECT_NE(Form_Notatniczek, nullptr);
        return *Form_Notatniczek;
    }
    void zamknij(TForm_Notatniczek& w) {
        // Deferred deletions run after the click, so a closed window is gone before the test goes
        // on.
        w.Button_Zamknij->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Key presses carrying the characters, as typing sends them.
    static void klawisze(QWidget* w, const QString& text) {
        // Each key event uses Key_unknown with the character as its text. Only the text matters,
        // and it passes through the key handling that setText skips.
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Typed by the user, replacing what the edit holds.
    static void wpisz(QLineEdit* e, const QString& text) {
        // Select all plus Delete clears the edit as a user would, so change tracking sees both the
        // clearing and the typing.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        klawisze(e, text);
    }
    static void wpiszNazwe(TForm_Notatniczek& w, const QString& text) { wpisz(w.ComboBox_Nazwa->lineEdit(), text); }
    // The counter label is bold while the contact has unsaved changes.
    static bool pogrubiony(const TForm_Notatniczek& w) { return w.Label_Ile->font().bold(); }

    std::unique_ptr<TForm_Main> main;
};

TEST_F(Notatniczek, EmptyNotebook) {
    auto& w = otworz();
    // With no records the counter reads 0/0, and the tray icon index is 1 while the window is
    // open.
    EXPECT_EQ(w.Label_Ile->text(), "0/0");
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "");
    EXPECT_EQ(w.windowTitle(), "Kestrova - Kontakty");
    EXPECT_EQ(w.width(), 408);
    EXPECT_TRUE(w.Button_Zapisz->isEnabled());
    EXPECT_TRUE(w.Button_Kasuj->isEnabled());
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);

    klawisze(w.Edit_TelDom, "123");
    // Each of the three typed characters raises its own information box, yet the characters still
    // reach the edit.
    ASSERT_EQ(fake().boxes.size(), 3u);
    for (const auto& b : fake().boxes) {
        EXPECT_EQ(b.text, "Użyj przycisku nowy, aby wprowadzić kontakt!");
        EXPECT_EQ(b.caption, "Informacja!");
        EXPECT_EQ(b.flags, plat::MB_OK | plat::MB_ICONINFORMATION);
    }
    EXPECT_EQ(w.Edit_TelDom->text(), "123");
    EXPECT_TRUE(pogrubiony(w));

    // Save and delete with no contact change nothing and write nothing.
    fake().boxes.clear();
    w.Button_Kasuj->click();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, "Nie wprowadzono żadnych kontaktów!");
    EXPECT_EQ(fake().boxes[0].caption, "Wyjaśnienie");
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    w.ComboBox_Nazwa->SetText("Kowalski");
    fake().boxes.clear();
    // With no contact, save only beeps: no box, no record and no data file.
    w.Button_ZapiszClick();
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
    EXPECT_EQ(w.SH_Data.Count(), 0);
    EXPECT_FALSE(dir.exists("Kestrova.data"));

    fake().beeps.clear();
    w.ComboBox_Nazwa->showPopup();
    w.ComboBox_Nazwa->hidePopup();
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
}

TEST_F(Notatniczek, FirstAdd) {
    auto& w = otworz();
    // The window must be active for the focus check further down.
    QApplication::setActiveWindow(&w);
    klawisze(w.Edit_Email, "x");
    fake().boxes.clear();
    w.Button_Dodaj->click();
    EXPECT_TRUE(fake().boxes.empty());
    const plat::Bytes data = zapisane();
    // The file is 692 bytes: one 690-byte record and its CRLF.
    ASSERT_EQ(data.size(), 692u);
    EXPECT_EQ(data.substr(0, 5), "10000");
    // The name field is the 30 bytes from 337. It holds the placeholder as saved, padded with 11
    // blanks.
    EXPECT_EQ(data.substr(337, 30), plat::Bytes("\xFF") + pl("Wprowadź nazwisko") + "\xFF" + std::string(11, ' '));
    EXPECT_EQ(data.substr(690), "\r\n");
    EXPECT_EQ(data.substr(216, 50), std::string(50, ' ')); // the typed e-mail went with the clearing
    EXPECT_EQ(w.Label_Ile->text(), "1/1");
    EXPECT_FALSE(pogrubiony(w));
    EXPECT_EQ(w.Tag, 0);
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), kZastepcza);
    // The placeholder is selected and the name box focused, so the first typed character replaces
    // it.
    EXPECT_EQ(w.ComboBox_Nazwa->lineEdit()->selectedText(), kZastepcza);
    EXPECT_TRUE(w.ComboBox_Nazwa->lineEdit()->hasFocus());
    EXPECT_EQ(w.ComboBox_Nazwa->count(), 1);
    EXPECT_EQ(w.Edit_ID->text(), "10000");
    EXPECT_EQ(Biezacy, 0);
}

TEST_F(Notatniczek, AddTakesTheNextIdentifierAndLeavesThePlaceAtTheEnd) {
    dane({linia("10004", "Adamski"), linia("10006", "Cis"), linia("10005", "Bąk")});
    auto& w = otworz();
    w.Button_DodajClick();
    // The new identifier is one above the highest, 10006 + 1 = 10007, not one above the last
    // line's 10005. The new line stays at the end, unsorted.
    EXPECT_EQ(w.Edit_ID->text(), "10007");
    EXPECT_EQ(w.Label_Ile->text(), "4/4");
    const auto lines = plat::LineList::Split(zapisane());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].substr(0, 5), "10007");
}

TEST_F(Notatniczek, SaveReplacesSortsAndWrites) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk"), linia("10002", "Cis")});
    auto& w = otworz();
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Adamski");
    // Typing the name through keys marks the contact changed: Tag becomes 1 and the counter turns
    // bold.
    wpiszNazwe(w, QString::fromUtf8("  Żak Jan "));
    EXPECT_TRUE(pogrubiony(w));
    EXPECT_EQ(w.Tag, 1);
    wpisz(w.Edit_TelKom, "600 100 200");
    w.Button_Zapisz->click();

    // The name is trimmed and the lines are sorted by name: Bąk, Cis, then Żak Jan. The edited
    // contact therefore lands at index 2.
    const auto lines = plat::LineList::Split(zapisane());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 5), "10001");
    EXPECT_EQ(lines[1].substr(0, 5), "10002");
    EXPECT_EQ(lines[2], linia("10000", "Żak Jan", {{nota::TelKom, "600 100 200"}}));
    // The 30-byte name field holds the seven code page 1250 bytes of "Żak Jan" and 23 blanks.
    EXPECT_EQ(lines[2].substr(337, 30), pl("Żak Jan") + std::string(23, ' '));
    EXPECT_EQ(Biezacy, 2);
    EXPECT_EQ(w.Label_Ile->text(), "3/3");
    EXPECT_FALSE(pogrubiony(w));
    EXPECT_EQ(w.Tag, 0);
    EXPECT_EQ(w.ComboBox_Nazwa->itemText(2), QString::fromUtf8("Żak Jan"));
    // The controls keep the text as typed.
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), QString::fromUtf8("  Żak Jan "));
    // NazwaWczytana holds the trimmed name as saved.
    EXPECT_EQ(NazwaWczytana, QString::fromUtf8("Żak Jan"));
}

TEST_F(Notatniczek, SaveWithABlankNameIsRefused) {
    dane({linia("10000", "Adamski")});
    auto& w = otworz();
    const plat::Bytes before = zapisane();
    wpiszNazwe(w, "   ");
    fake().boxes.clear();
    // A name of only blanks is refused with a box. The file is left as it was, and the contact
    // stays marked changed.
    w.Button_ZapiszClick();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, "Nie wprowadzono nazwiska");
    EXPECT_EQ(fake().boxes[0].caption, "Wyjaśnienie");
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    EXPECT_EQ(zapisane(), before);
    EXPECT_TRUE(pogrubiony(w));
    EXPECT_EQ(w.Tag, 1);
    EXPECT_EQ(w.Label_Ile->text(), "1/1");
}

TEST_F(Notatniczek, SaveQuestionOnNavigation) {
    struct Case {
        int answer;
        bool saved;
    };
    // Each answer gets fresh data and a fresh window; Biezacy is reset because it is global.
    for (const Case c : {Case{plat::IDYES, true}, Case{plat::IDNO, false}}) {
        SCOPED_TRACE(c.answer);
        Biezacy = -1;
        dane({linia("10000", "Adamski"), linia("10001", "Bąk"), linia("10002", "Cis")});
        auto& w = otworz();
        wpisz(w.Edit_Firma, "Firma X");
        fake().boxes.clear();
        fake().boxAnswers = {c.answer};
        // Moving on with a change asks once. Whichever way it is answered, the window moves and
        // Tag is cleared.
        w.BitBtn3->click();
        ASSERT_EQ(fake().boxes.size(), 1u);
        EXPECT_EQ(fake().boxes[0].text, "Dane zostały zmienione!\rChcesz zapisać bieżący kontakt?");
        EXPECT_EQ(fake().boxes[0].caption, "Ostrzeżenie!");
        EXPECT_EQ(fake().boxes[0].flags, plat::MB_YESNO | plat::MB_ICONQUESTION);
        EXPECT_EQ(w.ComboBox_Nazwa->Text(), QString::fromUtf8("Bąk"));
        EXPECT_EQ(w.Label_Ile->text(), "2/3");
        EXPECT_EQ(w.Tag, 0);
        // Only Yes writes the company into the first line.
        const bool zapisany =
            plat::LineList::Split(zapisane())[0] == linia("10000", "Adamski", {{nota::Firma, "Firma X"}});
        EXPECT_EQ(zapisany, c.saved);
        // Back on the first contact, the company shown is what the file holds.
        w.BitBtn1->click();
        EXPECT_EQ(w.Edit_Firma->text(), c.saved ? "Firma X" : "");
        EXPECT_EQ(fake().boxes.size(), 1u); // nothing changed: no question
        zamknij(w);
    }
}

TEST_F(Notatniczek, NavigationAtTheEndsBeeps) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk")});
    auto& w = otworz();
    // On the first contact the first and previous buttons beep; on the last, next and last beep.
    // Each beep leaves the position and raises no box.
    w.BitBtn1Click();
    w.BitBtn2Click();
    EXPECT_EQ(fake().beeps.size(), 2u);
    w.BitBtn4Click();
    EXPECT_EQ(w.Label_Ile->text(), "2/2");
    w.BitBtn3Click();
    w.BitBtn4Click();
    EXPECT_EQ(fake().beeps.size(), 4u);
    w.BitBtn2Click();
    EXPECT_EQ(w.Label_Ile->text(), "1/2");
    EXPECT_TRUE(fake().boxes.empty());
}

TEST_F(Notatniczek, SavedContactMovingLastStaysShownAndNextBeeps) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk"), linia("10002", "Cis")});
    auto& w = otworz();
    // Renamed Żuk and saved on Yes, the contact sorts last. It stays shown as 3/3, and the move it
    // answered beeps instead.
    wpiszNazwe(w, QString::fromUtf8("Żuk"));
    fake().boxAnswers = {plat::IDYES};
    w.BitBtn3Click();
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
    EXPECT_EQ(Biezacy, 2);
    EXPECT_EQ(w.Label_Ile->text(), "3/3");
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), QString::fromUtf8("Żuk"));
    EXPECT_EQ(plat::LineList::Split(zapisane())[2].substr(0, 5), "10000");
}

TEST_F(Notatniczek, PickingANameGivesUpChangesWithoutAsking) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk"), linia("10002", "Cis")});
    auto& w = otworz();
    const plat::Bytes before = zapisane();
    wpisz(w.Edit_TelDom, "555");
    fake().boxes.clear();
    // Picking a name from the list drops the typed change without a question and shows that entry;
    // the file is not written.
    emit w.ComboBox_Nazwa->activated(2);
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Cis");
    EXPECT_EQ(w.ComboBox_Nazwa->ItemIndex(), 2);
    EXPECT_EQ(Biezacy, 2);
    EXPECT_EQ(w.Tag, 0);
    w.BitBtn1Click();
    EXPECT_EQ(w.Edit_TelDom->text(), "");
    EXPECT_EQ(zapisane(), before);
}

TEST_F(Notatniczek, LeavingTheNameBoxDoesNotPickAnEntry) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk")});
    auto& w = otworz();
    QApplication::setActiveWindow(&w);
    w.ComboBox_Nazwa->setFocus();
    // Typing another contact's exact name and leaving the box does not switch to that contact. It
    // is a rename, still marked changed.
    wpiszNazwe(w, QString::fromUtf8("Bąk")); // the other contact's name
    w.Edit_Pseudo->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Biezacy, 0);
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), QString::fromUtf8("Bąk"));
    EXPECT_EQ(w.Tag, 1);
}

// The list closed by the system (another window activated) rather than by
// the box: typing a new name still marks the contact changed.
TEST_F(Notatniczek, NameListClosedByAnotherWindow) {
    // Activating another window closes the open list, but the typed name must still be tracked.
    // Yes saves it, and the sort puts it at index 1: Bąk, Nowakowski.
    dane({linia("10000", "Adamski"), linia("10001", "Bąk")});
    auto& w = otworz();
    QApplication::setActiveWindow(&w);
    w.ComboBox_Nazwa->showPopup();
    EXPECT_TRUE(w.ComboBox_Nazwa->DroppedDown());
    QWidget inne;
    inne.show();
    QApplication::setActiveWindow(&inne);
    QApplication::processEvents();
    inne.hide();
    QApplication::setActiveWindow(&w);
    EXPECT_FALSE(w.ComboBox_Nazwa->DroppedDown());
    wpiszNazwe(w, QString::fromUtf8("Nowakowski"));
    EXPECT_EQ(w.Tag, 1);
    EXPECT_TRUE(pogrubiony(w));
    fake().boxAnswers = {plat::IDYES};
    w.BitBtn3Click();
    EXPECT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(w.SH_Data.Nazwa(1), "Nowakowski");
}

TEST_F(Notatniczek, Delete) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk"), linia("10002", "Cis")});
    // The notes and photo for 10002 must go with its record.
    QDir(dir.path()).mkpath("notes");
    QDir(dir.path()).mkpath("foto");
    dir.write("notes/10002.txt", "notatka\r\n");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    dir.write("foto/10002.jpg", plat::EncodeJpeg(img, 85));
    // The stored position counts from 1, so 3 opens on Cis.
    ustawienia("Kontakty", "Ostatnia_Pozycja", "3");
    auto& w = otworz();
    EXPECT_EQ(w.Memo_Notatki->toPlainText(), "notatka");
    EXPECT_TRUE(w.pm_usun->isEnabled());

    // Cancel on the confirmation leaves all three records.
    fake().boxAnswers = {plat::IDCANCEL};
    w.Button_KasujClick();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, "Chcesz skasować bieżący kontakt?");
    EXPECT_EQ(fake().boxes[0].caption, "Ostrzeżenie!");
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OKCANCEL | plat::MB_ICONSTOP | plat::MB_DEFBUTTON2);
    EXPECT_EQ(w.SH_Data.Count(), 3);

    // With no answers queued the confirmation goes through. The last record is removed with its
    // notes and photo, and the one before it is shown.
    w.Button_KasujClick(); // OK
    EXPECT_EQ(w.Label_Ile->text(), "2/2");
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), QString::fromUtf8("Bąk"));
    EXPECT_EQ(zapisane(), plik({linia("10000", "Adamski"), linia("10001", "Bąk")}));
    EXPECT_FALSE(dir.exists("notes/10002.txt"));
    EXPECT_FALSE(dir.exists("foto/10002.jpg"));
    EXPECT_EQ(w.ComboBox_Nazwa->count(), 2);

    // Two more deletes empty the notebook. The data file is left with zero bytes, the fields and
    // photo are cleared, save is disabled and Biezacy is -1.
    w.Button_KasujClick();
    w.Button_KasujClick();
    EXPECT_EQ(w.Label_Ile->text(), "0/0");
    EXPECT_EQ(zapisane(), "");
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "");
    EXPECT_EQ(w.Edit_ID->text(), "");
    EXPECT_TRUE(w.Image_Zdjecie->isHidden());
    EXPECT_FALSE(w.Button_Zapisz->isEnabled());
    EXPECT_EQ(Biezacy, -1);
    for (const auto& b : fake().boxes) EXPECT_EQ(b.text, "Chcesz skasować bieżący kontakt?");
}

TEST_F(Notatniczek, DeleteInTheMiddleShowsTheNextOne) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk"), linia("10002", "Cis")});
    // Position 2 opens on Bąk; deleting a middle record shows the one after it.
    ustawienia("Kontakty", "Ostatnia_Pozycja", "2");
    auto& w = otworz();
    w.Button_KasujClick();
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Cis");
    EXPECT_EQ(w.Label_Ile->text(), "2/2");
}

TEST_F(Notatniczek, Postcodes) {
    struct Case {
        const char* typed;
        const char* shown;
        bool beep;
    };
    // Five-character texts get a dash after the second character whatever they hold, so "00-95"
    // becomes "00--95". Shorter texts beep and stay, and "00-950" stays as typed.
    const Case cases[] = {{"00950", "00-950", false}, {"0095", "0095", true},      {"", "", true},
                          {"00-95", "00--95", false}, {"00-950", "00-950", false}, {"ab cd", "ab- cd", false}};
    dane({linia("10000", "Adamski")});
    auto& w = otworz();
    for (QLineEdit* e : {w.Edit_DomKod, w.Edit_PracaKod})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            e->setText(QString::fromLatin1(c.typed));
            // Tag is reset for each case, so the check shows the exit marks a change only when the
            // text was altered.
            w.Tag = 0;
            fake().beeps.clear();
            if (e == w.Edit_DomKod) w.Edit_DomKodExit();
            else w.Edit_PracaKodExit();
            EXPECT_EQ(e->text(), c.shown);
            EXPECT_EQ(fake().beeps.size(), c.beep ? 1u : 0u);
            EXPECT_EQ(w.Tag, QString::fromLatin1(c.typed) != c.shown ? 1 : 0);
        }
    // Leaving the edit for another control runs it.
    QApplication::setActiveWindow(&w);
    // The home postcode edit is on the second page, which must be current for the edit to take
    // focus.
    w.PageControl1->setCurrentIndex(1);
    w.Edit_DomKod->setFocus();
    w.Edit_DomKod->setText("31337");
    // Moving focus away runs the exit handler, which formats the code.
    w.Edit_DomMiasto->setFocus();
    EXPECT_EQ(w.Edit_DomKod->text(), "31-337");
}

TEST_F(Notatniczek, BirthDateSwitchesTheBiorhythmButton) {
    // 29.02.2000 is a real date and enables the button; 30.02.2000 is not.
    dane({linia("10000", "Adamski", {{nota::Urodziny, "29.02.2000"}}),
          linia("10001", "Bąk", {{nota::Urodziny, "30.02.2000"}})});
    auto& w = otworz();
    EXPECT_TRUE(w.Button_Biorytmy->isEnabled());
    w.BitBtn3Click();
    EXPECT_FALSE(w.Button_Biorytmy->isEnabled());
    // Only dd.mm.yyyy with a real date enables it. One-digit parts, a two-digit year, empty text
    // and dashes all leave it off.
    for (const char* t : {"1.2.2000", "01.02.00", "", "01-02-2000"}) {
        w.Edit_Urodziny->setText(QString::fromLatin1(t));
        EXPECT_FALSE(w.Button_Biorytmy->isEnabled()) << t;
    }
    w.Edit_Urodziny->setText("15.12.1974");
    EXPECT_TRUE(w.Button_Biorytmy->isEnabled());
}

TEST_F(Notatniczek, CloseStoresThePositionAndPrintOptions) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk"), linia("10002", "Cis")});
    auto& w = otworz();
    // Closing while Bąk, the second contact, is shown stores position 2.
    w.BitBtn3Click();
    // The print actions toggle: office printing turns on and e-mail turns off, while personal
    // stays on.
    w.druk_sluz->trigger();
    w.druk_email->trigger();
    zamknij(w);
    EXPECT_EQ(Form_Notatniczek, nullptr);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
    EXPECT_EQ(ustawienie("Kontakty", "Ostatnia_Pozycja"), "2");
    EXPECT_TRUE(main->DrukujSluzbowe);
    EXPECT_FALSE(main->DrukujEmail);
    EXPECT_TRUE(main->DrukujOsobiste);
    EXPECT_TRUE(plat::TIniFile(dir.file("Kestrova.ini")).ReadBool("Kontakty", "Drukuj_Sluzbowe", false));
    EXPECT_FALSE(plat::TIniFile(dir.file("Kestrova.ini")).ReadBool("Kontakty", "Drukuj_Email", true));

    // Reopening reads the position and print options back.
    auto& again = otworz();
    EXPECT_EQ(again.ComboBox_Nazwa->Text(), QString::fromUtf8("Bąk"));
    EXPECT_TRUE(again.druk_sluz->isChecked());
    EXPECT_FALSE(again.druk_email->isChecked());
}

TEST_F(Notatniczek, DataFileGoneSinceTheLastOpening) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk"), linia("10002", "Cis")});
    auto& w = otworz();
    w.BitBtn4Click();
    zamknij(w);
    // The data file vanishes between openings. The reopened window is empty, each of the four
    // moves beeps, and no data file is created.
    QFile::remove(dir.file("Kestrova.data"));
    auto& again = otworz();
    EXPECT_EQ(again.Label_Ile->text(), "0/0");
    fake().beeps.clear();
    again.BitBtn1Click();
    again.BitBtn2Click();
    again.BitBtn3Click();
    again.BitBtn4Click();
    EXPECT_EQ(fake().beeps.size(), 4u);
    EXPECT_FALSE(dir.exists("Kestrova.data"));
}

TEST_F(Notatniczek, CloseAsksAboutChanges) {
    dane({linia("10000", "Adamski")});
    auto& w = otworz();
    wpisz(w.Edit_Tytul, "Prezes");
    // Closing with a change asks, and Yes saves before the window goes.
    fake().boxAnswers = {plat::IDYES};
    zamknij(w);
    EXPECT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(zapisane(), plik({linia("10000", "Adamski", {{nota::Tytul, "Prezes"}})}));
    EXPECT_EQ(Form_Notatniczek, nullptr);
}

TEST_F(Notatniczek, StoredPositionPastTheEndOpensOnAContact) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk")});
    // Positions past the end, zero and negative all open on the first contact. A new main window
    // each pass reads the setting just written.
    for (const char* pos : {"7", "0", "-3"}) {
        ustawienia("Kontakty", "Ostatnia_Pozycja", pos);
        main.reset();
        auto& w = otworz();
        EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Adamski") << pos;
        EXPECT_EQ(w.Label_Ile->text(), "1/2") << pos;
        delete Form_Notatniczek;
    }
}

TEST_F(Notatniczek, OpeningTwiceBeepsAndKeepsOneWindow) {
    main = std::make_unique<TForm_Main>();
    // Double-clicking the tray icon opens the window just as the menu item does.
    main->RxTrayIcon1->OnDblClick(); // the tray icon opens it too
    ASSERT_NE(Form_Notatniczek, nullptr);
    TForm_Notatniczek* w = Form_Notatniczek;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    fake().beeps.clear();
    // A second open beeps and keeps the same window.
    main->KontaktyClick();
    EXPECT_EQ(Form_Notatniczek, w);
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
}

// A data file that is there but cannot be read must not open as an empty
// notebook, whose first add would replace it.
TEST_F(Notatniczek, UnreadableDataFileKeepsTheWindowClosed) {
    // The main window is made after the folder exists. The tray opening must refuse with one stop
    // box naming the file.
    QDir(dir.path()).mkdir("Kestrova.data");
    main = std::make_unique<TForm_Main>();
    fake().boxes.clear(); // the start-up reminder could not read it either
    main->RxTrayIcon1->OnDblClick();
    EXPECT_EQ(Form_Notatniczek, nullptr);
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_TRUE(fake().boxes[0].text.contains("Kestrova.data"));
}

TEST_F(Notatniczek, NotesTakeAtMost4096TypedCharacters) {
    dane({linia("10000", "Adamski")});
    auto& w = otworz();
    // 4094 characters plus three typed ones: only two fit, giving 4096.
    w.Memo_Notatki->setPlainText(QString(4094, 'n'));
    w.Memo_Notatki->moveCursor(QTextCursor::End);
    klawisze(w.Memo_Notatki, "abc");
    EXPECT_EQ(w.Memo_Notatki->toPlainText(), QString(4094, 'n') + "ab");
    // Typing over a selection may replace it.
    w.Memo_Notatki->selectAll();
    // The limit counts the text after the selection is replaced, so one character replaces all
    // 4096.
    klawisze(w.Memo_Notatki, "x");
    EXPECT_EQ(w.Memo_Notatki->toPlainText(), "x");
}

TEST_F(Notatniczek, OtherLinesSurviveSavesByteForByte) {
    // 5 + 332 = 337 bytes, then the name field's first three bytes. The line is cut short inside
    // the name, which shows as "Ab".
    const plat::Bytes krotka = "10001" + std::string(332, ' ') + "Ab "; // 340 bytes
    const plat::Bytes dluga = linia("10002", "Cis") + "ZAPAS\x81\x98";
    const plat::Bytes obca =
        linia("10003", "Dudek", {{nota::Parametry, "P\x81 Q\x98"}, {nota::Rocznica, "01.01.2000"}});
    dane({linia("10000", "Adamski"), krotka, "", dluga, obca});
    auto& w = otworz();
    EXPECT_EQ(w.ComboBox_Nazwa->count(), 5);
    EXPECT_EQ(w.ComboBox_Nazwa->itemText(1), "Ab");
    // Saving Adamski sorts the empty line and Ab before it; the others keep
    // their bytes.
    w.Button_ZapiszClick();
    // Sorting by name puts the empty name first, then Ab, then Adamski, with Cis and Dudek after.
    EXPECT_EQ(zapisane(), plik({"", krotka, linia("10000", "Adamski"), dluga, obca}));

    // The contact with the hidden fields, saved twice.
    emit w.ComboBox_Nazwa->activated(4);
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Dudek");
    wpisz(w.Edit_DomMiasto, QString::fromUtf8("Łódź"));
    w.Button_ZapiszClick();
    // Each of the two saves must keep the hidden fields, adding only the town.
    w.Button_ZapiszClick();
    const auto lines = plat::LineList::Split(zapisane());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4],
              linia("10003", "Dudek",
                    {{nota::Parametry, "P\x81 Q\x98"}, {nota::Rocznica, "01.01.2000"}, {nota::DomMiasto, pl("Łódź")}}));
    EXPECT_EQ(lines[1], krotka);
    EXPECT_EQ(lines[3], dluga);

    // The short line saved becomes a full record.
    emit w.ComboBox_Nazwa->activated(1);
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Ab");
    w.Button_ZapiszClick();
    // Once saved, the short line is padded out to a full record with the same identifier and name.
    EXPECT_EQ(plat::LineList::Split(zapisane())[1], linia("10001", "Ab"));
}

TEST_F(Notatniczek, NotesFiles) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk")});
    auto& w = otworz();
    // Setting the memo's text counts as a change.
    w.Memo_Notatki->setPlainText(QString::fromUtf8("zadzwonić\tpo 18\n\nżona: Ewa"));
    EXPECT_EQ(w.Tag, 1);
    w.Button_ZapiszClick();
    // Notes are saved in code page 1250 with CRLF line ends and a closing CRLF.
    EXPECT_EQ(dir.read("notes/10000.txt"), pl("zadzwonić\tpo 18\r\n\r\nżona: Ewa\r\n"));
    w.BitBtn3Click();
    EXPECT_EQ(w.Memo_Notatki->toPlainText(), "");
    w.BitBtn1Click();
    // Read back, the closing CRLF is dropped and the text is as typed.
    EXPECT_EQ(w.Memo_Notatki->toPlainText(), QString::fromUtf8("zadzwonić\tpo 18\n\nżona: Ewa"));
    w.Memo_Notatki->clear();
    w.Button_ZapiszClick();
    // Saving empty notes removes the file.
    EXPECT_FALSE(dir.exists("notes/10000.txt"));

    // An identifier whose notes file is still there is not handed out.
    dir.write("notes/10002.txt", "stare\r\n");
    w.Button_DodajClick();
    // Records 10000 and 10001 make 10002 next, but its notes file exists, so 10003 is given and
    // the old notes are kept.
    EXPECT_EQ(w.Edit_ID->text(), "10003");
    EXPECT_EQ(dir.read("notes/10002.txt"), "stare\r\n");
}

// Saving a contact whose notes were not touched leaves its notes file as
// it was, blank lines at its end included.
TEST_F(Notatniczek, NotesFileSurvivesASaveUnchanged) {
    const char* contents[] = {"a\r\n\r\n", "a\r\n\r\n\r\n", "\r\n\r\nx\r\n", "a\r\nb\r\n", "\t\r\n\r\n"};
    dane({linia("10000", "Adamski")});
    QDir(dir.path()).mkpath("notes");
    for (const char* c : contents) {
        SCOPED_TRACE(c);
        // Each content, blank lines at the end included, must come back byte for byte.
        dir.write("notes/10000.txt", c);
        auto& w = otworz();
        w.Button_ZapiszClick();
        EXPECT_EQ(dir.read("notes/10000.txt"), c);
        // And once more, from what the first save wrote.
        w.Dane_Czytaj(Biezacy);
        w.Button_ZapiszClick();
        EXPECT_EQ(dir.read("notes/10000.txt"), c);
        zamknij(w);
    }
}

// A notes file that cannot be written whole (a full disk) keeps its old
// text, and the contact is not saved either.
TEST_F(Notatniczek, FailedNotesWriteKeepsTheOldNotesAndTheRecord) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk")});
    QDir(dir.path()).mkpath("notes");
    dir.write("notes/10000.txt", "stare\r\n");
    auto& w = otworz();
    const plat::Bytes before = zapisane();
    wpisz(w.Edit_TelDom, "111");
    w.Memo_Notatki->setPlainText(QString(20000, 'n'));
    fake().boxes.clear();
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored, so a write over the size limit fails with an error instead of ending the
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 8192 bytes is below the 20000-character notes, so their write cannot complete.
    small.rlim_cur = 8192;
    setrlimit(RLIMIT_FSIZE, &small);
    w.Button_Zapisz->click();
    // The limits are restored before any check, so the test's own reads and writes are not
    // limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_EQ(dir.read("notes/10000.txt"), "stare\r\n");
    // No other file is left in the notes folder, hidden ones included.
    EXPECT_EQ(QDir(dir.file("notes")).entryList(QDir::Files | QDir::Hidden), QStringList{"10000.txt"});
    // Neither the file nor the record in memory changed, and the contact stays marked changed.
    EXPECT_EQ(zapisane(), before);
    EXPECT_EQ(w.SH_Data.Strings[0], linia("10000", "Adamski"));
    EXPECT_EQ(w.SH_Data.Count(), 2);
    EXPECT_EQ(w.Tag, 1);
}

TEST_F(Notatniczek, ReadOnlyMediumEndsTheProgram) {
    dane({linia("10000", "Adamski")});
    const plat::Bytes before = zapisane();
    // A file named notes stops the notes folder from being made.
    dir.write("notes", "not a folder");
    auto& w = otworz();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QString::fromUtf8("Przekopiuj program na twardy dysk !\rProgram nie może być "
                                                      "uruchomiony z sieci, CD-ROMu czy z dyskietki.\r"));
    EXPECT_EQ(fake().boxes[0].caption, "Informacja");
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    // The program is marked to end, yet the opening still ran and nothing was written.
    EXPECT_TRUE(plat::Application::Terminated());
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Adamski"); // the rest of the opening ran
    EXPECT_EQ(zapisane(), before);
    EXPECT_EQ(dir.read("notes"), "not a folder");
}

TEST_F(Notatniczek, ProgramFolderThatCannotBeCreated) {
    main = std::make_unique<TForm_Main>();
    dir.write("plik", "x");
    // The folder is set after the main window is made, so only the contacts window meets a program
    // folder under a file.
    fake().programFolder = dir.folder() + "plik/Kestrova/";
    otworz();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].caption, "Informacja");
    EXPECT_TRUE(plat::Application::Terminated());
}

TEST_F(Notatniczek, FailedSaveKeepsFileAndChanges) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk")});
    auto& w = otworz();
    const plat::Bytes before = zapisane();
    wpisz(w.Edit_TelDom, "111");
    // The data file turns into a folder: it cannot be replaced.
    QFile::remove(dir.file("Kestrova.data"));
    QDir(dir.path()).mkdir("Kestrova.data");
    fake().boxes.clear();
    // The save fails with one stop box, and the change stays in the window, marked and bold.
    w.Button_Zapisz->click();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_EQ(w.Tag, 1);
    EXPECT_TRUE(pogrubiony(w));
    EXPECT_EQ(w.SH_Data.Count(), 2);

    // Once the file can be written again, the change goes with the next save.
    QDir(dir.path()).rmdir("Kestrova.data");
    w.Button_Zapisz->click();
    EXPECT_EQ(zapisane(), plik({linia("10000", "Adamski", {{nota::TelDom, "111"}}), linia("10001", "Bąk")}));
    EXPECT_NE(zapisane(), before);
}

TEST_F(Notatniczek, FailedDeleteKeepsTheContact) {
    dane({linia("10000", "Adamski"), linia("10001", "Bąk")});
    QDir(dir.path()).mkpath("notes");
    dir.write("notes/10000.txt", "n\r\n");
    auto& w = otworz();
    QFile::remove(dir.file("Kestrova.data"));
    QDir(dir.path()).mkdir("Kestrova.data");
    // The confirmed delete cannot write the data file, so the record, the shown contact and its
    // notes file all stay.
    w.Button_Kasuj->click(); // confirmed, then the error box
    ASSERT_EQ(fake().boxes.size(), 2u);
    EXPECT_EQ(fake().boxes[1].flags, plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_EQ(w.SH_Data.Count(), 2);
    EXPECT_EQ(Biezacy, 0);
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Adamski");
    EXPECT_TRUE(dir.exists("notes/10000.txt"));
}

TEST_F(Notatniczek, AddAfterAHandEditedLastLine) {
    // The last line begins with "abcde". The add is refused with a stop box and nothing is
    // written.
    dane({linia("10000", "Adamski"), "abcde" + std::string(685, ' ')});
    auto& w = otworz();
    const plat::Bytes before = zapisane();
    w.Button_Dodaj->click();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_EQ(w.SH_Data.Count(), 2);
    // The refused add leaves Biezacy at -1 and both lines in memory.
    EXPECT_EQ(Biezacy, -1);
    EXPECT_EQ(zapisane(), before);
    // No contact is shown: save and delete touch nothing.
    fake().boxes.clear();
    w.ComboBox_Nazwa->SetText("Nowy");
    w.Button_ZapiszClick();
    w.Button_KasujClick();
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_EQ(fake().beeps.size(), 2u);
    EXPECT_EQ(zapisane(), before);
    EXPECT_EQ(w.SH_Data.Count(), 2);
}

TEST_F(Notatniczek, NicknameAndCompanyLine) {
    struct Case {
        const char* pseudo;
        const char* firma;
        const char* info;
    };
    // Label_Info shows the trimmed nickname and company joined by ", ", leaving out whichever is
    // empty.
    const Case cases[] = {
        {"Kuba", "Kowal & Syn", "Kuba, Kowal & Syn"}, {"  Kuba ", "", "Kuba"}, {"", " ACME", "ACME"}, {"", "", ""}};
    dane({linia("10000", "Adamski")});
    auto& w = otworz();
    for (const Case& c : cases) {
        w.Edit_Pseudo->setText(QString::fromLatin1(c.pseudo));
        w.Edit_Firma->setText(QString::fromLatin1(c.firma));
        EXPECT_EQ(w.Label_Info->text(), c.info);
    }
}

} // namespace
