#include "singleinstance.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
    testing_support::TempDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    QProcess holder;
    holder.start(QStringLiteral(PLATFORM_PEER), {QStringLiteral("hold"), QStringLiteral("TestInstance")});
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    EXPECT_EQ(holder.readAll().trimmed(), "0");
    {
        SingleInstance second(QStringLiteral("TestInstance"));
        EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(second.Held());
        SingleInstance other(QStringLiteral("OtherName"));
        EXPECT_EQ(other.LastError(), 0u);
    }
    holder.kill(); // no chance to clean up
    ASSERT_TRUE(holder.waitForFinished(20000));
    SingleInstance third(QStringLiteral("TestInstance"));
    EXPECT_EQ(third.LastError(), 0u);
    EXPECT_TRUE(third.Held());
    third.Close();
    SingleInstance fourth(QStringLiteral("TestInstance"));
    EXPECT_EQ(fourth.LastError(), 0u);
    qputenv("HOME", oldHome);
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
// environment of one start says: the runtime and cache variables of a
// desktop session and of a shell differ, the home does not.
TEST(SingleInstance, EveryStartOfTheUserFindsTheLockInTheHomesCacheFolder) {
    testing_support::TempDir home, runtime;
    ASSERT_EQ(::symlink("/no/such/target", QFile::encodeName(runtime.file(QStringLiteral("dangling"))).constData()), 0);
    runtime.write(QStringLiteral("file"), "");
    QDir(runtime.path()).mkdir(QStringLiteral("good"));
    QDir(runtime.path()).mkdir(QStringLiteral("foreign"));
    ASSERT_EQ(::chown(QFile::encodeName(runtime.file(QStringLiteral("foreign"))).constData(), 4242, 4242), 0);
    const QString lock = home.file(QStringLiteral(".cache/TestInstance-%1.instance").arg(::geteuid()));
    struct Case {
        const char* name;
        QString runtime, cache; // null: unset
    } cases[] = {
        {"unset", QString(), QString()},
        {"a good folder", runtime.file(QStringLiteral("good")), QString()},
        {"a missing folder", runtime.file(QStringLiteral("missing/user")), QString()},
        {"a plain file", runtime.file(QStringLiteral("file")), QString()},
        {"a dangling link", runtime.file(QStringLiteral("dangling")), QString()},
        {"another user's folder", runtime.file(QStringLiteral("foreign")), QString()},
        {"a cache variable of the session", runtime.file(QStringLiteral("good")), runtime.file(QStringLiteral("good"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder is another start with this environment; the second
        // start has neither variable, as a shell after su - may.
        QProcess holder;
        {
            EnvGuard env{{"HOME", home.path()}, {"XDG_RUNTIME_DIR", c.runtime}, {"XDG_CACHE_HOME", c.cache}};
            EXPECT_EQ(SingleInstance::PathFor(QStringLiteral("TestInstance")), lock);
            holder.start(QStringLiteral(PLATFORM_PEER), {QStringLiteral("hold"), QStringLiteral("TestInstance")});
            ASSERT_TRUE(holder.waitForReadyRead(20000));
        }
        EXPECT_EQ(holder.readAll().trimmed(), "0");
        {
            EnvGuard env{{"HOME", home.path()}, {"XDG_RUNTIME_DIR", QString()}, {"XDG_CACHE_HOME", QString()}};
            SingleInstance second(QStringLiteral("TestInstance"));
            EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
            EXPECT_EQ(second.Path(), lock);
        }
        holder.kill();
        holder.waitForFinished(20000);
    }
    // The cache folder was made, for the user alone.
    EXPECT_EQ(folderMode(home.file(QStringLiteral(".cache"))), 0700);
}

// $HOME counts only when it is a folder of the user's own; else the home
// the user database gives, as for a start without the variable.
TEST(SingleInstance, AHomeVariableNotOfTheUsersOwnGivesWayToTheUserDatabase) {
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    const QString database =
        QFile::decodeName(pw->pw_dir) + QStringLiteral("/.cache/TestInstance-%1.instance").arg(::geteuid());
    testing_support::TempDir foreign;
    ASSERT_EQ(::chown(QFile::encodeName(foreign.path()).constData(), 4242, 4242), 0);
    for (const QString& home :
         {QString(), QString(""), QStringLiteral("relative/home"), foreign.path(), QStringLiteral("/no/such/home")}) {
        SCOPED_TRACE(home.toStdString());
        EnvGuard env{{"HOME", home}};
        EXPECT_EQ(SingleInstance::PathFor(QStringLiteral("TestInstance")), database);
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
    } cases[] = {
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
        EnvGuard env{{"HOME", home.path()}, {"XDG_RUNTIME_DIR", QString()}};
        const QString lock = SingleInstance::PathFor(name);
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
            SingleInstance first(name);
            if (c.tmpRefused) {
                EXPECT_FALSE(first.Held());
                EXPECT_NE(first.LastError(), 0u);
                EXPECT_NE(first.LastError(), ERROR_ALREADY_EXISTS) << "a start would end here";
            } else {
                EXPECT_TRUE(first.Held());
                EXPECT_EQ(first.Path(), tmpLock);
                SingleInstance second(name);
                EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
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
