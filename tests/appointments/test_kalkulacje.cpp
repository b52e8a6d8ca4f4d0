// The calculations' arithmetic: amounts in hundredths, box texts, the
// categories, and the pocket calculator's keys.
#include "appointments/kalkulacje.h"
#include "appointments/kalkulator_klawiszy.h"
#include "exceptions.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

using namespace kalkulacje;

namespace {

TEST(Kalkulacje, AmountTexts) {
    struct Case {
        Grosze g;
        const char* tekst;
    };
    for (const Case& c : {Case{2200, "22,00"}, Case{1803, "18,03"}, Case{305, "3,05"}, Case{-5, "-0,05"},
                          Case{0, "0,00"}, Case{-12345, "-123,45"}, Case{100000000000LL, "1000000000,00"},
                          Case{std::numeric_limits<Grosze>::min(), "-92233720368547758,08"}})
        EXPECT_EQ(TekstKwoty(c.g), QString::fromLatin1(c.tekst)) << c.g;
}

TEST(Kalkulacje, BoxTextsTakeTheCommaAndThePointAlike) {
    struct Case {
        const char* tekst;
        std::optional<Grosze> g;
    };
    const Case cases[] = {
        {"100", 10000},
        {"12,5", 1250},
        {"12.5", 1250},
        {" 7,05 ", 705},
        {",5", 50},
        {"5,", 500},
        {"-3,1", -310},
        {"", 0},
        {"  ", 0},
        {"0,00", 0},
        {"9999999999", 999999999900LL},
        {"1,005", 101},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1 000", std::nullopt},
        {"12a", std::nullopt},
        {"--1", std::nullopt},
        {"1e5", std::nullopt},
        // Every digit shown is read, beyond what a double holds.
        {"12345678901234567,89", 1234567890123456789LL},
        {"-352739619006,16", -35273961900616LL},
        {"0000000000000000000001,5", 150},
        {"0,125", 13},
    };
    for (const Case& c : cases) EXPECT_EQ(CzytajKwote(QString::fromLatin1(c.tekst)), c.g) << c.tekst;
    for (const char* zaDuzo : {"90000000000000000", "123456789012345678", "-89999999999999999,995"}) {
        try {
            CzytajKwote(QString::fromLatin1(zaDuzo));
            ADD_FAILURE() << zaDuzo;
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.Message, QStringLiteral("Przepełnienie zmiennoprzecinkowe")) << zaDuzo;
        }
    }
}

TEST(Kalkulacje, RoundingToHundredthsIsTheShownDecimal) {
    struct Case {
        double v;
        Grosze g;
    };
    const Case cases[] = {
        {100.0 * 1.22, 12200},
        {100.0 / 1.22, 8197},
        {100.0 * (1.07 / 1.22), 8770},
        {1.0 / 0.3937, 254},
        {1.005, 101},
        {0.125, 13},
        {-0.125, -13},
        {-0.004, 0},
        {-0.005, -1},
        {0.0049999, 0},
        {5.0 * 1.07, 535},
        {15.0 * 1.07, 1605},
        {1e-300, 0},
        {123456789012.345, 12345678901235LL},
        // Large results: rounded once, on all the digits of the double, not
        // on fifteen of them first.
        {9999999986.0 * 35.27396195, 35273961900616LL}, // ...006.16455078125
        {123456789012.3449, 12345678901234LL},          // ...012.34489440...
        {1e15 + 0.125, 100000000000000013LL},
        {-(1e14 + 0.0149), -10000000000000002LL}, // -...000.015625
        // Stored a hair below the half, as the nearest double to it.
        {1.5 * 1.07, 161},
        // From 2^46 up a double is the nearest one to several halves: whole
        // numbers stay whole.
        {0x1p46, 7036874417766400LL},
        {0x1p46 + 1, 7036874417766500LL},
        // Just below, the spacing is 2^-7: ...663.9921875 is the nearest
        // double to ...663.995.
        {std::nextafter(0x1p46, 0.0), 7036874417766400LL},
        {0x1p46 - 1, 7036874417766300LL},
        {std::nextafter(0x1p46, 1e17), 7036874417766402LL}, // ...664.015625
        {1e14, 10000000000000000LL},
        {-1e14, -10000000000000000LL},
        {std::nextafter(1e14, 0.0), 9999999999999998LL}, // ...999.984375
        {std::nextafter(1e14, 1e17), 10000000000000002LL},
        {123456789012345.0, 12345678901234500LL},
        {1e15, 100000000000000000LL},
        {8.9e16, 8900000000000000000LL},
        {std::nextafter(8.9e16, 0.0), 8899999999999998400LL},
    };
    for (const Case& c : cases) EXPECT_EQ(NaGrosze(c.v), c.g) << std::setprecision(17) << c.v;
    EXPECT_EQ(Przelicz(999999998600LL, 1.0, UncjiWKilogramie), 35273961900616LL);
    struct Blad {
        double v;
        const char* tekst;
    };
    for (const Blad& b : {Blad{std::nan(""), "Nieprawidłowa operacja zmiennoprzecinkowa"},
                          Blad{std::numeric_limits<double>::infinity(), "Nieprawidłowa operacja zmiennoprzecinkowa"},
                          Blad{-std::numeric_limits<double>::infinity(), "Nieprawidłowa operacja zmiennoprzecinkowa"},
                          Blad{1e17, "Przepełnienie zmiennoprzecinkowe"}}) {
        try {
            NaGrosze(b.v);
            ADD_FAILURE() << b.v;
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.Message, QString::fromUtf8(b.tekst)) << b.v;
        }
    }
}

// The rounding worked out in integers from the double's bits: the exact
// value m x 2^-s rounded half away from zero, except that where the doubles
// lie closer together than a hundredth, the nearest double to a half counts
// as that half.
Grosze DokladneGrosze(double v) {
    int wykladnik = 0;
    const double ulamek = std::frexp(std::fabs(v), &wykladnik);
    const auto m = static_cast<unsigned long long>(std::ldexp(ulamek, 53)); // 2^52 <= m < 2^53
    const int s = 53 - wykladnik;
    using U = unsigned __int128;
    Grosze g = 0;
    if (s <= 0) {
        g = static_cast<Grosze>((U{m} << -s) * 100);
    } else {
        const U sto = U{m} * 100;
        const U q = sto >> s, r = sto - (q << s);
        const U jednostka = U{1} << s; // the double's spacing above, in units of 2^-s, is 1
        bool wGore = 2 * r >= jednostka;
        // Spacing 2^-s below a hundredth: 2^s > 100.
        if (!wGore && jednostka > 100) {
            // The next half up, (2q + 1) / 200, lies within half the spacing
            // above v.
            const U pol = (2 * q + 1) << s, dwiesciem = U{200} * m;
            const U doPolowy = pol - dwiesciem; // the half lies above v
            wGore = doPolowy <= 100;
        }
        g = static_cast<Grosze>(q) + (wGore ? 1 : 0);
    }
    return v < 0 ? -g : g;
}

TEST(Kalkulacje, RoundingAgreesWithExactArithmetic) {
    // Doubles of every size a box holds, and products as the boxes make them,
    // with their neighbours.
    std::mt19937_64 los(20261216);
    std::uniform_real_distribution<double> potega(-3.0, std::log10(8.99e16));
    std::uniform_int_distribution<long long> grosze(0, 9'000'000'000'000'000LL);
    const double czynniki[] = {1.22, 1.07, 1.0 / 1.22, 1.07 / 1.22, 0.3937, 1 / 0.3937, 35.27396195, 2.2222};
    long long rozne = 0;
    for (int i = 0; i < 200000; ++i) {
        double v = 0;
        switch (i % 3) {
        case 0: v = std::pow(10.0, potega(los)); break;
        case 1: v = static_cast<double>(grosze(los) >> (los() % 40)) / 100.0; break;
        default: v = static_cast<double>(grosze(los) >> (los() % 40)) / 100.0 * czynniki[i % 8]; break;
        }
        for (double w : {std::nextafter(v, 0.0), v, std::nextafter(v, 1e17)}) {
            if (w >= 9.0e16 || w < 1e-3) continue;
            const Grosze oczekiwane = DokladneGrosze(w);
            if (NaGrosze(w) != oczekiwane || NaGrosze(-w) != -oczekiwane) {
                if (++rozne <= 10)
                    ADD_FAILURE() << std::setprecision(17) << w << ": " << NaGrosze(w) << " not " << oczekiwane;
            }
        }
    }
    // Each half-hundredth below 2^46 as the nearest double to it.
    for (int i = 0; i < 100000; ++i) {
        const long long k = grosze(los) % 7'036'874'417'766'400LL >> (los() % 46);
        const double pol = std::strtod(
            (std::to_string(k / 100) + "." + std::to_string(k % 100 / 10) + std::to_string(k % 10) + "5").c_str(),
            nullptr);
        if (pol >= 0x1p46) continue;
        if (NaGrosze(pol) != k + 1 && ++rozne <= 10) ADD_FAILURE() << k << "5 thousandths";
    }
    EXPECT_EQ(rozne, 0);
}

TEST(Kalkulacje, TheFiveCategories) {
    EXPECT_EQ(NazwyKategorii(), (QStringList{QStringLiteral("Obliczenia VAT"), QStringLiteral("Długość - cm"),
                                             QStringLiteral("Długość -   m"), QStringLiteral("Długość - km"),
                                             QStringLiteral("Miary masy")}));
    struct Case {
        int i;
        const char *l1, *l2, *l3;
        double p2, p3;
    };
    const Case cases[] = {
        {0, "Bez VAT", "VAT 22%", "VAT 7%", 1.22, 1.07},
        {1, "centymetry", "cale", "stopy", 0.3937, 0.0328083989},
        {2, "metry", "stopy", "jardy", 3.2808, 1.0989},
        {3, "kilometry", "mile lądowe", "mile morskie", 0.62137, 0.53961},
        {4, "kilogramy", "funty", "uncje", 2.2222, 35.27396195},
    };
    for (const Case& c : cases) {
        const std::optional<Kategoria> k = DajKategorie(c.i, 22, 7);
        ASSERT_TRUE(k) << c.i;
        EXPECT_EQ(k->L1, QString::fromUtf8(c.l1));
        EXPECT_EQ(k->L2, QString::fromUtf8(c.l2));
        EXPECT_EQ(k->L3, QString::fromUtf8(c.l3));
        EXPECT_EQ(k->Przelicznik1, 1.0);
        EXPECT_EQ(k->Przelicznik2, c.p2) << c.i;
        EXPECT_EQ(k->Przelicznik3, c.p3) << c.i;
    }
    const std::optional<Kategoria> vat = DajKategorie(0, 23, 0);
    EXPECT_EQ(vat->L2, QStringLiteral("VAT 23%"));
    EXPECT_EQ(vat->L3, QStringLiteral("VAT 0%"));
    EXPECT_EQ(vat->Przelicznik3, 1.0);
    for (int i : {-1, 5, 100}) EXPECT_FALSE(DajKategorie(i, 22, 7)) << i;
}

// Keys in, display and result out.
TEST(KalkulatorKlawiszy, Sequences) {
    struct Case {
        double start;
        const char* klawisze;
        const char* ekran;
        std::optional<double> wynik;
    };
    const Case cases[] = {
        {100, "", "100", 100},
        {100, "5", "5", 5},
        {0, "12+3=", "15", 15},
        {0, "7/2=", "3,5", 3.5},
        {0, "5,25*2", "2", 10.5}, // the result finishes the pending operation
        {0, "2+*3=", "6", 6},     // a second operation key replaces the first
        {0, "1+2+3=", "6", 6},
        {0, "9,99<<<", "9", 9},
        {0, "12~", "-12", -12},
        {0, "1,,5", "1,5", 1.5},
        {0, "1.5", "1,5", 1.5},
        {12.5, "*2=", "25", 25},
        {0, "1/0=", "Błąd", std::nullopt},
        {0, "1/0=5+", "Błąd", std::nullopt}, // only C leaves an error
        {0, "1/0=C4", "4", 4},
        {0, "0,1+0,2=", "0,3", 0.30000000000000004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.klawisze);
        KalkulatorKlawiszy k(c.start);
        for (const char* p = c.klawisze; *p; ++p) k.Klawisz(QLatin1Char(*p));
        EXPECT_EQ(k.Wyswietlacz(), QString::fromUtf8(c.ekran));
        const std::optional<double> w = k.Wynik();
        ASSERT_EQ(w.has_value(), c.wynik.has_value());
        if (w) {
            EXPECT_DOUBLE_EQ(*w, *c.wynik);
        }
    }
}

} // namespace
