// The real program started as a user would: one instance per user, and a
// killed instance leaves nothing that stops the next start.
#include "tempdir.h"
#include "otherprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The kernel lists every flock() with the pid that holds it.
bool holdsLock(qint64 pid) {
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& l : lines) {
        const QList<QByteArray> parts = l.simplified().split(' ');
        if (parts.size() > 4 && parts[1] == "FLOCK" && parts[4] == QByteArray::number(pid)) return true;
    }
    return false;
}

using testing_support::waitFor;

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("REGISTRY_STORE_DIR"), runtime.file(QStringLiteral("reg")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.file(QStringLiteral("config")));
        for (QProcess* p : {&first, &second, &third}) p->setProcessEnvironment(env);
    }
    void TearDown() override {
        for (QProcess* p : {&first, &second, &third}) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
    void start(QProcess& p) {
        p.start(QStringLiteral(KESTROVA_PROGRAM), {});
        ASSERT_TRUE(p.waitForStarted(20000));
    }
    testing_support::TempDir runtime;
    QProcess first, second, third;
};

TEST_F(Startup, ASecondStartEndsAtOnceAndAKilledFirstDoesNotBlockTheNext) {
    start(first);
    ASSERT_TRUE(waitFor([&] { return holdsLock(first.processId()); }, 60000))
        << "the first instance never took its object";

    start(second);
    ASSERT_TRUE(second.waitForFinished(60000)) << "the second start keeps running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the running instance is unchanged";

    first.kill(); // SIGKILL: no clean-up at all
    ASSERT_TRUE(first.waitForFinished(20000));
    start(third);
    EXPECT_TRUE(waitFor([&] { return holdsLock(third.processId()); }, 60000)) << "a stale object blocked the start";
    EXPECT_EQ(third.state(), QProcess::Running);
}

} // namespace
