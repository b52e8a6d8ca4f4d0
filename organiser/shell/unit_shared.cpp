/*
 * Shared helpers for the organiser's windows. UstawFormatDaty fixes the process-wide date format,
 * which TekstNaDate sets again before every conversion. The padding helpers give fixed-width text
 * and byte fields, PrzestawSlowa swaps the first word to the end, and UstawAutostart checks, adds
 * or removes the per-user Run value. UsunPozostalosciZapisu clears the temporary files of
 * interrupted saves.
 */
#include "unit_shared.h"

#include "exceptions.h"
#include "files.h"
#include "registry.h"
#include "trim.h"

namespace {
const QString kRunKey = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kRunValue = QStringLiteral("Kestrova");
} // namespace

void UstawFormatDaty() {
    plat::formatSettings().DateSeparator = QLatin1Char('.');
    plat::formatSettings().ShortDateFormat = QStringLiteral("dd.MM.yyyy");
}

// The format is set first so that StrToDate parses "dd.MM.yyyy". The length check turns "5.3.2021"
// into -1, while "05.03.2021" goes on to the parse.
plat::TDateTime TekstNaDate(const QString& text) {
    const QString t = plat::Trim(text);
    UstawFormatDaty();
    if (t.size() != 10) return -1.0;
    try {
        return plat::StrToDate(t);
    } catch (const plat::EConvertError&) {
        return -1.0;
    }
}

// 7 gives "07", 12 gives "12".
QString DwieCyfry(int n) { return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }

// "abc" at width 5 gives "abc  ", "abcdef" at width 4 gives "abcd", and a negative width gives an
// empty text.
QString Dopelnij(const QString& text, int width) {
    QString s = text;
    while (s.size() < width) s += QLatin1Char(' ');
    if (s.size() > width) s.truncate(std::max(width, 0));
    return s;
}

std::string DopelnijBajty(std::string text, int width) {
    const size_t w = static_cast<size_t>(std::max(width, 0));
    text.resize(w, ' ');
    return text;
}

// For "alpha beta", p is 6, so the result is "beta" + " " + "alpha ". Without a blank, p is 0 and
// "alpha" becomes "alpha ". Either way the result ends with a blank.
QString PrzestawSlowa(const QString& text) {
    const QString t = plat::Trim(text);
    const int p = static_cast<int>(t.indexOf(QLatin1Char(' '))) + 1; // 1-based, 0 when none
    return t.mid(p) + QLatin1Char(' ') + t.left(p);
}

// Only mode 0 with a value equal to programPath returns true; modes 1 and 2 always return false.
// The key is opened with creation allowed, and CloseKey runs even when opening failed.
bool UstawAutostart(int mode, const QString& programPath) {
    plat::TRegistry reg;
    reg.RootKey = plat::HKEY_CURRENT_USER;
    bool result = false;
    if (reg.OpenKey(kRunKey, true)) {
        switch (mode) {
        case 0:
            if (reg.ValueExists(kRunValue)) {
                if (reg.ReadString(kRunValue) == programPath) result = true;
                else reg.DeleteValue(kRunValue);
            }
            break;
        case 1:
            if (!reg.ValueExists(kRunValue)) reg.WriteString(kRunValue, programPath);
            break;
        case 2:
            if (reg.ValueExists(kRunValue)) reg.DeleteValue(kRunValue);
            break;
        default: break;
        }
    }
    reg.CloseKey();
    return result;
}

void UsunPozostalosciZapisu(const QString& programFolder) {
    for (const char* name : {"Kestrova.ini", "Kestrova.data", "Kestrova.term"})
        plat::RemoveSaveLeftovers(programFolder + QString::fromLatin1(name));
    plat::RemoveSaveLeftoversIn(programFolder + QStringLiteral("notes"), QStringLiteral(".txt"));
    plat::RemoveSaveLeftoversIn(programFolder + QStringLiteral("foto"), QStringLiteral(".jpg"));
}
