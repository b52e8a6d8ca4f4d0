/*
 * Builds the name-day table from a resource and finds the names for a "MM.DD" key. Also gives
 * day-of-week and day-of-year numbers for a date.
 */
#include "nota_imieniny.h"

#include "files.h"
#include "rekord_kontaktu.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace nota {
namespace {
constexpr int kKolumny = 6;
constexpr int kSzerokosc = 12;
} // namespace

std::vector<plat::Bytes> TabelaImienin() {
    QFile f(QStringLiteral(":/nota/imieniny.txt"));
    std::vector<plat::Bytes> tabela;
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray all = f.readAll();
        tabela = plat::LineList::Split(std::string_view(all.constData(), static_cast<size_t>(all.size())));
    }
    tabela.erase(std::remove_if(tabela.begin(), tabela.end(), [](const plat::Bytes& r) { return r.empty(); }),
                 tabela.end());
    // A sorted list: the empty entry first, then the rows by key.
    tabela.emplace_back();
    std::sort(tabela.begin(), tabela.end());
    return tabela;
}

plat::Bytes KluczImienin(plat::TDateTime dzien) {
    int y, m, d;
    plat::DecodeDate(std::floor(dzien), y, m, d);
    // Month first, then day, both padded to two digits: 3 May gives "05.03".
    return plat::toCp1250(QStringLiteral("%1.%2").arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')));
}

std::vector<plat::Bytes> ImionaWiersza(std::string_view wiersz) {
    std::vector<plat::Bytes> imiona;
    for (int k = 1; k <= kKolumny; ++k) {
        // Column k starts at byte 12k-6, so at 6, 18, 30 and on, and is 12 bytes wide. Reading
        // stops at the first empty column or at the end of the row.
        const size_t od = static_cast<size_t>(kSzerokosc * k - 5 - 1);
        if (od >= wiersz.size()) break;
        const std::string_view imie = Przytnij(wiersz.substr(od, kSzerokosc));
        if (imie.empty()) break;
        imiona.emplace_back(imie);
    }
    return imiona;
}

std::optional<plat::Bytes> ImionaDnia(const std::vector<plat::Bytes>& tabela, std::string_view klucz) {
    for (size_t i = 1; i < tabela.size(); ++i) {
        // Compares the first five bytes of each row with the key; the first row that matches is
        // used.
        if (std::string_view(tabela[i]).substr(0, 5) != klucz) continue;
        plat::Bytes tekst;
        for (const plat::Bytes& imie : ImionaWiersza(tabela[i])) {
            if (!tekst.empty()) tekst += ", ";
            tekst += imie;
        }
        return tekst;
    }
    return std::nullopt;
}

int DzienTygodnia(plat::TDateTime dzien) {
    const double dni = std::floor(dzien) - plat::EncodeDate(1998, 11, 1);
    const long long n = static_cast<long long>(dni);
    // Counts days from 1 Nov 1998, which gives 0. The second modulo keeps earlier dates in range:
    // 31 Oct 1998 gives -1 and then 6.
    return static_cast<int>(((n % 7) + 7) % 7);
}

int DzienRoku(plat::TDateTime dzien) {
    int y, m, d;
    plat::DecodeDate(std::floor(dzien), y, m, d);
    // 1 Jan gives 1 and 1 Feb gives 32.
    return static_cast<int>(std::floor(dzien) - plat::EncodeDate(y, 1, 1)) + 1;
}

} // namespace nota
