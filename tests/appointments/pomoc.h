/*
 * Helpers for the appointment tests: dates, one appointment line built from its fields, lines
 * joined with CRLF, and a fixed-width contact record.
 */
#pragma once
// Building appointment and contact lines for the tests.
#include "appointments/termin.h"
#include "datetime.h"

#include <string>
#include <vector>

namespace pomoc {

using plat::Bytes;

inline plat::TDateTime dzien(int y, int m, int d) { return plat::EncodeDate(y, m, d); }

inline Bytes termin(const Bytes& data, const Bytes& osoba, const Bytes& miejsce = {}, const Bytes& opis = {}) {
    // The place and description fields default to empty.
    return terminy::ZbudujLinie({data, osoba, miejsce, opis});
}

inline Bytes zCrLf(const std::vector<Bytes>& linie) {
    Bytes out;
    // Every line, the last one included, ends in CRLF.
    for (const Bytes& l : linie) out += l + "\r\n";
    return out;
}

// A 690-byte contact record with the fields the reminders read.
struct Kontakt {
    Bytes nazwa, miasto, imieniny, urodziny, slub;
    Bytes linia() const {
        // The record starts as 690 spaces. put writes at a one-based column and cuts the value to
        // the field's width, so a long value never spills into the next field and a short one
        // leaves spaces behind it.
        Bytes l(690, ' ');
        auto put = [&](int column, const Bytes& v, size_t width) {
            l.replace(static_cast<size_t>(column - 1), std::min(v.size(), width), v.substr(0, width));
        };
        // The first field is always "10000", whatever the other fields hold.
        put(1, "10000", 5);
        put(42, miasto, 25);
        put(333, imieniny, 5);
        put(338, nazwa, 30);
        put(589, slub, 10);
        put(681, urodziny, 10);
        return l;
    }
};

} // namespace pomoc
