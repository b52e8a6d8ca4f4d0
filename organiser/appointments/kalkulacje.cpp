#include "kalkulacje.h"

#include "exceptions.h"
#include "trim.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kalkulacje {

namespace {
// A box's limit: beyond this a value's hundredths no longer fit in a Grosze
// (9.0e16 x 100 stays below 2^63).
constexpr double Najwiecej = 9.0e16;
constexpr unsigned long long NajwiecejGroszy = 9'000'000'000'000'000'000ULL;
} // namespace

QString BladOperacji() { return QStringLiteral("Nieprawidłowa operacja zmiennoprzecinkowa"); }
QString BladPrzepelnienia() { return QStringLiteral("Przepełnienie zmiennoprzecinkowe"); }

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
    if (!std::isfinite(wartosc)) throw plat::Exception(BladOperacji());
    if (std::fabs(wartosc) >= Najwiecej) throw plat::Exception(BladPrzepelnienia());
    const double a = std::fabs(wartosc);
    // Every double has a finite decimal expansion; at this precision it is
    // written whole, so no digit is rounded before the hundredths are.
    char s[1200];
    const auto r = std::to_chars(s, s + sizeof s, a, std::chars_format::fixed, 1100);
    const std::string_view t(s, static_cast<std::size_t>(r.ptr - s));
    const std::size_t kropka = t.find('.');
    Grosze g = 0;
    for (char c : t.substr(0, kropka)) g = g * 10 + (c - '0');
    g = g * 100 + (t[kropka + 1] - '0') * 10 + (t[kropka + 2] - '0');
    bool wGore = t[kropka + 3] >= '5';
    // The double nearest to a half-hundredth stands for it: 1.005 and
    // 1.5 x 1.07 are stored a hair below the half. That holds only while
    // the doubles lie closer together than a hundredth (below 2^46): then a
    // double is the nearest one to at most one half. Further up one double
    // is the nearest to several halves, and its exact value decides alone.
    if (!wGore && std::nextafter(a, Najwiecej) - a < 0.01) {
        char p[32];
        auto q = std::to_chars(p, p + sizeof p, g / 100);
        *q.ptr++ = '.';
        *q.ptr++ = static_cast<char>('0' + g % 100 / 10);
        *q.ptr++ = static_cast<char>('0' + g % 10);
        *q.ptr++ = '5';
        double pol = 0;
        std::from_chars(p, q.ptr, pol);
        wGore = pol == a;
    }
    if (wGore) ++g;
    return wartosc < 0 ? -g : g;
}

std::optional<Grosze> CzytajKwote(const QString& tekst) {
    static const QRegularExpression liczba(QStringLiteral("^(-?)([0-9]*)(?:[.,]([0-9]*))?$"));
    const QString t = plat::Trim(tekst);
    if (t.isEmpty()) return Grosze{0};
    const QRegularExpressionMatch m = liczba.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
    // The digits as they stand, not through a double: the value read is the
    // number the box shows, however long.
    QString cale = m.captured(2);
    while (cale.size() > 1 && cale.front() == QLatin1Char('0')) cale.remove(0, 1);
    if (cale.size() > 17) throw plat::Exception(BladPrzepelnienia());
    const QString ulamek = m.captured(3) + QStringLiteral("000");
    unsigned long long g = 0;
    for (QChar c : cale) g = g * 10 + static_cast<unsigned>(c.digitValue());
    g = g * 100 + static_cast<unsigned>(ulamek[0].digitValue() * 10 + ulamek[1].digitValue());
    if (ulamek[2].digitValue() >= 5) ++g;
    if (g >= NajwiecejGroszy) throw plat::Exception(BladPrzepelnienia());
    const Grosze w = static_cast<Grosze>(g);
    return m.captured(1).isEmpty() ? w : -w;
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
