/*
 * Computes biorhythm values as the sine of each day's phase within a cycle, scaled to ±10000, and
 * paints a month chart onto a QImage. Biorytm_Rysuj fills the background, then draws the today
 * band and the grid, then each chosen curve through Biorytm_Rysuj_Sin, PunktyKrzywej and Linia,
 * and draws the zero line last so that it lies on top. The length of a month is found by probing
 * TekstNaDate with date texts. The returned n feeds DzienPodWskaznikiem, which maps a pointer
 * column back to a day.
 */
#include "biorytm.h"

#include "shell/unit_shared.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace biorytm {

int Biorytm_Licz(int okres, plat::TDateTime urodziny, plat::TDateTime dzien) {
    // Only whole days count: trunc drops the time of day from both dates.
    const long long d = static_cast<long long>(std::trunc(dzien)) - static_cast<long long>(std::trunc(urodziny));
    if (d < 0) return 0;
    const double x = static_cast<double>(d) / okres;
    const double f = x - std::trunc(x);
    // The phase is the fraction of the cycle already passed. For example, okres 23 and d 29 give f
    // ≈ 0.2609 and sin(1.639) ≈ 0.9977, so the result is 9976. floor rounds negative values down,
    // so -0.3 becomes -1.
    return static_cast<int>(std::floor(std::sin(2.0 * std::numbers::pi * f) * 10000.0));
}

QString TekstDnia(int dzien, int miesiac, int rok) {
    // For example, (5, 3, 2024) gives "05.03.2024".
    return DwieCyfry(dzien) + QLatin1Char('.') + DwieCyfry(miesiac) + QLatin1Char('.') + QString::number(rok);
}

int DniMiesiaca(int miesiac, int rok) {
    int d = 1;
    while (d <= 32 && TekstNaDate(TekstDnia(d, miesiac, rok)) != -1.0) ++d;
    return d - 1;
}

// This is Bresenham's line with the error term blad. Taking max(dx, dy) steps leaves out b itself.
// For example, (0,0) to (3,1) sets (0,0), (1,0) and (2,1). Pixels outside the picture are skipped.
void Linia(QImage& obraz, QPoint a, QPoint b, const QColor& kolor) {
    const QRgb c = kolor.rgb();
    const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    const int kroki = std::max(dx, dy);
    int x = a.x(), y = a.y();
    int blad = dx - dy;
    for (int k = 0; k < kroki; ++k) {
        if (obraz.valid(x, y)) obraz.setPixel(x, y, c);
        const int b2 = 2 * blad;
        if (b2 > -dy) {
            blad -= dy;
            x += sx;
        }
        if (b2 < dx) {
            blad += dx;
            y += sy;
        }
    }
}

std::vector<QPoint> PunktyKrzywej(int n, int mid, int miesiac, int rok, plat::TDateTime urodziny, int okres,
                                  int szerokosc) {
    std::vector<QPoint> punkty;
    if (n < 0) return punkty;
    for (int i = 0; i <= n; ++i) {
        const plat::TDateTime dzien = TekstNaDate(TekstDnia(i + 1, miesiac, rok));
        const int v = Biorytm_Licz(okres, urodziny, dzien);
        // A month of one day would put every day at the left edge.
        const int x = n > 0 ? static_cast<int>(std::trunc(static_cast<double>(szerokosc) / n * i)) : 0;
        // A value of 10000 maps to y = 0 (the top) and -10000 maps to 2·mid. The product is taken
        // in long long, and the division truncates toward zero.
        const int y = static_cast<int>(static_cast<long long>(mid) * v / -10000) + mid;
        punkty.emplace_back(x, y);
    }
    return punkty;
}

void Biorytm_Rysuj_Sin(QImage& obraz, int n, int mid, int miesiac, int rok, plat::TDateTime urodziny,
                       const QColor& kolor, int okres) {
    const std::vector<QPoint> p = PunktyKrzywej(n, mid, miesiac, rok, urodziny, okres, obraz.width());
    for (size_t i = 1; i < p.size(); ++i) Linia(obraz, p[i - 1], p[i], kolor);
}

int Biorytm_Rysuj(QImage& obraz, const Wykres& w) {
    const int W = obraz.width(), H = obraz.height();
    // For the chart's height of 184 this gives mid = 91.
    const int mid = (H - 1) / 2;
    const int n = DniMiesiaca(w.Miesiac, w.Rok) - 1;
    obraz.fill(KolorTla);
    // Day e's column on the grid and the band.
    auto kolumna = [&](int e) { return static_cast<int>(std::trunc(static_cast<double>(W - 1) / n * e)); };
    auto pionowa = [&](int x, const QColor& k) { Linia(obraz, QPoint(x, 0), QPoint(x, H), k); };
    if (w.Dzisiaj && n > 0 && w.Miesiac == w.DzisMiesiac && w.Rok == w.DzisRok) {
        const int t = w.DzisDzien;
        // Today's band runs from the column of day t up to the next day's column, inclusive of
        // both.
        for (int x = kolumna(t - 1); x <= kolumna(t); ++x) pionowa(x, w.ColorDzisiaj);
    }
    if (w.Siatka && n > 0)
        for (int e = 0; e <= n; ++e) pionowa(kolumna(e), w.ColorSiatka);
    if (w.Fizy) Biorytm_Rysuj_Sin(obraz, n, mid, w.Miesiac, w.Rok, w.Urodziny, w.ColorFizy, OkresFizyczny);
    if (w.Inte) Biorytm_Rysuj_Sin(obraz, n, mid, w.Miesiac, w.Rok, w.Urodziny, w.ColorInte, OkresIntelektualny);
    if (w.Emoc) Biorytm_Rysuj_Sin(obraz, n, mid, w.Miesiac, w.Rok, w.Urodziny, w.ColorEmoc, OkresEmocjonalny);
    if (w.Zero) Linia(obraz, QPoint(0, mid), QPoint(W, mid), Qt::black);
    return n;
}

QString TekstWartosci(plat::TDateTime urodziny, plat::TDateTime dzien) {
    // Dividing by 100 turns the value into a percentage, truncated toward zero.
    const int i = Biorytm_Licz(OkresIntelektualny, urodziny, dzien) / 100;
    const int e = Biorytm_Licz(OkresEmocjonalny, urodziny, dzien) / 100;
    const int f = Biorytm_Licz(OkresFizyczny, urodziny, dzien) / 100;
    return QStringLiteral("Intelektualny  %1%   Emocjonalny  %2%   Fizyczny  %3%")
        .arg(QString::number(i), QString::number(e), QString::number(f));
}

long long DzienZycia(plat::TDateTime urodziny, plat::TDateTime dzien) {
    return static_cast<long long>(std::trunc(dzien)) - static_cast<long long>(std::trunc(urodziny)) + 1;
}

int DzienPodWskaznikiem(int n, int x, int szerokosc) {
    // This inverts kolumna. For example, n = 30 and x = 451 on a width of 452 give day 31, the
    // last day of the month.
    return static_cast<int>(std::trunc(static_cast<double>(n * x) / (szerokosc - 1))) + 1;
}

} // namespace biorytm
