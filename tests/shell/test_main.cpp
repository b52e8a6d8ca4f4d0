/*
 * Tests the organiser's main form. It covers reading its settings file with defaults and tolerant
 * number parsing, keeping unknown lines, and reporting read and write errors. It also covers the
 * start-up tray icon, menu and autostart cleanup, and the tool-window protocol of OpenToolWindow,
 * ToolWindowShown, ToolWindowClosed and ZniszczOknaNarzedziowe. Other tests check that leftovers
 * of interrupted saves are removed and that a killed save leaves one whole file. The fixture
 * points the fake program folder and file at a temporary folder and gives each test a temporary
 * registry. start() creates the form that TearDown deletes.
 */
#include "application.h"
#include "autostart.h"
#include "exceptions.h"
#include "fakeseam.h"
#include "inifile.h"
#include "registry.h"
#include "tempdir.h"
#include "shell/opentoolwindow.h"
#include "shell/unit_main.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <chrono>
#include <climits>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

#include <stdexcept>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testing_support::fake;
using testing_support::TempDir;

namespace {

// The organiser with its program folder and registry in temporary folders.
class Organiser : public ::testing::Test {
protected:
    // The settings file PlikUstawien returns lies in this folder and is named after the program
    // file, which is why the tests read and write "Kestrova.ini" there.
    void SetUp() override {
        fake().programFolder = folder.folder();
        fake().programFile = folder.file(QStringLiteral("Kestrova"));
    }
    // delete on nullptr does nothing. Tests that delete main themselves set it back to nullptr so
    // this is not a second delete.
    void TearDown() override { delete main; }
    TForm_Main* start() {
        main = new TForm_Main;
        return main;
    }
    // Saves through INIZapisz to the real settings path and returns the raw bytes, so tests can
    // compare exact lines and CRLF endings.
    std::string writtenSettings() {
        main->INIZapisz(TForm_Main::PlikUstawien());
        return folder.read(QStringLiteral("Kestrova.ini"));
    }
    TempDir folder;
    testing_support::TempRegistry registry;
    TForm_Main* main = nullptr;
};

// The exact bytes of a save made from defaults alone. It has CRLF endings, sections in this order,
// and empty name and phone keys for all eight quick-dial entries.
const char* kFullFile =
    "[Biorytmy]\r\nUrodziny=15.12.1974\r\n"
    "[Kontakty]\r\nOstatnia_Pozycja=1\r\nDrukuj_Osobiste=1\r\nDrukuj_Sluzbowe=0\r\nDrukuj_Komorke=1\r\nDrukuj_Email="
    "1\r\n"
    "Drukuj_10_kopii=0\r\n"
    "[Szybkie wybieranie]\r\n01_Nazwa_=\r\n01Telefon=\r\n02_Nazwa_=\r\n02Telefon=\r\n03_Nazwa_=\r\n03Telefon=\r\n"
    "04_Nazwa_=\r\n04Telefon=\r\n05_Nazwa_=\r\n05Telefon=\r\n06_Nazwa_=\r\n06Telefon=\r\n07_Nazwa_=\r\n07Telefon=\r\n"
    "08_Nazwa_=\r\n08Telefon=\r\n"
    "[Kalkulacje]\r\nKALK=0\r\nVAT1=22\r\nVAT2=7\r\n"
    "[Terminy]\r\nZAKRES=3\r\nAUTOTERMINY=1\r\n";

// Starting with no file gives the defaults and writes nothing. Only an explicit save creates the
// full file.
TEST_F(Organiser, WithoutSettingsTheDefaultsAndAFullFileAtTheEnd) {
    start();
    EXPECT_EQ(main->DataUrodzin, QStringLiteral("15.12.1974"));
    EXPECT_EQ(main->OstatniaPozycja, 0);
    EXPECT_TRUE(main->DrukujOsobiste);
    EXPECT_FALSE(main->DrukujSluzbowe);
    EXPECT_TRUE(main->DrukujKomorke);
    EXPECT_TRUE(main->DrukujEmail);
    EXPECT_FALSE(main->Drukuj10Kopii);
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(main->SzybkieNazwy[k].isEmpty() && main->SzybkieTelefony[k].isEmpty());
    EXPECT_EQ(main->KategoriaKalk, 0);
    EXPECT_EQ(main->StawkaVAT1, 22);
    EXPECT_EQ(main->StawkaVAT2, 7);
    EXPECT_EQ(main->ZakresTerminow, 3);
    EXPECT_EQ(main->TerminyNaStarcie, 1);
    EXPECT_TRUE(main->AdresStrony.endsWith(QStringLiteral("/kestrova/")));
    EXPECT_FALSE(folder.exists(QStringLiteral("Kestrova.ini"))) << "nothing is written at start";
    EXPECT_EQ(writtenSettings(), kFullFile);
}

TEST_F(Organiser, StoredValuesAreReadAndWrittenBackAsTheRulesSay) {
    // Sections and keys match regardless of case. The file's own spelling ([kontakty],
    // ostatnia_pozycja) is kept on write, and LF lines come back with CRLF.
    folder.write(QStringLiteral("Kestrova.ini"),
                 "junk line\n[kontakty]\nostatnia_pozycja=5\nDrukuj_Sluzbowe=2\nDrukuj_Email=abc\n"
                 "[Kalkulacje]\nVAT1=abc\nVAT2=0x10\n"
                 "[Szybkie wybieranie]\n02_Nazwa_=  Jan Kowalski  \n02Telefon= 012 345 \n"
                 "[Biorytmy]\nUrodziny=\n[Terminy]\nZAKRES=-1\nAUTOTERMINY=2\n");
    start();
    // The stored position is one higher than the one held: 5 reads as 4, and 4 is written back as
    // 5.
    EXPECT_EQ(main->OstatniaPozycja, 4);
    // Any non-zero number counts as true and is written back as 1. "abc" gives the default, true.
    EXPECT_TRUE(main->DrukujSluzbowe);
    EXPECT_TRUE(main->DrukujEmail) << "a value that is not a number takes the default";
    EXPECT_EQ(main->StawkaVAT1, 22);
    // A 0x prefix is read as hexadecimal, so 0x10 is 16. VAT1=abc keeps the default 22.
    EXPECT_EQ(main->StawkaVAT2, 16);
    EXPECT_EQ(main->SzybkieNazwy[2], QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(main->SzybkieTelefony[2], QStringLiteral("012 345"));
    // Names and phones lose surrounding blanks. An empty Urodziny stays empty instead of taking
    // the default, and ZAKRES keeps -1 unchecked.
    EXPECT_EQ(main->DataUrodzin, QString()) << "the default is only for a missing key";
    EXPECT_EQ(main->ZakresTerminow, -1);
    EXPECT_EQ(main->TerminyNaStarcie, 2);
    main->OstatniaPozycja = 4;
    const std::string out = writtenSettings();
    // rfind with position 0 equal to 0 means the output starts with this prefix, so the junk line
    // and the first section keep their place.
    EXPECT_EQ(out.rfind("junk line\r\n[kontakty]\r\nostatnia_pozycja=5\r\nDrukuj_Sluzbowe=1\r\nDrukuj_Email=1\r\n", 0),
              0u)
        << out;
    for (const char* line : {"\r\nVAT1=22\r\n", "\r\nVAT2=16\r\n", "\r\n02_Nazwa_=Jan Kowalski\r\n",
                             "\r\nUrodziny=\r\n", "\r\nZAKRES=-1\r\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

TEST_F(Organiser, NonsenseInTheSettingsFileGivesTheDefaults) {
    // The 200000-character values test that a very long value neither becomes a number nor gets
    // cut short.
    const std::string huge(200000, 'x');
    folder.write(QStringLiteral("Kestrova.ini"),
                 "Urodziny=01.01.2000\nZAKRES=9\n\x81\xFF\x01garbage\n[Szybkie wybieranie\n"
                 "[Kalkulacje]\nVAT1=" +
                     huge + "\n[Szybkie wybieranie]\n01_Nazwa_=" + huge + "\n");
    start();
    // The keys above the first header are ignored. "[Szybkie wybieranie" lacks its closing
    // bracket, so that line opens no section.
    EXPECT_EQ(main->DataUrodzin, QStringLiteral("15.12.1974")) << "keys before any section belong to none";
    EXPECT_EQ(main->ZakresTerminow, 3);
    EXPECT_EQ(main->StawkaVAT1, 22) << "a huge value is no number";
    // The long name is kept whole, all 200000 characters.
    EXPECT_EQ(main->SzybkieNazwy[1].size(), 200000);
    // Lines the organiser does not understand, including the bytes above 0x7F, are written back
    // byte for byte. No message box is shown.
    EXPECT_EQ(writtenSettings().rfind("Urodziny=01.01.2000\r\nZAKRES=9\r\n\x81\xFF\x01garbage\r\n", 0), 0u)
        << "lines the organiser does not understand stay as they were";
    EXPECT_TRUE(fake().boxes.empty());
}

TEST_F(Organiser, APositionThatIsNotANumberOpensOnTheFirstContact) {
    folder.write(QStringLiteral("Kestrova.ini"), "[Kontakty]\nOstatnia_Pozycja=x1\n");
    start();
    // "x1" is not a number, so the position falls back to 0 without a message.
    EXPECT_EQ(main->OstatniaPozycja, 0);
    EXPECT_TRUE(fake().boxes.empty());
}

TEST_F(Organiser, AnUnwritableSettingsFileRaisesTheWriteErrorAndKeepsTheOld) {
    start();
    TempDir other;
    other.write(QStringLiteral("Kestrova.ini"), "[Terminy]\r\nZAKRES=9\r\n");
    // "blocker" is a file, so a path through it as a folder cannot be created.
    other.write(QStringLiteral("blocker"), "");
    EXPECT_THROW(main->INIZapisz(other.file(QStringLiteral("blocker/Kestrova.ini"))), plat::EFCreateError);
    main->ZakresTerminow = 5;
    // A failed save does not stop the next one. The good path gets the current ZAKRES=5 in place
    // of the 9 it held.
    main->INIZapisz(other.file(QStringLiteral("Kestrova.ini")));
    EXPECT_NE(other.read(QStringLiteral("Kestrova.ini")).find("ZAKRES=5"), std::string::npos);
}

TEST_F(Organiser, StartUpShowsTheIdleIconTheMenuAndCleansAForeignAutostart) {
    {
        // A Run value pointing at another copy of the program is stored first. After start it must
        // be gone.
        plat::TRegistry r;
        r.RootKey = plat::HKEY_CURRENT_USER;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"), true));
        r.WriteString(QStringLiteral("Kestrova"), QStringLiteral("C:\\Old\\Kestrova.exe"));
    }
    start();
    EXPECT_EQ(Form_Main, main);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
    EXPECT_EQ(main->RxTrayIcon1->PopupMenu(), main->PopupMenu1);
    EXPECT_EQ(main->RxTrayIcon1->Hint(), QStringLiteral("Kestrova"));
    EXPECT_TRUE(fake().beeps.empty()) << "no appointments, no beep";
    EXPECT_FALSE(main->isVisible());
    QStringList captions;
    // Hidden actions are skipped and separators are listed as "-", so the list holds exactly the
    // entries a user sees.
    for (QAction* a : main->PopupMenu1->actions())
        if (a->isVisible()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Pomoc internetowa"), QStringLiteral("-"),
                           QStringLiteral("Kestrova - Informacje"), QStringLiteral("Kestrova - Biorytmy"),
                           QStringLiteral("Kestrova - Kalkulacje"), QStringLiteral("Kestrova - Terminy"),
                           QStringLiteral("Kestrova - Kontakty"), QStringLiteral("-"), QStringLiteral("Zakończ")}));
    // The actions named MI1 to MI8 are the entries of the MI array, which is indexed from 1.
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(main->findChild<QAction*>(QStringLiteral("MI%1").arg(k)), main->MI[k]);
    plat::TRegistry r;
    r.RootKey = plat::HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"), false));
    EXPECT_FALSE(r.ValueExists(QStringLiteral("Kestrova")));
}

// Another program changed the Run value and was killed before it mirrored
// it: the organiser's start brings the autostart entry in line.
TEST_F(Organiser, StartUpBringsTheAutostartEntryInLineWithTheRunValue) {
    const QString program = fake().programFile;
    const QString exec = plat::RegistryStore::DesktopExecQuote(program).value();
    struct Case {
        QString before;   // the Run value mirrored before; null: none
        QString change;   // what the killed program stored, "-": deleted
        QString expected; // the Exec after the start
    } cases[] = {
        {QString(), program, exec},
        {QStringLiteral("/old/Kestrova"), program, exec},
        {program, QStringLiteral("-"), QStringLiteral("<none>")},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(
            testing_support::LeaveStaleAutostart(QStringLiteral(PLATFORM_PEER), c.before, c.change));
        start();
        EXPECT_EQ(testing_support::AutostartExec(), c.expected.toStdString()) << c.change.toStdString();
        // Each case needs a fresh start, so main is deleted here and set to nullptr before
        // TearDown runs.
        delete main;
        main = nullptr;
    }
}

TEST_F(Organiser, ZakonczEndsTheLoop) {
    start();
    main->Zakoncz1->trigger();
    EXPECT_TRUE(plat::Application::Terminated());
}

// A stand-in tool window that keeps the protocol through one of the globals.
template <class Global>
class ProbeWindow : public QWidget {
public:
    // global_ refers to the global pointer itself, so ToolWindowClosed can set that pointer to
    // null.
    explicit ProbeWindow(Global*& global) : global_(global) {}

protected:
    void showEvent(QShowEvent*) override { ToolWindowShown(); }
    void closeEvent(QCloseEvent* e) override {
        // Qt then deletes the window once the close is accepted. The deferred delete is flushed at
        // the end of the test.
        setAttribute(Qt::WA_DeleteOnClose);
        ToolWindowClosed(global_);
        e->accept();
    }

private:
    Global*& global_;
};

TEST_F(Organiser, ToolWindowsSetTheIconAndTheLastOneClosedPutsTheIdleOneBack) {
    start();
    auto* kalk = new ProbeWindow<TForm_Kalk>(Form_Kalk);
    // The probe is stored in the typed global, so the protocol treats it as that tool window.
    Form_Kalk = reinterpret_cast<TForm_Kalk*>(kalk);
    kalk->show();
    auto* bio = new ProbeWindow<TForm_Biorytmy>(Form_Biorytmy);
    Form_Biorytmy = reinterpret_cast<TForm_Biorytmy*>(bio);
    bio->show();
    // Index 1 shows while any tool window is open.
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    kalk->close();
    EXPECT_EQ(Form_Kalk, nullptr);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    // The index is set to 2 by hand to show that closing the last tool window puts back 0 whatever
    // index was showing. Closing Kalk while Biorytmy stayed open left 1.
    main->RxTrayIcon1->SetIconIndex(2);
    bio->close();
    EXPECT_EQ(Form_Biorytmy, nullptr);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
    // Runs the deletes that WA_DeleteOnClose queued, so the probes are gone before the fixture
    // ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Window : QWidget {
    // made counts every construction, so the test can tell whether a second window was created.
    explicit Window(QWidget*) { ++made; }
    static inline int made = 0;
};

TEST_F(Organiser, OpeningAnOpenWindowBeepsAndMakesNoSecond) {
    start();
    Window* global = nullptr;
    int prepared = 0;
    // The preparation callback runs once for the window that is made. The second call finds the
    // global set and only beeps, making no window and running no preparation.
    OpenToolWindow(global, [&](Window&) { ++prepared; });
    Window* first = global;
    OpenToolWindow(global, [&](Window&) { ++prepared; });
    EXPECT_EQ(global, first);
    EXPECT_EQ(Window::made, 1);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{0x30});
    EXPECT_TRUE(first->isVisible());
    delete first;
}

// A window whose preparation failed is not the open one: the next open
// makes and prepares a window of its own, without a beep.
TEST_F(Organiser, AWindowThatFailedToPrepareIsNotKeptAsTheOpenOne) {
    start();
    Window* global = nullptr;
    QPointer<Window> failed;
    EXPECT_THROW(OpenToolWindow(global,
                                [&](Window& w) {
                                    failed = &w;
                                    throw std::runtime_error("prepare");
                                }),
                 std::runtime_error);
    // A preparation that throws leaves the global null and lets the exception reach the caller.
    EXPECT_EQ(global, nullptr);
    // failed is null, so the window whose preparation threw was destroyed.
    EXPECT_TRUE(failed.isNull()) << "the unprepared window is left behind";
    bool prepared = false;
    OpenToolWindow(global, [&](Window&) { prepared = true; });
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(prepared);
    EXPECT_TRUE(fake().beeps.empty());
    EXPECT_TRUE(global->isVisible());
    delete global;
}

// A window the window manager minimised comes back when asked for again;
// the program's end destroys the tool windows it made, and only those.
TEST_F(Organiser, AMinimisedWindowComesBackAndTheEndDestroysOnlyToolWindows) {
    start();
    Window* global = nullptr;
    OpenToolWindow(global, [](Window&) {});
    QPointer<Window> tool = global;
    // ASSERT_TRUE stops the test if the minimised state did not take, since the next check would
    // mean nothing.
    tool->showMinimized();
    ASSERT_TRUE(tool->isMinimized());
    OpenToolWindow(global, [](Window&) {});
    EXPECT_FALSE(tool->isMinimized());
    EXPECT_TRUE(tool->isVisible());

    QPointer<QWidget> other = new QWidget; // a window the program did not open as a tool window
    other->show();
    // Destroys the windows opened through OpenToolWindow, so tool goes null while other survives.
    ZniszczOknaNarzedziowe();
    EXPECT_TRUE(tool.isNull());
    EXPECT_FALSE(other.isNull());
    delete other.data();
}

// The settings reader trims by the programs' one rule: code 32 or less.
TEST_F(Organiser, QuickDialTextsAreTrimmedByTheOneRule) {
    // \x01, \x1F, the tab and \r are 32 or less and are trimmed. The byte 0xA0 comes back as QChar
    // 0xA0, which is above 32, so it stays at either end.
    folder.write(QStringLiteral("Kestrova.ini"),
                 "[Szybkie wybieranie]\n01_Nazwa_=\x01Jan Kowalski\x1F\n01Telefon=\t012\xA0\n"
                 "02_Nazwa_=\xA0"
                 "Ewa\n02Telefon= \x02 345 \r\n");
    start();
    EXPECT_EQ(main->SzybkieNazwy[1], QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(main->SzybkieTelefony[1], QStringLiteral("012") + QChar(0xA0));
    EXPECT_EQ(main->SzybkieNazwy[2], QChar(0xA0) + QStringLiteral("Ewa"));
    EXPECT_EQ(main->SzybkieTelefony[2], QStringLiteral("345"));
}

TEST_F(Organiser, NumbersThatAreNotWholeGiveTheirDefaults) {
    folder.write(QStringLiteral("Kestrova.ini"),
                 "[Kontakty]\nOstatnia_Pozycja=-2147483648\n"
                 "[Kalkulacje]\nKALK=0x+5\nVAT1=0x 5\nVAT2=0x-5\n[Terminy]\nZAKRES=0x1F\nAUTOTERMINY=0x\n");
    start();
    EXPECT_EQ(main->OstatniaPozycja, 0);
    EXPECT_EQ(main->KategoriaKalk, 0);
    EXPECT_EQ(main->StawkaVAT1, 22);
    EXPECT_EQ(main->StawkaVAT2, 7);
    EXPECT_EQ(main->ZakresTerminow, 31);
    EXPECT_EQ(main->TerminyNaStarcie, 1);
    folder.write(QStringLiteral("Kestrova.ini"), "[Kontakty]\nOstatnia_Pozycja=-2147483647\n");
    // INIOdczytaj can be called again on a running form, re-reading the same path.
    main->INIOdczytaj(TForm_Main::PlikUstawien());
    EXPECT_EQ(main->OstatniaPozycja, INT_MIN);
}

TEST_F(Organiser, ASettingsFileThatCannotBeReadIsReportedAndNeverWrittenOver) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
        {"pipe", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        const QString path = TForm_Main::PlikUstawien();
        c.make(path);
        fake().boxes.clear();
        start();
        // Exactly one message box appears, naming the path in native separators. The values fall
        // back to the defaults.
        ASSERT_EQ(fake().boxes.size(), 1u) << c.what;
        EXPECT_TRUE(fake().boxes[0].text.startsWith(QStringLiteral("Nie można odczytać pliku ") +
                                                    QDir::toNativeSeparators(path)))
            << fake().boxes[0].text.toStdString();
        EXPECT_EQ(main->StawkaVAT1, 22);
        // A changed value makes the save attempt a real write.
        main->SzybkieNazwy[1] = QStringLiteral("Jan");
        try {
            main->INIZapisz(path);
            ADD_FAILURE() << "no error for a " << c.what;
        } catch (const plat::EFCreateError& e) {
            // The save must fail with EFCreateError, and its message must say the file is left
            // unchanged.
            EXPECT_TRUE(e.Message.contains(QStringLiteral("zostaje bez zmian"))) << e.Message.toStdString();
        }
        // The folder or pipe must still be there and not have been replaced by a regular file.
        EXPECT_FALSE(QFileInfo(path).isFile()) << "the " << c.what << " was replaced";
        delete main;
        main = nullptr;
        // Both removals are tried because the path is a file-like pipe in one case and a folder in
        // the other.
        QFile::remove(path);
        QDir().rmdir(path);
    }
}

TEST_F(Organiser, WhatAKilledSaveLeftIsRemovedAtStart) {
    QDir(folder.path()).mkpath(QStringLiteral("notes"));
    QDir(folder.path()).mkpath(QStringLiteral("foto"));
    // Removed are known names followed by a dot and a six-character suffix (a1B2c3, ZZZZZZ,
    // 000000, Qw3rty), including in notes and foto. Kept are ".bak", a seven-digit suffix,
    // "10000.doc.Qw3rty" and "other.a1B2c3", whose base names are not ones the organiser saves.
    const QString gone[] = {QStringLiteral("Kestrova.ini.a1B2c3"), QStringLiteral("Kestrova.data.ZZZZZZ"),
                            QStringLiteral("Kestrova.term.000000"), QStringLiteral("notes/10000.txt.Qw3rty"),
                            QStringLiteral("foto/10001.jpg.aSdFgH")};
    const QString kept[] = {QStringLiteral("Kestrova.ini"),           QStringLiteral("Kestrova.ini.bak"),
                            QStringLiteral("Kestrova.data.1234567"),  QStringLiteral("notes/10000.txt"),
                            QStringLiteral("notes/10000.doc.Qw3rty"), QStringLiteral("other.a1B2c3")};
    for (const QString& n : gone) folder.write(n, "half");
    for (const QString& n : kept) folder.write(n, "[Terminy]\r\n");
    start();
    for (const QString& n : gone) EXPECT_FALSE(folder.exists(n)) << n.toStdString();
    for (const QString& n : kept) EXPECT_TRUE(folder.exists(n)) << n.toStdString();
}

// Another process writes the settings over and over and is killed at a
// random moment: the file it leaves is always one whole generation.
TEST_F(Organiser, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewSettingsWhole) {
    const QString path = folder.file(QStringLiteral("Kestrova.ini"));
    std::mt19937 random(12345);
    int trials = 0, seenNew = 0;
    for (int trial = 0; trial < 25; ++trial) {
        QProcess writer;
        // The helper writes generation after generation of the settings into the folder. Its first
        // output tells the test that writing has begun.
        writer.start(QStringLiteral(SETTINGS_PEER), {folder.folder()});
        ASSERT_TRUE(writer.waitForReadyRead(60000));
        // The kill comes after a random 0 to 30 ms, drawn from a generator with a fixed seed so
        // every run tries the same moments.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(30000));
        // A normal exit would mean the kill came after the writer finished, so the trial would
        // test nothing.
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer ended by itself";
        ++trials;
        const plat::TIniFile ini(path);
        // KALK holds the generation number g. The default -1 would show a missing or unreadable
        // file, so g of at least 1 means a whole generation is there.
        const int g = ini.ReadInteger(QStringLiteral("Kalkulacje"), QStringLiteral("KALK"), -1);
        ASSERT_GE(g, 1) << "trial " << trial;
        ++seenNew;
        // The position, g plus 1, and all eight names n<g> and phones t<g> must come from the same
        // g. A mix of two generations would fail here.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Kontakty"), QStringLiteral("Ostatnia_Pozycja"), -1), g + 1);
        for (int k = 1; k <= 8; ++k) {
            EXPECT_EQ(
                ini.ReadString(QStringLiteral("Szybkie wybieranie"), QStringLiteral("0%1_Nazwa_").arg(k), QString()),
                QStringLiteral("n%1").arg(g))
                << "trial " << trial;
            EXPECT_EQ(
                ini.ReadString(QStringLiteral("Szybkie wybieranie"), QStringLiteral("0%1Telefon").arg(k), QString()),
                QStringLiteral("t%1").arg(g))
                << "trial " << trial;
        }
    }
    EXPECT_GT(seenNew, trials / 2);
}

} // namespace
