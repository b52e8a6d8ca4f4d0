/*
 * Orders contacts' names by a fixed weight per code page 1250 byte, compared byte by byte. It
 * sorts the data file's lines by their name field with a stable natural merge sort. The sort works
 * on a permutation of line indices and moves the lines into place only at the end, so each line's
 * name is read from its original position throughout.
 */
#include "porownanie_pl.h"

#include "rekord_kontaktu.h"

#include <array>
#include <cstdint>
#include <numeric>

namespace nota {
namespace {

// Plain bytes weigh three times their code, and A to Z take the weight of their lower-case letter
// (A and a both 291). Weights thus stay three apart, so a table entry can fall between two
// neighbours. Each table row gives its two bytes one shared weight.
constexpr std::array<int, 256> wagi() {
    std::array<int, 256> w{};
    for (int c = 0; c < 256; ++c) w[static_cast<size_t>(c)] = 3 * c;
    for (int c = 'A'; c <= 'Z'; ++c) w[static_cast<size_t>(c)] = 3 * (c + 32);
    struct P {
        unsigned char duza, mala;
        int waga;
    };
    constexpr P polskie[] = {
        {0xA5, 0xB9, 292}, {0xC6, 0xE6, 298}, {0xCA, 0xEA, 304}, {0xA3, 0xB3, 325}, {0xD1, 0xF1, 331},
        {0xD3, 0xF3, 334}, {0x8C, 0x9C, 346}, {0x8F, 0x9F, 367}, {0xAF, 0xBF, 368},
    };
    for (const P& p : polskie) {
        w[p.duza] = p.waga;
        w[p.mala] = p.waga;
    }
    return w;
}
constexpr std::array<int, 256> kWagi = wagi();

// Example: "Ab" against "abc" has equal weights for two bytes, then the shorter one sorts first
// and the result is -1. "AB" against "ab" gives 0.
int porownajPrzyciete(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int wa = kWagi[static_cast<unsigned char>(a[i])];
        const int wb = kWagi[static_cast<unsigned char>(b[i])];
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

int PorowZmienPL(unsigned char c) { return kWagi[c]; }

int PorownaniePL(std::string_view a, std::string_view b) { return porownajPrzyciete(Przytnij(a), Przytnij(b)); }

void Sortowanie(std::vector<plat::Bytes>& lines, int& biezacy) {
    const size_t n = lines.size();
    if (n < 2) return;
    auto nazwa = [&lines](uint32_t i) { return Przytnij(RekordKontaktu::Wycinek(lines[i], Nazwa)); };

    // Runs in order; a new one starts where a name sorts strictly after
    // the next.
    std::vector<uint32_t> runs{0};
    // Example: names B, C, A, D give run starts {0, 2}. With the end added this is {0, 2, 4}, and
    // one merge yields the order A, B, C, D as indices 2, 0, 1, 3.
    for (uint32_t i = 1; i < n; ++i)
        if (porownajPrzyciete(nazwa(i - 1), nazwa(i)) > 0) runs.push_back(i);
    if (runs.size() == 1) return;
    runs.push_back(static_cast<uint32_t>(n));

    std::vector<uint32_t> a(n), buf(n);
    std::iota(a.begin(), a.end(), uint32_t{0});
    while (runs.size() > 2) {
        std::vector<uint32_t> next;
        size_t k = 0;
        for (; k + 2 < runs.size(); k += 2) {
            uint32_t l = runs[k], r = runs[k + 1], out = runs[k];
            const uint32_t lEnd = runs[k + 1], rEnd = runs[k + 2];
            // Equal names: the left one first, so the order among them stays.
            while (l < lEnd && r < rEnd) buf[out++] = porownajPrzyciete(nazwa(a[r]), nazwa(a[l])) < 0 ? a[r++] : a[l++];
            while (l < lEnd) buf[out++] = a[l++];
            while (r < rEnd) buf[out++] = a[r++];
            next.push_back(runs[k]);
        }
        // With an odd number of runs the last one has no partner and is copied as it is. buf is
        // about to become a, and without the copy it would still hold the previous pass's entries
        // there.
        if (k + 1 < runs.size()) {
            for (uint32_t i = runs[k]; i < runs[k + 1]; ++i) buf[i] = a[i];
            next.push_back(runs[k]);
        }
        next.push_back(static_cast<uint32_t>(n));
        a.swap(buf);
        runs.swap(next);
    }

    // Line a[i] goes to place i; moved along its cycles, without a copy.
    for (size_t i = 0; i < n; ++i)
        if (biezacy >= 0 && a[i] == static_cast<uint32_t>(biezacy)) {
            biezacy = static_cast<int>(i);
            break;
        }
    for (uint32_t i = 0; i < n; ++i) {
        if (a[i] == i) continue;
        plat::Bytes tmp = std::move(lines[i]);
        uint32_t j = i;
        while (a[j] != i) {
            const uint32_t k = a[j];
            lines[j] = std::move(lines[k]);
            a[j] = j;
            j = k;
        }
        lines[j] = std::move(tmp);
        a[j] = j;
    }
}

} // namespace nota
