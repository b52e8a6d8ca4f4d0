#pragma once
// The fixed registry vocabulary of the settings editor: key paths, value
// names, class keys, data strings and the shell icon index numbers, one
// table of slots built once at start and read-only afterwards.
#include <QString>

constexpr int RegistryStringCount = 126;

// Slots the code names; the option table refers to the others by number.
enum RegistrySlot : int {
    rsShell32 = 38,
    rsCurrentVersion = 39,
    rsClasses = 96,
    rsDesktopClass = 111,
    rsBmpExtension = 115,
    rsDefaultIcon = 116,
    rsPaintbrushIcon = 117,
    rsCplFile = 118,
    rsDllFile = 119,
    rsLibraryIcon = 120,
    rsShellIcons = 125,
};

class RegistryStringTable {
public:
    // Raises plat::Exception for a slot outside 0 .. 125.
    const QString& operator[](int slot) const;
    static constexpr int size() { return RegistryStringCount; }
};

// RegistryStrings[slot]; filled by InitRegistryStrings.
extern const RegistryStringTable RegistryStrings;

// Builds every slot in slot order, a joined slot after the slot it starts
// from. Runs when the main window's unit is loaded; calling it again
// rebuilds the same table.
void InitRegistryStrings();
// Empties the slots, 125 down to 0.
void FreeRegistryStrings();
