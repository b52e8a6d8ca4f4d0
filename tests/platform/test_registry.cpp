/*
 * Tests TRegistry and RegistryStore, which keep each root key as a REGEDIT4 text file in the
 * fixture's store folder. Most tests write through a TRegistry (set RootKey, OpenKey, then
 * Write*), then check either the raw file text or what a second TRegistry reads back. Others check
 * the error rules: wrong types, malformed or hand-written files, names and depths beyond the
 * limits, store paths that are not regular files, and locks that fail or stay busy. In each of
 * these the file must keep its bytes. Peer processes started from PLATFORM_PEER supply concurrent
 * writers, a lock holder and a user without rights. Tests that change the lock settings put them
 * back through LockSettings when they end.
 */
#include "asnobody.h"
#include "exceptions.h"
#include "files.h"
#include "permissionchecks.h"
#include "registry.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <QProcess>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace plat;
using testing_support::TempDir;

namespace {

// Each test gets its own TempRegistry, and store names the folder the hive files live in.
class Registry : public ::testing::Test {
protected:
    // Opens the key with creation allowed. A failed OpenKey is only recorded as a test failure,
    // and the TRegistry is returned anyway, so callers go on with it.
    TRegistry open(HKEY root, const QString& key) {
        TRegistry r;
        r.RootKey = root;
        EXPECT_TRUE(r.OpenKey(key, true));
        return r;
    }
    testing_support::TempRegistry registry;
    // Binds to a member of registry, so it must stay declared after registry: members are
    // initialised in declaration order.
    TempDir& store = registry.store;
};

TEST_F(Registry, EveryValueTypeSurvivesTheFile) {
    {
        TRegistry r = open(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Test\\Deep"));
        r.WriteString(QStringLiteral("text"), QStringLiteral("C:\\path \"quoted\" zażółć"));
        r.WriteExpandString(QStringLiteral("expand"), QStringLiteral("%SystemRoot%\\x"));
        r.WriteInteger(QStringLiteral("number"), -2);
        const unsigned char bin[] = {0x00, 0xAA, 0xBB, 0xCC};
        r.WriteBinaryData(QStringLiteral("binary"), bin, 4);
        // An empty value name addresses the key's default value; it is read back below through
        // ReadString(QString()).
        r.WriteString(QString(), QStringLiteral("default"));
    }
    const QString file = RegistryStore::FileFor(HKEY_CURRENT_USER);
    const auto text = store.read(QStringLiteral("HKEY_CURRENT_USER.reg"));
    // rfind with start position 0 only matches at the very beginning, so this checks that the file
    // opens with the header line.
    EXPECT_EQ(text.rfind("REGEDIT4\r\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Test\\Deep]"), std::string::npos);
    // -2 as a 32-bit two's-complement number is 0xfffffffe, which must appear as eight lowercase
    // hex digits after dword:.
    EXPECT_NE(text.find("\"number\"=dword:fffffffe"), std::string::npos);
    EXPECT_NE(text.find("\"binary\"=hex:00,aa,bb,cc"), std::string::npos);

    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    // The path differs from the one written in every letter's case and is opened without creation,
    // so the test only passes if lookup ignores case.
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\SOFTWARE\\test\\deep"), false)) << "keys are found without regard to case";
    EXPECT_EQ(r.ReadString(QStringLiteral("TEXT")), QStringLiteral("C:\\path \"quoted\" zażółć"));
    EXPECT_EQ(r.GetDataType(QStringLiteral("expand")), rdExpandString);
    EXPECT_EQ(r.ReadString(QStringLiteral("expand")), QStringLiteral("%SystemRoot%\\x"));
    EXPECT_EQ(r.ReadInteger(QStringLiteral("number")), -2);
    unsigned char buf[4] = {};
    // ReadBinaryData returns the number of bytes it copied: all four written above.
    EXPECT_EQ(r.ReadBinaryData(QStringLiteral("binary"), buf, 4), 4);
    EXPECT_EQ(buf[1], 0xAA);
    EXPECT_EQ(r.ReadString(QString()), QStringLiteral("default"));
    EXPECT_TRUE(r.KeyExists(QStringLiteral("\\Software\\Test")));
    // Deep was created without children, so its list of subkeys is empty.
    EXPECT_EQ(r.GetKeyNames(), QStringList());
}

TEST_F(Registry, WrongTypesAndMissingValues) {
    TRegistry r = open(HKEY_CURRENT_USER, QStringLiteral("\\K"));
    r.WriteInteger(QStringLiteral("n"), 4);
    r.WriteString(QStringLiteral("s"), QStringLiteral("x"));
    const unsigned char big[6] = {};
    r.WriteBinaryData(QStringLiteral("b"), big, 6);
    // Returns an empty string when the expected message is thrown, "no error" when nothing is
    // thrown, and otherwise the actual message. A failing EXPECT_EQ therefore prints what was
    // really raised.
    auto raises = [](const std::function<void()>& f, const QString& text) {
        try {
            f();
            return QStringLiteral("no error");
        } catch (const ERegistryException& e) {
            return e.Message == text ? QString() : e.Message;
        }
    };
    unsigned char buf[4];
    EXPECT_EQ(raises([&] { r.ReadString(QStringLiteral("n")); }, QStringLiteral("Invalid data type for 'n'")),
              QString());
    EXPECT_EQ(raises([&] { r.ReadInteger(QStringLiteral("s")); }, QStringLiteral("Invalid data type for 's'")),
              QString());
    // A missing value is an error for ReadInteger, while ReadString and ReadBinaryData return an
    // empty string and 0 for the same name further down.
    EXPECT_EQ(raises([&] { r.ReadInteger(QStringLiteral("none")); },
                     QStringLiteral("Nie można odczytać danych wartości 'none'")),
              QString());
    // The binary value holds six bytes but the buffer takes four; the test expects this to be
    // reported as a data type error.
    EXPECT_EQ(
        raises([&] { r.ReadBinaryData(QStringLiteral("b"), buf, 4); }, QStringLiteral("Invalid data type for 'b'")),
        QString());
    EXPECT_EQ(
        raises([&] { r.ReadBinaryData(QStringLiteral("n"), buf, 4); }, QStringLiteral("Invalid data type for 'n'")),
        QString());
    EXPECT_EQ(r.ReadString(QStringLiteral("none")), QString());
    EXPECT_EQ(r.ReadBinaryData(QStringLiteral("none"), buf, 4), 0);
    // The one-character string "x" counts 2 bytes, so the size includes a terminating character. A
    // missing value gives -1.
    EXPECT_EQ(r.GetDataSize(QStringLiteral("s")), 2);
    EXPECT_EQ(r.GetDataSize(QStringLiteral("none")), -1);
    // Value names match without regard to case: "S" deletes "s", and a second delete of an absent
    // value returns false.
    EXPECT_TRUE(r.DeleteValue(QStringLiteral("S")));
    EXPECT_FALSE(r.ValueExists(QStringLiteral("s")));
    EXPECT_FALSE(r.DeleteValue(QStringLiteral("s")));
}

// Keys opened under HKEY_CLASSES_ROOT must appear under HKEY_LOCAL_MACHINE\SOFTWARE\Classes, and
// no current-user file may be created.
TEST_F(Registry, ClassesRootLivesInLocalMachineAndKeysDeleteWithSubkeys) {
    TRegistry r = open(HKEY_CLASSES_ROOT, QStringLiteral("\\.bmp\\ShellNew"));
    r.WriteString(QStringLiteral("x"), QStringLiteral("1"));
    TRegistry m;
    m.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_TRUE(m.KeyExists(QStringLiteral("\\SOFTWARE\\Classes\\.bmp\\ShellNew")));
    EXPECT_FALSE(QFile::exists(RegistryStore::FileFor(HKEY_CURRENT_USER)));
    TRegistry c;
    c.RootKey = HKEY_CLASSES_ROOT;
    // Deleting .bmp also removes its ShellNew subkey, while the parent Classes key stays.
    EXPECT_TRUE(c.DeleteKey(QStringLiteral("\\.bmp")));
    EXPECT_FALSE(m.KeyExists(QStringLiteral("\\SOFTWARE\\Classes\\.bmp\\ShellNew")));
    EXPECT_TRUE(m.KeyExists(QStringLiteral("\\SOFTWARE\\Classes")));
}

TEST_F(Registry, AReadOnlyRootRefusesCreationAndWrites) {
    {
        TRegistry r = open(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\K"));
        r.WriteInteger(QStringLiteral("v"), 1);
    }
    const QString file = RegistryStore::FileFor(HKEY_LOCAL_MACHINE);
    // Leaves only read permission on the local-machine file, so every change below must fail
    // without touching it.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser);
    const auto before = store.read(QStringLiteral("HKEY_LOCAL_MACHINE.reg"));
    TRegistry r;
    r.RootKey = HKEY_LOCAL_MACHINE;
    // With the file read-only, opening with creation is refused even though the key already
    // exists; opening without creation still succeeds.
    EXPECT_FALSE(r.OpenKey(QStringLiteral("\\Software\\K"), true));
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\K"), false));
    EXPECT_EQ(r.ReadInteger(QStringLiteral("v")), 1);
    // A write throws, while DeleteValue reports refusal as false; the byte comparison that follows
    // confirms neither touched the file.
    EXPECT_THROW(r.WriteInteger(QStringLiteral("v"), 2), ERegistryException);
    EXPECT_FALSE(r.DeleteValue(QStringLiteral("v")));
    EXPECT_EQ(store.read(QStringLiteral("HKEY_LOCAL_MACHINE.reg")), before);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(Registry, AMalformedFileNamesFileAndLineAndIsNeverOverwritten) {
    // Each case pairs a broken file with the line the message must name. The cases are: no header,
    // non-hex dword digits, a dword of nine hex digits (0x100000000 overflows 32 bits), a value
    // before any key, a key under another root, and an unterminated string.
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"not a registry file\r\n", "wiersz 1"},
        {"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=dword:zz\r\n", "wiersz 4"},
        {"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=dword:100000000\r\n", "wiersz 4"},
        {"REGEDIT4\r\n\"v\"=\"x\"\r\n", "wiersz 2"},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n", "wiersz 2"},
        {"REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"unterminated\r\n", "wiersz 3"},
    };
    for (const Case& c : cases) {
        store.write(QStringLiteral("HKEY_CURRENT_USER.reg"), c.text);
        TRegistry r;
        r.RootKey = HKEY_CURRENT_USER;
        try {
            // The error may come from OpenKey or from the write that forces a save; the one catch
            // accepts either.
            r.OpenKey(QStringLiteral("\\A"), true);
            r.WriteString(QStringLiteral("w"), QStringLiteral("x"));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ERegistryException& e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("HKEY_CURRENT_USER.reg")) &&
                        e.Message.contains(QString::fromLatin1(c.line)) &&
                        e.Message.contains(QStringLiteral("nie jest poprawnym tekstem REGEDIT4")))
                << e.Message.toStdString();
        }
        // A file that failed to parse must keep its exact bytes after the failed write.
        EXPECT_EQ(store.read(QStringLiteral("HKEY_CURRENT_USER.reg")), c.text);
    }
}

// Hand-written input: LF line endings, a comment line, @ for the default value, hex data continued
// after a trailing backslash onto an indented line, hex(2) data and a hex(7) value.
TEST_F(Registry, HandEditedFilesAreRead) {
    store.write(QStringLiteral("HKEY_CURRENT_USER.reg"),
                "REGEDIT4\n; comment\n\n[HKEY_CURRENT_USER\\A\\B]\n@=\"def\"\n\"long\"=hex:01,02,\\\n  03,04\n"
                "\"e\"=hex(2):25,00\n\"m\"=hex(7):61,00,00\n");
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\a\\b"), false));
    EXPECT_EQ(r.ReadString(QString()), QStringLiteral("def"));
    EXPECT_EQ(r.ReadRaw(QStringLiteral("long")), Bytes("\x01\x02\x03\x04", 4));
    EXPECT_EQ(r.ReadString(QStringLiteral("e")), QStringLiteral("%"));
    // hex(7) is not a type the reader converts, so it reports rdUnknown, but the raw bytes are
    // kept.
    EXPECT_EQ(r.GetDataType(QStringLiteral("m")), rdUnknown);
    r.WriteInteger(QStringLiteral("n"), 1); // rewriting keeps what it does not know
    EXPECT_EQ(r.ReadRaw(QStringLiteral("m")), Bytes("a\0\0", 3));
    // The parent A exists because the key A\B was read from the file.
    EXPECT_TRUE(r.KeyExists(QStringLiteral("\\A")));
}

// Four peers each write perWriter integers named w<writer>_<i> with value i into the same
// current-user file. All 4 * 40 = 160 values must survive, so concurrent saves may not drop each
// other's values.
TEST_F(Registry, TwoProgramsWritingAtOnceLoseNothing) {
    const int perWriter = 40;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < 4; ++w) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(PLATFORM_PEER),
                 {QStringLiteral("write"), QStringLiteral("w%1_").arg(w), QString::number(perWriter)});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        // Each peer gets two minutes; a peer that hangs fails here instead of blocking the test.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Peers"), false));
    EXPECT_EQ(r.GetValueNames().size(), 4 * perWriter);
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < perWriter; ++i) EXPECT_EQ(r.ReadInteger(QStringLiteral("w%1_%2").arg(w).arg(i)), i);
}

// Only the value named Kestrova under the Run key is mirrored: writing Other leaves no autostart
// entry. The path with a space is quoted in Exec, and deleting the value removes the entry.
TEST_F(Registry, TheRunValueIsMirroredToAnAutostartEntry) {
    const QString entry = RegistryStore::AutostartEntryPath();
    TRegistry r = open(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
    r.WriteString(QStringLiteral("Other"), QStringLiteral("/bin/other"));
    EXPECT_FALSE(QFile::exists(entry));
    r.WriteString(QStringLiteral("Kestrova"), QStringLiteral("/opt/my apps/Kestrova"));
    ASSERT_TRUE(QFile::exists(entry));
    QFile f(entry);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/my apps/Kestrova\"\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=kestrova\n"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    r.DeleteValue(QStringLiteral("Kestrova"));
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(Registry, ARunValueTheEntryCannotHoldLeavesNoEntry) {
    const QString entry = RegistryStore::AutostartEntryPath();
    TRegistry r = open(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
    r.WriteString(QStringLiteral("Kestrova"), QStringLiteral("/opt/Kestrova"));
    ASSERT_TRUE(QFile::exists(entry));
    // An old entry would start a program the value no longer names.
    r.WriteString(QStringLiteral("Kestrova"), QStringLiteral("/opt/a\001b/Kestrova"));
    // A path holding \001 cannot be written into an Exec line, so the entry that named the old
    // path is removed instead.
    EXPECT_FALSE(QFile::exists(entry));
    // A carriage return can be escaped, so the entry comes back with \r written as two characters
    // and no raw CR in the file.
    r.WriteString(QStringLiteral("Kestrova"), QStringLiteral("/opt/a\rb/Kestrova"));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("\nExec=\"/opt/a\\rb/Kestrova\"\n")) << text.toStdString();
    EXPECT_FALSE(text.contains('\r'));
}

TEST_F(Registry, NamesWithControlCharactersAreRefusedBeforeAnythingIsWritten) {
    {
        TRegistry r = open(HKEY_CURRENT_USER, QStringLiteral("\\K"));
        r.WriteString(QStringLiteral("v"), QStringLiteral("1"));
    }
    const auto before = store.read(QStringLiteral("HKEY_CURRENT_USER.reg"));
    // Carriage return, line feed, NUL, tab, 0x1F and a trailing CRLF: each must be refused both as
    // a value name and as a key name.
    const QString bad[] = {
        QStringLiteral("a\rb"),      QStringLiteral("a\nb"), QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
        QStringLiteral("tab\there"), QString(QChar(0x1F)),   QStringLiteral("end\r\n")};
    for (const QString& name : bad) {
        TRegistry r;
        r.RootKey = HKEY_CURRENT_USER;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\K"), false));
        EXPECT_THROW(r.WriteString(name, QStringLiteral("x")), ERegistryException) << name.toStdString();
        EXPECT_THROW(r.WriteInteger(name, 1), ERegistryException);
        // A bad key name in the middle of a path is refused before the DefaultIcon subkey or the
        // bad key itself is created.
        EXPECT_THROW(r.OpenKey(QStringLiteral("\\K\\") + name + QStringLiteral("\\DefaultIcon"), true),
                     ERegistryException);
        EXPECT_FALSE(r.KeyExists(QStringLiteral("\\K\\") + name));
        EXPECT_EQ(store.read(QStringLiteral("HKEY_CURRENT_USER.reg")), before) << name.toStdString();
    }
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\K"), false));
    EXPECT_EQ(r.ReadString(QStringLiteral("v")), QStringLiteral("1"));
}

TEST_F(Registry, KeyDepthAndNameLengthsFollowTheRegistryLimits) {
    // Builds a path of levels one-letter segments whose last segment is nameLength letters long;
    // for example, path(3, 4) gives \k\k\kkkk.
    auto path = [](int levels, int nameLength) {
        QString p;
        for (int i = 0; i < levels; ++i)
            p += QLatin1Char('\\') + QString(i == levels - 1 ? nameLength : 1, QLatin1Char('k'));
        return p;
    };
    struct Case {
        int levels, keyName, valueName;
        bool stored;
    } cases[] = {
        {512, 1, 1, true},  {513, 1, 1, false},  {1, 255, 1, true},
        {1, 256, 1, false}, {1, 1, 16383, true}, {1, 1, 16384, false},
    };
    for (const Case& c : cases) {
        const auto before = store.read(QStringLiteral("HKEY_CURRENT_USER.reg"));
        // stored becomes true only when OpenKey succeeded and the write returned. A false from
        // OpenKey and a thrown exception both count as refused.
        bool stored = false;
        try {
            TRegistry r;
            r.RootKey = HKEY_CURRENT_USER;
            if (r.OpenKey(path(c.levels, c.keyName), true)) {
                r.WriteInteger(QString(c.valueName, QLatin1Char('v')), 1);
                stored = true;
            }
        } catch (const ERegistryException&) {}
        EXPECT_EQ(stored, c.stored) << c.levels << " " << c.keyName << " " << c.valueName;
        if (!c.stored) {
            // A refused key leaves the file as it was; beside a refused value name
            // only the key it was to go under is there.
            const auto after = store.read(QStringLiteral("HKEY_CURRENT_USER.reg"));
            // No dword in the file means the value never reached it.
            EXPECT_EQ(after.find("dword"), std::string::npos);
            if (c.valueName <= 16383) {
                EXPECT_EQ(after, before);
            }
        }
        // Removing the file makes each case start from an empty store.
        QFile::remove(RegistryStore::FileFor(HKEY_CURRENT_USER));
    }
}

TEST_F(Registry, AHandWrittenKeyBeyondTheLimitsIsAnErrorNotAGrowingFile) {
    std::string deep = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER";
    for (int i = 0; i < 1000; ++i) deep += "\\a";
    deep += "]\r\n\"v\"=\"x\"\r\n";
    store.write(QStringLiteral("HKEY_CURRENT_USER.reg"), deep);
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    try {
        r.OpenKey(QStringLiteral("\\Other"), true);
        r.WriteInteger(QStringLiteral("n"), 1);
        ADD_FAILURE() << "no error";
    } catch (const ERegistryParseError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("wiersz 3"))) << e.Message.toStdString();
    }
    // Opening another key and writing a value must still fail on the broken file, and the file
    // must keep its bytes.
    EXPECT_EQ(store.read(QStringLiteral("HKEY_CURRENT_USER.reg")), deep);
}

TEST_F(Registry, ACommentEndingInABackslashHidesNothing) {
    // Two comment lines end in a backslash, one of them indented. If either continued onto the
    // next line it would swallow v or w, and the count of 2 values would fail.
    store.write(QStringLiteral("HKEY_CURRENT_USER.reg"),
                "REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n; \"old\"=hex:01,\\\r\n\"v\"=\"seen\"\r\n"
                "  ;x=hex \\\r\n\"w\"=dword:00000002\r\n");
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\A"), false));
    EXPECT_EQ(r.ReadString(QStringLiteral("v")), QStringLiteral("seen"));
    EXPECT_EQ(r.ReadInteger(QStringLiteral("w")), 2);
    EXPECT_EQ(r.GetValueNames().size(), 2);
}

TEST_F(Registry, TheParsedFileIsKeptOnlyWhileTheFileIsTheSame) {
    {
        TRegistry r = open(HKEY_CURRENT_USER, QStringLiteral("\\A"));
        r.WriteString(QStringLiteral("v"), QStringLiteral("one"));
    }
    const auto first = RegistryStore::Load(HKEY_CURRENT_USER);
    // Two loads with no change to the file in between must compare equal.
    EXPECT_EQ(RegistryStore::Load(HKEY_CURRENT_USER), first) << "an unchanged file is not parsed again";
    const QString file = RegistryStore::FileFor(HKEY_CURRENT_USER);
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    auto text = store.read(QStringLiteral("HKEY_CURRENT_USER.reg"));
    auto at = text.find("one");
    ASSERT_NE(at, std::string::npos);

    // Changed in place, same size: only the modification time tells.
    text.replace(at, 3, "two");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Keeps the access time and moves the modification time by one nanosecond, wrapping at 1e9, so
    // 999999999 becomes 0, which still differs. Size and inode stay the same, so only this time
    // can reveal the in-place change.
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\A"), false));
    EXPECT_EQ(r.ReadString(QStringLiteral("v")), QStringLiteral("two"));

    // Replaced by another file of the same size and time: the inode tells.
    text.replace(at, 3, "six");
    // new.reg has the same size, gets the hive's times and is renamed over it. Only the inode
    // differs, and the next read must still see "six".
    store.write(QStringLiteral("new.reg"), text);
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    const QByteArray other = QFile::encodeName(store.file(QStringLiteral("new.reg")));
    timespec same[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, other.constData(), same, 0), 0);
    ASSERT_EQ(::rename(other.constData(), name.constData()), 0);
    EXPECT_EQ(r.ReadString(QStringLiteral("v")), QStringLiteral("six"));

    // Our own write is seen at once.
    r.WriteString(QStringLiteral("v"), QStringLiteral("seven"));
    EXPECT_EQ(r.ReadString(QStringLiteral("v")), QStringLiteral("seven"));
    // The write also reaches the file on disk, not only the object that read it.
    EXPECT_NE(store.read(QStringLiteral("HKEY_CURRENT_USER.reg")).find("seven"), std::string::npos);
}

TEST_F(Registry, AStoreFileThatIsNoFileIsAnErrorAndNeverWaits) {
    const QString file = RegistryStore::FileFor(HKEY_CURRENT_USER);
    QDir().mkpath(RegistryStore::Directory());
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(file)); }},
    };
    for (const Case& c : cases) {
        // make uses ASSERT inside a lambda; a fatal failure there returns from the lambda only, so
        // the loop goes on.
        c.make();
        TRegistry r;
        r.RootKey = HKEY_CURRENT_USER;
        try {
            r.OpenKey(QStringLiteral("\\A"), false);
            ADD_FAILURE() << "no error for a " << c.what;
        } catch (const ERegistryException& e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Nie można odczytać pliku rejestru")))
                << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains(QStringLiteral("HKEY_CURRENT_USER.reg")));
        }
        // Opening with creation must fail too, rather than putting a regular file in place of the
        // pipe or folder.
        EXPECT_THROW(r.OpenKey(QStringLiteral("\\A"), true), ERegistryException);
        QFileInfo fi(file);
        EXPECT_FALSE(fi.isFile()) << "a " << c.what << " is never replaced";
        // Both calls run because only one applies: remove takes the pipe, rmdir takes the folder.
        QFile::remove(file);
        QDir().rmdir(file);
    }
}

TEST_F(Registry, WhatAKilledSaveLeftBesideTheStoreIsRemoved) {
    QDir().mkpath(RegistryStore::Directory());
    QDir().mkpath(store.file(QStringLiteral("windows/system")));
    QDir().mkpath(registry.config.file(QStringLiteral("autostart")));
    store.write(QStringLiteral("HKEY_CURRENT_USER.reg"), "REGEDIT4\r\n");
    // Beside the store, the autostart entry and the stock icon library.
    const QString left[] = {store.file(QStringLiteral("HKEY_CURRENT_USER.reg.aB3xYz")),
                            store.file(QStringLiteral("HKEY_CURRENT_USER.reg.Q12345")),
                            registry.config.file(QStringLiteral("autostart/Kestrova.desktop.x1Y2z3")),
                            store.file(QStringLiteral("windows/system/shell32.dll.Ab12Cd"))};
    const QString kept[] = {store.file(QStringLiteral("HKEY_CURRENT_USER.reg.notes")),
                            store.file(QStringLiteral("HKEY_CURRENT_USER.reg.1234567")),
                            store.file(QStringLiteral("other.reg.aB3xYz")),
                            registry.config.file(QStringLiteral("autostart/Other.desktop.x1Y2z3")),
                            store.file(QStringLiteral("windows/system/shell32.dll.old"))};
    auto put = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        // Each leftover is a truncated REGEDIT4 text, as a save cut off midway would leave.
        f.write("REGEDIT4\r\n[HKEY_CURRENT_USER\\half");
    };
    for (const QString& n : left) put(n);
    for (const QString& n : kept) put(n);
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    // This one read is all the store is given before the leftovers must be gone. The half-written
    // key in them must not be read as the store.
    EXPECT_FALSE(r.KeyExists(QStringLiteral("\\A")));
    for (const QString& n : left) EXPECT_FALSE(QFile::exists(n)) << n.toStdString();
    for (const QString& n : kept) EXPECT_TRUE(QFile::exists(n)) << n.toStdString();
}

// A lock call that fails every time: it returns -1 with errno set to the template argument.
template <int Error>
int failingLock(int, int) {
    errno = Error;
    return -1;
}

// The store's lock as the tests set it, put back afterwards.
struct LockSettings {
    // SetLockWait takes milliseconds. The destructor sets the wait to 5000 ms and the lock call to
    // nullptr, so a test's settings do not reach later tests.
    LockSettings(int waitMs, int (*call)(int, int)) {
        RegistryStore::SetLockWait(waitMs);
        RegistryStore::SetLockCall(call);
    }
    ~LockSettings() {
        RegistryStore::SetLockWait(5000);
        RegistryStore::SetLockCall(nullptr);
    }
};

// A change the store could not lock: an error naming the file and why, and nothing written.
void expectRefusedChange(const std::string& before, const QString& text, const QString& reason) {
    // Checks that Update fails with a message that starts with text and names the file in native
    // separators and the reason. Then a TRegistry write must throw, a delete must return false and
    // the file must keep its bytes.
    const QString file = RegistryStore::FileFor(HKEY_CURRENT_USER);
    try {
        RegistryStore::Update(HKEY_CURRENT_USER, [](RegistryHive& h) {
            h.create("A").values.push_back(RegValue{"w", REG_SZ, "x"});
            return true;
        });
        ADD_FAILURE() << "no error for " << reason.toStdString();
    } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message.startsWith(text)) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QDir::toNativeSeparators(file))) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(reason)) << e.Message.toStdString();
    }
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    // Opening without creation still succeeds, because reading does not need the lock.
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\A"), false));
    EXPECT_THROW(r.WriteString(QStringLiteral("w"), QStringLiteral("x")), ERegistryException);
    EXPECT_FALSE(r.DeleteValue(QStringLiteral("v")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), before);
}

TEST_F(Registry, ALockThatFailsIsAFailedWrite) {
    {
        TRegistry r = open(HKEY_CURRENT_USER, QStringLiteral("\\A"));
        r.WriteString(QStringLiteral("v"), QStringLiteral("1"));
    }
    const std::string before = store.read(QStringLiteral("HKEY_CURRENT_USER.reg"));
    struct Case {
        int (*call)(int, int);
        QString reason;
    } cases[] = {
        {failingLock<ENOLCK>, QStringLiteral("System plików nie obsługuje blokad")},
        {failingLock<EBADF>, SystemReason(EBADF)},
        {failingLock<EIO>, SystemReason(EIO)},
    };
    for (const Case& c : cases) {
        LockSettings settings(5000, c.call);
        expectRefusedChange(before, QStringLiteral("Nie można zablokować pliku rejestru"), c.reason);
    }
}

// Other programs read the store without its lock and trust the rename: a
// folder that refuses new files refuses the change, whoever makes it, and
// every store file keeps its bytes and its inode.
TEST_F(Registry, AFolderThatRefusesNewFilesRefusesTheChangeAndKeepsTheStore) {
    // Fills both hives and a library file first, so there are existing files whose bytes and
    // inodes can be compared afterwards.
    open(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Peers"))
        .WriteString(QStringLiteral("old"), QStringLiteral("kept"));
    open(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\Other")).WriteInteger(QStringLiteral("n"), 1);
    ASSERT_TRUE(QDir().mkpath(store.file(QStringLiteral("windows/system"))));
    const QString library = store.file(QStringLiteral("windows/system/shell32.dll"));
    // SaveUnderLock writes the library file under the store's lock, the same path that is later
    // refused.
    RegistryStore::SaveUnderLock(library, "MZ the old library");
    struct Kept {
        std::string bytes;
        ino_t inode;
    };
    // Every file the ordinary user may write, in folders it may not.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                     QFile::WriteOther;
    const auto rx =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    std::map<QString, Kept> kept;
    // Also takes the .lock file. Each is made writable for everyone, and its bytes and inode are
    // recorded.
    for (const QString& name : {QStringLiteral("HKEY_CURRENT_USER.reg"), QStringLiteral("HKEY_LOCAL_MACHINE.reg"),
                                QStringLiteral(".lock"), QStringLiteral("windows/system/shell32.dll")}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(store.file(name)).constData(), &st), 0) << name.toStdString();
        ASSERT_TRUE(QFile::setPermissions(store.file(name), all));
        kept[name] = Kept{store.read(name), st.st_ino};
    }
    // The files stay writable, but their folders lose write permission. Only creating a new file
    // in them is blocked, which is enough for the change to be refused.
    for (const QString& folder :
         {store.file(QStringLiteral("windows/system")), store.file(QStringLiteral("windows")), store.path()})
        ASSERT_TRUE(QFile::setPermissions(folder, rx));
    // Runs the peer as uid 65534, as the trace text below names it.
    testing_support::AsNobody nobody(QStringLiteral(PLATFORM_PEER));
    const QString refused = QStringLiteral("Nie można utworzyć pliku %1: Brak dostępu do katalogu %2.");
    const QString hive = RegistryStore::FileFor(HKEY_CURRENT_USER);
    const QString folder = QFileInfo(store.path()).canonicalFilePath();
    // Two passes: one in this process under PermissionChecks, and one by the peer as nobody, which
    // must exit with code 3 and print the message on its standard output.
    for (const bool asNobody : {false, true}) {
        SCOPED_TRACE(asNobody ? "as uid 65534" : "as root held to the mode bits");
        QString message, libraryMessage;
        if (asNobody) {
            const auto r = nobody.run({QStringLiteral("update"), QStringLiteral("new")});
            EXPECT_EQ(r.exitCode, 3);
            message = r.out;
        } else {
            testing_support::PermissionChecks checked;
            try {
                RegistryStore::Update(HKEY_CURRENT_USER, [](RegistryHive& h) {
                    h.create("Software\\Peers").values.push_back(RegValue{"new", REG_SZ, "x"});
                    return true;
                });
            } catch (const ERegistryException& e) {
                message = e.Message;
            }
            try {
                RegistryStore::SaveUnderLock(library, "MZ a new library");
            } catch (const Exception& e) {
                libraryMessage = e.Message;
            }
            // The library's message names its own canonical folder, not the store folder.
            EXPECT_EQ(libraryMessage.toStdString(),
                      refused.arg(library, QFileInfo(library).canonicalPath()).toStdString());
        }
        // The hive message names the hive file and the canonical store folder, in both passes.
        EXPECT_EQ(message.toStdString(), refused.arg(hive, folder).toStdString());
        for (const auto& [name, k] : kept) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(store.file(name)).constData(), &st), 0) << name.toStdString();
            EXPECT_EQ(st.st_ino, k.inode) << name.toStdString() << " is the same file";
            EXPECT_TRUE(store.read(name) == k.bytes) << name.toStdString() << " keeps its bytes";
        }
        TRegistry r;
        r.RootKey = HKEY_CURRENT_USER;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Peers"), false));
        EXPECT_EQ(r.ReadString(QStringLiteral("old")), QStringLiteral("kept"));
        EXPECT_FALSE(r.ValueExists(QStringLiteral("new")));
    }
    // Gives the owner write access to the three folders again.
    for (const QString& folder :
         {store.path(), store.file(QStringLiteral("windows")), store.file(QStringLiteral("windows/system"))})
        QFile::setPermissions(folder, rx | QFile::WriteOwner);
}

// The peer holds the lock for 60 seconds. Its first output is awaited before anything relies on
// the lock being taken.
TEST_F(Registry, ALockHeldLongerThanTheWaitReportsTheRegistryBusy) {
    {
        TRegistry r = open(HKEY_CURRENT_USER, QStringLiteral("\\A"));
        r.WriteString(QStringLiteral("v"), QStringLiteral("1"));
    }
    const std::string before = store.read(QStringLiteral("HKEY_CURRENT_USER.reg"));
    QProcess holder;
    holder.start(QStringLiteral(PLATFORM_PEER), {QStringLiteral("lock"), QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    {
        // A 50 ms wait makes the refusal come quickly. The empty reason matches any message that
        // has the busy text at its start.
        LockSettings settings(50, nullptr);
        expectRefusedChange(before, QStringLiteral("Rejestr jest zajęty przez inny program"), QString());
        // Reading does not wait for the lock.
        TRegistry r;
        r.RootKey = HKEY_CURRENT_USER;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\A"), false));
        EXPECT_EQ(r.ReadString(QStringLiteral("v")), QStringLiteral("1"));
    }
    // Killing the holder releases its lock; with the settings already restored, a write succeeds
    // again.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30000));
    TRegistry r = open(HKEY_CURRENT_USER, QStringLiteral("\\A"));
    r.WriteString(QStringLiteral("w"), QStringLiteral("2"));
    EXPECT_EQ(r.ReadString(QStringLiteral("w")), QStringLiteral("2"));
}

// Plain paths stay bare. A space forces quotes. Inside quotes, a quote, a dollar sign or a
// backslash gets a backslash that is then doubled, so /a"b/K becomes "/a\\"b/K". A percent sign is
// doubled. CR, tab and LF are escaped, and other control characters, DEL and NUL are refused.
TEST(DesktopExec, QuotingFollowsTheDesktopEntryRules) {
    struct Case {
        QString path, exec;
    } cases[] = {
        {QStringLiteral("/usr/bin/Kestrova"), QStringLiteral("/usr/bin/Kestrova")},
        {QStringLiteral("/a b/K"), QStringLiteral("\"/a b/K\"")},
        {QStringLiteral("/a\"b/K"), QStringLiteral("\"/a\\\\\"b/K\"")},
        {QStringLiteral("/a$b/K"), QStringLiteral("\"/a\\\\$b/K\"")},
        {QStringLiteral("/a\\b/K"), QStringLiteral("\"/a\\\\\\\\b/K\"")},
        {QStringLiteral("/100%/K"), QStringLiteral("/100%%/K")},
        // A string value holds no control character: escaped where the format can, refused where it cannot.
        {QStringLiteral("/a\rb/K"), QStringLiteral("\"/a\\rb/K\"")},
        {QStringLiteral("/a\tb/K"), QStringLiteral("\"/a\\tb/K\"")},
        {QStringLiteral("/a\nb/K"), QStringLiteral("\"/a\\nb/K\"")},
        {QStringLiteral("/a\001b/K"), QStringLiteral("<refused>")},
        {QStringLiteral("/a\x1f/K"), QStringLiteral("<refused>")},
        {QStringLiteral("/a\x7f/K"), QStringLiteral("<refused>")},
        {QStringLiteral("/a") + QChar(0) + QStringLiteral("b"), QStringLiteral("<refused>")},
    };
    // A refusal is an empty optional, which value_or turns into the "<refused>" marker the cases
    // use.
    for (const Case& c : cases)
        EXPECT_EQ(RegistryStore::DesktopExecQuote(c.path).value_or(QStringLiteral("<refused>")), c.exec)
            << c.path.toStdString();
}

} // namespace
