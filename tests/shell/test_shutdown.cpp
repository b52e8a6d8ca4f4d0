// The real organiser ended from its tray menu under an X server with an
// XEmbed tray host, while a call is up on a simulated modem: it ends with
// status 0 and hangs up first.
#include "hayessim.h"
#include "tempdir.h"
#include "otherprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using testing_support::waitFor;

class Shutdown : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "trayer", "xdotool", "xwininfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                FAIL() << tool << " is not installed (scripts/dev installs it)";
        ASSERT_TRUE(sim.ok());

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
    }
    void TearDown() override {
        for (QProcess* p : {&organiser, &tray, &xvfb}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void startTray() {
        tray.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                    QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                    QStringLiteral("24")});
        ASSERT_TRUE(tray.waitForStarted(10000));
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

    testing_support::TempDir folder, runtime;
    testing_support::HayesSim sim;
    QProcess xvfb, tray, organiser;
    QProcessEnvironment env;
    QString display;
};

TEST_F(Shutdown, ZakonczWithACallUpHangsUpAndEndsWithStatusZero) {
    startTray();
    organiser.start(folder.file(QStringLiteral("Kestrova")), {});
    ASSERT_TRUE(organiser.waitForStarted(20000));
    int x = 0, y = 0;
    ASSERT_TRUE(waitFor([&] { return trayIcon(x, y); }, 60000)) << "the tray host never embedded the icon";

    // The quick-dial item "Test": the second entry of the menu.
    menu({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(sim.waitForCommand("ATD", 30000)) << "the quick-dial item did not dial";
    QThread::msleep(1000);
    ASSERT_EQ(sim.count("ATH"), 0) << "the call was not up";

    // "Zakończ": the last entry.
    menu({QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(organiser.waitForFinished(60000)) << "the organiser did not end";
    EXPECT_EQ(organiser.exitStatus(), QProcess::NormalExit) << "crashed";
    EXPECT_EQ(organiser.exitCode(), 0);
    EXPECT_GE(sim.count("ATH"), 1) << "the call still up was not hung up";
    EXPECT_TRUE(folder.exists(QStringLiteral("Kestrova.ini")));
}

// Started with the session, the organiser often comes up before the panel:
// its icon appears when the tray host starts.
TEST_F(Shutdown, IconAppearsWhenTheTrayHostStartsLater) {
    organiser.start(folder.file(QStringLiteral("Kestrova")), {});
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
