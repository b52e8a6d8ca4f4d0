// The appointments window: what it lists, adding, replacing and deleting,
// the questions, the keys, the tray icon, and the reminder at start.
#include "application.h"
#include "appointments/unit_terminy.h"
#include "contacts/unit_nota.h"
#include "fakeseam.h"
#include "pomoc.h"
#include "shell/unit_kalend.h"
#include "shell/unit_main.h"
#include "tempdir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace pomoc;
using testing_support::fake;
using testing_support::TempDir;

namespace {

// Appointment and contact file names inside the temporary program folder.
const QString kTerm = QStringLiteral("Kestrova.term");
const QString kData = QStringLiteral("Kestrova.data");

// Synchronous key press with optional modifiers; no release is sent.
void klawisz(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

void usunZamkniete() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Each row as "date|person|place|description".
std::vector<std::string> wiersze(QTreeWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = list->topLevelItem(i);
        // Joined with '|' and converted with plat::toCp1250, so expected rows can hold single
        // bytes as they stand in the stored files.
        out.push_back(plat::toCp1250(it->text(0) + QLatin1Char('|') + it->text(1) + QLatin1Char('|') + it->text(2) +
                                     QLatin1Char('|') + it->text(3)));
    }
    return out;
}
using Wiersze = std::vector<std::string>;

// Settings, registry and program folder in temporary places.
class Srodowisko : public ::testing::Test {
protected:
    TempDir dir;
    testing_support::TempRegistry rejestr;

    // A fixed current time on 10.05.2024 keeps the day window and the date label the same on every
    // run.
    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file(QStringLiteral("Kestrova"));
        fake().now = dzien(2024, 5, 10) + 0.5;
    }
    // ZAKRES sets how far back the list reaches and AUTOTERMINY the start-up reminder mode; the
    // reminder tests show 1 opening a modal window and other values only setting the tray icon.
    void ustawienia(int zakres, int naStarcie) {
        dir.write(QStringLiteral("Kestrova.ini"), "[Terminy]\r\nZAKRES=" + std::to_string(zakres) +
                                                      "\r\nAUTOTERMINY=" + std::to_string(naStarcie) + "\r\n");
    }
};

// A main window made with empty folders (so no reminder), then one
// appointments window per test.
class OknoTerminow : public Srodowisko {
protected:
    std::unique_ptr<TForm_Main> main;
    QPointer<TForm_Terminy> okno;

    void SetUp() override {
        Srodowisko::SetUp();
        // Settings are written before main is built so it reads ZAKRES=3 and no reminder; main
        // must register itself as Form_Main, which tests use directly.
        ustawienia(3, 0);
        main = std::make_unique<TForm_Main>();
        ASSERT_EQ(Form_Main, main.get());
        fake().beeps.clear();
        fake().boxes.clear();
    }
    void TearDown() override {
        // Same order as the calculations tests: window, deferred deletions, main, then the global.
        delete okno.data();
        usunZamkniete();
        main.reset();
        Form_Terminy = nullptr;
    }
    TForm_Terminy& otworz() {
        // Built directly rather than through the tray handler, so Form_Terminy stays unset unless
        // a test sets it; the constructor reads both files.
        okno = new TForm_Terminy(nullptr);
        return *okno;
    }
    void wpisz(TForm_Terminy& w, const QString& data, const QString& opis, const QString& osoba,
               const QString& miejsce) {
        w.eData->setText(data);
        w.eOpis->setText(opis);
        // cbOsoba is an editable combo, so its edit text is set rather than an item chosen.
        w.cbOsoba->setEditText(osoba);
        w.eMiejsce->setText(miejsce);
    }
    QTreeWidgetItem* wybierz(TForm_Terminy& w, int row) {
        QTreeWidgetItem* it = w.ListView1->topLevelItem(row);
        // Making an item current fills the fields and switches the buttons, as the replace and
        // delete tests show.
        w.ListView1->setCurrentItem(it);
        return it;
    }
    Bytes plik() const { return dir.read(kTerm); }
};

TEST_F(OknoTerminow, ListsTheDayWindowOfTheSetting) {
    struct Case {
        int zakres;
        Wiersze rows;
    };
    dir.write(kTerm, zCrLf({termin("06.05.2024", "a"), termin("07.05.2024", "b"), termin("09.05.2024", "c"),
                            termin("10.05.2024", "d"), termin("11.05.2024", "e"), termin("31.12.2030", "f")}));
    const Case cases[] = {
        {3, {"07.05.2024|b||", "09.05.2024|c||", "10.05.2024|d||", "11.05.2024|e||", "31.12.2030|f||"}},
        {0, {"10.05.2024|d||", "11.05.2024|e||", "31.12.2030|f||"}},
        {-1, {"11.05.2024|e||", "31.12.2030|f||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zakres);
        Form_Main->ZakresTerminow = c.zakres;
        // Cleared so the check proves each construction sets it again.
        PlikDanych.clear();
        TForm_Terminy& w = otworz();
        EXPECT_EQ(PlikDanych, dir.file(kData));
        EXPECT_EQ(wiersze(w.ListView1), c.rows);
        EXPECT_EQ(w.SH_Terminy.Linie.size(), c.rows.size());
        EXPECT_EQ(w.Label_Witam->text(), QStringLiteral("10.05.2024"));
        EXPECT_EQ(PlikTerminow, dir.file(kTerm));
        delete okno.data();
    }
}

// termin pads a line to 190 bytes and CRLF makes it 192, so two lines take 384; the new line goes
// to the end of the file while the list sorts by date. Adding then empties the fields and returns
// bDodaj to a disabled, non-bold Nowy.
TEST_F(OknoTerminow, AnAddedEntryIsOneLineOf190BytesAtTheEnd) {
    dir.write(kTerm, zCrLf({termin("20.05.2024", "Stary")}));
    TForm_Terminy& w = otworz();
    wpisz(w, QStringLiteral("05.06.2024"), QStringLiteral("Spotkanie"), QStringLiteral("Jan Nowak"),
          QStringLiteral("Biuro"));
    EXPECT_TRUE(w.bDodaj->isEnabled());
    EXPECT_TRUE(w.bDodaj->font().bold());
    w.bDodaj->click();
    EXPECT_EQ(plik(), zCrLf({termin("20.05.2024", "Stary"), termin("05.06.2024", "Jan Nowak", "Biuro", "Spotkanie")}));
    EXPECT_EQ(plik().size(), 2u * 192u);
    EXPECT_EQ(wiersze(w.ListView1), (Wiersze{"20.05.2024|Stary||", "05.06.2024|Jan Nowak|Biuro|Spotkanie"}));
    // The fields are emptied and the button is back to its start.
    EXPECT_TRUE(w.eData->text().isEmpty());
    EXPECT_TRUE(w.cbOsoba->currentText().isEmpty());
    EXPECT_FALSE(w.bDodaj->isEnabled());
    EXPECT_FALSE(w.bDodaj->font().bold());
    EXPECT_EQ(w.bDodaj->text(), QStringLiteral("&Nowy"));
}

// Rows sort by date, then by person compared byte by byte: capitals before lower case, and the
// byte above 0x7F after all of them.
TEST_F(OknoTerminow, SortsByDateThenPersonByBytes) {
    dir.write(kTerm,
              zCrLf({termin("05.06.2024", "Zenon"), termin("05.06.2024", "\xA3ucja"), termin("05.06.2024", "anna"),
                     termin("01.01.2025", "Aaron"), termin("05.06.2024", "Anna"), termin("31.05.2024", "Zygmunt")}));
    TForm_Terminy& w = otworz();
    EXPECT_EQ(wiersze(w.ListView1), (Wiersze{"31.05.2024|Zygmunt||", "05.06.2024|Anna||", "05.06.2024|Zenon||",
                                             "05.06.2024|anna||", "05.06.2024|\xA3ucja||", "01.01.2025|Aaron||"}));
    EXPECT_EQ(w.ListView1Compare(w.ListView1->topLevelItem(1), w.ListView1->topLevelItem(2)), -1);
    EXPECT_EQ(w.ListView1Compare(w.ListView1->topLevelItem(2), w.ListView1->topLevelItem(1)), 1);
}

// Selecting a stored row switches to replace mode: Zapisz, delete enabled, bold only after a field
// changes. Saving drops the old line, appends the new one and re-sorts the list.
TEST_F(OknoTerminow, ReplacingMovesTheLineToTheEndAndSortsTheList) {
    const Bytes a = termin("05.06.2024", "Jan Nowak", "Biuro", "Spotkanie");
    const Bytes b = termin("20.05.2024", "Ewa");
    dir.write(kTerm, zCrLf({a, b}));
    TForm_Terminy& w = otworz();
    ASSERT_EQ(w.ListView1->topLevelItem(1)->text(0), QStringLiteral("05.06.2024"));
    wybierz(w, 1);
    EXPECT_EQ(w.bDodaj->text(), QStringLiteral("&Zapisz"));
    EXPECT_TRUE(w.bKasuj->isEnabled());
    EXPECT_FALSE(w.bDodaj->font().bold());
    EXPECT_EQ(w.eMiejsce->text(), QStringLiteral("Biuro"));
    w.eMiejsce->setText(QStringLiteral("Dom"));
    EXPECT_TRUE(w.bDodaj->font().bold());
    w.eData->setText(QStringLiteral("01.05.2024"));
    w.bDodaj->click();
    EXPECT_EQ(plik(), zCrLf({b, termin("01.05.2024", "Jan Nowak", "Dom", "Spotkanie")}));
    EXPECT_EQ(wiersze(w.ListView1), (Wiersze{"01.05.2024|Jan Nowak|Dom|Spotkanie", "20.05.2024|Ewa||"}));
}

// Ctrl+S saves only with Control alone and only while bDodaj is bold; with nothing entered, or
// with Shift or Alt added, no file appears.
TEST_F(OknoTerminow, CtrlSSavesOnlyABoldEntryAndOnlyWithCtrlAlone) {
    TForm_Terminy& w = otworz();
    klawisz(w.eOpis, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(dir.exists(kTerm));
    wpisz(w, QStringLiteral("05.06.2024"), QStringLiteral("Opis"), QString(), QString());
    klawisz(w.eOpis, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    klawisz(w.eOpis, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(dir.exists(kTerm));
    klawisz(w.eOpis, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(plik(), zCrLf({termin("05.06.2024", "", "", "Opis")}));
}

TEST_F(OknoTerminow, AnAnniversaryIsStoredAsNewAndStaysListed) {
    // A contact's 11.05 date falls inside the window and shows as a row built from the contacts,
    // not from the appointment file.
    dir.write(kData, Kontakt{"Nowak Jan", "Gdynia", "11.05", "", ""}.linia() + "\r\n");
    TForm_Terminy& w = otworz();
    ASSERT_EQ(wiersze(w.ListView1), Wiersze{"11.05.2024|Nowak Jan|Gdynia|Imieniny"});
    EXPECT_EQ(w.cbOsoba->count(), 1);
    EXPECT_TRUE(w.cbOsoba->currentText().isEmpty());
    wybierz(w, 0);
    EXPECT_EQ(w.bDodaj->text(), QStringLiteral("&Nowy"));
    EXPECT_FALSE(w.bKasuj->isEnabled());
    EXPECT_TRUE(w.bDodaj->isEnabled());
    w.bDodaj->click();
    EXPECT_EQ(plik(), zCrLf({termin("11.05.2024", "Nowak Jan", "Gdynia", "Imieniny")}));
    // After adding, the contact row and its stored copy are both listed.
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 2);
    // The anniversary itself cannot be deleted.
    wybierz(w, w.ListView1->topLevelItem(0)->data(0, Qt::UserRole).isNull() ? 0 : 1);
    EXPECT_FALSE(w.bKasuj->isEnabled());
}

// Deleting asks first. On Cancel the entry stays but the file is rewritten from what the window
// holds, so the 01.01.2020 line that reading left out is lost; OK removes the entry, empties list
// and file and disables delete.
TEST_F(OknoTerminow, DeletingAsksAndCancelStillRewritesTheFile) {
    const Bytes a = termin("20.05.2024", "Jan", "Biuro", "Spotkanie");
    dir.write(kTerm, zCrLf({termin("01.01.2020", "Stary"), a}));
    TForm_Terminy& w = otworz();
    wybierz(w, 0);
    fake().boxAnswers = {plat::IDCANCEL};
    w.bKasuj->click();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("Chcesz usunąć termin 20.05.2024\nJan - Biuro\nSpotkanie"));
    EXPECT_EQ(fake().boxes[0].caption, QStringLiteral("Ostrzeżenie!"));
    EXPECT_EQ(fake().boxes[0].flags, 0x111u);
    EXPECT_EQ(plik(), zCrLf({a})); // the old line the reading dropped is gone
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 1);

    fake().boxAnswers = {plat::IDOK};
    w.bKasuj->click();
    EXPECT_EQ(plik(), "");
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(w.bKasuj->isEnabled());
    EXPECT_EQ(w.eOpis->text(), QStringLiteral("Spotkanie")); // the fields keep their texts
}

// Calling the handlers directly with nothing entered or selected gives one beep each, no message
// box and no file.
TEST_F(OknoTerminow, ABlankEntryOrNoSelectionOnlyBeeps) {
    TForm_Terminy& w = otworz();
    w.bDodajClick();
    w.bKasujClick();
    EXPECT_EQ(fake().beeps, (std::vector<unsigned>{0x30, 0x30}));
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_FALSE(dir.exists(kTerm));
}

TEST_F(OknoTerminow, TheButtonMarksFollowTheEntry) {
    TForm_Terminy& w = otworz();
    EXPECT_FALSE(w.bDodaj->isEnabled());
    EXPECT_FALSE(w.bKasuj->isEnabled());
    EXPECT_EQ(w.bDodaj->text(), QStringLiteral("&Nowy"));
    struct Case {
        const char* data;
        bool enabled;
    };
    // bDodaj turns on and bold only for a valid dd.mm.yyyy date: a one-digit day, 31.02, dashes or
    // empty text are refused.
    for (const Case& c : {Case{"05.06.2024", true}, Case{"5.06.2024", false}, Case{"31.02.2024", false},
                          Case{"05-06-2024", false}, Case{"", false}}) {
        SCOPED_TRACE(c.data);
        w.eData->setText(QString::fromLatin1(c.data));
        EXPECT_EQ(w.bDodaj->isEnabled(), c.enabled);
        EXPECT_EQ(w.bDodaj->font().bold(), c.enabled);
    }
    // The four limits add up to 10 + 30 + 50 + 100 = 190, the length of a stored line before CRLF.
    EXPECT_EQ(w.eData->maxLength(), 10);
    EXPECT_EQ(w.cbOsoba->lineEdit()->maxLength(), 30);
    EXPECT_EQ(w.eMiejsce->maxLength(), 50);
    EXPECT_EQ(w.eOpis->maxLength(), 100);
}

TEST_F(OknoTerminow, AStoredLineWithBlanksAroundItsFieldsCanStillBeDeleted) {
    const Bytes a = termin("20.05.2024", " Jan", "Biuro ", "");
    // Stored fields with blanks around them, and a line shorter than 190 bytes, must still match
    // when deleted.
    const Bytes krotka = "21.05.2024Ewa"; // written by another tool, not padded
    dir.write(kTerm, zCrLf({a, krotka}));
    TForm_Terminy& w = otworz();
    // The later row goes first so row 0 still points at the other entry.
    for (int row : {1, 0}) {
        wybierz(w, row);
        EXPECT_TRUE(w.bKasuj->isEnabled());
        fake().boxAnswers = {plat::IDOK};
        w.bKasuj->click();
    }
    EXPECT_EQ(plik(), "");
}

// Esc closes and deletes the window with an unsaved entry present, asking nothing, writing nothing
// and clearing Form_Terminy.
TEST_F(OknoTerminow, EscClosesWithoutTheQuestion) {
    TForm_Terminy& w = otworz();
    Form_Terminy = &w;
    w.show();
    wpisz(w, QStringLiteral("05.06.2024"), QStringLiteral("Opis"), QString(), QString());
    klawisz(w.eOpis, Qt::Key_Escape);
    usunZamkniete();
    EXPECT_TRUE(okno.isNull());
    EXPECT_EQ(Form_Terminy, nullptr);
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_FALSE(dir.exists(kTerm));
}

// Button1 with an unsaved entry asks once; Yes writes the entry and then closes, No closes without
// writing, and the window is deleted either way. With nothing unsaved no question is asked.
TEST_F(OknoTerminow, CloseAsksFirstAndYesSavesBeforeClosing) {
    struct Case {
        int answer;
        bool saved;
    };
    for (const Case& c : {Case{plat::IDYES, true}, Case{plat::IDNO, false}}) {
        SCOPED_TRACE(c.answer);
        // Removed so each case's file check starts from no file.
        QFile::remove(dir.file(kTerm));
        TForm_Terminy& w = otworz();
        w.show();
        wpisz(w, QStringLiteral("05.06.2024"), QStringLiteral("Opis"), QString(), QString());
        fake().boxes.clear();
        fake().boxAnswers = {c.answer};
        w.Button1->click();
        ASSERT_EQ(fake().boxes.size(), 1u);
        EXPECT_EQ(fake().boxes[0].text,
                  QStringLiteral("Dane terminu zostały zmienione!\nChcesz zapisać bieżący termin?"));
        EXPECT_EQ(fake().boxes[0].caption, QStringLiteral("Ostrzeżenie!"));
        EXPECT_EQ(fake().boxes[0].flags, 0x24u);
        usunZamkniete();
        EXPECT_TRUE(okno.isNull());
        EXPECT_EQ(dir.exists(kTerm), c.saved);
    }
    // Nothing unsaved: no question.
    TForm_Terminy& w = otworz();
    w.show();
    fake().boxes.clear();
    w.Button1->click();
    EXPECT_TRUE(fake().boxes.empty());
}

// Return and keypad Enter each move to the next field; Ctrl+Alt+Q is not enough, and only
// Ctrl+Alt+Shift+Q marks the application terminated.
TEST_F(OknoTerminow, EnterMovesToTheNextFieldAndCtrlAltShiftQEndsTheOrganiser) {
    TForm_Terminy& w = otworz();
    w.show();
    QApplication::setActiveWindow(&w);
    w.eData->setFocus();
    EXPECT_EQ(w.focusWidget(), w.eData);
    klawisz(w.eData, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.eOpis);
    klawisz(w.eOpis, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.focusWidget(), w.cbOsoba);
    EXPECT_FALSE(plat::Application::Terminated());
    klawisz(w.ListView1, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(plat::Application::Terminated());
    klawisz(w.ListView1, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(plat::Application::Terminated());
}

// Showing the window focuses Button1 and sets tray icon 1; closing it sets 0 and clears
// Form_Terminy.
TEST_F(OknoTerminow, ShownSetsTheOpenIconAndClosingBringsBackTheIdleOne) {
    TForm_Terminy& w = otworz();
    Form_Terminy = &w;
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
    w.show();
    EXPECT_EQ(w.focusWidget(), w.Button1);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    w.Button1->click();
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
    EXPECT_EQ(Form_Terminy, nullptr);
}

TEST_F(OknoTerminow, TheDatePickerFillsTheDateAndLeavesTheIcon) {
    TForm_Terminy& w = otworz();
    Form_Terminy = &w;
    w.show();
    w.eData->setText(QStringLiteral("15.12.1974"));
    struct Case {
        bool ok;
        QString expected;
    };
    // SB_Urodziny's click returns only after the calendar closes, so a zero-delay timer drives the
    // calendar from inside its own event loop: it opens on the field's date, day 3 is chosen,
    // Cancel keeps the field and OK writes 03.12.1974. The tray icon stays 1.
    for (const Case& c : {Case{false, QStringLiteral("15.12.1974")}, Case{true, QStringLiteral("03.12.1974")}}) {
        QString shown;
        QTimer::singleShot(0, [&] {
            // With no calendar open the lambda does nothing, so shown stays empty and the check
            // fails instead of crashing.
            if (!Form_Kalendarz) return;
            shown = Form_Kalendarz->Panel_Data->text();
            Form_Kalendarz->Calendar1->SetDay(3);
            (c.ok ? Form_Kalendarz->Button_OK : Form_Kalendarz->Button_Anuluj)->click();
        });
        w.SB_Urodziny->click();
        EXPECT_EQ(shown, QStringLiteral("15.12.1974"));
        EXPECT_EQ(w.eData->text(), c.expected);
        EXPECT_EQ(Form_Kalendarz, nullptr);
        EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    }
    // The picked date is valid, so the entry can be added.
    EXPECT_TRUE(w.bDodaj->isEnabled());
}

TEST_F(OknoTerminow, BadLinesAreDroppedAndTheNextSaveWritesCrLf) {
    // The empty line, the two-digit year and the one-digit day are dropped; unpadded lines are
    // accepted. The file stays as it was until a save, which writes CRLF endings.
    dir.write(kTerm, "\n05.06.24  Ewa\n5.06.2024 Ola\n20.05.2024Jan\n21.05.2024Ala");
    TForm_Terminy& w = otworz();
    EXPECT_EQ(wiersze(w.ListView1), (Wiersze{"20.05.2024|Jan||", "21.05.2024|Ala||"}));
    EXPECT_EQ(plik().substr(0, 1), "\n"); // unchanged until the next save
    wybierz(w, 0);
    fake().boxAnswers = {plat::IDCANCEL};
    w.bKasuj->click();
    EXPECT_EQ(plik(), "20.05.2024Jan\r\n21.05.2024Ala\r\n");
}

// An impossible date in the file raises one error box and stops the construction: rows read so far
// stay unsorted, the label keeps 01.01.1999 and the line after it is not read. The next save still
// writes all four stored lines, then the new one.
TEST_F(OknoTerminow, ADateThatIsNoDateShowsTheErrorAndLosesNoLine) {
    const Bytes c = termin("25.05.2024", "Cezary");
    const Bytes b = termin("20.05.2024", "Bartek");
    const Bytes zly = termin("31.02.2024", "Zly");
    const Bytes stary = termin("01.01.2020", "Stary");
    dir.write(kTerm, zCrLf({c, b, zly, stary}));
    TForm_Terminy& w = otworz();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    // The creation stopped there: no sort, no date in the label.
    EXPECT_EQ(wiersze(w.ListView1), (Wiersze{"25.05.2024|Cezary||", "20.05.2024|Bartek||"}));
    EXPECT_EQ(w.Label_Witam->text(), QStringLiteral("01.01.1999"));
    wpisz(w, QStringLiteral("05.06.2024"), QStringLiteral("Nowy"), QString(), QString());
    w.bDodaj->click();
    EXPECT_EQ(plik(), zCrLf({c, b, zly, stary, termin("05.06.2024", "", "", "Nowy")}));
}

TEST_F(OknoTerminow, AFailedWriteShowsTheErrorAndKeepsTheChange) {
    TForm_Terminy& w = otworz();
    // A path inside a missing folder makes the write fail.
    PlikTerminow = dir.file(QStringLiteral("brak/Kestrova.term"));
    wpisz(w, QStringLiteral("05.06.2024"), QStringLiteral("Pierwszy"), QString(), QString());
    w.bDodaj->click();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    // After the failed write the entry stays in memory and in the list, and the fields are reset
    // for the next entry.
    EXPECT_EQ(w.SH_Terminy.Linie.size(), 1u);
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(w.bDodaj->text(), QStringLiteral("&Nowy"));
    PlikTerminow = dir.file(kTerm);
    wpisz(w, QStringLiteral("01.06.2024"), QStringLiteral("Drugi"), QString(), QString());
    w.bDodaj->click();
    // Once the path works again, the next save writes both entries.
    EXPECT_EQ(plik(), zCrLf({termin("05.06.2024", "", "", "Pierwszy"), termin("01.06.2024", "", "", "Drugi")}));
    EXPECT_EQ(wiersze(w.ListView1), (Wiersze{"01.06.2024|||Drugi", "05.06.2024|||Pierwszy"}));
}

// A file that is there but cannot be read is never replaced by the few
// lines the window holds, not even once it reads again.
TEST_F(OknoTerminow, AnUnreadableFileIsNotReplaced) {
    // On Linux, reading through this link fails.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), dir.file(kTerm))); // reading it fails
    TForm_Terminy& w = otworz();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_TRUE(fake().boxes[0].text.contains(kTerm));
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    QFile::remove(dir.file(kTerm));
    const Bytes przedtem = zCrLf({termin("20.05.2024", "Jan"), termin("21.05.2024", "Ewa")});
    dir.write(kTerm, przedtem);
    fake().boxes.clear();
    wpisz(w, QStringLiteral("05.06.2024"), QStringLiteral("Nowy"), QString(), QString());
    w.bDodaj->click();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    // The two lines written after opening stay unchanged; the window holds only its new entry.
    EXPECT_EQ(plik(), przedtem);
    EXPECT_EQ(w.SH_Terminy.Linie, std::vector<Bytes>{termin("05.06.2024", "", "", "Nowy")});
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 1);
}

// A pipe or a folder in the file's place: reported at once, never waited
// for, never replaced.
TEST_F(OknoTerminow, AFileThatIsNoFileIsReportedAndKept) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"pipe", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file(kTerm);
        c.make(path);
        fake().boxes.clear();
        TForm_Terminy& w = otworz();
        ASSERT_EQ(fake().boxes.size(), 1u);
        EXPECT_TRUE(fake().boxes[0].text.startsWith(QStringLiteral("Nie można otworzyć pliku")))
            << fake().boxes[0].text.toStdString();
        wpisz(w, QStringLiteral("05.06.2024"), QStringLiteral("Nowy"), QString(), QString());
        w.bDodaj->click();
        EXPECT_FALSE(QFileInfo(path).isFile());
        // Each case deletes its window, clears the global and removes the pipe or folder, so the
        // next case starts clean.
        delete okno.data();
        Form_Terminy = nullptr;
        QFile::remove(path);
        QDir().rmdir(path);
    }
}

// The tray handler creates and shows one window with icon 1; a second call reuses it and gives one
// beep.
TEST_F(OknoTerminow, TheTrayItemOpensOneWindow) {
    main->TerminyClick();
    ASSERT_NE(Form_Terminy, nullptr);
    okno = Form_Terminy;
    EXPECT_TRUE(okno->isVisible());
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    EXPECT_TRUE(fake().beeps.empty());
    main->TerminyClick();
    EXPECT_EQ(Form_Terminy, okno.data());
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{0x30});
}

// The reminder runs inside the main window's creation.
class Przypomnienie : public Srodowisko {
protected:
    // Each test builds its own local main window, so only deferred deletions and the global are
    // left to clear.
    void TearDown() override {
        usunZamkniete();
        Form_Terminy = nullptr;
    }
};

// With reminders on but nothing inside the window (a 01.01 contact and an old entry), there is no
// beep, icon 0 and no appointments window among the top-level widgets.
TEST_F(Przypomnienie, NothingToRemindOfStaysSilent) {
    ustawienia(3, 1);
    dir.write(kData, Kontakt{"Jan", "", "01.01", "", ""}.linia() + "\r\n");
    dir.write(kTerm, zCrLf({termin("01.01.2020", "Stary")}));
    TForm_Main m;
    EXPECT_TRUE(fake().beeps.empty());
    EXPECT_EQ(m.RxTrayIcon1->IconIndex(), 0);
    EXPECT_EQ(Form_Terminy, nullptr);
    usunZamkniete();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TForm_Terminy*>(w), nullptr);
}

// Mode 1 with one row makes the main window's constructor show the appointments window modally and
// wait; the timer fires inside that loop, records the state and closes via Button1. The beep comes
// before the window shows, icon 1 while it is open, 0 afterwards.
TEST_F(Przypomnienie, RowsAndOneShowTheWindowModally) {
    ustawienia(3, 1);
    dir.write(kTerm, zCrLf({termin("31.12.2030", "Daleko")}));
    bool modal = false;
    int rows = -1, icon = -1;
    std::vector<unsigned> beepsMeanwhile;
    QTimer::singleShot(0, [&] {
        TForm_Terminy* w = Form_Terminy;
        if (!w) return;
        modal = w->isVisible() && QApplication::activeModalWidget() == w;
        rows = w->ListView1->topLevelItemCount();
        icon = Form_Main->RxTrayIcon1->IconIndex();
        beepsMeanwhile = fake().beeps;
        w->Button1->click();
    });
    TForm_Main m;
    EXPECT_TRUE(modal);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(icon, 1);
    EXPECT_EQ(beepsMeanwhile, std::vector<unsigned>{0x30});
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{0x30});
    EXPECT_EQ(m.RxTrayIcon1->IconIndex(), 0);
    EXPECT_EQ(Form_Terminy, nullptr);
}

TEST_F(Przypomnienie, RowsAndAnyOtherValueSetThePendingIcon) {
    // Modes 0 and 2, with a contact date of 11.05 one day ahead, give one beep and icon 2 but no
    // window.
    for (int naStarcie : {0, 2}) {
        SCOPED_TRACE(naStarcie);
        fake().beeps.clear();
        ustawienia(3, naStarcie);
        dir.write(kData, Kontakt{"Jan", "", "", "11.05.1980", ""}.linia() + "\r\n");
        bool shown = false;
        QTimer::singleShot(0, [&] {
            shown = Form_Terminy != nullptr;
            if (Form_Terminy) Form_Terminy->close();
        });
        {
            TForm_Main m;
            EXPECT_EQ(fake().beeps, std::vector<unsigned>{0x30});
            EXPECT_EQ(m.RxTrayIcon1->IconIndex(), 2);
            EXPECT_EQ(Form_Terminy, nullptr);
        }
        // The zero timer fires only here, after m is gone, checking that no window opened later
        // either.
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown);
    }
}

} // namespace
