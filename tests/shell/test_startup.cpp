// The real program started as a user would: one organiser per user and per
// data folder, whatever the environment of each start, and a killed
// organiser leaves nothing that stops the next start.
#include "otherprocess.h"
#include "privatelocks.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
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

using testing_support::PrivateLockPlaces;
using testing_support::TempDir;
using testing_support::waitFor;

constexpr uid_t kNobody = 65534;

// The test's folders live outside /tmp, which the programs' namespace
// covers with a tmpfs of its own: made before them, put back after them.
class FoldersOutsideTmp {
public:
    FoldersOutsideTmp() : saved_(qgetenv("TMPDIR")), set_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", "/var/tmp");
    }
    ~FoldersOutsideTmp() {
        if (set_) qputenv("TMPDIR", saved_);
        else qunsetenv("TMPDIR");
    }
    FoldersOutsideTmp(const FoldersOutsideTmp&) = delete;
    FoldersOutsideTmp& operator=(const FoldersOutsideTmp&) = delete;

private:
    QByteArray saved_;
    bool set_;
};

void openToAll(const QString& path) { ::chmod(QFile::encodeName(path).constData(), 0755); }

// The program keeps its files beside itself: a copy in a folder of its own,
// that the ordinary user may run too, with no start-up reminder.
QString copyProgram(const TempDir& folder) {
    openToAll(folder.path());
    const QString program = folder.file(QStringLiteral("Kestrova"));
    if (!QFile::copy(QStringLiteral(KESTROVA_PROGRAM), program)) return {};
    openToAll(program);
    folder.write(QStringLiteral("Kestrova.ini"), "[Terminy]\r\nAUTOTERMINY=0\r\n");
    return program;
}

QProcessEnvironment baseEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("TMPDIR"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    return env;
}

bool endsSilently(QProcess& p, const char* what) {
    const bool ended = p.waitForFinished(60000);
    EXPECT_TRUE(ended) << what << ": a second organiser runs beside the first";
    if (!ended) return false;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << what;
    EXPECT_EQ(p.exitCode(), 0) << what;
    EXPECT_EQ(p.readAllStandardError(), QByteArray()) << what;
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray()) << what;
    return true;
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        if (!places.error().isEmpty()) GTEST_SKIP() << places.error().toStdString();
        program = copyProgram(folder);
        ASSERT_FALSE(program.isEmpty());
        QProcessEnvironment env = baseEnvironment();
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
        places.start(p, program, {});
        ASSERT_TRUE(p.waitForStarted(20000));
    }
    FoldersOutsideTmp outside;
    PrivateLockPlaces places{{::geteuid()}};
    TempDir runtime, folder;
    QString program;
    QProcess first, second, third;
};

TEST_F(Startup, ASecondStartEndsAtOnceAndAKilledFirstDoesNotBlockTheNext) {
    start(first);
    ASSERT_TRUE(waitFor([&] { return holdsLock(first.processId()); }, 60000))
        << "the first instance never took its object";

    start(second);
    endsSilently(second, "the second start");
    EXPECT_EQ(first.state(), QProcess::Running) << "the running instance is unchanged";

    first.kill(); // SIGKILL: no clean-up at all
    ASSERT_TRUE(first.waitForFinished(20000));
    start(third);
    EXPECT_TRUE(waitFor([&] { return holdsLock(third.processId()); }, 60000)) << "a stale object blocked the start";
    EXPECT_EQ(third.state(), QProcess::Running);
}

// The runtime folder as a desktop session, a shell of the same user and
// the leftovers of other logins give it: whatever each start is told, the
// second one ends and the first goes on. The two are copies in two folders,
// so the user's own lock is what keeps them apart.
TEST(StartupEverywhere, TwoStartsOfOneUserNeverRunAtOnceWhateverTheRuntimeFolder) {
    FoldersOutsideTmp outside;
    PrivateLockPlaces places({::geteuid(), kNobody});
    if (!places.error().isEmpty()) GTEST_SKIP() << places.error().toStdString();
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
        TempDir home, runtime, data, folderA, folderB;
        ASSERT_EQ(::symlink("/no/such/target", QFile::encodeName(runtime.file(QStringLiteral("dangling"))).constData()),
                  0);
        runtime.write(QStringLiteral("file"), "");
        QDir(runtime.path()).mkdir(QStringLiteral("good"));
        // Root's, as a sudo -u leaves it.
        QDir(runtime.path()).mkdir(QStringLiteral("foreign"));
        const QString programA = copyProgram(folderA), programB = copyProgram(folderB);
        ASSERT_FALSE(programA.isEmpty() || programB.isEmpty());
        if (c.asNobody) {
            // The ordinary user writes the registry store and the autostart
            // folder; its home is not there (the user database names none).
            for (const TempDir* d : {&data, &runtime, &home}) openToAll(d->path());
            QFile::setPermissions(data.path(), QFile::permissions(data.path()) | QFile::WriteOther);
        }
        const auto place = [&](const char* which) {
            return runtime.file(QString::fromLatin1(which == std::string("missing") ? "missing/user" : which));
        };
        const auto envFor = [&](const char* which) {
            QProcessEnvironment env = baseEnvironment();
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("REGISTRY_STORE_DIR"), data.file(QStringLiteral("reg")));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.file(QStringLiteral("config")));
            if (std::string(which) == "-") env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            else env.insert(QStringLiteral("XDG_RUNTIME_DIR"), place(which));
            return env;
        };
        QProcess first, second;
        const auto start = [&](QProcess& p, const QString& program, const char* which) {
            p.setProcessEnvironment(envFor(which));
            places.start(p, program, {}, c.asNobody);
            return p.waitForStarted(20000);
        };
        ASSERT_TRUE(start(first, programA, c.first));
        const bool locked = waitFor([&] { return holdsLock(first.processId()); }, 60000);
        EXPECT_TRUE(locked) << "the first start took no lock";
        if (locked) {
            ASSERT_TRUE(start(second, programB, c.second));
            endsSilently(second, "the second start");
            EXPECT_EQ(first.state(), QProcess::Running) << "the first start did not go on";
        }
        for (QProcess* p : {&second, &first}) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
}

// Two starts with different homes, by one user or by two: the second ends
// where they share the data folder beside the program or the user, as
// root and as an ordinary user. A home variable never makes a folder.
TEST(StartupEverywhere, OneOrganiserPerDataFolderAndPerUserWhateverTheHome) {
    FoldersOutsideTmp outside;
    PrivateLockPlaces places({::geteuid(), kNobody});
    if (!places.error().isEmpty()) GTEST_SKIP() << places.error().toStdString();
    struct Start {
        bool asNobody;
        const char* home; // "own": a folder of that user's own, "-": unset, else the path
    };
    struct Case {
        const char* name;
        Start first, second;
        bool oneFolder;  // both programs from one folder, else from two
        bool secondEnds; // else both run
        // The first program's folder, root's: the ordinary user may read it,
        // or only pass through it, by the other bits or by its group's.
        mode_t mode = 0755;
        bool nobodysGroup = false;
    } cases[] = {
        {"root: its own home, then none", {false, "own"}, {false, "-"}, false, true},
        {"root: none, then the root folder", {false, "-"}, {false, "/"}, false, true},
        {"the ordinary user: its own home, then none", {true, "own"}, {true, "-"}, false, true},
        {"root: its own home, then none, from one folder", {false, "own"}, {false, "-"}, true, true},
        {"root, then the ordinary user, from one folder", {false, "own"}, {true, "-"}, true, true},
        {"the ordinary user, then root, from one folder", {true, "-"}, {false, "own"}, true, true},
        {"root with the root folder, then the ordinary user with its own", {false, "/"}, {true, "own"}, true, true},
        {"two users from two folders", {false, "own"}, {true, "own"}, false, false},
        {"root, then the ordinary user, from a folder others may only pass through",
         {false, "own"},
         {true, "-"},
         true,
         true,
         0711},
        {"the ordinary user, then root, from a folder others may only pass through",
         {true, "-"},
         {false, "own"},
         true,
         true,
         0711},
        {"root, then the ordinary user, from a folder its group may only pass through",
         {false, "own"},
         {true, "-"},
         true,
         true,
         0710,
         true},
        {"the ordinary user, then root, from a folder its group may only pass through",
         {true, "-"},
         {false, "own"},
         true,
         true,
         0710,
         true},
        {"root, then the ordinary user, from a folder its group may read",
         {false, "own"},
         {true, "-"},
         true,
         true,
         0750,
         true},
        {"the ordinary user, then root, from a folder its group may read",
         {true, "-"},
         {false, "own"},
         true,
         true,
         0750,
         true},
    };
    // The folders a home variable of "/" or none would make at the root.
    QStringList atRoot;
    for (const char* name : {"/.cache", "/.config", "/.local"})
        if (!QFileInfo::exists(QLatin1String(name))) atRoot << QLatin1String(name);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data, folderA, folderB, homeRoot, homeNobody;
        openToAll(data.path());
        openToAll(homeNobody.path());
        ASSERT_EQ(::chown(QFile::encodeName(homeNobody.path()).constData(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(QFile::encodeName(data.path()).constData(), kNobody, kNobody), 0);
        const QString programA = copyProgram(folderA), programB = copyProgram(folderB);
        ASSERT_FALSE(programA.isEmpty() || programB.isEmpty());
        // Its data files open to all, as an organiser of each user may save
        // them.
        ASSERT_TRUE(QFile::setPermissions(folderA.file(QStringLiteral("Kestrova.ini")),
                                          QFile::permissions(folderA.file(QStringLiteral("Kestrova.ini"))) |
                                              QFile::WriteGroup | QFile::WriteOther));
        ASSERT_EQ(::chown(QFile::encodeName(folderA.path()).constData(), 0, c.nobodysGroup ? kNobody : 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folderA.path()).constData(), c.mode), 0);
        const auto start = [&](QProcess& p, const Start& s, const QString& program) {
            QProcessEnvironment env = baseEnvironment();
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            // Root keeps its settings store, autostart entry and icons in
            // its home (private here); the ordinary user, whose home is not
            // there, in the test's folders.
            env.remove(QStringLiteral("XDG_CONFIG_HOME"));
            env.remove(QStringLiteral("XDG_DATA_HOME"));
            env.remove(QStringLiteral("REGISTRY_STORE_DIR"));
            if (s.asNobody) {
                env.insert(QStringLiteral("REGISTRY_STORE_DIR"), data.file(QStringLiteral("reg")));
                env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.file(QStringLiteral("config")));
                env.insert(QStringLiteral("XDG_DATA_HOME"), data.file(QStringLiteral("share")));
            }
            const std::string home = s.home;
            if (home == "-") env.remove(QStringLiteral("HOME"));
            else if (home == "own")
                env.insert(QStringLiteral("HOME"), s.asNobody ? homeNobody.path() : homeRoot.path());
            else env.insert(QStringLiteral("HOME"), QString::fromStdString(home));
            p.setProcessEnvironment(env);
            places.start(p, program, {}, s.asNobody);
            return p.waitForStarted(20000);
        };
        QProcess first, second;
        ASSERT_TRUE(start(first, c.first, programA));
        const bool locked = waitFor([&] { return holdsLock(first.processId()); }, 60000);
        EXPECT_TRUE(locked) << "the first start took no lock";
        if (locked) {
            ASSERT_TRUE(start(second, c.second, c.oneFolder ? programA : programB));
            if (c.secondEnds) endsSilently(second, "the second start");
            else
                EXPECT_TRUE(waitFor([&] { return holdsLock(second.processId()); }, 60000) &&
                            second.state() == QProcess::Running)
                    << "another user's organiser on another folder was refused";
            EXPECT_EQ(first.state(), QProcess::Running) << "the first start did not go on";
        }
        for (QProcess* p : {&second, &first}) {
            p->kill();
            p->waitForFinished(10000);
        }
        // The lock's cache folder is made in the user database's home
        // only, never in one a variable names.
        for (const TempDir* home : {&homeRoot, &homeNobody})
            EXPECT_FALSE(QFileInfo::exists(home->file(QStringLiteral(".cache"))));
        for (const QString& made : atRoot) EXPECT_FALSE(QFileInfo::exists(made)) << made.toStdString();
    }
}

} // namespace
