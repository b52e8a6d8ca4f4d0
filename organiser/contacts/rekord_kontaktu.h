#pragma once
// One contact as one line of the contacts data file: 25 blank-padded
// fields of fixed width, no separators. Lines stay cp1250 bytes.
#include "cp1250.h"

#include <array>
#include <string_view>

namespace nota {

// The fields in the order of the line: the identifier, then alphabetical
// by name.
enum Pole : int {
    ID,
    Dep,
    DomKod,
    DomMiasto,
    DomUlica,
    DomURL,
    Email,
    Faks,
    Firma,
    Imieniny,
    Nazwa,
    Parametry,
    PracaKod,
    PracaMiasto,
    PracaUlica,
    PracaURL,
    Pseudo,
    Rocznica,
    Slub,
    TelDom,
    TelKom,
    TelSlu,
    TelWew,
    Tytul,
    Urodziny,
    LiczbaPol
};

// Bytes of code 32 or less removed at both ends.
std::string_view Przytnij(std::string_view text);

} // namespace nota

class RekordKontaktu {
public:
    static constexpr int Dlugosc = 690;
    // Width of a field, which is also the maximum length of its edit.
    static int Szerokosc(int pole);
    // 1-based first column of a field.
    static int Kolumna(int pole);
    // The field name as the controls carry it ("TelDom" for Edit_TelDom).
    static const char* NazwaPola(int pole);

    // The characters a line holds in the field's columns (fewer, or none,
    // when the line ends early), untrimmed.
    static std::string_view Wycinek(std::string_view line, int pole);

    // Every field trimmed, as a line is shown.
    static RekordKontaktu Czytaj(std::string_view line);
    // Every field trimmed and padded or cut to its width: 690 bytes.
    plat::Bytes Linia() const;

    std::array<plat::Bytes, nota::LiczbaPol> pola;
};
