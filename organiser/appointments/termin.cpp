/*
 * Handles the fixed-width appointment line. Wycinek and Przytnij cut and trim fields, and
 * ZbudujLinie and RozbierzLinie convert between a Termin and its line. PorownajTerminy orders
 * entries by a year-month-day key. ListaTerminow holds the lines: Czytaj loads the file and drops
 * old entries, and Zapisz writes all lines back. After a read that failed, Nieczytelny makes
 * Zapisz refuse, so the unread file is not replaced.
 */
#include "termin.h"

#include "exceptions.h"
#include "files.h"
#include "shell/unit_shared.h"
#include "trim.h"

#include <QDir>
#include <cmath>

namespace terminy {

Bytes Przytnij(const Bytes& s) { return Bytes(plat::Trim(s)); }

Bytes Wycinek(const Bytes& line, int column, int width) {
    // A column below 1 counts as 1, so column 0 with width 3 reads the first three bytes. substr
    // cuts the width at the end of the line.
    const size_t from = static_cast<size_t>(std::max(column, 1) - 1);
    if (width <= 0 || from >= line.size()) return {};
    return line.substr(from, static_cast<size_t>(width));
}

Bytes ZbudujLinie(const Termin& t) {
    // The fields are joined in the file's order: date, person, place, description.
    return DopelnijBajty(t.data, SzerData) + DopelnijBajty(t.osoba, SzerOsoba) + DopelnijBajty(t.miejsce, SzerMiejsce) +
           DopelnijBajty(t.opis, SzerOpis);
}

Termin RozbierzLinie(const Bytes& line) {
    // The column moves on by each width, so the fields start at columns 1, 11, 41 and 91 of the
    // 190 bytes.
    int column = 1;
    auto next = [&](int width) {
        Bytes field = Przytnij(Wycinek(line, column, width));
        column += width;
        return field;
    };
    Termin t;
    t.data = next(SzerData);
    t.osoba = next(SzerOsoba);
    t.miejsce = next(SzerMiejsce);
    t.opis = next(SzerOpis);
    return t;
}

namespace {
Bytes kluczSortowania(const Bytes& data, const Bytes& osoba) {
    // For a date text in the form dd.mm.yyyy, this takes bytes 7 to 10 (year), 4 and 5 (month),
    // then 1 and 2 (day). The person follows, so plain byte order becomes date order.
    return Wycinek(data, 7, 4) + Wycinek(data, 4, 2) + Wycinek(data, 1, 2) + osoba;
}
} // namespace

int PorownajTerminy(const Bytes& dataA, const Bytes& osobaA, const Bytes& dataB, const Bytes& osobaB) {
    const Bytes a = kluczSortowania(dataA, osobaA);
    const Bytes b = kluczSortowania(dataB, osobaB);
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Bytes are compared unsigned, so CP1250 letters above 127 sort after ASCII.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one key is a prefix of the other, the shorter comes first.
    return a.size() < b.size() ? -1 : 1;
}

int ListaTerminow::Pozycja(const Bytes& line) const {
    for (size_t i = 0; i < Linie.size(); ++i)
        if (Linie[i] == line) return static_cast<int>(i);
    return -1;
}

void ListaTerminow::Czytaj(const QString& path, int zakres, plat::TDateTime dzis,
                           const std::function<void(const Bytes& linia, const Termin& pola)>& zachowany) {
    // Cleared first, so a missing or unreadable file leaves no earlier lines in memory.
    Linie.clear();
    Nieczytelny = false;
    // Anything at the path counts: a folder or a pipe is a file that cannot be read.
    if (!plat::PathExists(path)) return;
    plat::LineList plik;
    QString powod;
    if (!plik.LoadFromFile(path, &powod)) {
        // The flag is set before the throw, so a later Zapisz refuses.
        Nieczytelny = true;
        throw plat::EFOpenError(plat::CannotOpenText(path, powod));
    }
    Linie = std::move(plik.lines);
    // Today from midnight, as its date text read back.
    UstawFormatDaty();
    // Reading the date text back cuts today to midnight, so the day differences are whole.
    const plat::TDateTime dzisiaj = plat::StrToDate(plat::DateToStr(dzis));
    size_t i = 0;
    while (i < Linie.size()) {
        const Bytes data = Przytnij(Wycinek(Linie[i], 1, SzerData));
        bool zostaje = false;
        // A trimmed date of any other length, blank included, leaves zostaje false, and the line
        // is dropped.
        if (data.size() == static_cast<size_t>(SzerData)) {
            // Raises for a date that does not convert; the lines from here on stay.
            const plat::TDateTime d = plat::StrToDate(plat::fromCp1250(data));
            // trunc(dzisiaj - d) counts the days since the date; future dates give a negative
            // count and always stay. With zakres 7, a date 7 days back stays and one 8 days back
            // is dropped.
            zostaje = std::trunc(dzisiaj - d) <= zakres;
        }
        if (zostaje) {
            if (zachowany) zachowany(Linie[i], RozbierzLinie(Linie[i]));
            ++i;
        } else {
            // i does not move after an erase, since the next line now sits at i.
            Linie.erase(Linie.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void ListaTerminow::Zapisz(const QString& path) const {
    // Refuses before anything is written, so the file on disk stays as it was.
    if (Nieczytelny)
        throw plat::EFCreateError(
            QStringLiteral("Nie można zapisać pliku %1: nie dało się go odczytać, więc zostaje bez zmian.")
                .arg(QDir::toNativeSeparators(path)));
    plat::LineList plik;
    plik.lines = Linie;
    plik.SaveToFile(path);
}

} // namespace terminy
