#pragma once
// Polish alphabetical order of the contacts' names: one weight per cp1250
// byte, upper and lower case alike, each Polish letter right after its
// base letter.
#include "cp1250.h"

#include <string_view>
#include <vector>

namespace nota {

int PorowZmienPL(unsigned char c);
// -1 when a sorts before b, 1 after, 0 equal; both are trimmed first.
int PorownaniePL(std::string_view a, std::string_view b);

// Orders the record lines by their stored name field, keeping equal names
// in their order; biezacy follows the line it pointed to (-1 stays -1).
// The result is the one of repeated passes exchanging neighbours whose
// names are out of order, reached with merges of the runs already in
// order, so a list with one contact out of place costs a few linear passes.
void Sortowanie(std::vector<plat::Bytes>& lines, int& biezacy);

} // namespace nota
