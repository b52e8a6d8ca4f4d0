/*
 * Builds the reminder list from contact lines. For each line it records the trimmed name, then
 * tries the name-day, birthday and wedding fields in turn. Each field is a day.month text
 * completed with the current year and kept when it falls within zakres days of today. Birthdays
 * and weddings also need a stored four-character year, and the number of years is the current year
 * minus that year. UstawFormatDaty runs before any date text is converted.
 */
#include "rocznice.h"

#include "shell/unit_shared.h"

#include <cmath>
#include <optional>

namespace terminy {
namespace {

// A number converts only when it is a plain decimal integer.
std::optional<long long> liczba(const Bytes& s) {
    // An optional sign, then one to nine digits; nine digits cannot overflow. "-12" gives -12,
    // while "", "+", "12a" and " 12" give nothing.
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (i == s.size() || s.size() - i > 9) return std::nullopt;
    long long v = 0;
    for (size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
        v = v * 10 + (s[k] - '0');
    }
    // s[0] exists here, since the check above returned for an empty text.
    return s[0] == '-' ? -v : v;
}

// The stored year: all four characters, a line cut short has none.
std::optional<long long> rokZapisany(const Bytes& linia, int kolumna) {
    // A line ending before the year's four columns gives fewer bytes and no year. A blank inside
    // the four fails in liczba.
    const Bytes rok = Wycinek(linia, kolumna, 4);
    if (rok.size() != 4) return std::nullopt;
    return liczba(rok);
}

} // namespace

Rocznice SzukajRocznic(const std::vector<Bytes>& linie, int zakres, plat::TDateTime dzis) {
    Rocznice wynik;
    UstawFormatDaty();
    const QString dzisTekst = plat::DateToStr(dzis);
    // Characters 7 to 10 of today's date text are taken as the year, the same position that
    // kluczSortowania reads.
    const Bytes rok = plat::toCp1250(dzisTekst.mid(6, 4));
    // Reading the text back gives today at midnight, so the day differences below come out whole.
    const plat::TDateTime dzisiaj = plat::StrToDate(dzisTekst);
    // A year that does not convert counts as 0.
    const long long rokLiczba = liczba(rok).value_or(0);

    for (const Bytes& linia : linie) {
        const Bytes nazwa = Przytnij(Wycinek(linia, KolNazwa, SzerNazwa));
        const Bytes miasto = Przytnij(Wycinek(linia, KolMiasto, SzerMiasto));
        wynik.Osoby.push_back(nazwa);

        // The day and month of this year, when it is a date within the window.
        auto wOknie = [&](int kolumna, Bytes& tekst) {
            // The five bytes at the column are trimmed and joined to "." and the year. A day or
            // month written with one digit makes the text shorter than 10, so that field is
            // skipped.
            tekst = Przytnij(Wycinek(linia, kolumna, 5)) + "." + rok;
            if (tekst.size() != 10) return false;
            const plat::TDateTime d = TekstNaDate(plat::fromCp1250(tekst));
            if (d == -1.0) return false;
            // Both ends are included: with zakres 3, anything from three days before today to
            // three days after counts.
            const double dni = std::trunc(d - dzisiaj);
            return dni >= -zakres && dni <= zakres;
        };
        auto dodaj = [&](const Bytes& tekst, const Bytes& opis) {
            wynik.Wpisy.push_back(Termin{tekst, nazwa, miasto, opis});
        };

        Bytes tekst;
        // One contact can give up to three entries, added in this order: name day, birthday,
        // wedding.
        if (wOknie(KolImieniny, tekst)) dodaj(tekst, "Imieniny");
        if (wOknie(KolUrodziny, tekst)) {
            // A stored year of 1990 read in 2025 gives "35 urodziny". A birthday without a
            // readable year adds nothing.
            if (auto urodzony = rokZapisany(linia, KolRokUrodzin))
                dodaj(tekst, std::to_string(rokLiczba - *urodzony) + " urodziny");
        }
        if (wOknie(KolSlub, tekst)) {
            if (auto slub = rokZapisany(linia, KolRokSlubu))
                dodaj(tekst, std::to_string(rokLiczba - *slub) + plat::toCp1250(QStringLiteral(" rocznica ślubu")));
        }
    }
    return wynik;
}

} // namespace terminy
