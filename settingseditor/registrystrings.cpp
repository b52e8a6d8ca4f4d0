/*
 * Builds the table behind RegistryStrings. Slots 0 .. 37 hold shell icon index numbers as decimal
 * text. Slots 38 .. 125 hold either a literal or the text of a lower slot with a suffix appended.
 * InitRegistryStrings fills one function-local static array in ascending slot order, so a joined
 * slot always finds its base already built, because every base in kSources is lower than its own
 * slot. operator[] checks the range and returns a reference into that array, and
 * FreeRegistryStrings empties it again. A read before InitRegistryStrings returns empty text, not
 * an error.
 */
#include "registrystrings.h"

#include "exceptions.h"

#include <array>

namespace {

// The array is created on the first call, so it already exists when another global's constructor
// reaches it first, such as the lifetime object in unit1.cpp.
std::array<QString, RegistryStringCount>& slotTable() {
    static std::array<QString, RegistryStringCount> s;
    return s;
}

// base < 0: a literal; else slot base followed by text.
struct SlotSource {
    int base;
    const char* text;
};

// Slots 38 .. 125 in order; slot 112 stays empty.
const SlotSource kSources[] = {
    /* 38 */ {-1, "shell32.dll"},
    /* 39 */ {-1, "Software\\Microsoft\\Windows\\CurrentVersion"},
    /* 40 */ {39, "\\Explorer"},
    /* 41 */ {-1, "link"},
    /* 42 */ {39, "\\Policies\\Explorer"},
    /* 43 */ {-1, "NoRun"},
    /* 44 */ {-1, "NoLogOff"},
    /* 45 */ {-1, "NoFavoritesMenu"},
    /* 46 */ {-1, "NoRecentDocsMenu"},
    /* 47 */ {-1, "NoFind"},
    /* 48 */ {-1, "NoClose"},
    /* 49 */ {-1, "NoSetFolders"},
    /* 50 */ {-1, "NoSetTaskbar"},
    /* 51 */ {-1, "ClearRecentDocsOnExit"},
    /* 52 */ {-1, "NoRecentDocsHistory"},
    /* 53 */ {-1, "NoSaveSettings"},
    /* 54 */ {-1, "NoDesktop"},
    /* 55 */ {-1, "NoNetHood"},
    /* 56 */ {-1, "NoDrives"},
    /* 57 */ {-1, "NoAddPrinter"},
    /* 58 */ {-1, "NoDeletePrinter"},
    /* 59 */ {-1, "NoStartMenuSubFolders"},
    /* 60 */ {-1, "NoPrinterTabs"},
    /* 61 */ {39, "\\Policies\\Network"},
    /* 62 */ {-1, "NoEntireNetwork"},
    /* 63 */ {-1, "NoNetSetup"},
    /* 64 */ {-1, "NoNetSetupIDPage"},
    /* 65 */ {-1, "NoNetSetupSecurityPage"},
    /* 66 */ {-1, "NoFileSharingControl"},
    /* 67 */ {-1, "NoPrintSharingControl"},
    /* 68 */ {-1, "NoWorkgroupContents"},
    /* 69 */ {39, "\\Policies\\System"},
    /* 70 */ {-1, "DisableRegistryTools"},
    /* 71 */ {-1, "NoDispCPL"},
    /* 72 */ {-1, "NoDispBackgroundPage"},
    /* 73 */ {-1, "NoDispScrSavPage"},
    /* 74 */ {-1, "NoDispAppearancePage"},
    /* 75 */ {-1, "NoDispSettingsPage"},
    /* 76 */ {-1, "NoSecCPL"},
    /* 77 */ {-1, "NoPwdPage"},
    /* 78 */ {-1, "NoAdminPage"},
    /* 79 */ {-1, "NoProfilePage"},
    /* 80 */ {-1, "NoConfigPage"},
    /* 81 */ {-1, "NoDevMgrPage"},
    /* 82 */ {-1, "NoFileSysPage"},
    /* 83 */ {-1, "NoVirtMemPage"},
    /* 84 */ {39, "\\Policies\\WinOldApp"},
    /* 85 */ {-1, "Disabled"},
    /* 86 */ {-1, "NoRealMode"},
    /* 87 */ {-1, "Control Panel\\Desktop"},
    /* 88 */ {-1, "MenuShowDelay"},
    /* 89 */ {-1, "DragFullWindows"},
    /* 90 */ {-1, "FontSmoothing"},
    /* 91 */ {-1, "PaintDesktopVersion"},
    /* 92 */ {87, "\\WindowMetrics"},
    /* 93 */ {-1, "Shell Icon Size"},
    /* 94 */ {-1, "MinAnimate"},
    /* 95 */ {-1, "Shell Icon BPP"},
    /* 96 */ {-1, "SOFTWARE\\Classes"},
    /* 97 */ {-1, "CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}"},
    /* 98 */ {97, "\\ShellFolder"},
    /* 99 */ {-1, "Attributes"},
    /* 100 */ {-1, "CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}"},
    /* 101 */ {-1, "InfoTip"},
    /* 102 */ {-1, "CLSID\\{450D8FBA-AD25-11D0-98A8-0800361B1103}"},
    /* 103 */ {-1, "CLSID\\{208D2C60-3AEA-1069-A2D7-08002B30309D}"},
    /* 104 */ {-1, "CLSID\\{3DC7A020-0ACD-11CF-A9BB-00AA004AE837}"},
    /* 105 */ {-1, "CLSID\\{871C5380-42A0-1069-A2EA-08002B30309D}"},
    /* 106 */ {-1, "CLSID\\{2227A280-3AEA-1069-A2DE-08002B30309D}"},
    /* 107 */ {-1, "CLSID\\{21EC2020-3AEA-1069-A2DD-08002B30309D}"},
    /* 108 */ {-1, "CLSID\\{992CFFA0-F557-101A-88EC-00DD010CCC48}"},
    /* 109 */ {-1, "CLSID\\{85BBD920-42A0-1069-A2E4-08002B30309D}"},
    /* 110 */ {-1, "CLSID\\{D6277990-4C6A-11CF-8D87-00AA0060F5BF}"},
    /* 111 */ {-1, "CLSID\\{00021400-0000-0000-C000-000000000046}"},
    /* 112 */ {-1, ""},
    /* 113 */ {-1, "lnkfile"},
    /* 114 */ {-1, "IsShortcut"},
    /* 115 */ {-1, ".bmp"},
    /* 116 */ {-1, "DefaultIcon"},
    /* 117 */ {-1, "PBRUSH.EXE,0"},
    /* 118 */ {-1, "cplfile"},
    /* 119 */ {-1, "dllfile"},
    /* 120 */ {-1, "shell32.dll,-154"},
    /* 121 */ {-1, "RegisteredOwner"},
    /* 122 */ {-1, "RegisteredOrganization"},
    /* 123 */ {39, "\\Setup"},
    /* 124 */ {-1, "SourcePath"},
    /* 125 */ {39, "\\explorer\\Shell Icons"},
};
// Keeps kSources at exactly one entry per slot from rsShell32 to the last slot (126 - 38 = 88
// entries), so adding or dropping a line fails the build instead of shifting every later slot.
static_assert(std::size(kSources) == RegistryStringCount - rsShell32);

// The shell icon index numbers of slots 0 .. 37.
const int kShellIndexes[rsShell32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17, 18, 19,
                                      20, 21, 22, 23, 24, 25, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37, 40, 43, 44};

} // namespace

// Holds no data of its own: each lookup goes through operator[] to the static array.
const RegistryStringTable RegistryStrings;

const QString& RegistryStringTable::operator[](int slot) const {
    // A negative or too-large slot raises instead of indexing outside the array. The returned
    // reference points into the static array, and FreeRegistryStrings empties the text behind it
    // without removing the entry.
    if (slot < 0 || slot >= RegistryStringCount)
        throw plat::Exception(QStringLiteral("Registry string slot %1 out of range").arg(slot));
    return slotTable()[static_cast<size_t>(slot)];
}

void InitRegistryStrings() {
    auto& s = slotTable();
    // Slot i gets kShellIndexes[i] as text. The list skips 14, so slot 14 holds "15" and slot 37
    // holds "44".
    for (int i = 0; i < rsShell32; ++i) s[static_cast<size_t>(i)] = QString::number(kShellIndexes[i]);
    for (int i = rsShell32; i < RegistryStringCount; ++i) {
        // Entry i - 38 describes slot i. For slot 40 that is entry 2 with base 39, so slot 40
        // becomes slot 39's text followed by "\Explorer".
        const SlotSource& src = kSources[i - rsShell32];
        const QString text = QString::fromLatin1(src.text);
        // The base was set earlier in this same loop. Each call overwrites every slot, so a second
        // call produces the same table.
        s[static_cast<size_t>(i)] = src.base < 0 ? text : s[static_cast<size_t>(src.base)] + text;
    }
}

void FreeRegistryStrings() {
    auto& s = slotTable();
    // The slots are cleared, not removed: the array keeps its 126 entries and operator[] still
    // succeeds afterwards, returning empty text.
    for (int i = RegistryStringCount - 1; i >= 0; --i) s[static_cast<size_t>(i)].clear();
}
