#pragma once
// One appointment is one 190-byte line of Kestrova.term: date 10, person 30,
// place 50, description 100, each blank-padded, no separators. The file is
// read with a day window and written whole.
#include "cp1250.h"
#include "datetime.h"

#include <QString>
#include <functional>
#include <vector>

namespace terminy {

using plat::Bytes;

// The field widths, which are also the entry controls' maximum lengths.
constexpr int SzerData = 10;
constexpr int SzerOsoba = 30;
constexpr int SzerMiejsce = 50;
constexpr int SzerOpis = 100;
constexpr int DlugoscTerminu = SzerData + SzerOsoba + SzerMiejsce + SzerOpis;

struct Termin {
    Bytes data, osoba, miejsce, opis;
};

// Characters of code 32 or less removed at both ends.
Bytes Przytnij(const Bytes& s);
// Up to width bytes from the 1-based column; what the line lacks reads as nothing.
Bytes Wycinek(const Bytes& line, int column, int width);

// The fields padded or cut to their widths and joined in file order.
Bytes ZbudujLinie(const Termin& t);
// The trimmed fields of a line.
Termin RozbierzLinie(const Bytes& line);

// The list's order: year, month and day of the date text, then the person,
// compared byte by byte. -1 when a comes first, else 1 (equal keys too).
int PorownajTerminy(const Bytes& dataA, const Bytes& osobaA, const Bytes& dataB, const Bytes& osobaB);

// The appointment lines held in memory, in file order.
class ListaTerminow {
public:
    std::vector<Bytes> Linie;
    // The file was there but could not be read: its lines are not in
    // memory, so it must not be replaced by what is.
    bool Nieczytelny = false;

    // Index of the first line equal to line, byte for byte; -1 when none.
    int Pozycja(const Bytes& line) const;

    // Loads the file and keeps the lines dated no more than zakres days
    // before today (any later date stays); each kept line is reported in
    // file order, as read and by its trimmed fields. Other lines are dropped from memory. A 10-character date
    // that is no date raises EConvertError: that line and the ones after it
    // stay unread and are written back unchanged. A missing file gives no
    // lines.
    void Czytaj(const QString& path, int zakres, plat::TDateTime dzis,
                const std::function<void(const Bytes& linia, const Termin& pola)>& zachowany);
    // Writes every line, each followed by CR LF, replacing the file;
    // raises EFCreateError instead after a read that failed.
    void Zapisz(const QString& path) const;
};

} // namespace terminy
