#pragma once
// The contacts search on the record lines as stored: upper case by code
// page 1250 and one step from the last hit on.
#include "cp1250.h"

#include <string_view>
#include <vector>

namespace nota {

// Each byte whose code page 1250 character has a capital in the code page
// becomes that capital (a to A, ą to Ą, ś to Ś, ż to Ż and so on); letters
// with and without marks stay apart, every other byte stays as it is.
plat::Bytes WielkieLitery(std::string_view tekst);

// One search step for the upper-cased text: from record `rekord`, starting
// in its column `kolumna` (1-based), at most 1000 characters of each line
// are looked at; the first occurrence in a line counts when it begins after
// column 5 (the identifier). On a hit `kolumna` becomes the hit's column + 1,
// `rekord` its record, and the record is returned; -1 when no record from
// `rekord` on has one. Later records are looked at from column 5.
int SzukajDalej(const std::vector<plat::Bytes>& linie, std::string_view wzor, int& kolumna, int& rekord);

} // namespace nota
