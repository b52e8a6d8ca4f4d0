// System calls made to fail for one file, so that the reasons the platform
// gives for them can be seen. A program of its own: the calls are replaced
// for the whole process.
#include "files.h"
#include "tempdir.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
std::atomic<ino_t> failingInode{0};
std::atomic<int> failingErrno{0};
} // namespace

// Every fstat of the process comes here; the file chosen fails.
extern "C" int fstat(int fd, struct stat* st) noexcept {
    const int r = ::fstatat(fd, "", st, AT_EMPTY_PATH);
    if (r == 0 && failingInode != 0 && st->st_ino == failingInode) {
        errno = failingErrno;
        return -1;
    }
    return r;
}

namespace {

using testing_support::TempDir;

struct FailingFstat {
    FailingFstat(const QString& path, int error) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) throw std::runtime_error("no such file");
        failingErrno = error;
        failingInode = st.st_ino;
    }
    ~FailingFstat() { failingInode = 0; }
    FailingFstat(const FailingFstat&) = delete;
    FailingFstat& operator=(const FailingFstat&) = delete;
};

TEST(Reading, AFileThatCannotBeExaminedGivesTheSystemsReason) {
    TempDir dir;
    dir.write(QStringLiteral("a.txt"), "abc");
    for (const int error : {EIO, EACCES}) {
        FailingFstat fault(dir.file(QStringLiteral("a.txt")), error);
        QString reason;
        EXPECT_FALSE(plat::ReadBytes(dir.file(QStringLiteral("a.txt")), &reason).has_value());
        EXPECT_EQ(reason.toStdString(), plat::SystemReason(error).toStdString());
    }
    EXPECT_EQ(plat::ReadBytes(dir.file(QStringLiteral("a.txt"))), plat::Bytes("abc"));
}

} // namespace
