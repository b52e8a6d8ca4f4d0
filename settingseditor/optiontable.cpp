/*
 * Describes each option of the editor as a row holding its control, its group (a root key and a
 * key slot of RegistryStrings), its value name and a kind with its ticked and cleared data.
 * ReadRule sets a row's control from the registry and WriteRule writes it back, both through reg
 * as the caller opened it. The class-icon kind moves reg away from that key to the class's icon
 * key. StrToIntDef is a strict integer parser with a default.
 */
#include "optiontable.h"

#include "exceptions.h"
#include "registrystrings.h"
#include "trim.h"

using plat::HKEY_CLASSES_ROOT;
using plat::HKEY_CURRENT_USER;
using plat::HKEY_LOCAL_MACHINE;
using plat::TRegistry;

namespace {

// The three forms of OptionData are a number, a literal text and a RegistryStrings slot; a slot of
// -1 means none.
constexpr OptionData N(std::uint32_t n) { return {n, nullptr, -1}; }
constexpr OptionData T(const char* t) { return {0, t, -1}; }
constexpr OptionData S(int slot) { return {0, nullptr, slot}; }
constexpr OptionData None() { return {}; }

// Dword rows tick at 1 and clear at 0; Text rows carry no data.
constexpr OptionRow Dword(int row, int group, const char* control, int slot) {
    return {row, group, control, slot, OptionKind::DwordFlag, N(1), N(0)};
}
constexpr OptionRow Str(int row, int group, const char* control, int slot, const char* on, const char* off) {
    return {row, group, control, slot, OptionKind::StringFlag, T(on), T(off)};
}
constexpr OptionRow Text(int row, int group, const char* control, int slot) {
    return {row, group, control, slot, OptionKind::PlainText, None(), None()};
}

} // namespace

// Rows are listed by their number from 1, which OptionTableRow relies on to index row - 1. A
// valueSlot of -1 makes ValueName empty, which addresses the key's default value.
const OptionRow OptionTable[OptionRowCount] = {
    {1, 1, "LinkBox", 41, OptionKind::BinaryByteFlag, N(0x00), N(0x1E)},
    Dword(2, 2, "BoxNoRun", 43),
    Dword(3, 2, "BoxNoLogOff", 44),
    Dword(4, 2, "BoxNoFavoritesMenu", 45),
    Dword(5, 2, "BoxNoRecentDocsMenu", 46),
    Dword(6, 2, "BoxNoFind", 47),
    Dword(7, 2, "BoxNoClose", 48),
    Dword(8, 2, "BoxNoSetFolders", 49),
    Dword(9, 2, "BoxNoSetTaskbar", 50),
    Dword(10, 2, "BoxClearRecentDocsOnExit", 51),
    Dword(11, 2, "BoxNoRecentDocsHistory", 52),
    Dword(12, 2, "NoSaveSettingsBox", 53),
    Dword(13, 2, "NoDesktopBox", 54),
    Dword(14, 2, "NoNetHoodBox", 55),
    {15, 2, "NoDrivesBox", 56, OptionKind::DriveMaskFlag, N(AllDrivesMask), None()},
    Dword(16, 2, "NoAddPrinterBox", 57),
    Dword(17, 2, "NoDeletePrinterBox", 58),
    Dword(18, 2, "NoStartMenuSubFoldersBox", 59),
    Dword(19, 2, "NoPrinterTabsBox", 60),
    Dword(20, 3, "NoEntireNetworkBox", 62),
    Dword(21, 3, "NoNetSetupBox", 63),
    Dword(22, 3, "NoNetSetupIDPageBox", 64),
    Dword(23, 3, "NoNetSetupSecurityPageBox", 65),
    Dword(24, 3, "NoFileSharingControlBox", 66),
    Dword(25, 3, "NoPrintSharingControlBox", 67),
    Dword(26, 3, "NoWorkgroupContentsBox", 68),
    Dword(27, 4, "DisableRegistryToolsBox", 70),
    Dword(28, 4, "NoDispCPLBox", 71),
    Dword(29, 4, "NoDispBackgroundPageBox", 72),
    Dword(30, 4, "NoDispScrSavPageBox", 73),
    Dword(31, 4, "NoDispAppearancePageBox", 74),
    Dword(32, 4, "NoDispSettingsPageBox", 75),
    Dword(33, 4, "NoSecCPLBox", 76),
    Dword(34, 4, "NoPwdPageBox", 77),
    Dword(35, 4, "NoAdminPageBox", 78),
    Dword(36, 4, "NoProfilePageBox", 79),
    Dword(37, 4, "NoDevMgrPageBox", 81),
    Dword(38, 4, "NoConfigPageBox", 80),
    Dword(39, 4, "NoFileSysPageBox", 82),
    Dword(40, 4, "NoVirtMemPageBox", 83),
    Dword(41, 5, "DisabledBox", 85),
    Dword(42, 5, "NoRealModeBox", 86),
    {43, 6, "EditMenuShowDelay", 88, OptionKind::DelayText, None(), None()},
    Str(44, 6, "PaintDesktopVersionBox", 91, "1", "0"),
    Str(45, 6, "DragFullWindowsBox", 89, "1", "0"),
    Str(46, 6, "FontSmoothingBox", 90, "1", "0"),
    Str(47, 7, "ShellIconSizeBox", 93, "48", "32"),
    Str(48, 7, "MinAnimateBox", 94, "1", "0"),
    Str(49, 7, "ShellIconBPPBox", 95, "16", "4"),
    {50, 8, "FlexibleBinBox", 99, OptionKind::BinaryByteFlag, N(0x70), N(0x40)},
    Text(51, 9, "MyComputerEdit", 101),
    Text(52, 10, "MyDocumentsEdit", 101),
    Text(53, 11, "NetworkEdit", 101),
    Text(54, 12, "RecycleEdit", 101),
    Text(55, 13, "InternetExplorerEdit", 101),
    Text(56, 14, "InternetEdit", 101),
    Text(57, 15, "PrintersEdit", 101),
    Text(58, 16, "ControlPanelEdit", 101),
    Text(59, 17, "DialUpNetworkingEdit", 101),
    Text(60, 18, "BriefcaseEdit", 101),
    Text(61, 19, "TasksEdit", 101),
    {62, 20, "IsShortcutBox", 114, OptionKind::AbsentFlag, None(), T("")},
    {63, 21, "BMPIconBox", -1, OptionKind::ClassIconFlag, T("%1"), S(rsPaintbrushIcon)},
    {64, 22, "DescriptiveIconsBox", -1, OptionKind::FileIconsFlag, T("%1"), S(rsLibraryIcon)},
    Text(65, 24, "RegisteredOwnerEdit", 121),
    Text(66, 24, "RegisteredOrganizationEdit", 122),
    Text(67, 25, "InstallPathEdit", 124),
};

// Each group is its number, its root key and the RegistryStrings slot of its key.
const OptionGroup OptionGroups[OptionGroupCount] = {
    {1, HKEY_CURRENT_USER, 40},         {2, HKEY_CURRENT_USER, 42},         {3, HKEY_CURRENT_USER, 61},
    {4, HKEY_CURRENT_USER, 69},         {5, HKEY_CURRENT_USER, 84},         {6, HKEY_CURRENT_USER, 87},
    {7, HKEY_CURRENT_USER, 92},         {8, HKEY_CLASSES_ROOT, 98},         {9, HKEY_CLASSES_ROOT, 100},
    {10, HKEY_CLASSES_ROOT, 102},       {11, HKEY_CLASSES_ROOT, 103},       {12, HKEY_CLASSES_ROOT, 97},
    {13, HKEY_CLASSES_ROOT, 105},       {14, HKEY_CLASSES_ROOT, 104},       {15, HKEY_CLASSES_ROOT, 106},
    {16, HKEY_CLASSES_ROOT, 107},       {17, HKEY_CLASSES_ROOT, 108},       {18, HKEY_CLASSES_ROOT, 109},
    {19, HKEY_CLASSES_ROOT, 110},       {20, HKEY_CLASSES_ROOT, 113},       {21, HKEY_CLASSES_ROOT, rsBmpExtension},
    {22, HKEY_CLASSES_ROOT, rsCplFile}, {23, HKEY_CLASSES_ROOT, rsDllFile}, {24, HKEY_LOCAL_MACHINE, rsCurrentVersion},
    {25, HKEY_LOCAL_MACHINE, 123},
};

QString OptionGroup::Key() const {
    // Groups 22 and 23 address the DefaultIcon key below their class key, not the class key
    // itself.
    if (number == 22 || number == 23)
        return RegistryStrings[keySlot] + QLatin1Char('\\') + RegistryStrings[rsDefaultIcon];
    return RegistryStrings[keySlot];
}

QString OptionData::Text() const {
    // A slot takes precedence over the literal text; with neither, the text is empty.
    if (slot >= 0) return RegistryStrings[slot];
    return text ? QString::fromLatin1(text) : QString();
}

QString OptionRow::ValueName() const { return valueSlot < 0 ? QString() : RegistryStrings[valueSlot]; }

const OptionRow& OptionTableRow(int row) {
    // Rows run from 1 to OptionRowCount; 0 or any larger number throws.
    if (row < 1 || row > OptionRowCount) throw plat::Exception(QStringLiteral("Option row %1 out of range").arg(row));
    return OptionTable[row - 1];
}

// Rows come in table order. The pointers point into the static table, so they stay valid for the
// program's life; a group without rows gives an empty vector.
std::vector<const OptionRow*> RowsOfGroup(int group) {
    std::vector<const OptionRow*> out;
    for (const OptionRow& r : OptionTable)
        if (r.group == group) out.push_back(&r);
    return out;
}

namespace {

bool HasType(const TRegistry& reg, const QString& name, std::uint32_t type) {
    // Existence is checked first, so the type is never asked of a missing value.
    return reg.ValueExists(name) && reg.GetRawType(name) == type;
}

// A REG_DWORD of four bytes equal to want.
bool DwordIs(const TRegistry& reg, const QString& name, std::uint32_t want) {
    // A missing value, another type or a size other than 4 counts as not equal.
    if (!HasType(reg, name, plat::REG_DWORD) || reg.GetDataSize(name) != 4) return false;
    return static_cast<std::uint32_t>(reg.ReadInteger(name)) == want;
}

// The default value's text when it is REG_SZ.
bool DefaultText(const TRegistry& reg, QString& text) {
    // The empty name addresses the key's default value.
    if (!HasType(reg, QString(), plat::REG_SZ)) return false;
    text = reg.ReadString(QString());
    return true;
}

// A class name that names a key below the root: an empty one (or one of
// backslashes only) would address the root's own "DefaultIcon".
bool UsableClassName(const QString& cls) {
    for (QChar c : cls)
        if (c != QLatin1Char('\\')) return true;
    return false;
}

QString ClassIconKey(const QString& cls) { return cls + QLatin1Char('\\') + RegistryStrings[rsDefaultIcon]; }

// A deletion that did not happen is a failed write; a missing value is none.
void DeleteIfPresent(TRegistry& reg, const QString& name) {
    if (!reg.DeleteValue(name) && reg.ValueExists(name))
        throw plat::ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

QString FileIconsKey(int slot) { return RegistryStrings[slot] + QLatin1Char('\\') + RegistryStrings[rsDefaultIcon]; }

} // namespace

void ReadRule(TRegistry& reg, const OptionRow& row, OptionControls& controls) {
    const QString name = row.ValueName();
    switch (row.kind) {
    // Only exactly 1 ticks the box; 0, any other number or a missing value clears it.
    case OptionKind::DwordFlag: controls.SetChecked(row.row, DwordIs(reg, name, 1)); break;
    // Only a value equal to AllDrivesMask ticks the box; a partial mask clears it.
    case OptionKind::DriveMaskFlag: controls.SetChecked(row.row, DwordIs(reg, name, AllDrivesMask)); break;
    case OptionKind::StringFlag:
        // Compared case-sensitively with the ticked text; e.g. "48" ticks ShellIconSizeBox, while
        // "32" or "64" clears it.
        controls.SetChecked(row.row, HasType(reg, name, plat::REG_SZ) && reg.ReadString(name) == row.ticked.Text());
        break;
    case OptionKind::BinaryByteFlag: {
        // A value of another length than 4 bytes does not match; the size is
        // asked first so that a longer one clears the box instead of ending
        // the pass.
        bool ticked = false;
        if (HasType(reg, name, plat::REG_BINARY) && reg.GetDataSize(name) == 4) {
            unsigned char buf[4] = {};
            // Only the first byte is compared; e.g. for FlexibleBinBox a first byte of 0x70 ticks
            // and 0x40 or any other byte clears.
            ticked = reg.ReadBinaryData(name, buf, 4) == 4 && buf[0] == row.ticked.number;
        }
        controls.SetChecked(row.row, ticked);
        break;
    }
    // Ticked when the value is missing or is not REG_SZ.
    case OptionKind::AbsentFlag: controls.SetChecked(row.row, !HasType(reg, name, plat::REG_SZ)); break;
    case OptionKind::ClassIconFlag: {
        QString cls;
        // The open key's default value names the class. Each early return below leaves the box as
        // it was, and from here on reg is no longer at the group's key.
        if (!DefaultText(reg, cls)) return;
        reg.CloseKey();
        if (!UsableClassName(cls)) return;
        const QString key = ClassIconKey(cls);
        // Opened read-only, and only when the key exists, so reading never creates it.
        if (!reg.KeyExists(key) || !reg.OpenKey(key, false)) return;
        QString icon;
        controls.SetChecked(row.row, DefaultText(reg, icon) && icon == row.ticked.Text());
        break;
    }
    case OptionKind::FileIconsFlag: {
        bool cpl = false;
        const QString cplKey = FileIconsKey(rsCplFile);
        // The box ticks only when both the cpl and the dll icon keys hold the ticked text; a dll
        // key that is missing or will not open leaves the box as it was.
        if (reg.KeyExists(cplKey) && reg.OpenKey(cplKey, false)) {
            QString icon;
            cpl = DefaultText(reg, icon) && icon == row.ticked.Text();
            reg.CloseKey();
        }
        const QString dllKey = FileIconsKey(rsDllFile);
        if (reg.KeyExists(dllKey) && reg.OpenKey(dllKey, false)) {
            QString icon;
            controls.SetChecked(row.row, cpl && DefaultText(reg, icon) && icon == row.ticked.Text());
            reg.CloseKey();
        }
        break;
    }
    case OptionKind::PlainText:
        // A missing or non-text value leaves the edit's text unchanged, whereas DelayText below
        // empties its edit.
        if (HasType(reg, name, plat::REG_SZ)) controls.SetText(row.row, reg.ReadString(name));
        break;
    case OptionKind::DelayText:
        controls.SetText(row.row, HasType(reg, name, plat::REG_SZ) ? reg.ReadString(name) : QString());
        break;
    }
}

void WriteRule(TRegistry& reg, const OptionRow& row, const OptionControls& controls) {
    const QString name = row.ValueName();
    // Edit rows have no box, so ticked stays false for them; their kinds write the control's text
    // instead.
    const bool ticked = row.IsEdit() ? false : controls.Checked(row.row);
    switch (row.kind) {
    case OptionKind::DwordFlag:
        // Always written, which creates the value when it is missing.
        reg.WriteInteger(name, static_cast<int>(ticked ? row.ticked.number : row.cleared.number));
        break;
    case OptionKind::DriveMaskFlag:
        if (ticked) reg.WriteInteger(name, static_cast<int>(row.ticked.number));
        else DeleteIfPresent(reg, name);
        break;
    case OptionKind::StringFlag: reg.WriteString(name, ticked ? row.ticked.Text() : row.cleared.Text()); break;
    case OptionKind::BinaryByteFlag: {
        // Patched in place, never created; a longer value raises here.
        if (!HasType(reg, name, plat::REG_BINARY)) return;
        unsigned char buf[4] = {};
        if (reg.ReadBinaryData(name, buf, 4) != 4) return;
        // Only the first byte changes; the other three keep what was read.
        buf[0] = static_cast<unsigned char>(ticked ? row.ticked.number : row.cleared.number);
        reg.WriteBinaryData(name, buf, 4);
        break;
    }
    case OptionKind::AbsentFlag:
        if (ticked) DeleteIfPresent(reg, name);
        else reg.WriteString(name, row.cleared.Text());
        break;
    case OptionKind::ClassIconFlag: {
        QString cls;
        if (!DefaultText(reg, cls)) return;
        reg.CloseKey();
        if (!UsableClassName(cls)) return;
        // Opened with creation allowed, so a class without an icon key gets one.
        if (!reg.OpenKey(ClassIconKey(cls), true)) return;
        reg.WriteString(QString(), ticked ? row.ticked.Text() : row.cleared.Text());
        break;
    }
    case OptionKind::FileIconsFlag:
        for (int slot : {rsCplFile, rsDllFile}) {
            // Each key is written on its own; one that will not open is skipped, and the other is
            // still written.
            if (!reg.OpenKey(FileIconsKey(slot), true)) continue;
            reg.WriteString(QString(), ticked ? row.ticked.Text() : row.cleared.Text());
            reg.CloseKey();
        }
        break;
    case OptionKind::PlainText: reg.WriteString(name, controls.Text(row.row)); break;
    // The delay is stored with TrimControlChars applied, while plain text goes as typed.
    case OptionKind::DelayText: reg.WriteString(name, TrimControlChars(controls.Text(row.row))); break;
    }
}

QString TrimControlChars(const QString& text) { return plat::Trim(text); }

int StrToIntDef(const QString& text, int def) {
    // Accepts leading spaces and tabs, one sign, then only digits; anything after the digits gives
    // def. E.g. " -12" gives -12, while "12 ", "+" and "" give def.
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) return def;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') return def;
        value = value * 10 + (c - u'0');
        // The bound is one past 2147483647, so "-2147483648" still passes; it also keeps value far
        // inside long long. Positive 2147483648 is refused by the range test below.
        if (value > 2147483648LL) return def;
    }
    if (negative) value = -value;
    if (value > 2147483647LL || value < -2147483648LL) return def;
    return static_cast<int>(value);
}
