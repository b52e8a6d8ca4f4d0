#pragma once
// The calculations window's arithmetic: the categories with their captions
// and factors, and amounts held exactly as whole hundredths (grosze).
#include <QString>
#include <QStringList>
#include <optional>

namespace kalkulacje {

// A box's value: hundredths, exactly as the box shows it.
using Grosze = long long;

struct Kategoria {
    QString L1, L2, L3;
    // Units of each box in one unit of the first.
    double Przelicznik1 = 0, Przelicznik2 = 0, Przelicznik3 = 0;
};

// Ounces (avoirdupois) in one kilogram.
constexpr double UncjiWKilogramie = 35.27396195;

// The errors' texts: a result that is no number (a factor of 0), and one
// too large for a box.
QString BladOperacji();
QString BladPrzepelnienia();

// The category box's items, in order.
QStringList NazwyKategorii();
// Captions and factors of category 0..4; none for any other index.
std::optional<Kategoria> DajKategorie(int indeks, int stawkaVAT1, int stawkaVAT2);

// A value rounded to two decimals as it is shown, once, half away from
// zero, on the double's exact value; where the doubles lie closer together
// than a hundredth (below 2^46), a double that is the nearest one to a
// half-hundredth counts as that half (1.005 gives 1.01). Raises an error for
// a value too large for a box, or not a number.
Grosze NaGrosze(double wartosc);
// A box's text as a value: "," and "." alike, blanks around ignored; an
// empty text is 0. Nothing for a text that is not a number; the overflow
// error for one too large for a box.
std::optional<Grosze> CzytajKwote(const QString& tekst);
// "-" when negative, whole units, ",", two digits: 22,00, -0,05.
QString TekstKwoty(Grosze kwota);
// The target box of a linked change: source x (target / source factor).
Grosze Przelicz(Grosze zrodlo, double przelicznikZrodla, double przelicznikCelu);

} // namespace kalkulacje
