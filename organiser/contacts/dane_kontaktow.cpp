/*
 * Keeps the contacts file in memory as raw lines and keeps memory and disk in step. Wczytaj fills
 * Strings from the file, Zapisz writes every line back, and UsunIZapisz removes one line but
 * restores it if the write fails. NowyIdentyfikator scans the first five bytes of every line to
 * pick a free identifier. The nota functions turn an identifier into its notes and photo paths,
 * and read, write or delete the notes file.
 */
#include "dane_kontaktow.h"

#include "exceptions.h"
#include "files.h"
#include "rekord_kontaktu.h"
#include "shell/unit_shared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <functional>
#include <unordered_set>

QString PlikDanych;

namespace {
plat::EFOpenError nieOtwarty(const QString& path, const QString& powod) {
    return plat::EFOpenError(plat::CannotOpenText(path, powod));
}
} // namespace

void DaneKontaktow::Wczytaj(const QString& path) {
    Strings.clear();
    plat::InputFile f;
    if (!f.Open(path)) {
        // A file that is not there leaves Strings empty and is no error; any other failure to open
        // raises, before anything is stored.
        if (f.Missing()) return;
        throw nieOtwarty(path, f.Reason());
    }
    // Read in pieces and split as it comes: each line is stored once.
    std::vector<char> piece(1 << 20);
    plat::Bytes line;
    // A CR LF pair can be split between two pieces. For example, "ab\r" then "\ncd" must give "ab"
    // and "cd", not an extra empty line, so the LF that opens the next piece is skipped.
    bool poCR = false; // the last piece ended with a CR, whose LF may follow
    bool otwarta = false;
    for (;;) {
        const long long n = f.Read(piece.data(), static_cast<long long>(piece.size()));
        if (n < 0) throw nieOtwarty(path, f.Reason());
        if (n == 0) break;
        size_t i = 0;
        if (poCR && piece[0] == '\n') i = 1;
        poCR = false;
        size_t start = i;
        for (; i < static_cast<size_t>(n); ++i) {
            const char c = piece[i];
            if (c != '\r' && c != '\n') continue;
            // Appends rather than assigns, because line may already hold the unfinished tail of
            // the previous piece.
            line.append(piece.data() + start, i - start);
            Strings.push_back(std::move(line));
            line.clear();
            otwarta = false;
            if (c == '\r') {
                if (i + 1 < static_cast<size_t>(n)) {
                    if (piece[i + 1] == '\n') ++i;
                } else {
                    poCR = true;
                }
            }
            start = i + 1;
        }
        // Bytes after the last line end are carried into the next piece. otwarta marks them so
        // that a final line with no line end is still stored after the loop.
        if (start < static_cast<size_t>(n)) {
            line.append(piece.data() + start, static_cast<size_t>(n) - start);
            otwarta = true;
        }
    }
    if (otwarta) Strings.push_back(std::move(line));
}

void DaneKontaktow::Zapisz(const QString& path) const { plat::SaveLinesAtomic(path, Strings); }

void DaneKontaktow::UsunIZapisz(int i, const QString& path) {
    // i must lie in [0, Count()); it is not checked here.
    const auto at = Strings.begin() + i;
    plat::Bytes usuniety = std::move(*at);
    Strings.erase(at);
    try {
        Zapisz(path);
    } catch (...) {
        // The line goes back at its old position, so memory again matches the file that was kept.
        Strings.insert(Strings.begin() + i, std::move(usuniety));
        throw;
    }
}

namespace {
bool piecCyfr(std::string_view t) {
    if (t.size() != 5) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}
int liczba(std::string_view t) {
    int n = 0;
    for (char c : t) n = n * 10 + (c - '0');
    return n;
}
} // namespace

plat::Bytes DaneKontaktow::NowyIdentyfikator(const std::function<bool(const plat::Bytes&)>& zajetyPoza) const {
    // An empty list starts at 10000.
    long long n = 9999;
    if (!Strings.empty()) {
        // Only the last line's first five characters, trimmed and with an optional sign, are
        // parsed. For example, "10042" gives 10042, so the first candidate is 10043.
        const std::string_view ostatni = nota::Przytnij(std::string_view(Strings.back()).substr(0, 5));
        std::string_view t = ostatni;
        bool minus = false;
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            minus = t[0] == '-';
            t.remove_prefix(1);
        }
        const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
            throw plat::EConvertError(plat::NotAnIntegerText(plat::fromCp1250(ostatni)));
        if (minus) n = -n;
    }
    // The first 5 characters of every line: five digits in a table, the
    // rest in a set.
    std::vector<bool> cyfry(100000);
    std::unordered_set<std::string_view> inne;
    // Every line's prefix is marked, not just the last, because a hand-edited file can hold
    // identifiers out of order.
    for (const plat::Bytes& l : Strings) {
        const std::string_view p = std::string_view(l).substr(0, 5);
        if (piecCyfr(p)) cyfry[static_cast<size_t>(liczba(p))] = true;
        else inne.insert(p);
    }
    // Past 999999 every 5-digit prefix has come up: none is free.
    while (n < 1000000) {
        ++n;
        plat::Bytes kandydat = DopelnijBajty(std::to_string(n), 5);
        // A candidate counts as five digits only when piecCyfr accepts it; any other candidate is
        // looked up in the set of other prefixes.
        const bool zajety =
            (piecCyfr(kandydat) ? cyfry[static_cast<size_t>(liczba(kandydat))] : inne.count(kandydat) > 0) ||
            (zajetyPoza && zajetyPoza(kandydat));
        if (!zajety) return kandydat;
    }
    throw plat::Exception(QStringLiteral("Brak wolnego identyfikatora dla nowego kontaktu"));
}

std::string_view DaneKontaktow::Nazwa(int i) const {
    return nota::Przytnij(RekordKontaktu::Wycinek(Strings[static_cast<size_t>(i)], nota::Nazwa));
}

namespace nota {

namespace {
// An identifier from a file edited by hand may hold anything; it must not
// lead the file name out of its folder.
bool wlasnaNazwa(const QString& id) {
    // A slash, a backslash or a NUL in the identifier would let the joined path point elsewhere or
    // be cut short.
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QChar(0));
}
} // namespace

QString SciezkaNotatek(const QString& programFolder, const QString& id) {
    if (!wlasnaNazwa(id)) return {};
    return programFolder + QStringLiteral("notes/") + id + QStringLiteral(".txt");
}

QString SciezkaZdjecia(const QString& programFolder, const QString& id) {
    if (!wlasnaNazwa(id)) return {};
    return programFolder + QStringLiteral("foto/") + id + QStringLiteral(".jpg");
}

bool PlikiPozostaly(const QString& programFolder, const QString& id) {
    return plat::PathExists(SciezkaNotatek(programFolder, id)) || plat::PathExists(SciezkaZdjecia(programFolder, id));
}

std::optional<std::vector<plat::Bytes>> CzytajNotatki(const QString& path) {
    // Anything at the path counts: a folder or a pipe is a file that cannot be read.
    if (path.isEmpty() || !plat::PathExists(path)) return std::nullopt;
    QString powod;
    auto data = plat::ReadBytes(path, &powod);
    if (!data) throw nieOtwarty(path, powod);
    return plat::LineList::Split(*data);
}

void ZapiszNotatki(const QString& path, const std::vector<plat::Bytes>& lines) {
    // With an empty path and no lines there is nothing to write or delete.
    if (path.isEmpty()) {
        if (!lines.empty())
            throw plat::EFCreateError(
                QStringLiteral("Nie można zapisać notatek: identyfikator kontaktu nie może być nazwą pliku."));
        return;
    }
    if (lines.empty()) {
        QString powod;
        // When the notes are emptied, the file is removed instead of being written with no lines.
        if (plat::PathExists(path) && !plat::DeleteFile(path, &powod))
            throw plat::EFCreateError(plat::CannotDeleteText(path, powod));
        return;
    }
    plat::SaveBytesAtomic(path, plat::LineList::Join(lines));
}

} // namespace nota
