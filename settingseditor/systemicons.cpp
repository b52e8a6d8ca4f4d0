/*
 * Lists the 39 system objects of the icon page in item order and turns each row's slot numbers
 * into registry text through RegistryStrings. Rows 0 .. 8 name a CLSID or desktop class slot. Rows
 * 9 .. 38 have no class and are stored only as a shell icon. Both recycle bin rows share class
 * slot 97 and are told apart by the value names "full" and "empty" inside its DefaultIcon.
 */
#include "systemicons.h"

#include "registrystrings.h"

namespace {
// Short aliases so that each table row fits on one line.
constexpr IconTarget CS = IconTarget::ClassAndShellIcon;
constexpr IconTarget CO = IconTarget::ClassOnly;
constexpr IconTarget SO = IconTarget::ShellIconOnly;
} // namespace

const SystemIconRow SystemIconTable[SystemIconCount] = {
    {0, "Mój komputer", 100, CS, "", 14},
    {1, "Moje dokumenty", 102, CO, "", 19},
    {2, "Otoczenie sieciowe", 103, CS, "", 16},
    {3, "Kosz (pełny)", 97, CS, "full", 29},
    {4, "Kosz (pusty)", 97, CS, "empty", 28},
    {5, "Panel Sterowania", 107, CS, "", 32},
    {6, "Drukarki", 106, CS, "", 34},
    {7, "Dial-Up Networking", 108, CS, "", 30},
    {8, "Pulpit", rsDesktopClass, CS, "", 31},
    {9, "Zamknięty folder", -1, SO, "", 3},
    {10, "Otwarty folder", -1, SO, "", 4},
    {11, "Grupa programów", -1, SO, "", 33},
    {12, "Dyskietka 3,5'", -1, SO, "", 6},
    {13, "Dyskietka 5,25'", -1, SO, "", 5},
    {14, "Twardy dysk", -1, SO, "", 8},
    {15, "Dysk wymienny", -1, SO, "", 7},
    {16, "Dysk sieciowy", -1, SO, "", 9},
    {17, "Dysk offline", -1, SO, "", 10},
    {18, "Dysk CD-ROM", -1, SO, "", 11},
    {19, "Dysk Audio CD", -1, SO, "", 35},
    {20, "Dysk RAM", -1, SO, "", 12},
    {21, "Start->Programy", -1, SO, "", 18},
    {22, "Start->Ulubione", -1, SO, "", 36},
    {23, "Start->Dokumenty", -1, SO, "", 19},
    {24, "Start->Ustawienia", -1, SO, "", 20},
    {25, "Start->Znajdź", -1, SO, "", 21},
    {26, "Start->Pomoc", -1, SO, "", 22},
    {27, "Start->Uruchom", -1, SO, "", 23},
    {28, "Start->Wyloguj", -1, SO, "", 37},
    {29, "Start->Zamknij", -1, SO, "", 25},
    {30, "Start->Wstrzymaj", -1, SO, "", 24},
    {31, "Domyślna ikona", -1, SO, "", 0},
    {32, "Domyślny dokument", -1, SO, "", 1},
    {33, "Aplikacja MS-DOS", -1, SO, "", 2},
    {34, "Cała sieć", -1, SO, "", 13},
    {35, "Grupa robocza", -1, SO, "", 17},
    {36, "Drukarka", -1, SO, "", 15},
    {37, "Współdzielenie", -1, SO, "", 26},
    {38, "Skrót", -1, SO, "", 27},
};

// A row without a class gives an empty key, whereas passing -1 to RegistryStrings would raise.
QString SystemIconRow::ClassKey() const { return classSlot < 0 ? QString() : RegistryStrings[classSlot]; }
// shellSlot picks one of slots 0 .. 37. For row 0, slot 14 gives the text "15".
QString SystemIconRow::ShellIndex() const { return RegistryStrings[shellSlot]; }
