// The three programs in a Wayland session (weston's headless compositor of
// the test's own). With an X server there too they run on it, where their
// windows are found; with the compositor alone they run on Wayland, show
// their main window, and the organiser's tool window asks for a close
// button only. What the programs chose and showed is read from their
// platform.gui log.
#include "otherprocess.h"
#include "privatelocks.h"
#include "tempdir.h"
#include "xdesktop.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

using testing_support::waitFor;

// A compositor without a screen, on a socket in a runtime folder of its own.
class Compositor {
public:
    static constexpr const char* Socket = "kestrova-test";
    QString error;

    Compositor() {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) {
            error = QStringLiteral("weston is not installed (scripts/dev installs it)");
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        weston.start(QStringLiteral("weston"), {QStringLiteral("--backend=headless-backend.so"),
                                                QStringLiteral("--socket=") + Socket, QStringLiteral("--idle-time=0"),
                                                QStringLiteral("--width=1280"), QStringLiteral("--height=1024")});
        if (!weston.waitForStarted(10000) ||
            !waitFor([&] { return QFile::exists(runtime.file(QString::fromLatin1(Socket))); }, 30000))
            error = QStringLiteral("weston did not start: ") + QString::fromLocal8Bit(weston.readAll());
    }
    ~Compositor() { testing_support::XDesktop::stop(weston); }

    // What a client needs to reach it.
    void addTo(QProcessEnvironment& env) const {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(Socket));
    }

private:
    testing_support::TempDir runtime;
    QProcess weston;
};

struct Program {
    const char* file;
    const char* window; // the title of the window it shows at start
};

const Program kOrganiser{KESTROVA_PROGRAM, "Kestrova - Terminy"};
const Program kSettings{VARDEL2_PROGRAM, "Vardelmonter Windows 98"};
const Program kFinder{QVN_PROGRAM, "Quorvane ALPHA 0.01"};

class WaylandSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        compositor = std::make_unique<Compositor>();
        desktop = std::make_unique<testing_support::XDesktop>();
    }
    static void TearDownTestSuite() {
        desktop.reset();
        compositor.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(compositor->error.isEmpty()) << compositor->error.toStdString();
        ASSERT_TRUE(desktop->error.isEmpty()) << desktop->error.toStdString();
    }
    void TearDown() override { testing_support::XDesktop::stop(process); }

    // Starts the program in a folder of its own: the organiser (a copy, it
    // keeps its files beside itself) shows its start-up reminder of today's
    // appointment, the others their main window.
    void start(const Program& p, bool withXServer) {
        QProcessEnvironment env = withXServer ? desktop->env : QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("XDG_SESSION_TYPE"));
        if (!withXServer) env.remove(QStringLiteral("DISPLAY"));
        compositor->addTo(env);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("platform.gui.debug=true"));
        env.insert(QStringLiteral("HOME"), folder.file(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder.file(QStringLiteral("data")));
        env.insert(QStringLiteral("REGISTRY_STORE_DIR"), folder.file(QStringLiteral("reg")));
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("home"))));
        QString program = QString::fromLocal8Bit(p.file);
        if (&p == &kOrganiser) {
            program = folder.file(QStringLiteral("Kestrova"));
            ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(p.file), program));
            folder.write(QStringLiteral("Kestrova.ini"), "[Terminy]\r\nAUTOTERMINY=1\r\n");
            const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
            folder.write(QStringLiteral("Kestrova.term"), today.toStdString() + "Spotkanie\r\n");
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        // The one-instance lock is the user's: another organiser running
        // would take this one's start.
        ASSERT_TRUE(locks.error().isEmpty()) << locks.error().toStdString();
        locks.start(process, program, {});
        ASSERT_TRUE(process.waitForStarted(20000));
    }
    // Waits for a line of the log that holds text.
    bool logSays(const QString& text, int ms = 60000) {
        return waitFor(
            [&] {
                process.waitForReadyRead(50);
                log += QString::fromLocal8Bit(process.readAllStandardError());
                return log.contains(text);
            },
            ms, 10);
    }
    // Ended as asked, with status 0.
    void expectCleanEnd() {
        ASSERT_TRUE(process.waitForFinished(30000)) << "still running";
        log += QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << log.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << log.toStdString();
    }
    void terminate() { ::kill(static_cast<pid_t>(process.processId()), SIGTERM); }

    inline static std::unique_ptr<Compositor> compositor;
    inline static std::unique_ptr<testing_support::XDesktop> desktop;
    testing_support::TempDir folder;
    // The sockets of the displays are in /tmp: only the home's folders are private.
    testing_support::PrivateLockPlaces locks{{::getuid()}, false};
    QProcess process;
    QString log;
};

// With an X server beside the compositor each program runs on X11: its
// window stands on the X display.
TEST_F(WaylandSession, WithAnXServerTooEveryProgramRunsOnIt) {
    for (const Program* p : {&kOrganiser, &kSettings, &kFinder}) {
        SCOPED_TRACE(p->window);
        log.clear();
        start(*p, true);
        const QString title = QString::fromUtf8(p->window);
        ASSERT_TRUE(logSays(QStringLiteral("window shown: ") + title + QStringLiteral(" on xcb"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("display backend: xcb - a Wayland session with an X server")))
            << log.toStdString();
        QString id;
        ASSERT_TRUE(waitFor(
            [&] {
                id = desktop
                         ->run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                           QLatin1Char('^') + title + QLatin1Char('$')})
                         .trimmed();
                return !id.isEmpty();
            },
            20000))
            << "not on the X display";
        // The organiser ends as on a logout, the others by the window
        // manager's Alt+F4.
        if (p == &kOrganiser) {
            terminate();
        } else {
            desktop->run(QStringLiteral("xdotool"),
                         {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                          id.section(QLatin1Char('\n'), 0, 0), QStringLiteral("key"), QStringLiteral("alt+F4")});
        }
        expectCleanEnd();
        testing_support::XDesktop::stop(process);
    }
}

// With the compositor alone each program runs on Wayland and shows its
// window; the organiser's reminder asks for a close button only.
TEST_F(WaylandSession, WithoutAnXServerEveryProgramRunsOnWayland) {
    for (const Program* p : {&kOrganiser, &kSettings, &kFinder}) {
        SCOPED_TRACE(p->window);
        log.clear();
        start(*p, false);
        const QString title = QString::fromUtf8(p->window);
        ASSERT_TRUE(logSays(QStringLiteral("window shown: ") + title + QStringLiteral(" on wayland")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("display backend: wayland - a Wayland session without an X server")))
            << log.toStdString();
        if (p == &kOrganiser) {
            EXPECT_TRUE(
                log.contains(QStringLiteral("window buttons asked: Kestrova - Terminy on wayland buttons: close\n")))
                << log.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("window shown: Kestrova - Terminy on wayland buttons: close\n")))
                << log.toStdString();
            terminate();
            expectCleanEnd();
        } else {
            // Nothing on a compositor without input can close them: still
            // running a moment after showing, then ended by the signal.
            QThread::msleep(500);
            EXPECT_EQ(process.state(), QProcess::Running) << log.toStdString();
            terminate();
            ASSERT_TRUE(process.waitForFinished(30000));
            EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
            log += QString::fromLocal8Bit(process.readAllStandardError());
            EXPECT_FALSE(log.contains(QStringLiteral("ERROR: AddressSanitizer"))) << log.toStdString();
        }
        testing_support::XDesktop::stop(process);
    }
}

} // namespace
