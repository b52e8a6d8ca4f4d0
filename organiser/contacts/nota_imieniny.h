#pragma once
// Today's name days: the name-day table (data beside this file, one row a
// day of a leap year in code page 1250) and the weekday and day-of-year
// counts of the contacts window's panel.
#include "cp1250.h"
#include "datetime.h"

#include <optional>
#include <string_view>
#include <vector>

namespace nota {

// The table as the window holds it: 367 rows, the first empty, then one
// row for every day of a leap year in key order, "01.01" to "12.31".
// A row is the key "MM.dd", a blank, and names in columns of 12.
std::vector<plat::Bytes> TabelaImienin();

// "MM.dd" of a date.
plat::Bytes KluczImienin(plat::TDateTime dzien);
// The names of a row, in column order, up to the first empty column.
std::vector<plat::Bytes> ImionaWiersza(std::string_view wiersz);
// The names of the first row from index 1 on that starts with the key,
// joined by ", "; nullopt when no row has that key.
std::optional<plat::Bytes> ImionaDnia(const std::vector<plat::Bytes>& tabela, std::string_view klucz);
// 0 for Sunday, 1 for Monday ... 6 for Saturday, counted in whole days from
// Sunday 1 November 1998.
int DzienTygodnia(plat::TDateTime dzien);
// 1 on the first of January.
int DzienRoku(plat::TDateTime dzien);

} // namespace nota
