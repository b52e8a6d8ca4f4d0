#include "asnobody.h"
#include "homefolder.h"
#include "registry.h"
#include "singleinstance.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/types.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace plat;

TEST(SingleInstance, ASecondHolderIsToldAndAKilledHolderLeavesNothing) {
    // The user's own lock, in the user's real home: names of this run's own.
    const QString name = QStringLiteral("TestInstance%1").arg(::getpid());
    const QString other = QStringLiteral("OtherName%1").arg(::getpid());
    QProcess holder;
    holder.start(QStringLiteral(PLATFORM_PEER), {QStringLiteral("hold"), name});
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    EXPECT_EQ(holder.readAll().trimmed(), "0");
    {
        SingleInstance second(name);
        EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(second.Held());
        SingleInstance third(other);
        EXPECT_EQ(third.LastError(), 0u);
    }
    holder.kill(); // no chance to clean up
    ASSERT_TRUE(holder.waitForFinished(20000));
    SingleInstance third(name);
    EXPECT_EQ(third.LastError(), 0u);
    EXPECT_TRUE(third.Held());
    third.Close();
    SingleInstance fourth(name);
    EXPECT_EQ(fourth.LastError(), 0u);
    fourth.Close();
    for (const QString& n : {name, other}) QFile::remove(SingleInstance::PathFor(n));
}

namespace {

// Environment variables set for one test and put back after it.
class EnvGuard {
public:
    EnvGuard(std::initializer_list<std::pair<const char*, QString>> values) {
        for (const auto& [name, value] : values) {
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            if (value.isNull()) qunsetenv(name);
            else qputenv(name, QFile::encodeName(value));
        }
    }
    ~EnvGuard() {
        for (const Saved& s : saved_) {
            if (s.set) qputenv(s.name, s.value);
            else qunsetenv(s.name);
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved_;
};

void touch(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

int folderMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// The lock's place comes from who the user is, not from what the
// environment of one start says: the home, runtime and cache variables of a
// desktop session, a shell after su or sudo and a service differ, the user
// database does not.
TEST(SingleInstance, EveryStartOfTheUserFindsTheLockInTheUserDatabasesHome) {
    const QString name = QStringLiteral("TestInstance%1").arg(::getpid());
    testing_support::TempDir home, runtime;
    ASSERT_EQ(::symlink("/no/such/target", QFile::encodeName(runtime.file(QStringLiteral("dangling"))).constData()), 0);
    runtime.write(QStringLiteral("file"), "");
    QDir(runtime.path()).mkdir(QStringLiteral("good"));
    QDir(runtime.path()).mkdir(QStringLiteral("foreign"));
    ASSERT_EQ(::chown(QFile::encodeName(runtime.file(QStringLiteral("foreign"))).constData(), 4242, 4242), 0);
    QString lock;
    {
        EnvGuard env{{"HOME", QString()}, {"XDG_RUNTIME_DIR", QString()}, {"XDG_CACHE_HOME", QString()}};
        lock = SingleInstance::PathFor(name);
    }
    const QString home0 = SingleInstance::UserHome();
    EXPECT_EQ(lock, (home0.isEmpty() ? QStringLiteral("/tmp") : home0 + QStringLiteral("/.cache")) +
                        QStringLiteral("/%1-%2.instance").arg(name).arg(::geteuid()));
    const bool rootCacheBefore = QFileInfo::exists(QStringLiteral("/.cache"));
    struct Case {
        const char* name;
        QString home, runtime, cache; // null: unset
    } cases[] = {
        {"a home of the user's own", home.path(), QString(), QString()},
        {"no home variable", QString(), QString(), QString()},
        {"the root folder as home", QStringLiteral("/"), QString(), QString()},
        {"a good runtime folder", home.path(), runtime.file(QStringLiteral("good")), QString()},
        {"a missing runtime folder", home.path(), runtime.file(QStringLiteral("missing/user")), QString()},
        {"a plain file", home.path(), runtime.file(QStringLiteral("file")), QString()},
        {"a dangling link", home.path(), runtime.file(QStringLiteral("dangling")), QString()},
        {"another user's folder", home.path(), runtime.file(QStringLiteral("foreign")), QString()},
        {"a cache variable of the session", home.path(), runtime.file(QStringLiteral("good")),
         runtime.file(QStringLiteral("good"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder is another start with this environment; the second
        // start has none of the variables, as a service may.
        QProcess holder;
        {
            EnvGuard env{{"HOME", c.home}, {"XDG_RUNTIME_DIR", c.runtime}, {"XDG_CACHE_HOME", c.cache}};
            EXPECT_EQ(SingleInstance::PathFor(name), lock);
            holder.start(QStringLiteral(PLATFORM_PEER), {QStringLiteral("hold"), name});
            ASSERT_TRUE(holder.waitForReadyRead(20000));
        }
        EXPECT_EQ(holder.readAll().trimmed(), "0");
        {
            EnvGuard env{{"HOME", QString()}, {"XDG_RUNTIME_DIR", QString()}, {"XDG_CACHE_HOME", QString()}};
            SingleInstance second(name);
            EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
            EXPECT_EQ(second.Path(), lock);
        }
        holder.kill();
        holder.waitForFinished(20000);
    }
    // Nothing was made where a variable pointed.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".cache"))));
    if (!rootCacheBefore) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/.cache")));
    }
    QFile::remove(lock);
}

TEST(SingleInstance, TheHomeVariableIsNotLookedAt) {
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    const QString name = QStringLiteral("TestInstance%1").arg(::getpid());
    const QString database =
        QFile::decodeName(pw->pw_dir) + QStringLiteral("/.cache/%1-%2.instance").arg(name).arg(::geteuid());
    testing_support::TempDir own, foreign;
    ASSERT_EQ(::chown(QFile::encodeName(foreign.path()).constData(), 4242, 4242), 0);
    for (const QString& home : {QString(), QString(""), QStringLiteral("relative/home"), own.path(), foreign.path(),
                                QStringLiteral("/"), QStringLiteral("/no/such/home")}) {
        SCOPED_TRACE(home.toStdString());
        EnvGuard env{{"HOME", home}};
        EXPECT_EQ(SingleInstance::PathFor(name), database);
        EXPECT_EQ(SingleInstance::UserHome(), QDir::cleanPath(QFile::decodeName(pw->pw_dir)));
    }
}

// Where the home's cache folder cannot hold this user's lock, every start
// takes the one in the temporary folder; only where that is refused too does
// the program start without a lock.
TEST(SingleInstance, WhereTheHomeHoldsNoLockTheTemporaryFolderHoldsIt) {
    const QString name = QStringLiteral("TestFallback%1").arg(::getpid());
    const QString tmpLock = QStringLiteral("/tmp/%1-%2.instance").arg(name).arg(::geteuid());
    struct Case {
        const char* name;
        void (*prepare)(const testing_support::TempDir& home, const QString& lock, const QString& elsewhere);
        bool tmpRefused; // another user's file stands at the temporary folder's place
        bool noHome = false;
    } cases[] = {
        {"a home that is not there", [](const testing_support::TempDir&, const QString&, const QString&) {}, false,
         true},
        {"the cache folder is a file",
         [](const testing_support::TempDir& home, const QString&, const QString&) {
             QDir(home.path()).rmdir(QStringLiteral(".cache"));
             home.write(QStringLiteral(".cache"), "");
         },
         false},
        {"a link at the lock's place",
         [](const testing_support::TempDir&, const QString& lock, const QString& elsewhere) {
             touch(elsewhere);
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(lock).constData()), 0);
         },
         false},
        {"a dangling link at the lock's place",
         [](const testing_support::TempDir&, const QString& lock, const QString& elsewhere) {
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(lock).constData()), 0);
         },
         false},
        {"another user's file at the lock's place",
         [](const testing_support::TempDir&, const QString& lock, const QString&) {
             touch(lock);
             ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 4242, 4242), 0);
         },
         false},
        {"another user's file at both places",
         [](const testing_support::TempDir&, const QString& lock, const QString&) {
             touch(lock);
             ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 4242, 4242), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir home, elsewhere;
        QDir(home.path()).mkdir(QStringLiteral(".cache"));
        const QString homePath = c.noHome ? home.file(QStringLiteral("gone")) : home.path();
        const QString lock = SingleInstance::PlacesFor(name, homePath).constFirst();
        const QString target = elsewhere.file(QStringLiteral("target"));
        c.prepare(home, lock, target);
        QFile::remove(tmpLock);
        int squatter = -1;
        if (c.tmpRefused) {
            // Made by another user and locked by that user.
            squatter = ::open(QFile::encodeName(tmpLock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(squatter, 0);
            ASSERT_EQ(::fchown(squatter, 4242, 4242), 0);
            ASSERT_EQ(::flock(squatter, LOCK_EX | LOCK_NB), 0);
        }
        {
            SingleInstance first(name, QString(), homePath);
            if (c.tmpRefused) {
                EXPECT_FALSE(first.Held());
                EXPECT_NE(first.LastError(), 0u);
                EXPECT_NE(first.LastError(), ERROR_ALREADY_EXISTS) << "a start would end here";
            } else {
                EXPECT_TRUE(first.Held());
                EXPECT_EQ(first.Path(), tmpLock);
                SingleInstance second(name, QString(), homePath);
                EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
            }
            // The home itself is never made.
            if (c.noHome) {
                EXPECT_FALSE(QFileInfo::exists(homePath));
            }
        }
        // What stood there is neither followed nor locked.
        if (QFile::exists(target)) {
            const int fd = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the link's target was locked";
            ::close(fd);
        }
        EXPECT_EQ(QFileInfo(lock).isSymLink(), std::string(c.name).find("link") != std::string::npos);
        if (squatter >= 0) ::close(squatter);
        QFile::remove(tmpLock);
    }
}

// The files the programs keep in the home (the settings store, the
// autostart entry) go to the home variable where that is a folder of the
// user's own, else to the user database's home: never to the root of the
// file system, which a start without HOME or with HOME=/ would give.
TEST(SingleInstance, FilesInTheHomeGoToTheUsersRealHomeWithoutAUsableHomeVariable) {
    const QString database = SingleInstance::UserHome();
    if (database.isEmpty()) GTEST_SKIP() << "the user database gives this user no home of its own";
    testing_support::TempDir own, foreign;
    ASSERT_EQ(::chown(QFile::encodeName(foreign.path()).constData(), 4242, 4242), 0);
    struct Case {
        QString home; // null: unset
        QString expected;
    } cases[] = {
        {own.path(), own.path()},        {own.path() + QLatin1Char('/'), own.path()},
        {QString(), database},           {QString(""), database},
        {QStringLiteral("/"), database}, {QStringLiteral("relative/home"), database},
        {foreign.path(), database},      {QStringLiteral("/no/such/home"), database},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home.toStdString());
        EnvGuard env{{"HOME", c.home}, {"XDG_CONFIG_HOME", QString()}, {"REGISTRY_STORE_DIR", QString()}};
        EXPECT_EQ(plat::HomeFolder(), c.expected);
        EXPECT_EQ(plat::RegistryStore::Directory(), c.expected + QStringLiteral("/.config/winreg"));
        EXPECT_EQ(plat::RegistryStore::AutostartEntryPath(),
                  c.expected + QStringLiteral("/.config/autostart/Kestrova.desktop"));
    }
}

// The cache folder made in a home that has none is the user's alone.
TEST(SingleInstance, TheCacheFolderIsMadeForTheUserAlone) {
    testing_support::TempDir home;
    const QString name = QStringLiteral("TestInstance%1").arg(::getpid());
    SingleInstance first(name, QString(), home.path());
    EXPECT_TRUE(first.Held());
    EXPECT_EQ(first.Path(), SingleInstance::PlacesFor(name, home.path()).constFirst());
    EXPECT_EQ(folderMode(home.file(QStringLiteral(".cache"))), 0700);
}

// The data folder is held by whatever path leads to it and whatever the
// user's own lock is: the files in it are saved whole, so a second holder
// would undo the first one's saves. Nothing is made in the folder. Starts
// under other names meet on the folder's own lock alone, as starts with a
// temporary folder of their own would.
TEST(SingleInstance, ADataFolderHasOneHolderWhateverPathOrNameLeadsToIt) {
    testing_support::TempDir data, other, homeA, homeB, links;
    QDir(data.path()).mkdir(QStringLiteral("sub"));
    const QString link = links.file(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(data.path()).constData(), QFile::encodeName(link).constData()), 0);
    const QString a = QStringLiteral("TestA%1").arg(::getpid()), b = QStringLiteral("TestB%1").arg(::getpid());
    const QStringList before = QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    SingleInstance first(a, data.folder(), homeA.path());
    ASSERT_EQ(first.LastError(), 0u);
    EXPECT_TRUE(first.FolderHeld());
    EXPECT_EQ(first.FolderPath(), data.folder());
    for (const QString& path :
         {data.path(), data.folder(), link + QLatin1Char('/'), data.file(QStringLiteral("sub/.."))}) {
        SCOPED_TRACE(path.toStdString());
        SingleInstance second(b, path, homeB.path());
        EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(second.Held()) << "a refused start keeps no lock";
        EXPECT_FALSE(second.FolderHeld());
    }
    {
        SingleInstance elsewhere(b, other.folder(), homeB.path());
        EXPECT_EQ(elsewhere.LastError(), 0u);
    }
    first.Close();
    SingleInstance next(b, link, homeB.path());
    EXPECT_EQ(next.LastError(), 0u);
    EXPECT_TRUE(next.FolderHeld());
    EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    for (const QString& n : {a, b})
        for (const testing_support::TempDir* d : {&data, &other})
            QFile::remove(SingleInstance::FolderPlacesFor(n, d->folder()).value(1));
}

namespace {

// A platform peer started as the ordinary user: "hold NAME FOLDER".
class NobodyHolder {
public:
    NobodyHolder(const testing_support::AsNobody& nobody, const QString& name, const QString& folder) {
        p_.setProcessChannelMode(QProcess::SeparateChannels);
        nobody.start(p_, {QStringLiteral("hold"), name, folder});
    }
    ~NobodyHolder() {
        p_.kill();
        p_.waitForFinished(20000);
    }
    NobodyHolder(const NobodyHolder&) = delete;
    NobodyHolder& operator=(const NobodyHolder&) = delete;
    // The error code and the folder's lock it took or met, "" without an
    // answer.
    QString answer() {
        if (!p_.canReadLine() && !p_.waitForReadyRead(20000)) return {};
        return QString::fromLocal8Bit(p_.readLine().trimmed());
    }
    QByteArray errors() {
        p_.setReadChannel(QProcess::StandardError);
        if (p_.bytesAvailable() == 0) p_.waitForReadyRead(5000);
        const QByteArray e = p_.readAll();
        p_.setReadChannel(QProcess::StandardOutput);
        return e;
    }

private:
    QProcess p_;
};

} // namespace

// Another user's start meets the same hold on the folder, both ways round,
// though each user's own lock is another.
TEST(SingleInstance, AnotherUserMeetsTheSameHoldOnTheDataFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a peer as uid 65534";
    testing_support::AsNobody nobody(QStringLiteral(PLATFORM_PEER));
    testing_support::TempDir data;
    testing_support::AsNobody::OpenToAll(data.path());
    const QString name = QStringLiteral("TestUsers%1").arg(::getpid());
    const QString folder = data.folder();
    {
        SingleInstance mine(name, folder);
        ASSERT_EQ(mine.LastError(), 0u);
        NobodyHolder other(nobody, name, folder);
        EXPECT_EQ(other.answer(), QStringLiteral("183 0 ") + folder);
    }
    {
        NobodyHolder other(nobody, name, folder);
        EXPECT_EQ(other.answer(), QStringLiteral("0 1 ") + folder);
        SingleInstance mine(name, folder);
        EXPECT_EQ(mine.LastError(), ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(mine.Held());
    }
    QFile::remove(SingleInstance::FolderPlacesFor(name, folder).value(1));
    QFile::remove(SingleInstance::PathFor(name));
    QFile::remove(QStringLiteral("/tmp/%1-%2.instance").arg(name).arg(testing_support::AsNobody::kUid));
}

// Where the two users' rights on the folder differ (one may only pass
// through it, the other may read it too), both meet on one lock all the
// same, in either order. Every folder lets the ordinary user run a program
// in it, by the other bits or its group's.
TEST(SingleInstance, TwoUsersWithOtherRightsOnTheFolderMeetOnOneLock) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a peer as uid 65534";
    testing_support::AsNobody nobody(QStringLiteral(PLATFORM_PEER));
    const QString name = QStringLiteral("TestRights%1").arg(::getpid());
    constexpr gid_t kNoGroup = testing_support::AsNobody::kUid;
    struct Case {
        const char* name;
        mode_t mode;
        gid_t group;
    } cases[] = {
        {"others may pass through", 0711, 0},
        {"others may read", 0755, 0},
        {"the user's group may pass through", 0710, kNoGroup},
        {"the user's group may read", 0750, kNoGroup},
    };
    for (const Case& c : cases) {
        for (const bool rootFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (rootFirst ? ", root first" : ", the ordinary user first"));
            testing_support::TempDir parent;
            testing_support::AsNobody::OpenToAll(parent.path());
            const QString folder = parent.file(QStringLiteral("data")) + QLatin1Char('/');
            ASSERT_TRUE(QDir(parent.path()).mkdir(QStringLiteral("data")));
            const QByteArray path = QFile::encodeName(folder);
            ASSERT_EQ(::chown(path.constData(), 0, c.group), 0);
            ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
            const QString shared = SingleInstance::FolderPlacesFor(name, folder).value(1);
            QFile::remove(shared);
            const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
            if (rootFirst) {
                SingleInstance mine(name, folder);
                ASSERT_EQ(mine.LastError(), 0u);
                EXPECT_TRUE(mine.FolderHeld());
                NobodyHolder other(nobody, name, folder);
                const QString answer = other.answer();
                EXPECT_TRUE(answer.startsWith(QStringLiteral("183 0 "))) << answer.toStdString();
            } else {
                NobodyHolder other(nobody, name, folder);
                const QString answer = other.answer();
                ASSERT_TRUE(answer.startsWith(QStringLiteral("0 1 "))) << answer.toStdString();
                SingleInstance mine(name, folder);
                EXPECT_EQ(mine.LastError(), ERROR_ALREADY_EXISTS);
                EXPECT_FALSE(mine.Held());
                EXPECT_FALSE(mine.FolderHeld());
            }
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
            QFile::remove(shared);
        }
    }
    QFile::remove(SingleInstance::PathFor(name));
    QFile::remove(QStringLiteral("/tmp/%1-%2.instance").arg(name).arg(testing_support::AsNobody::kUid));
}

// The shared file is made by whoever starts first, so a user who could
// never run the program in the folder could make and hold it: such a hold
// is not honoured, and the start keeps to the folder's own lock. A user
// who may pass through the folder and every folder above it (by the owner,
// group or other bits) is honoured.
TEST(SingleInstance, AHoldOnTheSharedFileCountsOnlyFromAUserWhoCouldReachTheFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    const QString name = QStringLiteral("TestSquat%1").arg(::getpid());
    constexpr uid_t kStranger = 4242;
    constexpr uid_t kNobody = testing_support::AsNobody::kUid;
    struct Case {
        const char* name;
        mode_t parentMode, mode;
        uid_t owner;     // of the folder
        gid_t group;     // of the folder
        uid_t holder;    // who made and holds the shared file
        gid_t holderGid; // the file's group
        bool honoured;
    } cases[] = {
        {"a stranger to a private folder", 0755, 0700, 0, 0, kStranger, kStranger, false},
        {"a stranger who may pass through", 0755, 0711, 0, 0, kStranger, kStranger, true},
        {"a stranger whose file's group may pass through", 0755, 0710, 0, 4243, kStranger, 4243, true},
        {"a user whose group in the user database may pass through", 0755, 0710, 0, kNobody, kNobody, 0, true},
        {"a stranger of another group", 0755, 0710, 0, 4243, kStranger, kStranger, false},
        {"a stranger kept out by a folder above", 0700, 0755, 0, 0, kStranger, kStranger, false},
        {"the folder's owner, whose own bits refuse it", 0755, 0077, kStranger, 0, kStranger, kStranger, false},
        {"the folder's owner", 0755, 0700, kStranger, 0, kStranger, kStranger, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir parent;
        ASSERT_EQ(::chmod(QFile::encodeName(parent.path()).constData(), c.parentMode), 0);
        const QString folder = parent.file(QStringLiteral("data")) + QLatin1Char('/');
        ASSERT_TRUE(QDir(parent.path()).mkdir(QStringLiteral("data")));
        const QByteArray path = QFile::encodeName(folder);
        ASSERT_EQ(::chown(path.constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
        const QString shared = SingleInstance::FolderPlacesFor(name, folder).value(1);
        const QByteArray sharedPath = QFile::encodeName(shared);
        QFile::remove(shared);
        const int squatter = ::open(sharedPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(squatter, 0);
        ASSERT_EQ(::fchown(squatter, c.holder, c.holderGid), 0);
        ASSERT_EQ(::flock(squatter, LOCK_EX | LOCK_NB), 0);
        {
            SingleInstance mine(name, folder);
            if (c.honoured) {
                EXPECT_EQ(mine.LastError(), ERROR_ALREADY_EXISTS);
                EXPECT_FALSE(mine.Held());
                EXPECT_EQ(mine.FolderPath().toStdString(), shared.toStdString());
            } else {
                EXPECT_EQ(mine.LastError(), 0u);
                EXPECT_TRUE(mine.FolderHeld());
                EXPECT_EQ(mine.FolderPath().toStdString(), folder.toStdString());
                // The folder's own lock still keeps a second start out.
                SingleInstance second(name + QStringLiteral("b"), folder);
                EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
            }
        }
        ::close(squatter);
        QFile::remove(shared);
        QFile::remove(SingleInstance::FolderPlacesFor(name + QStringLiteral("b"), folder).value(1));
    }
    QFile::remove(SingleInstance::PathFor(name));
    QFile::remove(SingleInstance::PathFor(name + QStringLiteral("b")));
}

// A folder the user may pass through but not read holds no lock of that
// user's: every such start meets at one file in the temporary folder, named
// after the folder's device and inode, which any user may open and nobody
// writes. What else stands there (a link, a pipe, a file closed to others)
// is never followed, never waited on, and the start goes on without it.
TEST(SingleInstance, WhereTheFolderRefusesItsLockTheTemporaryFolderHoldsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a peer as uid 65534";
    testing_support::AsNobody nobody(QStringLiteral(PLATFORM_PEER));
    const QString name = QStringLiteral("TestShared%1").arg(::getpid());
    enum class There { Nothing, RootsFile, RootsLockedFile, Link, Pipe, ClosedFile };
    struct Case {
        const char* name;
        There there;
        const char* answer; // the peer's error code, and whether it holds the folder
    } cases[] = {
        {"nothing yet", There::Nothing, "0 1"},
        {"the file another user made", There::RootsFile, "0 1"},
        {"the file, held by another user", There::RootsLockedFile, "183 0"},
        {"a link", There::Link, "0 0"},
        {"a named pipe", There::Pipe, "0 0"},
        {"a file closed to others", There::ClosedFile, "0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir parent, elsewhere;
        testing_support::AsNobody::OpenToAll(parent.path());
        const QString folder = parent.file(QStringLiteral("data"));
        ASSERT_TRUE(QDir(parent.path()).mkdir(QStringLiteral("data")));
        // Others may pass through and make files, not list it.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0733), 0);
        const QStringList places = SingleInstance::FolderPlacesFor(name, folder);
        ASSERT_EQ(places.size(), 2);
        const QString shared = places[1];
        const QByteArray sharedPath = QFile::encodeName(shared);
        const QString target = elsewhere.file(QStringLiteral("target"));
        QFile::remove(shared);
        int rootFd = -1;
        switch (c.there) {
        case There::Nothing: break;
        case There::RootsFile:
        case There::RootsLockedFile:
        case There::ClosedFile:
            rootFd = ::open(sharedPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(rootFd, 0);
            ASSERT_EQ(::write(rootFd, "kept", 4), 4);
            if (c.there == There::ClosedFile) {
                ASSERT_EQ(::fchmod(rootFd, 0600), 0);
            }
            if (c.there == There::RootsLockedFile) {
                ASSERT_EQ(::flock(rootFd, LOCK_EX | LOCK_NB), 0);
            }
            break;
        case There::Link:
            touch(target);
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), sharedPath.constData()), 0);
            break;
        case There::Pipe: ASSERT_EQ(::mkfifo(sharedPath.constData(), 0666), 0); break;
        }
        {
            NobodyHolder first(nobody, name, folder);
            const QString answer = first.answer();
            EXPECT_EQ(answer, QString::fromLatin1(c.answer) + QLatin1Char(' ') + shared) << first.errors().constData();
            if (c.there == There::Nothing) {
                struct stat st {};
                ASSERT_EQ(::lstat(sharedPath.constData(), &st), 0);
                EXPECT_TRUE(S_ISREG(st.st_mode));
                EXPECT_EQ(int(st.st_mode & 07777), 0644) << "other users could not open it";
                EXPECT_EQ(st.st_uid, uid_t(testing_support::AsNobody::kUid));
            }
            if (std::string(c.answer) == "0 1") {
                // The lock is on that very file, which every start of
                // these users meets.
                const int fd = ::open(sharedPath.constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the start holds another file";
                ::close(fd);
            } else if (std::string(c.answer) == "0 0") {
                EXPECT_NE(first.errors(), QByteArray()) << "the start without a lock says nothing";
            }
        }
        if (c.there == There::Link) {
            const int fd = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the link's target was locked";
            ::close(fd);
            EXPECT_TRUE(QFileInfo(shared).isSymLink());
        }
        if (rootFd >= 0) {
            char buf[8] = {};
            EXPECT_EQ(::pread(rootFd, buf, sizeof buf, 0), 4);
            EXPECT_STREQ(buf, "kept") << "another user's file was written";
            ::close(rootFd);
        }
        QFile::remove(shared);
        QFile::remove(QStringLiteral("/tmp/%1-%2.instance").arg(name).arg(testing_support::AsNobody::kUid));
    }
}
