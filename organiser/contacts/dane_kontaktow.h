#pragma once
// The contacts data file in memory (the window's string holder SH_Data):
// every line as read, byte for byte, in file order; written back whole.
// Also the identifier of a new contact and the per-contact notes files.
#include "cp1250.h"

#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// Full path of Kestrova.data, set by the windows that read it.
extern QString PlikDanych;

class DaneKontaktow {
public:
    std::vector<plat::Bytes> Strings;

    int Count() const { return static_cast<int>(Strings.size()); }
    void Clear() { Strings.clear(); }

    // A missing file gives no lines; lines end at CR LF, CR or LF. Raises
    // EFOpenError when the file is there but cannot be read, so that no
    // later write replaces contacts that were never loaded.
    void Wczytaj(const QString& path);
    // All lines, each followed by CR LF, replacing the file atomically.
    // Raises EFCreateError.
    void Zapisz(const QString& path) const;
    // Line i removed and the file written; when the write fails the line
    // is put back and the error raised.
    void UsunIZapisz(int i, const QString& path);

    // The identifier for a new contact: 10000 for an empty list, else the
    // first number after the last line's identifier, cut to 5 characters,
    // that no line starts with and that zajetyPoza (when given) does not
    // call taken. Raises EConvertError when the last line does not start
    // with a whole number, and plat::Exception when every 5-character
    // candidate is taken.
    plat::Bytes NowyIdentyfikator(const std::function<bool(const plat::Bytes&)>& zajetyPoza = {}) const;

    // The stored name of line i, trimmed.
    std::string_view Nazwa(int i) const;
};

namespace nota {

// The notes file of a contact: program folder + "notes/" + identifier +
// ".txt"; empty for an identifier that names no file of its own (empty,
// or holding a path separator).
QString SciezkaNotatek(const QString& programFolder, const QString& id);
// The photo file: program folder + "foto/" + identifier + ".jpg"; empty as
// above.
QString SciezkaZdjecia(const QString& programFolder, const QString& id);
// A photo or notes file is left under the identifier: it is not free for a
// new contact.
bool PlikiPozostaly(const QString& programFolder, const QString& id);
// The notes lines of a file; nullopt when there is none. Raises EFOpenError
// when it exists but cannot be read.
std::optional<std::vector<plat::Bytes>> CzytajNotatki(const QString& path);
// Lines given: the file is written (atomically, CR LF after each line);
// no lines: the file is deleted if it exists. Raises EFCreateError when the
// file cannot be written or deleted, and when lines are given for an
// identifier that names no file (an empty path).
void ZapiszNotatki(const QString& path, const std::vector<plat::Bytes>& lines);

} // namespace nota
