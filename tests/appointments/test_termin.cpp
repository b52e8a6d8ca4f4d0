// The appointment line, the list's order and the file read with its day window.
#include "exceptions.h"
#include "fakeseam.h"
#include "pomoc.h"
#include "tempdir.h"

#include <gtest/gtest.h>

using namespace pomoc;
using terminy::ListaTerminow;
using testing_support::TempDir;

namespace {

// Fixed layout, padded with blanks: the date at 0 (10 bytes), the person at 10 (30), the place at
// 40 (50) and the description at 90 (100).
TEST(Termin, IsOneLineOf190BytesInFileOrder) {
    const Bytes l = termin("05.06.2024", "Jan Nowak", "Biuro", "Spotkanie");
    ASSERT_EQ(l.size(), 190u);
    EXPECT_EQ(l.substr(0, 10), "05.06.2024");
    EXPECT_EQ(l.substr(10, 30), "Jan Nowak" + Bytes(21, ' '));
    EXPECT_EQ(l.substr(40, 50), "Biuro" + Bytes(45, ' '));
    EXPECT_EQ(l.substr(90, 100), "Spotkanie" + Bytes(91, ' '));
}

TEST(Termin, FieldsAreCutToTheirWidthsAndKeptUntrimmed) {
    // A leading blank counts as a character: " " plus 40 x is cut to the blank plus 29 x, and the
    // 120-byte description is cut to 100.
    const Bytes l = termin("05.06.2024", " " + Bytes(40, 'x'),
                           "\xA3\xF3"
                           "d\xBF",
                           Bytes(120, 'y'));
    ASSERT_EQ(l.size(), 190u);
    EXPECT_EQ(l.substr(10, 30), " " + Bytes(29, 'x'));
    // Non-ASCII bytes are copied byte for byte, so four bytes take four columns.
    EXPECT_EQ(l.substr(40, 4), "\xA3\xF3"
                               "d\xBF");
    EXPECT_EQ(l.substr(90), Bytes(100, 'y'));
}

TEST(Termin, ReadingTrimsEachFieldAndToleratesShortLines) {
    // Reading trims blanks and tabs at both ends of every field.
    const terminy::Termin t = terminy::RozbierzLinie(termin("05.06.2024", "  Jan  ", "\tBiuro", "Opis "));
    EXPECT_EQ(t.data, "05.06.2024");
    EXPECT_EQ(t.osoba, "Jan");
    EXPECT_EQ(t.miejsce, "Biuro");
    EXPECT_EQ(t.opis, "Opis");
    // A 13-byte line gives the person from the bytes that are there, and empty strings for the
    // columns past its end.
    const terminy::Termin k = terminy::RozbierzLinie("05.06.2024Ewa");
    EXPECT_EQ(k.osoba, "Ewa");
    EXPECT_EQ(k.miejsce, "");
    EXPECT_EQ(k.opis, "");
}

// The order compares year, then month, then day, then the person byte by byte as unsigned values,
// so uppercase sorts before lowercase and 0xA3 sorts after every ASCII letter.
TEST(Termin, SortsByDateThenPersonByBytes) {
    struct Case {
        const char* dataA;
        Bytes osobaA;
        const char* dataB;
        Bytes osobaB;
        int expected;
    };
    const Case cases[] = {
        {"05.06.2024", "Anna", "05.06.2024", "Zenon", -1},
        {"05.06.2024", "Zenon", "05.06.2024", "anna", -1},
        {"05.06.2024", "Zenon", "05.06.2024", "\xA3ucja", -1}, // Łucja after every ASCII letter
        {"05.06.2024", "anna", "05.06.2024", "Anna", 1},
        {"31.12.2024", "Anna", "01.01.2025", "Zenon", -1}, // the year counts first
        {"01.02.2024", "Zenon", "31.01.2024", "Anna", 1},  // then the month
        {"02.01.2024", "Anna", "01.01.2024", "Zenon", 1},  // then the day
        {"05.06.2024", "Ann", "05.06.2024", "Anna", -1},   // a prefix comes first
        {"05.06.2024", "Anna", "05.06.2024", "Anna", 1},   // equal keys: 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dataA) + " " + c.osobaA + " / " + c.dataB + " " + c.osobaB);
        // Every shown case returns −1 or 1; no pair yields 0.
        EXPECT_EQ(terminy::PorownajTerminy(c.dataA, c.osobaA, c.dataB, c.osobaB), c.expected);
    }
}

// The fixture holds a temporary folder, the list under test, and the date of each entry that the
// read callback received.
class PlikTerminow : public ::testing::Test {
protected:
    TempDir dir;
    ListaTerminow lista;
    std::vector<Bytes> listed;

    // listed is cleared before each read; the callback records only entries that pass the window,
    // while lista.Linie keeps the raw lines.
    void czytaj(int zakres, plat::TDateTime dzis) {
        listed.clear();
        lista.Czytaj(dir.file(QStringLiteral("Kestrova.term")), zakres, dzis,
                     [&](const Bytes&, const terminy::Termin& t) { listed.push_back(t.data); });
    }
};

TEST_F(PlikTerminow, KeepsTheDaysWithinTheWindow) {
    struct Case {
        int zakres;
        const char* data;
        bool kept;
    };
    // With today at 10.05 the lower bound is today − zakres and there is no upper bound: zakres 3
    // keeps 07.05 and 31.12.2030 but not 06.05; zakres 0 keeps only today onward; −1 starts at
    // 11.05.
    const Case cases[] = {
        {3, "07.05.2024", true},  {3, "31.12.2030", true},   {3, "06.05.2024", false}, {0, "10.05.2024", true},
        {0, "09.05.2024", false}, {-1, "10.05.2024", false}, {-1, "11.05.2024", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zakres) + " " + c.data);
        // Each case writes a fresh file holding its single line.
        dir.write(QStringLiteral("Kestrova.term"), zCrLf({termin(c.data, "Jan")}));
        // Late in the day: today still counts from midnight.
        czytaj(c.zakres, dzien(2024, 5, 10) + 0.9);
        EXPECT_EQ(listed.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(lista.Linie.size(), c.kept ? 1u : 0u);
    }
}

TEST_F(PlikTerminow, DropsLinesWithoutATenCharacterDate) {
    const Bytes dobry = termin("20.05.2024", "Jan");
    // An empty line, a two-digit year, a one-digit day and a line of blanks are all dropped
    // silently, from both the callback and Linie.
    dir.write(QStringLiteral("Kestrova.term"), "\r\n"
                                               "05.06.24  Ewa\r\n"
                                               "5.06.2024 Ola\r\n"
                                               "   \r\n" +
                                                   dobry + "\r\n");
    czytaj(3, dzien(2024, 5, 10));
    EXPECT_EQ(listed, std::vector<Bytes>{"20.05.2024"});
    EXPECT_EQ(lista.Linie, std::vector<Bytes>{dobry});
}

TEST_F(PlikTerminow, ReadsLoneLineFeedsAndAMissingLastLineEnd) {
    // A lone LF, a lone CR and a missing final break each end a line, and Zapisz writes every line
    // back with CR LF, the last one included.
    dir.write(QStringLiteral("Kestrova.term"), "20.05.2024Jan\n21.05.2024Ewa\r22.05.2024Ola");
    czytaj(3, dzien(2024, 5, 10));
    EXPECT_EQ(listed, (std::vector<Bytes>{"20.05.2024", "21.05.2024", "22.05.2024"}));
    lista.Zapisz(dir.file(QStringLiteral("Kestrova.term")));
    EXPECT_EQ(dir.read(QStringLiteral("Kestrova.term")), "20.05.2024Jan\r\n21.05.2024Ewa\r\n22.05.2024Ola\r\n");
}

TEST_F(PlikTerminow, ADateThatIsNoDateStopsTheReadingAndKeepsTheRest) {
    const Bytes przed = termin("20.05.2024", "Jan");
    const Bytes stary = termin("01.01.2020", "Stary");
    // 31.02.2024 has the ten-character shape but is no date, so Czytaj throws EConvertError when
    // it reaches this line.
    const Bytes zly = termin("31.02.2024", "Zly");
    const Bytes po = termin("06.05.2000", "Po");
    dir.write(QStringLiteral("Kestrova.term"), zCrLf({przed, stary, zly, po}));
    EXPECT_THROW(czytaj(3, dzien(2024, 5, 10)), plat::EConvertError);
    EXPECT_EQ(listed, std::vector<Bytes>{"20.05.2024"});
    // The old line before it is dropped; from the bad one on nothing is lost.
    EXPECT_EQ(lista.Linie, (std::vector<Bytes>{przed, zly, po}));
}

TEST_F(PlikTerminow, AMissingFileMeansNoAppointments) {
    // A stale line proves that reading a missing file empties the list.
    lista.Linie = {"x"};
    czytaj(3, dzien(2024, 5, 10));
    EXPECT_TRUE(lista.Linie.empty());
    // Reading does not create the file.
    EXPECT_FALSE(dir.exists(QStringLiteral("Kestrova.term")));
}

TEST_F(PlikTerminow, FindsTheFirstEqualLineByEveryByte) {
    lista.Linie = {termin("20.05.2024", "Jan"), termin("20.05.2024", "jan"), termin("20.05.2024", "Jan")};
    // Pozycja compares whole lines byte for byte and returns the first match, so the
    // case-differing "jan" at index 1 is told apart.
    EXPECT_EQ(lista.Pozycja(termin("20.05.2024", "Jan")), 0);
    EXPECT_EQ(lista.Pozycja(termin("20.05.2024", "jan")), 1);
    EXPECT_EQ(lista.Pozycja(termin("20.05.2024", "Jan ")), 0); // padding makes them equal
    // An unpadded 13-byte line equals no 190-byte line, so the result is −1.
    EXPECT_EQ(lista.Pozycja("20.05.2024Jan"), -1);
}

TEST_F(PlikTerminow, AFailedWriteRaisesAndAGoodOneReplacesTheFile) {
    lista.Linie = {termin("20.05.2024", "Jan")};
    // The folder "brak" does not exist, so creating the file fails with EFCreateError.
    EXPECT_THROW(lista.Zapisz(dir.file(QStringLiteral("brak/Kestrova.term"))), plat::EFCreateError);
    dir.write(QStringLiteral("Kestrova.term"), "stary\r\n");
    lista.Zapisz(dir.file(QStringLiteral("Kestrova.term")));
    // The old contents are replaced entirely by the list's lines, each ended with CR LF.
    EXPECT_EQ(dir.read(QStringLiteral("Kestrova.term")), zCrLf(lista.Linie));
}

// A line break inside a field is written as a blank: the appointment stays
// one 190-byte line, read back whole, and the lines after it still load.
TEST_F(PlikTerminow, ALineBreakInAFieldNeverSplitsTheLine) {
    // opis and osoba hold the break; the appointment after them checks that the next line still
    // loads.
    struct Case {
        const char* name;
        Bytes opis, osoba;
    };
    const Case cases[] = {
        {"CR", "Kino\rz Ani\xB9", "Jan"},
        {"LF", "Kino\nz Ani\xB9", "Jan"},
        {"CR LF", "Kino\r\nz Ani\xB9", "Jan"},
        // Ten characters that are not blanks after the break once read as a date.
        {"LF before a date-like text", "Spotkanie\nKowalski Jan, sala 3", "Jan"},
        {"person", "Kino", "Jan\r\nNowak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes po = termin("21.05.2024", "Ewa", "", "Potem");
        lista.Linie = {termin("20.05.2024", c.osoba, "Biuro", c.opis), po};
        lista.Zapisz(dir.file(QStringLiteral("Kestrova.term")));

        const Bytes plik = dir.read(QStringLiteral("Kestrova.term"));
        // Two records of DlugoscTerminu bytes plus CR LF each: nothing was added or removed.
        ASSERT_EQ(plik.size(), 2u * (terminy::DlugoscTerminu + 2));
        EXPECT_EQ(plik.substr(terminy::DlugoscTerminu, 2), "\r\n");
        // The first break in the file is the one ending the first record, so no break survived
        // inside a field.
        EXPECT_EQ(plik.find_first_of("\r\n"), size_t(terminy::DlugoscTerminu));
        std::vector<terminy::Termin> czytane;
        ASSERT_NO_THROW(lista.Czytaj(dir.file(QStringLiteral("Kestrova.term")), 3, dzien(2024, 5, 10),
                                     [&](const Bytes&, const terminy::Termin& t) { czytane.push_back(t); }));
        ASSERT_EQ(czytane.size(), 2u);
        // Each CR or LF becomes one blank, so CR LF becomes two blanks and the field keeps its
        // width.
        auto bezPrzerw = [](Bytes s) {
            for (char& ch : s)
                if (ch == '\r' || ch == '\n') ch = ' ';
            return s;
        };
        EXPECT_EQ(czytane[0].data, "20.05.2024");
        EXPECT_EQ(czytane[0].osoba, bezPrzerw(c.osoba));
        EXPECT_EQ(czytane[0].miejsce, "Biuro");
        EXPECT_EQ(czytane[0].opis, bezPrzerw(c.opis));
        // The second line is written and read back unchanged.
        EXPECT_EQ(lista.Linie[1], po);
    }
}

} // namespace
