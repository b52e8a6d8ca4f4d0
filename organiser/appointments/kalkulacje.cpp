#include "kalkulacje.h"

#include "exceptions.h"
#include "trim.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace kalkulacje {

namespace {
// Beyond this the hundredths no longer fit.
constexpr double Najwiecej = 9.0e16;
} // namespace

QStringList NazwyKategorii() {
    return {QStringLiteral("Obliczenia VAT"), QStringLiteral("Długość - cm"), QStringLiteral("Długość -   m"),
            QStringLiteral("Długość - km"), QStringLiteral("Miary masy")};
}

std::optional<Kategoria> DajKategorie(int indeks, int stawkaVAT1, int stawkaVAT2) {
    switch (indeks) {
    case 0:
        return Kategoria{QStringLiteral("Bez VAT"),
                         QStringLiteral("VAT %1%").arg(stawkaVAT1),
                         QStringLiteral("VAT %1%").arg(stawkaVAT2),
                         1.0,
                         stawkaVAT1 / 100.0 + 1.0,
                         stawkaVAT2 / 100.0 + 1.0};
    case 1:
        return Kategoria{
            QStringLiteral("centymetry"), QStringLiteral("cale"), QStringLiteral("stopy"), 1.0, 0.3937, 0.0328083989};
    case 2:
        return Kategoria{
            QStringLiteral("metry"), QStringLiteral("stopy"), QStringLiteral("jardy"), 1.0, 3.2808, 1.0989};
    case 3:
        return Kategoria{QStringLiteral("kilometry"),
                         QStringLiteral("mile lądowe"),
                         QStringLiteral("mile morskie"),
                         1.0,
                         0.62137,
                         0.53961};
    case 4:
        return Kategoria{QStringLiteral("kilogramy"),
                         QStringLiteral("funty"),
                         QStringLiteral("uncje"),
                         1.0,
                         2.2222,
                         UncjiWKilogramie};
    default: return std::nullopt;
    }
}

Grosze NaGrosze(double wartosc) {
    if (!std::isfinite(wartosc)) throw plat::Exception(QStringLiteral("Invalid floating point operation"));
    if (std::fabs(wartosc) >= Najwiecej) throw plat::Exception(QStringLiteral("Floating point overflow"));
    // Fifteen significant digits: d.dddddddddddddde±x.
    const QString s = QString::number(std::fabs(wartosc), 'e', 14);
    const int e = s.indexOf(QLatin1Char('e'));
    QString cyfry = s.left(e);
    cyfry.remove(QLatin1Char('.'));
    const int wykladnik = s.mid(e + 1).toInt();
    // Hundredths: the first (wykladnik + 3) digits, rounded on the next one.
    const int calych = wykladnik + 3;
    Grosze g = 0;
    for (int i = 0; i < calych; ++i) g = g * 10 + (i < cyfry.size() ? cyfry[i].digitValue() : 0);
    const int nastepna = calych >= 0 && calych < cyfry.size() ? cyfry[calych].digitValue() : 0;
    if (nastepna >= 5) ++g;
    return wartosc < 0 ? -g : g;
}

std::optional<Grosze> CzytajKwote(const QString& tekst) {
    static const QRegularExpression liczba(QStringLiteral("^(-?)([0-9]*)(?:[.,]([0-9]*))?$"));
    const QString t = plat::Trim(tekst);
    if (t.isEmpty()) return Grosze{0};
    const QRegularExpressionMatch m = liczba.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
    QString ulamek = m.captured(3);
    const QString cale = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    bool ok = false;
    const double v = (cale + QLatin1Char('.') + (ulamek.isEmpty() ? QStringLiteral("0") : ulamek)).toDouble(&ok);
    if (!ok) return std::nullopt;
    const Grosze g = NaGrosze(v);
    return m.captured(1).isEmpty() ? g : -g;
}

QString TekstKwoty(Grosze kwota) {
    const unsigned long long a =
        kwota < 0 ? 0ULL - static_cast<unsigned long long>(kwota) : static_cast<unsigned long long>(kwota);
    return (kwota < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

Grosze Przelicz(Grosze zrodlo, double przelicznikZrodla, double przelicznikCelu) {
    return NaGrosze(static_cast<double>(zrodlo) / 100.0 * (przelicznikCelu / przelicznikZrodla));
}

} // namespace kalkulacje
