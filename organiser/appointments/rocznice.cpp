#include "rocznice.h"

#include "shell/unit_shared.h"

#include <cmath>
#include <optional>

namespace terminy {
namespace {

// A stored year converts only when it is a plain decimal integer.
std::optional<long long> liczba(const Bytes& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (i == s.size() || s.size() - i > 9) return std::nullopt;
    long long v = 0;
    for (size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
        v = v * 10 + (s[k] - '0');
    }
    return s[0] == '-' ? -v : v;
}

} // namespace

Rocznice SzukajRocznic(const std::vector<Bytes>& linie, int zakres, plat::TDateTime dzis) {
    Rocznice wynik;
    UstawFormatDaty();
    const QString dzisTekst = plat::DateToStr(dzis);
    const Bytes rok = plat::toCp1250(dzisTekst.mid(6, 4));
    const plat::TDateTime dzisiaj = plat::StrToDate(dzisTekst);
    const long long rokLiczba = liczba(rok).value_or(0);

    for (const Bytes& linia : linie) {
        const Bytes nazwa = Przytnij(Wycinek(linia, KolNazwa, SzerNazwa));
        const Bytes miasto = Przytnij(Wycinek(linia, KolMiasto, SzerMiasto));
        wynik.Osoby.push_back(nazwa);

        // The day and month of this year, when it is a date within the window.
        auto wOknie = [&](int kolumna, Bytes& tekst) {
            tekst = Przytnij(Wycinek(linia, kolumna, 5)) + "." + rok;
            if (tekst.size() != 10) return false;
            const plat::TDateTime d = TekstNaDate(plat::fromCp1250(tekst));
            if (d == -1.0) return false;
            const double dni = std::trunc(d - dzisiaj);
            return dni >= -zakres && dni <= zakres;
        };
        auto dodaj = [&](const Bytes& tekst, const Bytes& opis) {
            wynik.Wpisy.push_back(Termin{tekst, nazwa, miasto, opis});
        };

        Bytes tekst;
        if (wOknie(KolImieniny, tekst)) dodaj(tekst, "Imieniny");
        if (wOknie(KolUrodziny, tekst)) {
            if (auto urodzony = liczba(Wycinek(linia, KolRokUrodzin, 4)))
                dodaj(tekst, std::to_string(rokLiczba - *urodzony) + " urodziny");
        }
        if (wOknie(KolSlub, tekst)) {
            if (auto slub = liczba(Wycinek(linia, KolRokSlubu, 4)))
                dodaj(tekst, std::to_string(rokLiczba - *slub) + plat::toCp1250(QStringLiteral(" rocznica ślubu")));
        }
    }
    return wynik;
}

} // namespace terminy
