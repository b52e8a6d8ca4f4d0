#include "exceptions.h"
#include "files.h"
#include "tempdir.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace plat;
using testing_support::TempDir;

TEST(LineList, EveryLineEndIsALineEnd) {
    struct Case { Bytes data; std::vector<Bytes> lines; } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"x\xFF\x81y", {"x\xFF\x81y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(LineList::Split(c.data), c.lines) << c.data;
    EXPECT_EQ(LineList::Join({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(LineList, MissingFileIsEmptyAndSavedFileUsesCrLf) {
    TempDir dir;
    LineList l;
    l.lines = {"old"};
    EXPECT_TRUE(l.LoadFromFile(dir.file("none.txt")));
    EXPECT_EQ(l.Count(), 0);
    dir.write("in.txt", "one\ntwo\rthree");
    ASSERT_TRUE(l.LoadFromFile(dir.file("in.txt")));
    l.SaveToFile(dir.file("in.txt"));
    EXPECT_EQ(dir.read("in.txt"), "one\r\ntwo\r\nthree\r\n");
}

TEST(AtomicSave, AFullDiskLeavesTheOldFileWhole) {
    TempDir dir;
    dir.write("data", "the old contents");
    // A file-size limit makes the write fail the way a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    bool raised = false;
    try {
        SaveBytesAtomic(dir.file("data"), Bytes(4096, 'x'));
    } catch (const EFCreateError& e) {
        raised = true;
        EXPECT_TRUE(e.Message.contains(QStringLiteral("data")));
    }
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(raised);
    EXPECT_EQ(dir.read("data"), "the old contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left behind";
}

TEST(AtomicSave, AnUnwritableFolderNamesTheFile) {
    TempDir dir;
    dir.write("plain", "x");
    try {
        SaveBytesAtomic(dir.file("plain/inside.ini"), "y");
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("inside.ini"))) << e.Message.toStdString();
    }
}
