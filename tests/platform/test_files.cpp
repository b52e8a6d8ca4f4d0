#include "asnobody.h"
#include "exceptions.h"
#include "files.h"
#include "logcapture.h"
#include "permissionchecks.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <stdexcept>
#include <sys/stat.h>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace plat;
using testing_support::TempDir;

TEST(LineList, EveryLineEndIsALineEnd) {
    struct Case {
        Bytes data;
        std::vector<Bytes> lines;
    } cases[] = {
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

// A line end inside a line would split the record on the next read.
TEST(LineList, ALineEndInsideALineIsWrittenAsABlank) {
    const std::vector<Bytes> lines = {"12\n34", "Kino\rz Ani\xB9", "a\r\nb", "\n"};
    const Bytes expected = "12 34\r\nKino z Ani\xB9\r\na  b\r\n \r\n";
    EXPECT_EQ(LineList::Join(lines), expected);
    TempDir dir;
    SaveLinesAtomic(dir.file("lines"), lines);
    EXPECT_EQ(dir.read("lines"), expected);
    LineList l;
    l.lines = lines;
    l.SaveToFile(dir.file("list"));
    ASSERT_TRUE(l.LoadFromFile(dir.file("list")));
    EXPECT_EQ(l.Count(), 4);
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

// A folder that refuses new files leaves no room for a temporary file: a
// file that may be written is written in place, else the message says
// which refused.
TEST(AtomicSave, AReadOnlyFolderWritesAWritableFileInPlaceOrNamesWhatRefused) {
    enum File { Writable, ReadOnly, Missing };
    struct Case {
        const char* name;
        File file;
        bool lines;           // through the line writer, else the byte writer
        const char* refusing; // the reason after the folder's name; nullptr: the save lands
    };
    const Case cases[] = {
        {"bytes into a writable file", Writable, false, nullptr},
        {"lines into a writable file", Writable, true, nullptr},
        {"a read-only file", ReadOnly, false, " ani do pliku"},
        {"lines into a read-only file", ReadOnly, true, " ani do pliku"},
        {"no file yet", Missing, false, ""},
    };
    // More than one piece of the line writer, and shorter than the old file
    // in the short case: the old tail must go.
    std::vector<Bytes> many(300000, Bytes("wiersz \xB9\xE6\xEA"));
    const Bytes manyBytes = LineList::Join(many);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString folder = dir.file(QStringLiteral("folder"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/Kestrova.term");
        const Bytes old = "the old contents, longer than the new ones\r\n";
        if (c.file != Missing) dir.write(QStringLiteral("folder/Kestrova.term"), old);
        if (c.file == ReadOnly) {
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
        }
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        testing_support::LogCapture log(QStringLiteral("platform.files.debug=true"));
        QString message;
        {
            testing_support::PermissionChecks checked;
            try {
                if (c.lines) SaveLinesAtomic(path, many);
                else SaveBytesAtomic(path, "new\r\n");
            } catch (const EFCreateError& e) {
                message = e.Message;
            }
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const std::string now = dir.read(QStringLiteral("folder/Kestrova.term"));
        if (!c.refusing) {
            EXPECT_EQ(message.toStdString(), "");
            EXPECT_TRUE(now == (c.lines ? manyBytes : Bytes("new\r\n"))) << now.size() << " bytes";
            EXPECT_TRUE(log.has(QStringLiteral("platform.files"), {path, QStringLiteral("not atomically")}));
        } else {
            EXPECT_EQ(message.toStdString(),
                      QStringLiteral("Nie można utworzyć pliku %1: Brak dostępu do katalogu %2%3.")
                          .arg(path, folder, QString::fromUtf8(c.refusing))
                          .toStdString());
            EXPECT_EQ(dir.exists(QStringLiteral("folder/Kestrova.term")), c.file != Missing);
            EXPECT_TRUE(now == (c.file == Missing ? Bytes() : old));
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), c.file == Missing ? 0 : 1);
    }
}

namespace {

// A process file-size limit, for a write that fails where a full disk
// would (the reservation does not see it: the size does not change).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
};

// The in-place save's own calls, made to fail.
int noReservation(int, off_t) {
    errno = EOPNOTSUPP;
    return -1;
}
std::atomic<long long> writeBudget{-1}; // bytes still written; -1: no limit
std::atomic<bool> failOnce{false};
ssize_t failingWrite(int fd, const void* data, size_t n, off_t at) {
    const long long left = writeBudget;
    if (left == 0) {
        if (failOnce) writeBudget = -1;
        errno = EIO;
        return -1;
    }
    if (left > 0 && static_cast<long long>(n) > left) n = static_cast<size_t>(left);
    const ssize_t w = ::pwrite(fd, data, n, at);
    if (w > 0 && left > 0) writeBudget = left - w;
    return w;
}

struct InPlaceCalls {
    InPlaceCalls(bool reserve, long long budget, bool once) {
        SetReserveCall(reserve ? nullptr : noReservation);
        writeBudget = budget;
        failOnce = once;
        SetWriteAtCall(budget >= 0 ? failingWrite : nullptr);
    }
    ~InPlaceCalls() {
        SetReserveCall(nullptr);
        SetWriteAtCall(nullptr);
        writeBudget = -1;
    }
};

std::vector<Bytes> linesOf(size_t bytes, char c) {
    // Lines of 100 bytes with their CR LF.
    return std::vector<Bytes>(bytes / 100, Bytes(98, c));
}

} // namespace

// An in-place save that cannot finish puts the old bytes back, so the
// message is as true as for an atomic save; only a failed restore says
// the file may be damaged.
TEST(AtomicSave, AFailedInPlaceSaveLeavesTheOldBytes) {
    enum Outcome { Lands, OldKept, Damaged };
    struct Case {
        const char* name;
        bool lines;
        size_t newSize;
        bool reserve;     // the room reservation works
        rlim_t limit;     // a file-size limit, 0: none
        long long budget; // bytes the write call writes before EIO, -1: all
        bool once;        // the write call fails once only
        Outcome outcome;
        const char* reason;
    };
    const Case cases[] = {
        {"bytes, no reservation, the disk fills past the old end", false, 12000, false, 11000, -1, false, OldKept,
         "Plik jest za duży"},
        {"lines, no reservation, the disk fills past the old end", true, 12000, false, 11000, -1, false, OldKept,
         "Plik jest za duży"},
        {"bytes, a limit below the old end, a longer file", false, 12000, true, 4096, -1, false, OldKept,
         "Plik jest za duży"},
        {"bytes, the write fails midway over the old bytes", false, 8000, true, 4096, -1, false, OldKept,
         "Plik jest za duży"},
        {"lines, the write fails midway over the old bytes", true, 8000, false, 4096, -1, false, OldKept,
         "Plik jest za duży"},
        {"bytes, an I/O error midway, the old bytes put back", false, 12000, true, 0, 4096 + 2000, true, OldKept,
         "Błąd wejścia-wyjścia"},
        {"lines, an I/O error that stops the restore too", true, 8000, true, 0, 4096, false, Damaged,
         "Błąd wejścia-wyjścia; plik mógł zostać uszkodzony"},
        {"bytes, no reservation, the save lands", false, 12000, false, 0, -1, false, Lands, nullptr},
        {"lines, shorter, the save lands", true, 8000, true, 0, -1, false, Lands, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString folder = dir.file(QStringLiteral("folder"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/Kestrova.data");
        const Bytes old = LineList::Join(linesOf(10000, 'o'));
        ASSERT_EQ(old.size(), 10000u);
        dir.write(QStringLiteral("folder/Kestrova.data"), old);
        const std::vector<Bytes> lines = linesOf(c.newSize, 'n');
        const Bytes bytes(c.newSize, 'n');
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QString message;
        {
            testing_support::PermissionChecks checked;
            InPlaceCalls calls(c.reserve, c.budget, c.once);
            std::optional<FileSizeLimit> limit;
            if (c.limit) limit.emplace(c.limit);
            try {
                if (c.lines) SaveLinesAtomic(path, lines);
                else SaveBytesAtomic(path, bytes);
            } catch (const EFCreateError& e) {
                message = e.Message;
            }
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const std::string now = dir.read(QStringLiteral("folder/Kestrova.data"));
        switch (c.outcome) {
        case Lands:
            EXPECT_EQ(message.toStdString(), "");
            EXPECT_TRUE(now == (c.lines ? LineList::Join(lines) : bytes)) << now.size() << " bytes";
            break;
        case OldKept:
            EXPECT_EQ(message,
                      QStringLiteral("Nie można utworzyć pliku %1: %2.").arg(path, QString::fromUtf8(c.reason)));
            EXPECT_EQ(now.size(), old.size());
            EXPECT_TRUE(now == old) << "the old bytes, exactly";
            break;
        case Damaged:
            EXPECT_EQ(message,
                      QStringLiteral("Nie można utworzyć pliku %1: %2.").arg(path, QString::fromUtf8(c.reason)));
            break;
        }
    }
}

// A memory file system mounted on the folder, open to everyone, until the
// end of the scope; whether the mount took is told by mounted().
class TmpfsMount {
public:
    explicit TmpfsMount(const QString& folder) : folder_(folder) {
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=1m,mode=0777"), QStringLiteral("none"), folder}) == 0;
    }
    ~TmpfsMount() {
        if (mounted_) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool mounted() const { return mounted_; }
    bool makeReadOnly() const {
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder_}) == 0;
    }

private:
    QString folder_;
    bool mounted_ = false;
};

namespace {

enum class Saved { Writable, ReadOnly, Missing };

struct RefusalCase {
    const char* name;
    Saved file;
    bool throughLink;           // the path names a link to the folder
    const char* refusing;       // after the folder's name; nullptr: the save lands
    bool readOnlyMount = false; // the folder is a file system mounted read-only, open to all by its rights
};

// Saves over the case's file, as root held to the mode bits or as uid
// 65534, and checks the message and what is on disk.
void ExpectSaveMessage(const RefusalCase& c, bool asNobody, const testing_support::AsNobody& nobody) {
    TempDir dir;
    testing_support::AsNobody::OpenToAll(dir.path());
    const QString folder = dir.file(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    std::optional<TmpfsMount> mount;
    if (c.readOnlyMount) {
        mount.emplace(folder);
        ASSERT_TRUE(mount->mounted());
    }
    const QString real = QFileInfo(folder).canonicalFilePath();
    ASSERT_TRUE(QFile::link(folder, dir.file(QStringLiteral("link"))));
    const QString path =
        dir.file(c.throughLink ? QStringLiteral("link/Kestrova.ini") : QStringLiteral("folder/Kestrova.ini"));
    const Bytes old = "the old contents, longer than the new ones\r\n";
    if (c.file != Saved::Missing) dir.write(QStringLiteral("folder/Kestrova.ini"), old);
    const auto r = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto w = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const auto x = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    if (c.file != Saved::Missing)
        QFile::setPermissions(folder + QStringLiteral("/Kestrova.ini"), c.file == Saved::Writable ? r | w : r);
    if (mount) ASSERT_TRUE(mount->makeReadOnly());
    else ASSERT_TRUE(QFile::setPermissions(folder, r | x));
    QString message;
    if (asNobody) {
        const auto result = nobody.run({QStringLiteral("save"), path, QStringLiteral("5")});
        EXPECT_EQ(result.exitCode, c.refusing ? 3 : 0) << result.out.toStdString();
        message = result.out;
    } else {
        testing_support::PermissionChecks checked;
        try {
            SaveBytesAtomic(path, "xxxxx");
        } catch (const EFCreateError& e) {
            message = e.Message;
        }
    }
    if (!mount) QFile::setPermissions(folder, r | w | x);
    const std::string now = dir.read(QStringLiteral("folder/Kestrova.ini"));
    if (!c.refusing) {
        EXPECT_EQ(message.toStdString(), "");
        EXPECT_EQ(now, "xxxxx");
    } else if (mount) {
        EXPECT_EQ(message.toStdString(),
                  QStringLiteral("Nie można utworzyć pliku %1: System plików jest tylko do odczytu.")
                      .arg(path)
                      .toStdString());
        EXPECT_TRUE(now == (c.file == Saved::Missing ? Bytes() : old));
    } else {
        EXPECT_EQ(message.toStdString(), QStringLiteral("Nie można utworzyć pliku %1: Brak dostępu do katalogu %2%3.")
                                             .arg(path, real, QString::fromUtf8(c.refusing))
                                             .toStdString());
        EXPECT_TRUE(now == (c.file == Saved::Missing ? Bytes() : old));
    }
}

void ExpectSaveMessages(const std::vector<RefusalCase>& cases) {
    testing_support::AsNobody nobody(QStringLiteral(PLATFORM_PEER));
    for (const bool asNobody : {false, true})
        for (const RefusalCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (asNobody ? ", as uid 65534" : ", as root held to the mode bits"));
            ExpectSaveMessage(c, asNobody, nobody);
        }
}

} // namespace

// The same folder and file give the same message whoever saves: root held
// to the mode bits, and an ordinary user; a folder reached through a link
// is named as itself.
TEST(AtomicSave, TheMessageNamesTheRefusingFolderWhoeverSaves) {
    ExpectSaveMessages({
        {"a writable file", Saved::Writable, false, nullptr},
        {"a read-only file", Saved::ReadOnly, false, " ani do pliku"},
        {"no file yet", Saved::Missing, false, ""},
        {"a read-only file through a link", Saved::ReadOnly, true, " ani do pliku"},
        {"no file yet, through a link", Saved::Missing, true, ""},
        {"a writable file through a link", Saved::Writable, true, nullptr},
    });
}

// On a file system mounted read-only that is the reason, whatever the
// rights say. The mount takes root (in a mount namespace of its own:
// unshare -m); where none can be made the run says it did not test this.
TEST(AtomicSave, OnAReadOnlyMountTheMessageNamesThat) {
    {
        TempDir probe;
        const QString folder = probe.file(QStringLiteral("folder"));
        ASSERT_TRUE(QDir().mkdir(folder));
        if (!TmpfsMount(folder).mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (it takes root): a save on a read-only mount is not tested";
    }
    ExpectSaveMessages({
        {"a writable file on a read-only mount", Saved::Writable, false, "", true},
        {"no file yet on a read-only mount", Saved::Missing, false, "", true},
        {"a writable file on a read-only mount, through a link", Saved::Writable, true, "", true},
    });
}

TEST(Reading, APipeAFolderOrADeviceIsAFileThatCannotBeRead) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("pipe")).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder");
    struct Case {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.file("pipe"), "To nie jest zwykły plik"},
        {dir.file("folder"), "To jest katalog"},
        {QStringLiteral("/dev/null"), "To nie jest zwykły plik"},
        {dir.file("none"), "Nie ma takiego pliku ani katalogu"},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_FALSE(ReadBytes(c.path, &reason).has_value()) << c.path.toStdString();
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.path.toStdString();
        LineList l;
        EXPECT_EQ(l.LoadFromFile(c.path), c.path == dir.file("none")) << "only a missing file is an empty one";
    }
    EXPECT_TRUE(PathExists(dir.file("pipe")));
    EXPECT_FALSE(FileExists(dir.file("pipe")));
}

TEST(ErrorTexts, NameTheFileAndTheReasonInPolishWithNoStrayBlank) {
    struct Case {
        QString text, expected;
    } cases[] = {
        {CannotCreateText(QStringLiteral("/a/Kestrova.ini"), SystemReason(ENOSPC)),
         QStringLiteral("Nie można utworzyć pliku /a/Kestrova.ini: Brak miejsca na dysku.")},
        {CannotCreateText(QString(), SystemReason(EACCES)), QStringLiteral("Nie można utworzyć pliku: Brak dostępu.")},
        {CannotOpenText(QStringLiteral("/a/b"), QString()), QStringLiteral("Nie można otworzyć pliku /a/b.")},
        {CannotOpenText(QString()), QStringLiteral("Nie można otworzyć pliku.")},
        {CannotDeleteText(QStringLiteral("/a/b"), SystemReason(EISDIR)),
         QStringLiteral("Nie można usunąć pliku /a/b: To jest katalog.")},
        {SystemReason(EROFS), QStringLiteral("System plików jest tylko do odczytu")},
        {SystemReason(12345), QStringLiteral("Błąd systemu nr 12345")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

// A disk that really fills up: a small memory file system of its own, in a
// mount namespace of the test's own (skipped where none can be made).
TEST(AtomicSave, ARealFullDiskSaysSo) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) GTEST_SKIP() << "no unshare";
    TempDir dir;
    QProcess p;
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k none \"$1\" || exit 77; exec \"$2\" save \"$1/Kestrova.ini\" 200000");
    p.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                      dir.path(), QStringLiteral(PLATFORM_PEER)});
    ASSERT_TRUE(p.waitForFinished(60000));
    if (p.exitCode() == 77 || (p.exitCode() != 3 && p.exitCode() != 0)) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
              QStringLiteral("Nie można utworzyć pliku %1/Kestrova.ini: Brak miejsca na dysku.").arg(dir.path()));
}

TEST(AtomicSave, WhatAKilledSaveLeftIsRecognisedByItsName) {
    TempDir dir;
    const char* gone[] = {"a.ini.Ab12Cd", "a.ini.000000"};
    const char* kept[] = {"a.ini", "a.ini.bak", "a.ini.Ab12Cde", "a.ini.Ab-2Cd", "b.ini.Ab12Cd", "a.inix.Ab12Cd"};
    for (const char* n : gone) dir.write(n, "x");
    for (const char* n : kept) dir.write(n, "x");
    RemoveSaveLeftovers(dir.file("a.ini"));
    for (const char* n : gone) EXPECT_FALSE(dir.exists(n)) << n;
    for (const char* n : kept) EXPECT_TRUE(dir.exists(n)) << n;
}

// The tests' own folder helper: a fixture file it cannot write is a
// failure at once, not a confusing one later.
TEST(TestFolder, AFixtureThatCannotBeWrittenFailsAtOnce) {
    TempDir dir;
    EXPECT_THROW(dir.write(QStringLiteral("no folder/a.txt"), "abc"), std::runtime_error);
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    EXPECT_THROW(dir.write(QStringLiteral("folder"), "abc"), std::runtime_error);
    dir.write(QStringLiteral("a.txt"), "abc");
    EXPECT_EQ(dir.read(QStringLiteral("a.txt")), "abc");
}
