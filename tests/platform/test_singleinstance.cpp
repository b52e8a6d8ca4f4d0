#include "singleinstance.h"
#include "tempdir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace plat;

TEST(SingleInstance, ASecondHolderIsToldAndAKilledHolderLeavesNothing) {
    testing_support::TempDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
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
    qunsetenv("XDG_RUNTIME_DIR");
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

int folderMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Without a runtime folder the lock lives in a folder of the user's own,
// made for the user alone, never in the shared temporary folder.
TEST(SingleInstance, WithoutARuntimeFolderTheLockIsInTheUsersCacheFolder) {
    testing_support::TempDir home;
    {
        EnvGuard env{{"XDG_RUNTIME_DIR", QString()}, {"XDG_CACHE_HOME", QString()}, {"HOME", home.path()}};
        const QString path = SingleInstance::PathFor(QStringLiteral("TestInstance"));
        EXPECT_EQ(QFileInfo(path).path(), home.file(QStringLiteral(".cache")));
        SingleInstance first(QStringLiteral("TestInstance"));
        EXPECT_EQ(first.LastError(), 0u);
        EXPECT_TRUE(first.Held());
        EXPECT_EQ(folderMode(home.file(QStringLiteral(".cache"))), 0700);
        SingleInstance second(QStringLiteral("TestInstance"));
        EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
    }
    {
        const QString cache = home.file(QStringLiteral("elsewhere/cache"));
        EnvGuard env{{"XDG_RUNTIME_DIR", QString()}, {"XDG_CACHE_HOME", cache}};
        EXPECT_EQ(QFileInfo(SingleInstance::PathFor(QStringLiteral("TestInstance"))).path(), cache);
        SingleInstance first(QStringLiteral("TestInstance"));
        EXPECT_TRUE(first.Held());
        EXPECT_EQ(folderMode(cache), 0700);
        EXPECT_EQ(folderMode(home.file(QStringLiteral("elsewhere"))), 0700);
    }
}

// What someone else put at the lock's place is not used: neither followed
// nor locked, and it never stops a start (the program runs without the lock).
TEST(SingleInstance, ALinkOrAForeignFileAtTheLocksPlaceIsNotUsed) {
    struct Case {
        const char* name;
        bool runtimeFolder;
        bool link;    // a link to a file elsewhere, else a file of another user
        bool dangles; // the link's target does not exist
    } cases[] = {
        {"link in the cache folder", false, true, false},
        {"dangling link in the cache folder", false, true, true},
        {"link in the runtime folder", true, true, false},
        {"foreign file in the cache folder", false, false, false},
        {"foreign file in the runtime folder", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir folder, elsewhere;
        EnvGuard env{{"XDG_RUNTIME_DIR", c.runtimeFolder ? folder.path() : QString()},
                     {"XDG_CACHE_HOME", folder.path()}};
        const QByteArray lock = QFile::encodeName(SingleInstance::PathFor(QStringLiteral("TestInstance")));
        if (!lock.startsWith(QFile::encodeName(folder.path()))) {
            ADD_FAILURE() << "the lock is not in the user's folder: " << lock.constData();
            continue;
        }
        const QString target = elsewhere.file(QStringLiteral("target"));
        int holder = -1;
        if (c.link) {
            if (!c.dangles) elsewhere.write(QStringLiteral("target"), "");
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), lock.constData()), 0);
        } else {
            // Made by another user, open to all, and locked by that user.
            holder = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            ASSERT_GE(holder, 0);
            ::fchmod(holder, 0666);
            if (::fchown(holder, 4242, 4242) != 0) {
                ::close(holder);
                GTEST_SKIP() << "cannot give a file to another user here";
            }
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        {
            SingleInstance instance(QStringLiteral("TestInstance"));
            EXPECT_FALSE(instance.Held());
            EXPECT_NE(instance.LastError(), 0u);
            EXPECT_NE(instance.LastError(), ERROR_ALREADY_EXISTS) << "a start would end here";
        }
        if (c.link) {
            EXPECT_EQ(QFile::exists(target), !c.dangles) << "the link was followed";
            if (!c.dangles) {
                const int fd = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the link's target was locked";
                ::close(fd);
            }
        }
        if (holder >= 0) ::close(holder);
    }
}
