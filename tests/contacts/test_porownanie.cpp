// Polish order of names and the sort of the record lines.
#include "contacts/porownanie_pl.h"
#include "contacts/rekord_kontaktu.h"

#include <gtest/gtest.h>
#include <random>

using nota::PorownaniePL;
using nota::PorowZmienPL;

namespace {

// cp1250 bytes of a UTF-8 literal.
plat::Bytes pl(const char* utf8) { return plat::toCp1250(QString::fromUtf8(utf8)); }

// Checks the weight PorowZmienPL gives single cp1250 bytes, then checks every one of the 32640
// unordered byte pairs, so that any two bytes with equal weights must be an ASCII case pair or one
// of the nine pairs listed below.
TEST(PorowZmienPL, Weights) {
    struct Case {
        unsigned char c;
        int waga;
    };
    const Case cases[] = {
        {'A', 291},  {'a', 291},  {'Z', 366},  {'z', 366},  {0xA5, 292}, {0xB9, 292}, {0xA3, 325},
        {0xB3, 325}, {0xD3, 334}, {0xF3, 334}, {0x8F, 367}, {0x9F, 367}, {0xAF, 368}, {0xBF, 368},
        {0xC6, 298}, {0xE6, 298}, {' ', 96},   {'0', 144},  {'9', 171},  {'-', 135},  {'.', 138},
        {0xC9, 603}, {0xE9, 699}, {0xFF, 765}, {0, 0},
    };
    // The byte is printed as a number on failure, since many of the tested bytes are not
    // printable.
    for (const Case& c : cases) EXPECT_EQ(PorowZmienPL(c.c), c.waga) << int(c.c);
    // Only case pairs share a weight.
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            if (PorowZmienPL(a) == PorowZmienPL(b)) {
                // An ASCII capital and its lower case lie 32 codes apart, for example 'A' (65) and
                // 'a' (97).
                const bool litera = b == a + 32 && a >= 'A' && a <= 'Z';
                // Each listed pair gives the lower code first, as the loop's a < b requires; any
                // other pair with equal weights fails the test, even if the equality is
                // accidental.
                const bool polska = (a == 0x8C && b == 0x9C) || (a == 0x8F && b == 0x9F) || (a == 0xA3 && b == 0xB3) ||
                                    (a == 0xA5 && b == 0xB9) || (a == 0xAF && b == 0xBF) || (a == 0xC6 && b == 0xE6) ||
                                    (a == 0xCA && b == 0xEA) || (a == 0xD1 && b == 0xF1) || (a == 0xD3 && b == 0xF3);
                EXPECT_TRUE(litera || polska) << a << " " << b;
            }
}

// Each case gives the expected result of comparing a with b, and each is also run with the
// arguments swapped, where the result must be negated, so every listed pair is checked in both
// directions.
TEST(PorownaniePL, PolishOrder) {
    struct Case {
        const char* a;
        const char* b;
        int wynik;
    };
    // The cases cover case-insensitive equality, blanks trimmed at both ends, an empty name before
    // any letter, a name before its own extension ("Nowak" before "Nowakowski") and a digit before
    // a letter.
    const Case cases[] = {
        {"lato", "łata", -1},   {"łata", "mama", -1},        {"Zabek", "Ząbek", -1},
        {"Oko", "Ósmy", -1},    {"Ósmy", "Pan", -1},         {"Zenon", "Źrebak", -1},
        {"Źrebak", "Żaba", -1}, {"Nowak", "Nowakowski", -1}, {"KOWALSKI JAN", "kowalski jan", 0},
        {"ŁĄKA", "łąka", 0},    {"  Nowak  ", "Nowak", 0},   {"", "", 0},
        {"", "A", -1},          {"9 ton", "Aaa", -1},        {"É", "é", -1},
        {"żółw", "é", -1},      {"Ćma", "Dama", -1},         {"Cyna", "Ćma", -1},
        {"Śliwa", "Tama", -1},  {"Sów", "Śliwa", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // The names are compared as cp1250 bytes, the same form linia stores in the records below.
        EXPECT_EQ(PorownaniePL(pl(c.a), pl(c.b)), c.wynik);
        EXPECT_EQ(PorownaniePL(pl(c.b), pl(c.a)), -c.wynik);
    }
    // A name wrapped in 0xFF bytes must sort after a name of the last Polish letters and after the
    // single byte 0xFE, in line with 0xFF having the largest weight in the table above (765).
    const plat::Bytes placeholder = "\xFF" + pl("Wprowadź nazwisko") + "\xFF";
    EXPECT_EQ(PorownaniePL(placeholder, pl("Żżżżż")), 1);
    EXPECT_EQ(PorownaniePL(placeholder, "\xFE"), 1);
    // Bytes of code 32 or less count as blanks at the ends.
    EXPECT_EQ(PorownaniePL("\t\x01Nowak\x1F", "Nowak"), 0);
}

// The bubble sort the order is defined by: passes exchanging neighbours
// whose names sort strictly out of order, the current index following.
void sortBabelkowe(std::vector<plat::Bytes>& lines, int& biezacy) {
    bool zamiana = true;
    while (zamiana) {
        zamiana = false;
        // Lists of zero or one line leave the loop after one check, with nothing compared.
        if (lines.size() < 2) break;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            // Only the name field, cut out of each line by Wycinek, decides the order; the
            // identifier and the rest of the line do not.
            const auto a = RekordKontaktu::Wycinek(lines[i], nota::Nazwa);
            const auto b = RekordKontaktu::Wycinek(lines[i + 1], nota::Nazwa);
            // Only a strict 1 swaps, so equal names never pass each other and the sort keeps their
            // order, as EqualNamesKeepTheirOrder expects.
            if (PorownaniePL(a, b) == 1) {
                std::swap(lines[i], lines[i + 1]);
                zamiana = true;
                if (biezacy == static_cast<int>(i)) biezacy = static_cast<int>(i) + 1;
                else if (biezacy == static_cast<int>(i) + 1) biezacy = static_cast<int>(i);
            }
        }
    }
}

// Only the identifier and the name are set; Linia pads the rest, so each line starts with the
// identifier's digits, which the substr checks below read.
plat::Bytes linia(int id, const plat::Bytes& nazwa) {
    RekordKontaktu r;
    r.pola[nota::ID] = std::to_string(id);
    r.pola[nota::Nazwa] = nazwa;
    return r.Linia();
}

// Compares nota::Sortowanie with the bubble sort on 400 random lists, each with four starting
// current indexes, and requires the same lines and the same final index.
TEST(Sortowanie, MatchesTheBubbleSortOnRandomListsWithTies) {
    // The fixed seed yields the same lists on every run, so a reported round can be reproduced.
    std::mt19937 rng(1234);
    // Few distinct names so that ties are common; case and blanks vary.
    const std::vector<plat::Bytes> nazwy = {pl("Nowak"),
                                            pl("NOWAK"),
                                            pl(" nowak "),
                                            pl("Łata"),
                                            pl("lato"),
                                            pl("Żaba"),
                                            pl("Źrebak"),
                                            pl("Zenon"),
                                            pl("1 maja"),
                                            "\xFF"
                                            "x\xFF",
                                            "",
                                            pl("Nowakowski"),
                                            pl("Ósmy"),
                                            pl("oko")};
    for (int round = 0; round < 400; ++round) {
        const size_t n = rng() % 40;
        std::vector<plat::Bytes> lines;
        for (size_t i = 0; i < n; ++i) {
            switch (rng() % 10) {
            // 0 to 359 bytes: shorter than the 690-byte record, so the name field, at offsets 337
            // to 366, is partly or wholly missing.
            case 0: lines.push_back(plat::Bytes(rng() % 360, 'q')); break; // short or empty line
            // Bytes after the record must not change where the line sorts.
            case 1: lines.push_back(linia(10000 + int(i), nazwy[rng() % nazwy.size()]) + "extra"); break;
            default: lines.push_back(linia(10000 + int(i), nazwy[rng() % nazwy.size()])); break;
            }
        }
        // Mostly nearly sorted lists (one contact out of place), as after a save.
        if (round % 2 == 0 && n > 1) {
            // -1 matches no index, so this sort tracks nothing.
            int dummy = -1;
            sortBabelkowe(lines, dummy);
            // One random line is replaced by a new record, so that contact alone is out of place.
            lines[rng() % n] = linia(99999, nazwy[rng() % nazwy.size()]);
        }
        // -1 means no current line. With n of 0 the values are -1, 0, 0 and -1.
        for (int b : {-1, 0, int(n) / 2, int(n) - 1}) {
            std::vector<plat::Bytes> expected = lines, actual = lines;
            int be = b, ba = b;
            sortBabelkowe(expected, be);
            nota::Sortowanie(actual, ba);
            ASSERT_EQ(actual, expected) << "round " << round;
            ASSERT_EQ(ba, be) << "round " << round;
        }
    }
}

TEST(Sortowanie, CurrentFollowsTheSavedContact) {
    std::vector<plat::Bytes> lines = {linia(10000, pl("Adamski")), linia(10001, pl("Żak")), linia(10002, pl("Bąk")),
                                      linia(10003, pl("Cis"))};
    int biezacy = 1;
    // Babiarz already sorts before Bąk, so the renamed line stays at index 1 and so does the
    // current index.
    lines[1] = linia(10001, pl("Babiarz")); // renamed: belongs second
    nota::Sortowanie(lines, biezacy);
    EXPECT_EQ(biezacy, 1);
    biezacy = 0;
    // Żuraw sorts after every other name, so the current line moves from the front to index 3 and
    // the others shift down one place, as the identifier checks show.
    lines[0] = linia(10000, pl("Żuraw"));
    nota::Sortowanie(lines, biezacy);
    EXPECT_EQ(biezacy, 3);
    EXPECT_EQ(lines[3].substr(0, 5), "10000");
    EXPECT_EQ(lines[0].substr(0, 5), "10001");
}

// The three spellings of kowalski compare equal because case and the trailing blank are ignored,
// so they keep the order 1, 3, 4 while Nowak goes last. The current index 2, identifier 3, ends at
// 1.
TEST(Sortowanie, EqualNamesKeepTheirOrder) {
    std::vector<plat::Bytes> lines = {linia(1, pl("kowalski")), linia(2, pl("Nowak")), linia(3, pl("KOWALSKI")),
                                      linia(4, pl("Kowalski "))};
    int biezacy = 2;
    nota::Sortowanie(lines, biezacy);
    EXPECT_EQ(lines[0].substr(0, 1), "1");
    EXPECT_EQ(lines[1].substr(0, 1), "3");
    EXPECT_EQ(lines[2].substr(0, 1), "4");
    EXPECT_EQ(lines[3].substr(0, 1), "2");
    EXPECT_EQ(biezacy, 1);
}

// Empty and one-line lists stay as they are, and the current index, -1 or 0, is unchanged.
TEST(Sortowanie, TinyListsAreLeftAlone) {
    std::vector<plat::Bytes> none;
    int b = -1;
    nota::Sortowanie(none, b);
    EXPECT_TRUE(none.empty());
    std::vector<plat::Bytes> one = {"x"};
    b = 0;
    nota::Sortowanie(one, b);
    EXPECT_EQ(one, std::vector<plat::Bytes>{"x"});
    EXPECT_EQ(b, 0);
}

} // namespace
