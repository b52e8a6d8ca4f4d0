/*
 * Describes the fixed-width contact line: a table of field names and widths in Pole order, and
 * each field's 1-based start column as a running sum computed at compile time. Reading cuts and
 * trims each field. Writing pads or cuts each field back to its width, so a written line is
 * exactly 690 bytes.
 */
#include "rekord_kontaktu.h"

#include "shell/unit_shared.h"
#include "trim.h"

namespace {
struct Opis {
    const char* nazwa;
    int szerokosc;
};
// Indexed by Pole, so the rows must stay in the enum's order. The names are the edits' object
// names without their "Edit_" prefix.
constexpr std::array<Opis, nota::LiczbaPol> kPola = {{
    {"ID", 5},        {"Dep", 30},      {"DomKod", 6},    {"DomMiasto", 25},   {"DomUlica", 75},
    {"DomURL", 75},   {"Email", 50},    {"Faks", 16},     {"Firma", 50},       {"Imieniny", 5},
    {"Nazwa", 30},    {"Parametry", 5}, {"PracaKod", 6},  {"PracaMiasto", 25}, {"PracaUlica", 75},
    {"PracaURL", 75}, {"Pseudo", 25},   {"Rocznica", 10}, {"Slub", 10},        {"TelDom", 16},
    {"TelKom", 16},   {"TelSlu", 16},   {"TelWew", 4},    {"Tytul", 30},       {"Urodziny", 10},
}};

constexpr std::array<int, nota::LiczbaPol + 1> kolumny() {
    std::array<int, nota::LiczbaPol + 1> k{};
    k[0] = 1;
    for (int i = 0; i < nota::LiczbaPol; ++i) k[i + 1] = k[i] + kPola[i].szerokosc;
    return k;
}
constexpr auto kKolumny = kolumny();
// The widths before Nazwa add up to 337, so Nazwa starts at 338, and all widths add up to 690.
static_assert(kKolumny[nota::Nazwa] == 338);
static_assert(kKolumny[nota::LiczbaPol] - 1 == RekordKontaktu::Dlugosc);
} // namespace

namespace nota {
std::string_view Przytnij(std::string_view text) { return plat::Trim(text); }
} // namespace nota

int RekordKontaktu::Szerokosc(int pole) { return kPola[static_cast<size_t>(pole)].szerokosc; }
int RekordKontaktu::Kolumna(int pole) { return kKolumny[static_cast<size_t>(pole)]; }
const char* RekordKontaktu::NazwaPola(int pole) { return kPola[static_cast<size_t>(pole)].nazwa; }

std::string_view RekordKontaktu::Wycinek(std::string_view line, int pole) {
    const size_t start = static_cast<size_t>(Kolumna(pole) - 1);
    // A line shorter than the field's start gives an empty view; substr also shortens a field that
    // the line's end cuts off.
    if (start >= line.size()) return {};
    return line.substr(start, static_cast<size_t>(Szerokosc(pole)));
}

RekordKontaktu RekordKontaktu::Czytaj(std::string_view line) {
    RekordKontaktu r;
    for (int p = 0; p < nota::LiczbaPol; ++p)
        r.pola[static_cast<size_t>(p)] = plat::Bytes(nota::Przytnij(Wycinek(line, p)));
    return r;
}

plat::Bytes RekordKontaktu::Linia() const {
    plat::Bytes line;
    line.reserve(Dlugosc);
    for (int p = 0; p < nota::LiczbaPol; ++p)
        line += DopelnijBajty(plat::Bytes(nota::Przytnij(pola[static_cast<size_t>(p)])), Szerokosc(p));
    return line;
}
