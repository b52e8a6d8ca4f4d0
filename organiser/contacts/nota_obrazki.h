#pragma once
// The contacts window's own pictures, drawn once for the program and
// shared by every opening.
#include <QIcon>
#include <vector>

namespace nota {

// The toolbar's ten images, in button order: first, previous, next, last,
// search, new, save, print, delete, quick dial.
const std::vector<QIcon>& ObrazkiPaska();

enum class Ikona { Telefon, Poczta, Strona, Kalendarz };
QIcon IkonaPrzycisku(Ikona ikona);

} // namespace nota
