#pragma once
// Name days, birthdays and wedding anniversaries of the contacts, read at
// the fixed columns of the contacts file's lines, that fall within a day
// window around today in the current year.
#include "termin.h"

#include <vector>

namespace terminy {

// Columns (1-based) of the contact record that the reminders read.
constexpr int KolNazwa = 338, SzerNazwa = 30;
constexpr int KolMiasto = 42, SzerMiasto = 25;
constexpr int KolImieniny = 333;
constexpr int KolUrodziny = 681, KolRokUrodzin = 687;
constexpr int KolSlub = 589, KolRokSlubu = 595;

struct Rocznice {
    // The trimmed name of every line, in file order (the person box).
    std::vector<Bytes> Osoby;
    // One entry per anniversary in the window: date in this year, name,
    // city and what it is ("Imieniny", "44 urodziny", "25 rocznica ślubu").
    std::vector<Termin> Wpisy;
};

// zakres days before and after today, both ends included; only this
// year's date of each anniversary is tried.
Rocznice SzukajRocznic(const std::vector<Bytes>& linieKontaktow, int zakres, plat::TDateTime dzis);

} // namespace terminy
