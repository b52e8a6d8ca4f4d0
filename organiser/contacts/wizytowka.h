#pragma once
// A business card of 9.6 x 5 cm drawn onto any canvas (a printer page, a
// PDF, an image) at the canvas's own resolution: one card in the top left
// corner or ten in two columns of five.
#include <QString>

class QPainter;

namespace nota {

// The card's texts as the window's controls hold them, untrimmed.
struct Wizytowka {
    QString Nazwa, Firma, Dep, Tytul;
    QString Email, TelKom, TelDom, DomKod, DomMiasto, DomUlica;
    QString PracaURL, Faks, TelSlu, TelWew, PracaKod, PracaMiasto, PracaUlica;
};

// What the card shows and how many are printed.
struct OpcjeWizytowki {
    bool Osobiste = true;
    bool Sluzbowe = false;
    bool Komorka = true;
    bool Email = true;
    bool DziesiecKopii = false;
};

// The card in device pixels: whole pixels per centimetre, the card's size
// as a real number.
struct UkladWizytowki {
    int cx = 0, cy = 0;
    double W = 0, Hc = 0;
};
UkladWizytowki Uklad(int pixelsPerInchX, int pixelsPerInchY);

// One card with its top left corner at (x0, y0).
void RysujWizytowke(QPainter& canvas, const Wizytowka& karta, const OpcjeWizytowki& opcje, const UkladWizytowki& uklad,
                    double x0, double y0);
// The whole page: row 1, column 1, or with ten copies rows 1 to 5 by
// columns 1 and 2, from the canvas's origin.
void RysujWizytowki(QPainter& canvas, const Wizytowka& karta, const OpcjeWizytowki& opcje, const UkladWizytowki& uklad);

} // namespace nota
