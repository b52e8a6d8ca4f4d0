/*
 * Case-blind search through the contacts' stored lines. WielkieLitery maps every code page 1250
 * byte to its capital through a table built once. SzukajDalej upper-cases a window of each line
 * before looking for the pattern, which the caller passes already upper-cased. The caller keeps
 * kolumna and rekord between calls, so each call resumes just after the previous hit.
 */
#include "nota_szukanie.h"

#include <QString>
#include <algorithm>
#include <array>

namespace nota {
namespace {

constexpr int kPoczatek = 5;      // a new search starts here
constexpr size_t kDlugosc = 1000; // characters looked at from the start column

// Built from the code page itself, so that no Latin-1 guess slips in.
const std::array<unsigned char, 256>& wielkie() {
    // Initialised once on first use. For each of the 256 bytes the character is decoded, and the
    // byte is replaced only when the character is lower case and its one-character capital encodes
    // back to a single byte. A capital missing from the code page therefore leaves the byte
    // unchanged.
    static const std::array<unsigned char, 256> tabela = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            t[static_cast<size_t>(b)] = static_cast<unsigned char>(b);
            const char c = static_cast<char>(b);
            const QString znak = plat::fromCp1250(std::string_view(&c, 1));
            if (znak.size() != 1 || !znak[0].isLower()) continue;
            const QString duzy = znak.toUpper();
            if (duzy.size() != 1 || duzy == znak) continue;
            bool ok = false;
            const plat::Bytes bajt = plat::toCp1250(duzy, &ok);
            if (ok && bajt.size() == 1) t[static_cast<size_t>(b)] = static_cast<unsigned char>(bajt[0]);
        }
        return t;
    }();
    return tabela;
}

} // namespace

plat::Bytes WielkieLitery(std::string_view tekst) {
    const auto& t = wielkie();
    plat::Bytes out(tekst);
    for (char& c : out) c = static_cast<char>(t[static_cast<unsigned char>(c)]);
    return out;
}

int SzukajDalej(const std::vector<plat::Bytes>& linie, std::string_view wzor, int& kolumna, int& rekord) {
    if (rekord < 0) rekord = 0;
    for (size_t i = static_cast<size_t>(rekord); i < linie.size(); ++i) {
        const std::string_view linia = linie[i];
        // Example: a hit at column 340 left kolumna at 341, so od is 340 and the same record is
        // searched again from the character after the hit's first one.
        const size_t od = static_cast<size_t>(std::max(kolumna, 1) - 1);
        const plat::Bytes czesc = od < linia.size() ? WielkieLitery(linia.substr(od, kDlugosc)) : plat::Bytes();
        const size_t pos = wzor.empty() ? plat::Bytes::npos : czesc.find(wzor);
        if (pos != plat::Bytes::npos) {
            const int gdzie = static_cast<int>(od + pos) + 1; // 1-based column of the hit
            if (gdzie > kPoczatek) {
                kolumna = gdzie + 1;
                rekord = static_cast<int>(i);
                return rekord;
            }
        }
        // Reached on a miss, on an empty pattern (which never hits) or on a hit too early in the
        // line. Every later record starts at column 5. When no record hits, rekord keeps its value
        // and -1 is returned.
        kolumna = kPoczatek;
    }
    return -1;
}

} // namespace nota
