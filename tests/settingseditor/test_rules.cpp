// The read and write rule of every kind of option row, through the passes.
#include "passes.h"
#include "storefixture.h"

#include "exceptions.h"

using namespace vardel2_test;
using plat::REG_BINARY;
using plat::REG_DWORD;
using plat::REG_EXPAND_SZ;
using plat::REG_SZ;

namespace {

// Empty data, paired with a null value name, so the put creates only the key.
const Bytes kNone;
// Builds string data from a C string through the Bytes(const char*) constructor.
inline Bytes Sz(const char* s) { return Bytes(s); }

// The DefaultIcon keys that row 64 reads and writes, and the one under the class that ".bmp" names
// in these cases.
const char* const kCpl = "cplfile\\DefaultIcon";
const char* const kDll = "dllfile\\DefaultIcon";
const char* const kPaint = "Paint.Picture\\DefaultIcon";

// ---- read rules ----

enum class Seen { Ticked, Cleared, Untouched, Text };

// One read case: the puts to store, the row to read, and what that row's control should show
// afterwards.
struct ReadCase {
    const char* name;
    int row;
    std::vector<Put> puts;
    Seen seen;
    // Defaults to empty, so only Seen::Text cases need to give it.
    const char* text = "";
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class ReadRules : public StoreTest, public ::testing::WithParamInterface<ReadCase> {};

// Fills the store, pre-fills every edit with "before" and runs ReadOptions. It then checks that
// the case's row got exactly the one set, or none, the case expects.
TEST_P(ReadRules, SetControlAsTheKindSays) {
    const ReadCase& c = GetParam();
    PutAll(c.puts);
    RecordingControls controls;
    controls.text.fill(QStringLiteral("before"));
    ReadOptions(controls);
    const auto row = static_cast<size_t>(c.row);
    switch (c.seen) {
    // Untouched means no set at all: the edit still holds "before".
    case Seen::Untouched:
        EXPECT_EQ(controls.sets[row], 0);
        EXPECT_EQ(controls.text[row], QStringLiteral("before"));
        break;
    case Seen::Ticked:
        EXPECT_EQ(controls.sets[row], 1);
        EXPECT_TRUE(controls.checked[row]);
        break;
    case Seen::Cleared:
        EXPECT_EQ(controls.sets[row], 1);
        EXPECT_FALSE(controls.checked[row]);
        break;
    // The expected text is decoded from UTF-8, so the non-ASCII InfoTip case compares characters,
    // not source bytes.
    case Seen::Text:
        EXPECT_EQ(controls.sets[row], 1);
        EXPECT_EQ(controls.text[row], QString::fromUtf8(c.text));
        break;
    }
}

// A row is set only when its key exists; a missing key leaves it Untouched. A key without the
// value clears a DWORD box, ticks the absent flag, empties the delay edit and leaves a plain-text
// edit alone. Type and size must match exactly: NoRun as BINARY 1, as a two-byte DWORD or as the
// text "1" reads as cleared. 0xFFFFFFFF is not the 26-drive mask 0x03FFFFFF, and Dw(4) sets only
// one drive bit. Row 63 needs ".bmp" to name a class as REG_SZ, and the class needs its
// DefaultIcon key.
const ReadCase kReadCases[] = {
    // DwordFlag: exactly REG_DWORD 1.
    {"NoRunDword1", 2, {{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_DWORD, Dw(1)}}, Seen::Ticked},
    {"NoRunDword2", 2, {{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_DWORD, Dw(2)}}, Seen::Cleared},
    {"NoRunBinary1", 2, {{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_BINARY, Bin({1, 0, 0, 0})}}, Seen::Cleared},
    {"NoRunString1", 2, {{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_SZ, Sz("1")}}, Seen::Cleared},
    {"NoRunShortDword", 2, {{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_DWORD, Bin({1, 0})}}, Seen::Cleared},
    {"NoRunMissingValue", 2, {{HKEY_CURRENT_USER, kPolicyExplorer, nullptr, 0, kNone}}, Seen::Cleared},
    {"NoRunMissingKey", 2, {}, Seen::Untouched},
    // DriveMaskFlag: all 26 drives exactly.
    {"NoDrivesAll", 15, {{HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", REG_DWORD, Dw(0x03FFFFFF)}}, Seen::Ticked},
    {"NoDrivesDriveC", 15, {{HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", REG_DWORD, Dw(4)}}, Seen::Cleared},
    {"NoDrivesAllBits",
     15,
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", REG_DWORD, Dw(0xFFFFFFFF)}},
     Seen::Cleared},
    // StringFlag: whole REG_SZ text, case and blanks count.
    {"IconSize48", 47, {{HKEY_CURRENT_USER, kMetrics, "Shell Icon Size", REG_SZ, Sz("48")}}, Seen::Ticked},
    {"IconSizeLeadingBlank", 47, {{HKEY_CURRENT_USER, kMetrics, "Shell Icon Size", REG_SZ, Sz(" 48")}}, Seen::Cleared},
    {"IconSizeTrailingBlank", 47, {{HKEY_CURRENT_USER, kMetrics, "Shell Icon Size", REG_SZ, Sz("48 ")}}, Seen::Cleared},
    {"IconSizeExpand", 47, {{HKEY_CURRENT_USER, kMetrics, "Shell Icon Size", REG_EXPAND_SZ, Sz("48")}}, Seen::Cleared},
    {"FontSmoothing2", 46, {{HKEY_CURRENT_USER, kDesktop, "FontSmoothing", REG_SZ, Sz("2")}}, Seen::Cleared},
    {"IconBpp16", 49, {{HKEY_CURRENT_USER, kMetrics, "Shell Icon BPP", REG_SZ, Sz("16")}}, Seen::Ticked},
    // BinaryByteFlag: four bytes, first byte the ticked data.
    {"Link00", 1, {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0, 0, 0, 0})}}, Seen::Ticked},
    {"Link1E", 1, {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0x1E, 0, 0, 0})}}, Seen::Cleared},
    {"LinkTwoBytes", 1, {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0, 0})}}, Seen::Cleared},
    {"LinkFiveBytes", 1, {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0, 0, 0, 0, 0})}}, Seen::Cleared},
    {"LinkDword", 1, {{HKEY_CURRENT_USER, kExplorer, "link", REG_DWORD, Dw(0)}}, Seen::Cleared},
    {"Attributes70",
     50,
     {{HKEY_CLASSES_ROOT, kBinFolder, "Attributes", REG_BINARY, Bin({0x70, 1, 0, 0x20})}},
     Seen::Ticked},
    {"Attributes40",
     50,
     {{HKEY_CLASSES_ROOT, kBinFolder, "Attributes", REG_BINARY, Bin({0x40, 1, 0, 0x20})}},
     Seen::Cleared},
    // AbsentFlag: any REG_SZ clears, anything else ticks.
    {"IsShortcutEmptyString", 62, {{HKEY_CLASSES_ROOT, "lnkfile", "IsShortcut", REG_SZ, Sz("")}}, Seen::Cleared},
    {"IsShortcutText", 62, {{HKEY_CLASSES_ROOT, "lnkfile", "IsShortcut", REG_SZ, Sz("yes")}}, Seen::Cleared},
    {"IsShortcutDword", 62, {{HKEY_CLASSES_ROOT, "lnkfile", "IsShortcut", REG_DWORD, Dw(1)}}, Seen::Ticked},
    {"IsShortcutMissing", 62, {{HKEY_CLASSES_ROOT, "lnkfile", nullptr, 0, kNone}}, Seen::Ticked},
    // ClassIconFlag: the class named by ".bmp".
    {"BmpClassPercent1",
     63,
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_SZ, Sz("Paint.Picture")}, {HKEY_CLASSES_ROOT, kPaint, "", REG_SZ, Sz("%1")}},
     Seen::Ticked},
    {"BmpClassPbrush",
     63,
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_SZ, Sz("Paint.Picture")},
      {HKEY_CLASSES_ROOT, kPaint, "", REG_SZ, Sz("PBRUSH.EXE,1")}},
     Seen::Cleared},
    {"BmpClassExpandString",
     63,
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_SZ, Sz("Paint.Picture")},
      {HKEY_CLASSES_ROOT, kPaint, "", REG_EXPAND_SZ, Sz("%1")}},
     Seen::Cleared},
    {"BmpClassWithoutDefaultIcon",
     63,
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_SZ, Sz("Paint.Picture")},
      {HKEY_CLASSES_ROOT, "Paint.Picture", nullptr, 0, kNone}},
     Seen::Untouched},
    {"BmpDefaultNotString",
     63,
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_DWORD, Dw(1)}, {HKEY_CLASSES_ROOT, kPaint, "", REG_SZ, Sz("%1")}},
     Seen::Untouched},
    {"BmpEmptyClassName",
     63,
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_SZ, Sz("")}, {HKEY_CLASSES_ROOT, "DefaultIcon", "", REG_SZ, Sz("%1")}},
     Seen::Untouched},
    // FileIconsFlag: both keys "%1"; the dllfile key decides whether it is set.
    {"CplOnlyKeepsBox", 64, {{HKEY_CLASSES_ROOT, kCpl, "", REG_SZ, Sz("%1")}}, Seen::Untouched},
    {"BothPercent1",
     64,
     {{HKEY_CLASSES_ROOT, kCpl, "", REG_SZ, Sz("%1")}, {HKEY_CLASSES_ROOT, kDll, "", REG_SZ, Sz("%1")}},
     Seen::Ticked},
    {"DllOnlyPercent1", 64, {{HKEY_CLASSES_ROOT, kDll, "", REG_SZ, Sz("%1")}}, Seen::Cleared},
    {"DllLibraryIcon",
     64,
     {{HKEY_CLASSES_ROOT, kCpl, "", REG_SZ, Sz("%1")}, {HKEY_CLASSES_ROOT, kDll, "", REG_SZ, Sz("shell32.dll,-154")}},
     Seen::Cleared},
    // PlainText: REG_SZ only, else the edit keeps its text.
    {"InfoTipString",
     51,
     {{HKEY_CLASSES_ROOT, kMyComputer, "InfoTip", REG_SZ, Sz("M\xF3j \xB9")}},
     Seen::Text,
     "Mój ą"},
    {"InfoTipExpandString", 51, {{HKEY_CLASSES_ROOT, kMyComputer, "InfoTip", REG_EXPAND_SZ, Sz("x")}}, Seen::Untouched},
    {"InfoTipMissing", 51, {{HKEY_CLASSES_ROOT, kMyComputer, nullptr, 0, kNone}}, Seen::Untouched},
    {"RegisteredOwner",
     65,
     {{HKEY_LOCAL_MACHINE, kCurrentVersion, "RegisteredOwner", REG_SZ, Sz("Jan")}},
     Seen::Text,
     "Jan"},
    // DelayText: REG_SZ as stored, else emptied; a missing key keeps it.
    {"DelayString", 43, {{HKEY_CURRENT_USER, kDesktop, "MenuShowDelay", REG_SZ, Sz(" 400")}}, Seen::Text, " 400"},
    {"DelayMissingValue", 43, {{HKEY_CURRENT_USER, kDesktop, nullptr, 0, kNone}}, Seen::Text, ""},
    {"DelayDword", 43, {{HKEY_CURRENT_USER, kDesktop, "MenuShowDelay", REG_DWORD, Dw(400)}}, Seen::Text, ""},
    {"DelayMissingKey", 43, {}, Seen::Untouched},
};

// Each instance is named after its case, for example
// Kinds/ReadRules.SetControlAsTheKindSays/NoRunDword2. The case names therefore stay unique and
// use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, ReadRules, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- write rules ----

struct Expect {
    // The value to look up after Apply, found by root, key and name.
    HKEY root;
    const char* key;
    const char* name;
    std::optional<std::uint32_t> type; // nullopt: the value must be missing
    // Compared with the stored data only when type holds a value.
    Bytes data;
};

// One write case: the store before, the marked row with its box state and edit text, and each
// value expected after Apply.
struct WriteCase {
    const char* name;
    int row;
    std::vector<Put> puts;
    // Both checked and text are set on the row whatever its kind.
    bool checked;
    const char* text;
    std::vector<Expect> expect;
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.name; }

class WriteRules : public StoreTest, public ::testing::WithParamInterface<WriteCase> {};

// Marks only the case's row, so no other row's value is written. Each expected value is then
// checked: either it is missing, or it has the exact type and data.
TEST_P(WriteRules, StoreControlAsTheKindSays) {
    const WriteCase& c = GetParam();
    PutAll(c.puts);
    RecordingControls controls;
    const auto row = static_cast<size_t>(c.row);
    controls.marked[row] = true;
    controls.checked[row] = c.checked;
    // The text passes through fromUtf8, so the non-ASCII InfoTip text reaches the control as the
    // characters written in the source.
    controls.text[row] = QString::fromUtf8(c.text);
    ApplyOptions(controls);
    for (const Expect& e : c.expect) {
        const auto v = Value(e.root, e.key, e.name);
        // A nullopt type asserts that the value is missing and skips the data checks.
        if (!e.type) {
            EXPECT_FALSE(v.has_value()) << e.key << " " << e.name;
            continue;
        }
        // ASSERT ends the case before v is dereferenced when the value is missing.
        ASSERT_TRUE(v.has_value()) << e.key << " " << e.name;
        EXPECT_EQ(v->type, *e.type) << e.name;
        EXPECT_EQ(v->data, e.data) << e.name;
    }
}

// A DWORD box writes REG_DWORD 1 or 0 over any old type and never deletes. The drive box writes
// 0x03FFFFFF when ticked and deletes the value when cleared. String boxes write fixed texts such
// as "48" or "32". The link and Attributes rows change only the first byte of an existing
// four-byte binary, for example 0x40 to 0x70, so a missing, short or DWORD value is left as it is.
// The absent flag deletes when ticked and writes an empty REG_SZ when cleared. Text edits write
// REG_SZ; the delay edit is trimmed first.
const WriteCase kWriteCases[] = {
    {"DwordReplacesBinaryTicked",
     2,
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_BINARY, Bin({1, 0, 0, 0})}},
     true,
     "",
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_DWORD, Dw(1)}}},
    {"DwordReplacesBinaryCleared",
     2,
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_BINARY, Bin({1, 0, 0, 0})}},
     false,
     "",
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_DWORD, Dw(0)}}},
    {"DwordClearedIsWrittenNotDeleted",
     3,
     {},
     false,
     "",
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoLogOff", REG_DWORD, Dw(0)}}},
    {"DrivesTickedOverPartialMask",
     15,
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", REG_DWORD, Dw(4)}},
     true,
     "",
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", REG_DWORD, Dw(0x03FFFFFF)}}},
    {"DrivesClearedDeletes",
     15,
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", REG_DWORD, Dw(0x03FFFFFF)}},
     false,
     "",
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", std::nullopt, {}}}},
    {"DrivesClearedWhenMissing",
     15,
     {},
     false,
     "",
     {{HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives", std::nullopt, {}}}},
    {"IconSizeTicked", 47, {}, true, "", {{HKEY_CURRENT_USER, kMetrics, "Shell Icon Size", REG_SZ, Sz("48")}}},
    {"IconSizeCleared", 47, {}, false, "", {{HKEY_CURRENT_USER, kMetrics, "Shell Icon Size", REG_SZ, Sz("32")}}},
    {"IconBppCleared", 49, {}, false, "", {{HKEY_CURRENT_USER, kMetrics, "Shell Icon BPP", REG_SZ, Sz("4")}}},
    {"DesktopVersionTicked", 44, {}, true, "", {{HKEY_CURRENT_USER, kDesktop, "PaintDesktopVersion", REG_SZ, Sz("1")}}},
    {"LinkPatchedKeepsTail",
     1,
     {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0, 0xAA, 0xBB, 0xCC})}},
     false,
     "",
     {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0x1E, 0xAA, 0xBB, 0xCC})}}},
    {"LinkTicked",
     1,
     {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0x1E, 0, 0, 0})}},
     true,
     "",
     {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0, 0, 0, 0})}}},
    {"LinkTwoBytesNeverWritten",
     1,
     {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0x1E, 0})}},
     true,
     "",
     {{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0x1E, 0})}}},
    {"LinkDwordNeverWritten",
     1,
     {{HKEY_CURRENT_USER, kExplorer, "link", REG_DWORD, Dw(0x1E)}},
     true,
     "",
     {{HKEY_CURRENT_USER, kExplorer, "link", REG_DWORD, Dw(0x1E)}}},
    {"LinkMissingNeverCreated", 1, {}, true, "", {{HKEY_CURRENT_USER, kExplorer, "link", std::nullopt, {}}}},
    {"AttributesTicked",
     50,
     {{HKEY_CLASSES_ROOT, kBinFolder, "Attributes", REG_BINARY, Bin({0x40, 1, 0, 0x20})}},
     true,
     "",
     {{HKEY_CLASSES_ROOT, kBinFolder, "Attributes", REG_BINARY, Bin({0x70, 1, 0, 0x20})}}},
    {"AttributesMissingNeverCreated",
     50,
     {},
     true,
     "",
     {{HKEY_CLASSES_ROOT, kBinFolder, "Attributes", std::nullopt, {}}}},
    {"IsShortcutTickedDeletes",
     62,
     {{HKEY_CLASSES_ROOT, "lnkfile", "IsShortcut", REG_SZ, Sz("")}},
     true,
     "",
     {{HKEY_CLASSES_ROOT, "lnkfile", "IsShortcut", std::nullopt, {}}}},
    {"IsShortcutTickedWhenMissing", 62, {}, true, "", {{HKEY_CLASSES_ROOT, "lnkfile", "IsShortcut", std::nullopt, {}}}},
    {"IsShortcutClearedWritesEmpty",
     62,
     {{HKEY_CLASSES_ROOT, "lnkfile", "IsShortcut", REG_DWORD, Dw(1)}},
     false,
     "",
     {{HKEY_CLASSES_ROOT, "lnkfile", "IsShortcut", REG_SZ, Sz("")}}},
    {"InfoTipExpandBecomesString",
     51,
     {{HKEY_CLASSES_ROOT, kMyComputer, "InfoTip", REG_EXPAND_SZ, Sz("old")}},
     false,
     "Zażółć  ",
     {{HKEY_CLASSES_ROOT, kMyComputer, "InfoTip", REG_SZ, Sz("Za\xBF\xF3\xB3\xE6  ")}}},
    {"InfoTipEmpty", 51, {}, false, "", {{HKEY_CLASSES_ROOT, kMyComputer, "InfoTip", REG_SZ, Sz("")}}},
    {"DelayTrimmed", 43, {}, false, "  400 ", {{HKEY_CURRENT_USER, kDesktop, "MenuShowDelay", REG_SZ, Sz("400")}}},
    {"DelayTrimsControlChars",
     43,
     {},
     false,
     "\t400\x01",
     {{HKEY_CURRENT_USER, kDesktop, "MenuShowDelay", REG_SZ, Sz("400")}}},
    {"BmpTickedCreatesClassIcon",
     63,
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_SZ, Sz("Paint.Picture")}},
     true,
     "",
     {{HKEY_CLASSES_ROOT, kPaint, "", REG_SZ, Sz("%1")}}},
    {"BmpCleared",
     63,
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_SZ, Sz("Paint.Picture")}},
     false,
     "",
     {{HKEY_CLASSES_ROOT, kPaint, "", REG_SZ, Sz("PBRUSH.EXE,0")}}},
    {"BmpWithoutClassWritesNothing", 63, {}, true, "", {{HKEY_CLASSES_ROOT, ".bmp", "", std::nullopt, {}}}},
    {"BmpDefaultNotString",
     63,
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_DWORD, Dw(1)}},
     true,
     "",
     {{HKEY_CLASSES_ROOT, ".bmp", "", REG_DWORD, Dw(1)}}},
    {"FileIconsTicked",
     64,
     {},
     true,
     "",
     {{HKEY_CLASSES_ROOT, kCpl, "", REG_SZ, Sz("%1")}, {HKEY_CLASSES_ROOT, kDll, "", REG_SZ, Sz("%1")}}},
    {"FileIconsCleared",
     64,
     {},
     false,
     "",
     {{HKEY_CLASSES_ROOT, kCpl, "", REG_SZ, Sz("shell32.dll,-154")},
      {HKEY_CLASSES_ROOT, kDll, "", REG_SZ, Sz("shell32.dll,-154")}}},
    {"InstallPath", 67, {}, false, "D:\\WIN98", {{HKEY_LOCAL_MACHINE, kSetup, "SourcePath", REG_SZ, Sz("D:\\WIN98")}}},
};

// Names each write instance after its case, as for the read cases.
INSTANTIATE_TEST_SUITE_P(Kinds, WriteRules, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the table itself ----

TEST(OptionTableShape, RowsInPassOrderAndKindCounts) {
    // The table is read only after InitRegistryStrings has run.
    InitRegistryStrings();
    int boxes = 0, edits = 0, dwords = 0, strings = 0, plain = 0;
    int lastGroup = 0;
    // OptionTable is indexed from zero while rows count from 1, so entry i must be row i + 1.
    // Group numbers must never decrease, which keeps each group's rows together in pass order.
    for (int i = 0; i < OptionRowCount; ++i) {
        const OptionRow& r = OptionTable[i];
        EXPECT_EQ(r.row, i + 1);
        EXPECT_GE(r.group, lastGroup) << r.control;
        lastGroup = r.group;
        (r.IsEdit() ? edits : boxes)++;
        dwords += r.kind == OptionKind::DwordFlag;
        strings += r.kind == OptionKind::StringFlag;
        plain += r.kind == OptionKind::PlainText;
    }
    EXPECT_EQ(boxes, 52);
    EXPECT_EQ(edits, 15);
    EXPECT_EQ(dwords, 40);
    EXPECT_EQ(strings, 6);
    EXPECT_EQ(plain, 14);
    // The passes take "NoDevMgrPage" before "NoConfigPage".
    EXPECT_EQ(OptionTableRow(37).ValueName(), QStringLiteral("NoDevMgrPage"));
    EXPECT_EQ(OptionTableRow(38).ValueName(), QStringLiteral("NoConfigPage"));
}

// RegistryStrings holds full key paths and number texts at fixed indexes. 125 is the last valid
// index, 126 throws plat::Exception, and slot 112 is empty.
TEST(RegistryStringsTable, JoinedSlotsAndRootChanges) {
    InitRegistryStrings();
    EXPECT_EQ(RegistryStrings[40], QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer"));
    EXPECT_EQ(RegistryStrings[92], QStringLiteral("Control Panel\\Desktop\\WindowMetrics"));
    EXPECT_EQ(RegistryStrings[98], QStringLiteral("CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}\\ShellFolder"));
    EXPECT_EQ(RegistryStrings[125],
              QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\explorer\\Shell Icons"));
    // A slot's index is not the number it holds: slot 14 holds "15" and slot 37 holds "44".
    EXPECT_EQ(RegistryStrings[13], QStringLiteral("13"));
    EXPECT_EQ(RegistryStrings[14], QStringLiteral("15"));
    EXPECT_EQ(RegistryStrings[37], QStringLiteral("44"));
    EXPECT_TRUE(RegistryStrings[112].isEmpty());
    EXPECT_THROW(RegistryStrings[126], plat::Exception);
    // Each group's root follows from its number: below 8 the current user, 8 to 23 the classes
    // root, and 24 and up the local machine.
    for (const OptionGroup& g : OptionGroups) {
        const plat::HKEY want = g.number < 8    ? HKEY_CURRENT_USER
                                : g.number < 24 ? HKEY_CLASSES_ROOT
                                                : HKEY_LOCAL_MACHINE;
        EXPECT_EQ(g.root, want) << g.number;
    }
    // Entries 21 and 22 of OptionGroups hold the same two DefaultIcon keys as kCpl and kDll.
    EXPECT_EQ(OptionGroups[21].Key(), QStringLiteral("cplfile\\DefaultIcon"));
    EXPECT_EQ(OptionGroups[22].Key(), QStringLiteral("dllfile\\DefaultIcon"));
}

// TrimControlChars strips blanks and control characters from both ends only and keeps inner
// blanks, so " 4 0 " becomes "4 0" and all-blank text becomes empty.
TEST(OptionText, TrimAndNumber) {
    EXPECT_EQ(TrimControlChars(QStringLiteral("  400 ")), QStringLiteral("400"));
    EXPECT_EQ(TrimControlChars(QStringLiteral(" \t ")), QString());
    EXPECT_EQ(TrimControlChars(QStringLiteral(" 4 0 ")), QStringLiteral("4 0"));
    struct {
        const char* text;
        int want;
    } cases[] = {{"400", 400},
                 {"0050", 50},
                 {" 7", 7},
                 {"-3", -3},
                 {"", 10000},
                 {"12a", 10000},
                 {"7 ", 10000},
                 {"+", 10000},
                 {"99999999999", 10000},
                 {"2147483647", 2147483647}};
    // StrToIntDef returns the default, 10000 here, unless the whole text is a number. Leading
    // blanks, leading zeros and a minus sign are accepted, and 2147483647 is accepted too. A
    // trailing blank, a lone sign, letters, empty text or a value above 2147483647 give the
    // default.
    for (const auto& c : cases) EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), 10000), c.want) << c.text;
}

} // namespace
