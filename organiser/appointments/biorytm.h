#pragma once
// Biorhythm values and the month chart, drawn onto a picture without any
// window, so the chart's pixels can be read back.
#include "datetime.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

namespace biorytm {

// The three cycles, in days.
constexpr int OkresFizyczny = 23;
constexpr int OkresEmocjonalny = 28;
constexpr int OkresIntelektualny = 33;

// The chart picture's size.
constexpr int Szerokosc = 452;
constexpr int Wysokosc = 184;

// Element colours; each check box shows its text in the colour of its element.
inline const QColor KolorInte{0, 0, 255};
inline const QColor KolorEmoc{255, 0, 0};
inline const QColor KolorFizy{0, 128, 0};
inline const QColor KolorDzisiaj{255, 255, 128};
inline const QColor KolorZero{72, 72, 72};
inline const QColor KolorSiatka{72, 72, 72};
inline const QColor KolorTla{231, 231, 231};
// The picture while the birth date is not a date.
inline const QColor KolorBezDaty{192, 192, 192};

// One cycle on one day, -10000 .. 10000; 0 before birth.
int Biorytm_Licz(int okres, plat::TDateTime urodziny, plat::TDateTime dzien);

// "dd.MM.y" of a day of a month, leading zeros for day and month only.
QString TekstDnia(int dzien, int miesiac, int rok);
// Days in the month as the date texts give them: 0 when its first day is no
// date (no month, or a year that is not written with four digits).
int DniMiesiaca(int miesiac, int rok);

// What one chart shows.
struct Wykres {
    int Miesiac = 0; // 1..12, 0 for none
    int Rok = 0;
    plat::TDateTime Urodziny = -1.0;
    bool Inte = true, Emoc = true, Fizy = true, Dzisiaj = true, Zero = true, Siatka = false;
    QColor ColorInte = KolorInte, ColorEmoc = KolorEmoc, ColorFizy = KolorFizy;
    QColor ColorDzisiaj = KolorDzisiaj, ColorSiatka = KolorSiatka;
    // Today as it was when the window was shown, for the today band.
    int DzisDzien = 0, DzisMiesiac = 0, DzisRok = 0;
};

// Paints the whole chart onto the picture (its size is the chart's) and
// answers the number of day steps n (days of the month - 1; -1 without days).
int Biorytm_Rysuj(QImage& obraz, const Wykres& w);
// One cycle's curve across the month; nothing when n < 0.
void Biorytm_Rysuj_Sin(QImage& obraz, int n, int mid, int miesiac, int rok, plat::TDateTime urodziny,
                       const QColor& kolor, int okres);
// The curve's points: day i at x = trunc(W / n * i).
std::vector<QPoint> PunktyKrzywej(int n, int mid, int miesiac, int rok, plat::TDateTime urodziny, int okres,
                                  int szerokosc);

// "Intelektualny  I%   Emocjonalny  E%   Fizyczny  F%" for one day.
QString TekstWartosci(plat::TDateTime urodziny, plat::TDateTime dzien);
// Whole days from birth to the day, the birth day counting as 1.
long long DzienZycia(plat::TDateTime urodziny, plat::TDateTime dzien);
// The day of the month under the pointer's column x.
int DzienPodWskaznikiem(int n, int x, int szerokosc);

// A pen of width 1 moving to b: every pixel of the line but b itself.
void Linia(QImage& obraz, QPoint a, QPoint b, const QColor& kolor);

} // namespace biorytm
