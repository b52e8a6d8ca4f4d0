// The real organiser ended from its tray menu under an X server with an
// XEmbed tray host, while a call is up on a simulated modem: it ends with
// status 0 and hangs up first. Ended by the system's signals it ends the
// same way, its settings written: also with a question open, which then
// gives no answer; from its entry point's first line on; and where the
// settings cannot be written, with no box waiting for a user who is gone.
// A start that hangs on a display that never answers still ends soon at a
// signal, writing nothing.
#include "hayessim.h"
#include "tempdir.h"
#include "otherprocess.h"
#include "privatelocks.h"
#include "xdesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::waitFor;

// Every key "Zakończ" writes into Kestrova.ini, as section/key.
std::set<std::string> everyKey() {
    std::set<std::string> keys = {
        "Biorytmy/Urodziny",       "Kontakty/Ostatnia_Pozycja", "Kontakty/Drukuj_Osobiste", "Kontakty/Drukuj_Sluzbowe",
        "Kontakty/Drukuj_Komorke", "Kontakty/Drukuj_Email",     "Kontakty/Drukuj_10_kopii", "Kalkulacje/KALK",
        "Kalkulacje/VAT1",         "Kalkulacje/VAT2",           "Terminy/ZAKRES",           "Terminy/AUTOTERMINY"};
    for (int k = 1; k <= 8; ++k) {
        const std::string n = "0" + std::to_string(k);
        keys.insert("Szybkie wybieranie/" + n + "_Nazwa_");
        keys.insert("Szybkie wybieranie/" + n + "Telefon");
    }
    return keys;
}

// The settings file's keys as section/key, with their values.
std::map<std::string, std::string> settings(const std::string& bytes) {
    std::map<std::string, std::string> values;
    std::string section;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') section = line.substr(1, line.size() - 2);
        else if (const size_t eq = line.find('='); eq != std::string::npos)
            values[section + "/" + line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::set<std::string> keysOf(const std::map<std::string, std::string>& values) {
    std::set<std::string> keys;
    for (const auto& [key, value] : values) keys.insert(key);
    return keys;
}

class Shutdown : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "trayer", "xdotool", "xwininfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                FAIL() << tool << " is not installed (scripts/dev installs it)";
        ASSERT_TRUE(sim.ok());
        ASSERT_TRUE(locks.error().isEmpty()) << locks.error().toStdString();

        // The X server tells its display number once it accepts clients.
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(xvfb.waitForStarted(10000));
        ASSERT_TRUE(waitFor(
            [&] {
                xvfb.waitForReadyRead(100);
                return xvfb.canReadLine();
            },
            30000))
            << "Xvfb did not start";
        display = QStringLiteral(":") + QString::fromLatin1(xvfb.readLine().trimmed());

        env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The one-instance lock may live under the home folder: one per test.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.file(QStringLiteral("config")));
        env.insert(QStringLiteral("REGISTRY_STORE_DIR"), folder.file(QStringLiteral("reg")));
        tray.setProcessEnvironment(env);

        // The program keeps its files beside itself: a copy in the test's folder.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KESTROVA_PROGRAM), folder.file(QStringLiteral("Kestrova"))));
        folder.write(QStringLiteral("Kestrova.ini"),
                     "[Szybkie wybieranie]\r\n01_Nazwa_=Test\r\n01Telefon=123\r\n[Terminy]\r\nAUTOTERMINY=0\r\n");
        qputenv("REGISTRY_STORE_DIR", QFile::encodeName(folder.file(QStringLiteral("reg"))));
        testing_support::addModem(0, QStringLiteral("Modem"), sim.slavePath());
        qunsetenv("REGISTRY_STORE_DIR");
        organiser.setProcessEnvironment(env);
        organiser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test run started in the background of a script would pass on
        // SIGINT ignored.
        organiser.setChildProcessModifier([] {
            for (int sig : {SIGTERM, SIGHUP, SIGINT}) std::signal(sig, SIG_DFL);
        });
    }
    void TearDown() override {
        for (QProcess* p : {&organiser, &session, &tray, &xvfb}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void startTray() { ASSERT_TRUE(testing_support::XDesktop::startTrayer(tray)); }
    // A session manager for the organiser to register with.
    void startSession() {
        session.start(QStringLiteral(SESSION_PEER), {});
        ASSERT_TRUE(session.waitForStarted(10000));
        ASSERT_TRUE(sessionSays()) << "the session manager did not start";
        const QString address = QString::fromLatin1(session.readLine().trimmed());
        env.insert(QStringLiteral("SESSION_MANAGER"), address);
        organiser.setProcessEnvironment(env);
    }
    bool sessionSays() {
        return waitFor(
            [&] {
                session.waitForReadyRead(100);
                return session.canReadLine();
            },
            60000);
    }
    QString run(const QString& program, const QStringList& args) {
        return testing_support::RunTool(env, program, args);
    }
    // The middle of the organiser's icon embedded in the tray host.
    bool trayIcon(int& x, int& y) {
        const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        // An embedded icon sits two levels down: indented deeper than the host's panel.
        static const QRegularExpression line(
            QStringLiteral(
                R"(^ {8,}0x[0-9a-f]+ "[^"]*": \("Kestrova" "Kestrova"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(tree);
        if (!m.hasMatch()) return false;
        x = m.captured(3).toInt() + m.captured(1).toInt() / 2;
        y = m.captured(4).toInt() + m.captured(2).toInt() / 2;
        return true;
    }
    int visibleWindows() {
        const QString ids = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--class"), QStringLiteral("Kestrova")});
        return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
    }
    // A right click on the tray icon, then the keys that choose a menu item.
    void menu(const QStringList& keys) {
        int x = 0, y = 0;
        // The host may lay its icons out again (a moment without the icon in
        // the tree) while the machine is busy.
        ASSERT_TRUE(waitFor([&] { return trayIcon(x, y); }, 30000)) << "the tray icon is gone";
        // On a busy machine the menu can take a while: the keys go only once
        // it is shown (one more visible window of the program).
        const int before = visibleWindows();
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                            QStringLiteral("click"), QStringLiteral("3")});
            shown = waitFor([&] { return visibleWindows() > before; }, 10000);
        }
        ASSERT_TRUE(shown) << "the tray menu did not open";
        QThread::msleep(300);
        for (const QString& k : keys) {
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), k});
            QThread::msleep(300);
        }
    }

    // Once the organiser takes the end signals (it then ends on them as on
    // "Zakończ"): /proc tells which signals a process catches.
    // threads: how many the process had then.
    bool takesEndSignals(int* threads = nullptr) {
        QFile status(QStringLiteral("/proc/%1/status").arg(organiser.processId()));
        if (!status.open(QIODevice::ReadOnly)) return false;
        bool takes = false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:") && threads) *threads = line.mid(8).trimmed().toInt();
            if (!line.startsWith("SigCgt:")) continue;
            bool ok = false;
            const qulonglong caught = line.mid(7).trimmed().toULongLong(&ok, 16);
            const qulonglong wanted = (1ull << (SIGTERM - 1)) | (1ull << (SIGHUP - 1)) | (1ull << (SIGINT - 1));
            takes = ok && (caught & wanted) == wanted;
        }
        return takes;
    }
    // Up and on the display: its start is over.
    void startOrganiser() {
        locks.start(organiser, folder.file(QStringLiteral("Kestrova")), {});
        ASSERT_TRUE(organiser.waitForStarted(20000));
        ASSERT_TRUE(waitFor([&] { return takesEndSignals(); }, 60000)) << "the organiser does not take the end signals";
        ASSERT_TRUE(waitFor([&] { return onTheDisplay(); }, 60000)) << "the organiser never connected to the X server";
        QThread::msleep(500);
    }
    bool onTheDisplay() {
        return run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
            .contains(QStringLiteral("Qt Selection Owner for Kestrova"));
    }
    // The signal, and while it ends `then` again and again (0: none).
    void signalAndWait(int sig, int then) {
        const auto pid = static_cast<pid_t>(organiser.processId());
        ASSERT_EQ(::kill(pid, sig), 0);
        QElapsedTimer t;
        t.start();
        // Until it is reaped the process id stays the organiser's.
        while (organiser.state() != QProcess::NotRunning && t.elapsed() < 60000)
            if (!organiser.waitForFinished(20) && then) ::kill(pid, then);
        ASSERT_EQ(organiser.state(), QProcess::NotRunning) << "the organiser did not end";
    }
    QStringList windowsNamed(const QString& title) {
        return run(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Shown and holding the keyboard focus, so that keys reach it.
    bool windowFocused(const QString& title) {
        const QString focus = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
        return !focus.isEmpty() && windowsNamed(title).contains(focus);
    }
    void keys(const QStringList& names) {
        for (const QString& k : names) {
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), k});
            QThread::msleep(300);
        }
    }

    // Ended as "Zakończ" ends it: status 0 and a settings file with every
    // key; the file's values.
    std::map<std::string, std::string> endedInOrder() {
        EXPECT_EQ(organiser.exitStatus(), QProcess::NormalExit) << "crashed or killed";
        EXPECT_EQ(organiser.exitCode(), 0);
        const auto values = settings(folder.read(QStringLiteral("Kestrova.ini")));
        EXPECT_EQ(keysOf(values), everyKey());
        return values;
    }

    testing_support::TempDir folder, runtime, home;
    testing_support::HayesSim sim;
    // The organiser's per-user lock, found by the user id alone, in a place
    // of the test's own: no real organiser or other test run holds it.
    testing_support::PrivateLockPlaces locks{{::geteuid()}, false};
    QProcess xvfb, tray, session, organiser;
    QProcessEnvironment env;
    QString display;
};

// The ways the organiser is asked to end with its tray icon up: its own
// "Zakończ", a SIGTERM, a logout from the session manager.
enum class Way { Zakoncz, Sigterm, Sighup, Sigint, Logout };
struct EndRequest {
    const char* name;
    Way way;
};
void PrintTo(const EndRequest& r, std::ostream* os) { *os << r.name; }

class EndAsAsked : public Shutdown, public ::testing::WithParamInterface<EndRequest> {
protected:
    // The tray host, a session manager and the organiser, up to its icon.
    void startDesktop() {
        startTray();
        ASSERT_NO_FATAL_FAILURE(startSession());
        locks.start(organiser, folder.file(QStringLiteral("Kestrova")), {});
        ASSERT_TRUE(organiser.waitForStarted(20000));
        ASSERT_TRUE(sessionSays()) << "the organiser did not register with the session manager";
        ASSERT_EQ(session.readLine().trimmed(), "registered");
        int x = 0, y = 0;
        ASSERT_TRUE(waitFor([&] { return trayIcon(x, y); }, 60000)) << "the tray host never embedded the icon";
    }
    // Asks the row's way and waits for the end.
    void end() {
        switch (GetParam().way) {
        case Way::Zakoncz:
            // The last entry of the menu.
            menu({QStringLiteral("Up"), QStringLiteral("Return")});
            break;
        case Way::Sigterm: ASSERT_EQ(::kill(static_cast<pid_t>(organiser.processId()), SIGTERM), 0); break;
        case Way::Sighup: ASSERT_EQ(::kill(static_cast<pid_t>(organiser.processId()), SIGHUP), 0); break;
        case Way::Sigint: ASSERT_EQ(::kill(static_cast<pid_t>(organiser.processId()), SIGINT), 0); break;
        case Way::Logout:
            // Save yourself, then die (on which Qt would close every window).
            session.write("save\n");
            ASSERT_TRUE(sessionSays()) << "the organiser did not save itself for the session";
            ASSERT_EQ(session.readLine().trimmed(), "saved");
            session.write("die\n");
            ASSERT_TRUE(session.waitForBytesWritten(10000));
            break;
        }
        ASSERT_TRUE(organiser.waitForFinished(60000)) << "the organiser did not end";
    }
};

TEST_P(EndAsAsked, WithACallUpHangsUpAndEndsWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(startDesktop());

    // The quick-dial item "Test": the second entry of the menu.
    menu({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(sim.waitForCommand("ATD", 30000)) << "the quick-dial item did not dial";
    QThread::msleep(1000);
    ASSERT_EQ(sim.count("ATH"), 0) << "the call was not up";

    ASSERT_NO_FATAL_FAILURE(end());
    endedInOrder();
    EXPECT_GE(sim.count("ATH"), 1) << "the call still up was not hung up";
}

// The calculations window's category reaches the file only at the end:
// closed once with a new category and open again when the organiser is
// asked to end, the file holds that category; the open window goes
// without its close handler, so what it shows unclosed is not kept.
TEST_P(EndAsAsked, WithAToolWindowOpenWritesTheSettingsChangedBefore) {
    ASSERT_NO_FATAL_FAILURE(startDesktop());
    const QString title = QStringLiteral("Kestrova - Kalkulacje");

    // "Kestrova - Kalkulacje": the fourth entry from the bottom.
    const QStringList calculations = {QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
                                      QStringLiteral("Up"), QStringLiteral("Return")};
    menu(calculations);
    ASSERT_TRUE(waitFor([&] { return windowFocused(title); }, 30000)) << "the calculations window did not open";
    // The first value box has the focus: back to the category list, the
    // next category, then Esc.
    keys({QStringLiteral("shift+Tab"), QStringLiteral("Down"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return windowsNamed(title).isEmpty(); }, 30000))
        << "the calculations window did not close";

    menu(calculations);
    ASSERT_TRUE(waitFor([&] { return windowFocused(title); }, 30000)) << "the calculations window did not open again";
    keys({QStringLiteral("shift+Tab"), QStringLiteral("Down")});

    ASSERT_NO_FATAL_FAILURE(end());
    const auto values = endedInOrder();
    EXPECT_EQ(values.count("Kalkulacje/KALK") ? values.at("Kalkulacje/KALK") : "", "1");
}

INSTANTIATE_TEST_SUITE_P(Ends, EndAsAsked,
                         ::testing::Values(EndRequest{"Zakoncz", Way::Zakoncz}, EndRequest{"SIGTERM", Way::Sigterm},
                                           EndRequest{"Logout", Way::Logout}),
                         [](const ::testing::TestParamInfo<EndRequest>& info) { return std::string(info.param.name); });

class EndWithAQuestionOpen : public EndAsAsked {
protected:
    // One contact, "Kowalski Jan", as the contacts window keeps it: 690
    // bytes, then a line break.
    static std::string oneContact() {
        std::string line(690, ' ');
        line.replace(0, 5, "10000");
        line.replace(337, 12, "Kowalski Jan");
        return line + "\r\n";
    }
};

// "X" typed into the name, Alt+N ("Nowy"): the question whether to save the
// changed contact is open when the system asks for the end. Nobody answered
// it, so nothing is saved and no new contact is made: the data file stays
// byte for byte, and the end is the one of "Zakończ".
TEST_P(EndWithAQuestionOpen, GivesNoAnswerAndEndsAsZakoncz) {
    const std::string contacts = oneContact();
    folder.write(QStringLiteral("Kestrova.data"), contacts);
    ASSERT_NO_FATAL_FAILURE(startDesktop());
    const QString title = QStringLiteral("Kestrova - Kontakty");
    // "Kestrova - Kontakty": the second entry from the bottom.
    menu({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor([&] { return windowFocused(title); }, 30000)) << "the contacts window did not open";
    // The name box has the focus.
    keys({QStringLiteral("End"), QStringLiteral("X"), QStringLiteral("alt+n")});
    ASSERT_TRUE(waitFor([&] { return !windowsNamed(QStringLiteral("^Ostrze")).isEmpty(); }, 30000))
        << "the question did not open";
    ASSERT_EQ(folder.read(QStringLiteral("Kestrova.data")), contacts) << "saved before the question";

    ASSERT_NO_FATAL_FAILURE(end());
    endedInOrder();
    EXPECT_EQ(folder.read(QStringLiteral("Kestrova.data")), contacts);
}

INSTANTIATE_TEST_SUITE_P(Ends, EndWithAQuestionOpen,
                         ::testing::Values(EndRequest{"SIGTERM", Way::Sigterm}, EndRequest{"SIGHUP", Way::Sighup},
                                           EndRequest{"SIGINT", Way::Sigint}, EndRequest{"Logout", Way::Logout}),
                         [](const ::testing::TestParamInfo<EndRequest>& info) { return std::string(info.param.name); });

struct EndSignal {
    const char* name;
    int sig;
    int then; // sent again and again while the organiser ends; 0: none
};
void PrintTo(const EndSignal& s, std::ostream* os) { *os << s.name; }

class EndSignals : public Shutdown, public ::testing::WithParamInterface<EndSignal> {};

// Shutdown, logout and kill (SIGTERM), a closed terminal (SIGHUP), Ctrl+C
// (SIGINT): started with no settings file, the organiser ends with status
// 0 and writes it whole, as "Zakończ" does; signals while it ends change
// nothing.
TEST_P(EndSignals, EndWithStatusZeroAndTheSettingsWritten) {
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Kestrova.ini"))));
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    ASSERT_NO_FATAL_FAILURE(signalAndWait(GetParam().sig, GetParam().then));
    const auto values = endedInOrder();
    EXPECT_EQ(values.count("Biorytmy/Urodziny") ? values.at("Biorytmy/Urodziny") : "", "15.12.1974");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignals,
                         ::testing::Values(EndSignal{"SIGTERM", SIGTERM, 0}, EndSignal{"SIGHUP", SIGHUP, 0},
                                           EndSignal{"SIGINT", SIGINT, 0},
                                           EndSignal{"SIGTERMWhileEnding", SIGTERM, SIGTERM},
                                           EndSignal{"SIGINTThenSIGHUPWhileEnding", SIGINT, SIGHUP}),
                         [](const ::testing::TestParamInfo<EndSignal>& info) { return std::string(info.param.name); });

// A SIGTERM while the organiser starts, from the first moments on: it is
// held until the organiser can take it, so the end is an orderly one
// (status 0), and the seeded settings keep their values (not read yet,
// the file is not written; read, they are written back as they were).
TEST_F(Shutdown, ASigtermWhileItStartsEndsItInOrder) {
    // Seen taking them while it had one thread: before the application
    // object (its display connection has a thread of its own).
    int heldBeforeTheApplication = 0;
    for (int delay : {0, 2, 5, 10, 15, 20, 30, 40, 50, 60, 70, 80, 100, 120, 150}) {
        SCOPED_TRACE("SIGTERM " + std::to_string(delay) + " ms after the start");
        folder.write(QStringLiteral("Kestrova.ini"),
                     "[Szybkie wybieranie]\r\n01_Nazwa_=Test\r\n01Telefon=123\r\n[Terminy]\r\nAUTOTERMINY=0\r\n");
        locks.start(organiser, folder.file(QStringLiteral("Kestrova")), {});
        ASSERT_TRUE(organiser.waitForStarted(20000));
        // From the program's first line on (the dynamic loader before it
        // runs none of the program's code).
        int threads = 0;
        QElapsedTimer t;
        t.start();
        while (!takesEndSignals(&threads) && t.elapsed() < 60000) QThread::usleep(500);
        ASSERT_LT(t.elapsed(), 60000) << "the organiser does not take the end signals";
        if (threads == 1) ++heldBeforeTheApplication;
        QThread::msleep(static_cast<unsigned long>(delay));
        ASSERT_NO_FATAL_FAILURE(signalAndWait(SIGTERM, 0));
        EXPECT_EQ(organiser.exitStatus(), QProcess::NormalExit) << "killed";
        EXPECT_EQ(organiser.exitCode(), 0);
        const auto values = settings(folder.read(QStringLiteral("Kestrova.ini")));
        EXPECT_EQ(values.count("Szybkie wybieranie/01_Nazwa_") ? values.at("Szybkie wybieranie/01_Nazwa_") : "",
                  "Test");
        EXPECT_EQ(values.count("Szybkie wybieranie/01Telefon") ? values.at("Szybkie wybieranie/01Telefon") : "", "123");
        EXPECT_EQ(values.count("Terminy/AUTOTERMINY") ? values.at("Terminy/AUTOTERMINY") : "", "0");
    }
    EXPECT_GT(heldBeforeTheApplication, 0) << "the end signals are taken only once the application object is made";
}

// Where the settings file cannot be written (its folder mounted read-only,
// in a mount namespace of its own), a SIGTERM ends the organiser without a
// box waiting for an answer: the reason goes to standard error in the
// box's words, and the status says the end failed.
TEST_F(Shutdown, ASettingsFileThatCannotBeWrittenAtASigtermIsReportedNotAsked) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) GTEST_SKIP() << "no unshare";
    const QString ro = folder.file(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(ro));
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("Kestrova")), ro + QStringLiteral("/Kestrova")));
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("Kestrova.ini")), ro + QStringLiteral("/Kestrova.ini")));
    const std::string before = folder.read(QStringLiteral("ro/Kestrova.ini"));
    organiser.setProcessChannelMode(QProcess::SeparateChannels);
    // nsenter, unshare and the shell become the organiser: the process id is
    // its own.
    locks.start(organiser, unshare,
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount --bind -o ro \"$1\" \"$1\" || exit 77; exec \"$1/Kestrova\""),
                 QStringLiteral("sh"), ro});
    ASSERT_TRUE(organiser.waitForStarted(20000));
    if (organiser.waitForFinished(2000) && organiser.exitCode() == 77)
        GTEST_SKIP() << "no read-only mount can be made here (it takes root)";
    ASSERT_TRUE(waitFor([&] { return takesEndSignals(); }, 60000)) << "the organiser does not take the end signals";
    ASSERT_TRUE(waitFor([&] { return onTheDisplay(); }, 60000)) << "the organiser never connected to the X server";
    QThread::msleep(500);

    ASSERT_NO_FATAL_FAILURE(signalAndWait(SIGTERM, 0));
    const QString errors = QString::fromUtf8(organiser.readAllStandardError());
    EXPECT_EQ(organiser.exitStatus(), QProcess::NormalExit) << "killed: " << errors.toStdString();
    EXPECT_NE(organiser.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("Kestrova: Nie można utworzyć pliku %1/Kestrova.ini").arg(ro)))
        << errors.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("ro/Kestrova.ini")), before);
}

// An X display that takes every connection and never answers: a client
// waits in its connection for ever. Listening on the abstract socket that
// X clients try first, so nothing is left on disk.
class SilentDisplay {
public:
    SilentDisplay() {
        // Far above the numbers the tests' X servers take.
        for (int n = 600; n < 700 && fd_ < 0; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) return;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) {
                fd_ = fd;
                number_ = n;
            } else {
                ::close(fd);
            }
        }
    }
    ~SilentDisplay() {
        for (int client : clients_) ::close(client);
        if (fd_ >= 0) ::close(fd_);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;
    bool ok() const { return fd_ >= 0; }
    QString name() const { return QStringLiteral(":%1").arg(number_); }
    // Takes the connections made so far, and keeps them open unread; how
    // many were taken in all.
    size_t accepted() {
        for (int client; (client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) clients_.push_back(client);
        return clients_.size();
    }

private:
    int fd_ = -1;
    int number_ = -1;
    std::vector<int> clients_;
};

struct HungStart {
    const char* name;
    int sig;
    bool seeded; // a settings file there before the start
};
void PrintTo(const HungStart& h, std::ostream* os) { *os << h.name; }

class EndWhileTheStartHangs : public Shutdown, public ::testing::WithParamInterface<HungStart> {};

// On a display that never answers the start never reaches its loop; the
// session's end still ends the organiser, soon (2 s at most is wanted; the
// bound below leaves room for a loaded machine), with status 0 and nothing
// written: the settings were never read.
TEST_P(EndWhileTheStartHangs, EndsSoonAndWritesNothing) {
    SilentDisplay silent;
    ASSERT_TRUE(silent.ok()) << "no free display number for the silent display";
    if (!GetParam().seeded) {
        ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Kestrova.ini"))));
    }
    const std::string before = folder.read(QStringLiteral("Kestrova.ini"));
    const QStringList files = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    env.insert(QStringLiteral("DISPLAY"), silent.name());
    organiser.setProcessEnvironment(env);

    locks.start(organiser, folder.file(QStringLiteral("Kestrova")), {});
    ASSERT_TRUE(organiser.waitForStarted(20000));
    ASSERT_TRUE(waitFor([&] { return silent.accepted() > 0; }, 60000))
        << "the organiser never connected to the display";
    ASSERT_TRUE(takesEndSignals()) << "the organiser does not hold the end signals";
    // Well into the wait for the display's answer.
    QThread::msleep(500);
    ASSERT_EQ(organiser.state(), QProcess::Running) << "the start did not wait for the display";

    QElapsedTimer t;
    t.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(organiser.processId()), GetParam().sig), 0);
    const bool ended = organiser.waitForFinished(10000);
    const qint64 ms = t.elapsed();
    RecordProperty("ms_to_end", static_cast<int>(ms));
    std::printf("ended %lld ms after the signal\n", static_cast<long long>(ms));
    ASSERT_TRUE(ended) << "still running 10 s after the signal";
    EXPECT_LT(ms, 5000);
    EXPECT_EQ(organiser.exitStatus(), QProcess::NormalExit) << "killed";
    EXPECT_EQ(organiser.exitCode(), 0);
    EXPECT_EQ(folder.exists(QStringLiteral("Kestrova.ini")), GetParam().seeded);
    EXPECT_EQ(folder.read(QStringLiteral("Kestrova.ini")), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), files);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndWhileTheStartHangs,
                         ::testing::Values(HungStart{"SIGTERM", SIGTERM, true}, HungStart{"SIGHUP", SIGHUP, false},
                                           HungStart{"SIGINT", SIGINT, true}),
                         [](const ::testing::TestParamInfo<HungStart>& info) { return std::string(info.param.name); });

// Started with the session, the organiser often comes up before the panel:
// its icon appears when the tray host starts.
TEST_F(Shutdown, IconAppearsWhenTheTrayHostStartsLater) {
    locks.start(organiser, folder.file(QStringLiteral("Kestrova")), {});
    ASSERT_TRUE(organiser.waitForStarted(20000));
    ASSERT_TRUE(waitFor(
        [&] {
            return run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
                .contains(QStringLiteral("Qt Selection Owner for Kestrova"));
        },
        60000))
        << "the organiser never connected to the X server";
    QThread::msleep(1000);
    startTray();
    int x = 0, y = 0;
    ASSERT_TRUE(waitFor([&] { return trayIcon(x, y); }, 60000))
        << "the icon did not appear in the tray host started later";

    menu({QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(organiser.waitForFinished(60000)) << "the organiser did not end";
    EXPECT_EQ(organiser.exitStatus(), QProcess::NormalExit) << "crashed";
    EXPECT_EQ(organiser.exitCode(), 0);
}

} // namespace
