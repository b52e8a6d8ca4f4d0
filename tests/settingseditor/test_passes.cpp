// The option parts of the read and apply passes over the whole table.
#include "passes.h"
#include "storefixture.h"

#include "autostart.h"

#include "exceptions.h"

#include <QFile>
#include <QDir>
#include <atomic>
#include <thread>

using namespace vardel2_test;
using plat::REG_BINARY;
using plat::REG_DWORD;
using plat::REG_SZ;

namespace {

// Reads a store file whole so a test can compare it before and after a pass. A file that cannot be
// opened yields empty Bytes, so a missing file and an empty one compare equal.
Bytes FileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray a = f.readAll();
    // QByteArray::size is signed, so it is cast to size_t for the pointer-and-length Bytes
    // constructor.
    return Bytes(a.constData(), static_cast<size_t>(a.size()));
}

// The key of every group Apply opens with create (22 and 23 only for a marked row 64).
const char* const kGroupKeys[][2] = {
    {"U", kExplorer},
    {"U", kPolicyExplorer},
    {"U", kPolicyNetwork},
    {"U", kPolicySystem},
    {"U", "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\WinOldApp"},
    {"U", kDesktop},
    {"U", kMetrics},
    {"C", kBinFolder},
    {"C", kMyComputer},
    {"C", "CLSID\\{450D8FBA-AD25-11D0-98A8-0800361B1103}"},
    {"C", "CLSID\\{208D2C60-3AEA-1069-A2D7-08002B30309D}"},
    {"C", "CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}"},
    {"C", "CLSID\\{871C5380-42A0-1069-A2EA-08002B30309D}"},
    {"C", "CLSID\\{3DC7A020-0ACD-11CF-A9BB-00AA004AE837}"},
    {"C", "CLSID\\{2227A280-3AEA-1069-A2DE-08002B30309D}"},
    {"C", "CLSID\\{21EC2020-3AEA-1069-A2DD-08002B30309D}"},
    {"C", "CLSID\\{992CFFA0-F557-101A-88EC-00DD010CCC48}"},
    {"C", "CLSID\\{85BBD920-42A0-1069-A2E4-08002B30309D}"},
    {"C", "CLSID\\{D6277990-4C6A-11CF-8D87-00AA0060F5BF}"},
    {"C", "lnkfile"},
    {"C", ".bmp"},
    {"M", kCurrentVersion},
    {"M", kSetup},
};

// Maps the tag in the first column of kGroupKeys to a root. 'U' gives the current user and 'C' the
// classes root; any other first character, such as 'M', gives the local machine.
HKEY RootOf(const char* tag) {
    return tag[0] == 'U' ? HKEY_CURRENT_USER : tag[0] == 'C' ? HKEY_CLASSES_ROOT : HKEY_LOCAL_MACHINE;
}

using ReadPass = StoreTest;

// No group key exists and every control is pre-set. The read pass must then make no set at all, so
// missing groups leave the current state of the controls in place.
TEST_F(ReadPass, MissingGroupsKeepEveryControl) {
    RecordingControls controls;
    // Ticking every box and filling every edit with "kept" makes a wrong set visible in the values
    // as well as in TotalSets.
    controls.checked.fill(true);
    controls.text.fill(QStringLiteral("kept"));
    ReadOptions(controls);
    EXPECT_EQ(controls.TotalSets(), 0);
    // Nothing was created by reading.
    EXPECT_FALSE(QFile::exists(StoreFile(HKEY_CURRENT_USER)));
    // Reading must not create a store file, so both the user and the machine files are still
    // absent afterwards.
    EXPECT_FALSE(QFile::exists(StoreFile(HKEY_LOCAL_MACHINE)));
}

// Only the Desktop key exists, and it holds no values. Rows 43 to 46 belong to that group, so each
// of them gets exactly one set and every other row gets none.
TEST_F(ReadPass, PresentGroupSetsAllItsRowsOnly) {
    PutAll({{HKEY_CURRENT_USER, kDesktop, nullptr, 0, {}}});
    RecordingControls controls;
    controls.text.fill(QStringLiteral("kept"));
    ReadOptions(controls);
    for (int row = 1; row <= OptionRowCount; ++row) {
        const bool inGroup6 = row >= 43 && row <= 46;
        // sets is indexed by row number, from 1 to OptionRowCount; this loop never checks index 0.
        EXPECT_EQ(controls.sets[static_cast<size_t>(row)], inGroup6 ? 1 : 0) << row;
    }
    EXPECT_EQ(controls.text[43], QString()); // no MenuShowDelay: emptied
}

// Two reads over the same filled store must give identical controls. They must also leave both
// store files byte for byte as they were.
TEST_F(ReadPass, NeverChangesTheStoreAndIsStable) {
    PutAll({{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_DWORD, Dw(1)},
            {HKEY_CURRENT_USER, kDesktop, "MenuShowDelay", REG_SZ, "400"},
            {HKEY_CLASSES_ROOT, kMyComputer, "InfoTip", REG_SZ, "Tip"},
            {HKEY_LOCAL_MACHINE, kSetup, "SourcePath", REG_SZ, "D:\\"}});
    // The snapshots are taken after PutAll, so the comparisons at the end catch any rewrite by
    // ReadOptions, even one that only changes the layout.
    const Bytes user = FileBytes(StoreFile(HKEY_CURRENT_USER));
    const Bytes machine = FileBytes(StoreFile(HKEY_LOCAL_MACHINE));
    RecordingControls first, second;
    ReadOptions(first);
    ReadOptions(second);
    EXPECT_EQ(first.checked, second.checked);
    EXPECT_EQ(first.text, second.text);
    // Row 2 reads NoRun, stored as DWORD 1, so its box is ticked; row 67 reads SourcePath as plain
    // text.
    EXPECT_TRUE(first.checked[2]);
    EXPECT_EQ(first.text[67], QStringLiteral("D:\\"));
    EXPECT_EQ(FileBytes(StoreFile(HKEY_CURRENT_USER)), user);
    EXPECT_EQ(FileBytes(StoreFile(HKEY_LOCAL_MACHINE)), machine);
}

// Another program changed the Run value and was killed before it mirrored
// it: the read pass brings the autostart entry in line.
TEST_F(ReadPass, BringsTheAutostartEntryInLineWithTheRunValue) {
    const QString program = QStringLiteral("/opt/kestrova/Kestrova");
    struct Case {
        QString before;   // the Run value mirrored before; null: none
        QString change;   // what the killed program stored, "-": deleted
        QString expected; // the Exec after the pass
    } cases[] = {
        {QString(), program, program},
        {QStringLiteral("/old/Kestrova"), program, program},
        {program, QStringLiteral("-"), QStringLiteral("<none>")},
    };
    for (const Case& c : cases) {
        // The helper builds the state the killed program left behind. ASSERT_NO_FATAL_FAILURE
        // stops the test if the helper failed an assertion.
        ASSERT_NO_FATAL_FAILURE(
            testing_support::LeaveStaleAutostart(QStringLiteral(PLATFORM_PEER), c.before, c.change));
        RecordingControls controls;
        ReadOptions(controls);
        // The case's change text is printed on failure so the failing case can be told apart.
        EXPECT_EQ(testing_support::AutostartExec(), c.expected.toStdString()) << c.change.toStdString();
    }
}

// An unreadable value line must raise ERegistryParseError, and its message must name the user
// store file and the line that holds the bad value.
TEST_F(ReadPass, MalformedFileIsAClearError) {
    // Counting the blank second line, the malformed "x"=what is the content's fourth line, which
    // is the line number the message has to carry.
    WriteStoreFile(HKEY_CURRENT_USER, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel]\r\n\"x\"=what\r\n");
    RecordingControls controls;
    try {
        ReadOptions(controls);
        // This line is reached only if ReadOptions returned without throwing.
        FAIL() << "no error";
    } catch (const plat::ERegistryParseError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("HKEY_CURRENT_USER.reg"))) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QStringLiteral("wiersz 4"))) << e.Message.toStdString();
    }
}

using ApplyPass = StoreTest;

// Only row 2 is marked and ticked. Apply still creates every key in kGroupKeys, but it writes a
// single value.
TEST_F(ApplyPass, FirstApplyCreatesEveryOpenableGroupKey) {
    RecordingControls controls;
    // marked selects the rows Apply writes; checked is the state written for a box row.
    controls.marked[2] = true;
    controls.checked[2] = true;
    ApplyOptions(controls);
    for (const auto& k : kGroupKeys) EXPECT_TRUE(KeyThere(RootOf(k[0]), k[1])) << k[1];
    // The DefaultIcon keys are opened only for a marked row.
    EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, "cplfile"));
    EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, "dllfile"));
    // Only the marked row holds a value.
    const plat::RegistryHive user = plat::RegistryStore::Read(HKEY_CURRENT_USER);
    // PolicyExplorer holds exactly one value, NoRun. Desktop was created but holds no values.
    EXPECT_EQ(user.key(kPolicyExplorer)->values.size(), 1u);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoRun")->data, Dw(1));
    EXPECT_TRUE(user.key(kDesktop)->values.empty());
}

// Every box is ticked, so each one differs from the store, yet only row 3 is marked. The values
// already stored for rows 2, 15 and 50 must keep their data.
TEST_F(ApplyPass, UnmarkedRowsAreNeverWritten) {
    PutAll({{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_DWORD, Dw(5)},
            {HKEY_CLASSES_ROOT, kBinFolder, "Attributes", REG_BINARY, Bin({0x40, 1, 0, 0x20})},
            {HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", REG_DWORD, Dw(4)}});
    RecordingControls controls;
    controls.checked.fill(true); // every box differs from the registry...
    controls.marked[3] = true;   // ...but only NoLogOff is marked
    ApplyOptions(controls);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoRun")->data, Dw(5));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives")->data, Dw(4));
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, kBinFolder, "Attributes")->data, Bin({0x40, 1, 0, 0x20}));
    // Row 3 was marked and ticked, so NoLogOff is written as DWORD 1.
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoLogOff")->data, Dw(1));
}

// The five-byte Attributes value does not fit row 50, which expects four binary bytes, so Apply
// throws at row 50. Row 2 comes earlier and is already stored; rows 51 and 65 come later and are
// never reached.
TEST_F(ApplyPass, LongBinaryValueStopsThePassWhereItStands) {
    PutAll({{HKEY_CLASSES_ROOT, kBinFolder, "Attributes", REG_BINARY, Bin({0x40, 1, 0, 0x20, 0})}});
    RecordingControls controls;
    for (int row : {2, 50, 51, 65}) controls.marked[static_cast<size_t>(row)] = true;
    controls.text[51] = QStringLiteral("tip");
    controls.text[65] = QStringLiteral("owner");
    try {
        ApplyOptions(controls);
        FAIL() << "no error";
    } catch (const plat::ERegistryException& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Invalid data type for 'Attributes'"));
    }
    // Values stored before the failing row are not rolled back.
    EXPECT_TRUE(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoRun").has_value()); // before: written
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, kBinFolder, "Attributes")->data, Bin({0x40, 1, 0, 0x20, 0}));
    EXPECT_FALSE(Value(HKEY_CLASSES_ROOT, kMyComputer, "InfoTip").has_value()); // after: not run
    // The local machine key that row 65 needs was never created, which shows the pass stopped
    // before opening later groups.
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, kCurrentVersion));
}

// With the store lock broken, writing NoRun fails. Apply reports this as ERegistryException with
// exactly this message.
TEST_F(ApplyPass, FailedStoreWriteRaisesFailedToSetData) {
    PutAll({{HKEY_CURRENT_USER, kExplorer, nullptr, 0, {}}, {HKEY_CURRENT_USER, kPolicyExplorer, nullptr, 0, {}}});
    BreakStoreLock();
    RecordingControls controls;
    controls.marked[2] = true;
    try {
        ApplyOptions(controls);
        FAIL() << "no error";
    } catch (const plat::ERegistryException& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Failed to set data for 'NoRun'"));
    }
}

// Row 15 is marked and cleared, which means deleting NoDrives. With the lock broken the deletion
// must throw, and the value must still be there.
TEST_F(ApplyPass, FailedDeletionIsNotReportedAsDone) {
    PutAll({{HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", REG_DWORD, Dw(0x03FFFFFF)},
            {HKEY_CURRENT_USER, kExplorer, nullptr, 0, {}}});
    BreakStoreLock();
    RecordingControls controls;
    controls.marked[15] = true; // cleared: the value should go
    EXPECT_THROW(ApplyOptions(controls), plat::ERegistryException);
    EXPECT_TRUE(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives").has_value());
}

// A read-only machine file must not abort Apply. User groups are still written, and every group
// kept in that file is skipped without an exception.
TEST_F(ApplyPass, ReadOnlyMachineStoreSkipsItsGroupsSilently) {
    PutAll({{HKEY_LOCAL_MACHINE, "Software", nullptr, 0, {}}});
    const QString machine = StoreFile(HKEY_LOCAL_MACHINE);
    // Write access is removed for everyone; the last line of the test gives the owner write access
    // back.
    ASSERT_TRUE(QFile::setPermissions(machine, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const Bytes before = FileBytes(machine);
    RecordingControls controls;
    // Rows 51, 65 and 67 lie in the classes and machine groups, so they exercise the skip. Row 2
    // is a user row and must still be written.
    for (int row : {2, 51, 65, 67}) controls.marked[static_cast<size_t>(row)] = true;
    controls.text[65] = QStringLiteral("owner");
    EXPECT_NO_THROW(ApplyOptions(controls));
    EXPECT_TRUE(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoRun").has_value());
    // Apply creates the Metrics key when it opens the user groups, even though no metrics row is
    // marked.
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, kMetrics));
    // The classes live in the machine's file, so their groups are skipped too.
    EXPECT_EQ(FileBytes(machine), before);
    QFile::setPermissions(machine, QFile::ReadOwner | QFile::WriteOwner);
}

// The user file fails to parse, so Apply throws ERegistryParseError. The file is left byte for
// byte as it was.
TEST_F(ApplyPass, MalformedFileIsNotOverwritten) {
    const Bytes junk = "REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=hex:zz\r\n";
    WriteStoreFile(HKEY_CURRENT_USER, junk);
    RecordingControls controls;
    controls.marked[2] = true;
    EXPECT_THROW(ApplyOptions(controls), plat::ERegistryParseError);
    EXPECT_EQ(FileBytes(StoreFile(HKEY_CURRENT_USER)), junk);
}

// A second thread writes 60 values under Software\Other while this thread runs Apply three times.
// Every value from both writers must survive.
TEST_F(ApplyPass, AnotherWriterAtTheSameTimeLosesNothing) {
    constexpr int kValues = 60;
    std::atomic<bool> failed{false};
    std::thread other([&] {
        try {
            plat::TRegistry reg;
            // failed is atomic because the other thread sets it and this thread reads it, only
            // after join.
            if (!reg.OpenKey(QStringLiteral("Software\\Other"), true)) failed = true;
            for (int i = 0; i < kValues; ++i) reg.WriteInteger(QStringLiteral("v%1").arg(i), i);
        } catch (...) {
            failed = true;
        }
    });
    RecordingControls controls;
    // Rows 2 to 19, 18 rows, are marked with their boxes left cleared. NoDrives is deleted, so the
    // expected count is 18 - 1 = 17 values under PolicyExplorer.
    for (int row = 2; row <= 19; ++row) controls.marked[static_cast<size_t>(row)] = true;
    // Three rounds widen the window in which the two writers overlap.
    for (int round = 0; round < 3; ++round) ApplyOptions(controls);
    // Join before any check, so both writers have finished.
    other.join();
    ASSERT_FALSE(failed);
    for (int i = 0; i < kValues; ++i)
        EXPECT_TRUE(Value(HKEY_CURRENT_USER, "Software\\Other", QStringLiteral("v%1").arg(i).toLatin1().constData()))
            << i;
    EXPECT_EQ(plat::RegistryStore::Read(HKEY_CURRENT_USER).key(kPolicyExplorer)->values.size(),
              17u); // NoDrives cleared
}

// A line break in the InfoTip text must not damage the file. A later read gets the text back
// intact, and row 2 reads back correctly.
TEST_F(ApplyPass, TextWithLineBreakKeepsTheStoreReadable) {
    RecordingControls controls;
    controls.marked[51] = true;
    controls.text[51] = QStringLiteral("two\r\nlines");
    controls.marked[2] = true;
    ApplyOptions(controls);
    RecordingControls back;
    ReadOptions(back);
    EXPECT_EQ(back.text[51], QStringLiteral("two\r\nlines"));
    // Row 2 was marked with checked left false, so NoRun reads back cleared, which shows the rest
    // of the file still parses.
    EXPECT_FALSE(back.checked[2]);
}

// A class name holding a line break names no key the store can hold: the
// apply pass stops with the registry error and the file stays readable.
TEST_F(ApplyPass, AClassNameWithALineBreakIsRefusedAndTheStoreStaysReadable) {
    // The ".bmp" default names a class; row 63 writes under that class name followed by
    // DefaultIcon, and a name with a line break cannot be a key in the store.
    PutValue({HKEY_CLASSES_ROOT, ".bmp", "", REG_SZ, Bytes("Paint.Picture\r\nX")});
    RecordingControls controls;
    controls.marked[63] = true;
    EXPECT_THROW(ApplyOptions(controls), plat::ERegistryException);
    // The broken class name must not be written into the machine file.
    EXPECT_EQ(FileBytes(StoreFile(HKEY_LOCAL_MACHINE)).find("Paint.Picture\r\n"), std::string::npos);
    RecordingControls back;
    EXPECT_NO_THROW(ReadOptions(back));
    // The class name itself is left as it was stored.
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, ".bmp", "")->data, Bytes("Paint.Picture\r\nX"));
}

} // namespace
