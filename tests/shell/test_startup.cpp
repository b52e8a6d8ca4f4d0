// The real program started as a user would: one instance per user, and a
// killed instance leaves nothing that stops the next start.
#include "asnobody.h"
#include "tempdir.h"
#include "otherprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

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
        env.insert(QStringLiteral("HOME"), runtime.path());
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

// The runtime folder as a desktop session, a shell of the same user and
// the leftovers of other logins give it: whatever each start is told, the
// second one ends and the first goes on.
TEST(StartupEverywhere, TwoStartsOfOneUserNeverRunAtOnceWhateverTheRuntimeFolder) {
    struct Case {
        const char* name;
        const char* first;  // the runtime variable of the first start
        const char* second; // of the second: a folder, "-" unset, "missing", "file", "dangling", "foreign"
        bool asNobody;      // both started by an ordinary user, whose home is not there
    } cases[] = {
        {"unset", "-", "-", false},
        {"a good folder", "good", "good", false},
        {"a missing folder, and no cache folder yet", "missing", "missing", false},
        {"a plain file", "file", "file", false},
        {"a dangling link", "dangling", "dangling", false},
        {"another user's folder", "foreign", "foreign", true},
        {"a good folder, then none (a shell of the same user)", "good", "-", false},
        {"none, then a good folder (the desktop after a shell)", "-", "good", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir home, runtime, data;
        ASSERT_EQ(::symlink("/no/such/target", QFile::encodeName(runtime.file(QStringLiteral("dangling"))).constData()),
                  0);
        runtime.write(QStringLiteral("file"), "");
        QDir(runtime.path()).mkdir(QStringLiteral("good"));
        // Root's, as a sudo -u leaves it.
        QDir(runtime.path()).mkdir(QStringLiteral("foreign"));
        const auto place = [&](const char* which) {
            return runtime.file(QString::fromLatin1(which == std::string("missing") ? "missing/user" : which));
        };
        const auto envFor = [&](const char* which) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("HOME"), home.path());
            env.remove(QStringLiteral("XDG_CACHE_HOME"));
            env.insert(QStringLiteral("REGISTRY_STORE_DIR"), data.file(QStringLiteral("reg")));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.file(QStringLiteral("config")));
            if (std::string(which) == "-") env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            else env.insert(QStringLiteral("XDG_RUNTIME_DIR"), place(which));
            return env;
        };
        QProcess first, second;
        std::unique_ptr<testing_support::AsNobody> nobody;
        if (c.asNobody) {
            nobody = std::make_unique<testing_support::AsNobody>(QStringLiteral(KESTROVA_PROGRAM));
            // The ordinary user writes the registry store and the autostart
            // folder; its home is not there (the user database names none).
            testing_support::AsNobody::OpenToAll(data.path());
            QFile::setPermissions(data.path(), QFile::permissions(data.path()) | QFile::WriteOther);
        }
        const auto start = [&](QProcess& p, const char* which) {
            if (nobody) nobody->start(p, {}, envFor(which));
            else {
                p.setProcessEnvironment(envFor(which));
                p.start(QStringLiteral(KESTROVA_PROGRAM), {});
            }
            return p.waitForStarted(20000);
        };
        ASSERT_TRUE(start(first, c.first));
        const bool locked = waitFor([&] { return holdsLock(first.processId()); }, 60000);
        EXPECT_TRUE(locked) << "the first start took no lock";
        if (locked) {
            ASSERT_TRUE(start(second, c.second));
            const bool ended = second.waitForFinished(60000);
            EXPECT_TRUE(ended) << "a second organiser runs beside the first";
            if (ended) {
                EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(second.exitCode(), 0);
            }
            EXPECT_EQ(first.state(), QProcess::Running) << "the first start did not go on";
        }
        for (QProcess* p : {&second, &first}) {
            p->kill();
            p->waitForFinished(10000);
        }
        // The ordinary user's lock, in the temporary folder: not left behind.
        if (nobody) QFile::remove(QStringLiteral("/tmp/Kestrova-%1.instance").arg(testing_support::AsNobody::kUid));
    }
}

} // namespace
