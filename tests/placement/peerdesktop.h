#pragma once
// The fixture of the tests on a real desktop: one desktop (Xvfb and
// openbox) for the test suite, a program folder and a registry store of
// each test's own, and a peer program that opens a window there and prints
// its X window as its first line.
#include "otherprocess.h"
#include "tempdir.h"
#include "xdesktop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

class PeerOnDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop = std::make_unique<testing_support::XDesktop>(); }
    static void TearDownTestSuite() { desktop.reset(); }

    void SetUp() override {
        // A desktop that cannot be had is a failure, never a silent skip.
        ASSERT_TRUE(desktop->error.isEmpty()) << desktop->error.toStdString();
        folder.write(QStringLiteral("Kestrova.ini"), "[Terminy]\r\nAUTOTERMINY=0\r\n");
        QProcessEnvironment env = desktop->env;
        env.insert(QStringLiteral("REGISTRY_STORE_DIR"), registry.file(QStringLiteral("store")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), registry.file(QStringLiteral("config")));
        peer.setProcessEnvironment(env);
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void TearDown() override { testing_support::XDesktop::stop(peer); }

    // Starts the peer and gives the X window of the shown window (empty
    // when none was shown in a minute).
    QString startPeer(const char* program, const char* window) {
        peer.start(QString::fromLocal8Bit(program), {QString::fromLatin1(window), folder.folder()});
        if (!peer.waitForStarted(20000)) return {};
        return line(60000);
    }
    // The peer's next line, or empty after ms.
    QString line(int ms = 10000) {
        testing_support::waitFor(
            [&] {
                peer.waitForReadyRead(50);
                return peer.canReadLine();
            },
            ms, 10);
        return peer.canReadLine() ? QString::fromLocal8Bit(peer.readLine()).trimmed() : QString();
    }

    inline static std::unique_ptr<testing_support::XDesktop> desktop;
    testing_support::TempDir folder, registry;
    QProcess peer;
};
