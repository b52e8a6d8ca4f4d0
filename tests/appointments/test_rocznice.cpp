// Name days, birthdays and wedding anniversaries drawn from contact lines.
#include "appointments/rocznice.h"
#include "fakeseam.h"
#include "pomoc.h"

#include <gtest/gtest.h>

using namespace pomoc;
using terminy::SzukajRocznic;

namespace {

// Each entry as "date|person|place|description".
std::vector<std::string> wpisy(const std::vector<Kontakt>& kontakty, int zakres, plat::TDateTime dzis) {
    // SzukajRocznic works on raw contact lines, so each Kontakt is first turned into its line, and
    // each entry is then flattened so that whole result lists can be compared with ==.
    std::vector<Bytes> linie;
    for (const Kontakt& k : kontakty) linie.push_back(k.linia());
    std::vector<std::string> out;
    for (const terminy::Termin& t : SzukajRocznic(linie, zakres, dzis).Wpisy)
        out.push_back(t.data + "|" + t.osoba + "|" + t.miejsce + "|" + t.opis);
    return out;
}

using Lista = std::vector<std::string>;

TEST(Rocznice, ListsWhatFallsWithinTheWindowAroundToday) {
    // The 0.75 puts "now" in the evening, yet the window is still counted in whole days: with a
    // window of 3, 07.05 and 13.05 fall inside it.
    const auto dzis = dzien(2024, 5, 10) + 0.75;
    EXPECT_EQ(wpisy({{"Nowak Jan", "Krak\xF3w", "13.05", "", ""}}, 3, dzis),
              Lista{"13.05.2024|Nowak Jan|Krak\xF3w|Imieniny"});
    // 44 is 2024 minus 1980, shown even though the birthday three days ago has already passed.
    EXPECT_EQ(wpisy({{"Ewa", "", "", "07.05.1980", ""}}, 3, dzis), Lista{"07.05.2024|Ewa||44 urodziny"});
    // 14.05 is four days ahead and 06.05 four days back, so both fall just outside a window of 3.
    EXPECT_EQ(wpisy({{"Ola", "", "", "", "14.05.1999"}, {"Ala", "", "", "", "06.05.1999"}}, 3, dzis), Lista{});
    // 25 is 2024 minus 1999.
    EXPECT_EQ(wpisy({{"Ola", "", "", "", "13.05.1999"}}, 3, dzis), Lista{"13.05.2024|Ola||25 rocznica \x9Clubu"});
}

TEST(Rocznice, ZeroMeansTodayOnlyAndANegativeWindowNothing) {
    const auto dzis = dzien(2024, 5, 10);
    const std::vector<Kontakt> k = {{"Dzis", "", "10.05", "", ""}, {"Jutro", "", "11.05", "", ""}};
    // A window of 0 keeps only today's date, so 11.05 drops out.
    EXPECT_EQ(wpisy(k, 0, dzis), Lista{"10.05.2024|Dzis||Imieniny"});
    // A negative window lists nothing, not even today.
    EXPECT_EQ(wpisy(k, -1, dzis), Lista{});
}

TEST(Rocznice, OnlyThisYearIsTriedAtTheTurnOfTheYear) {
    // Only 02.01.2024 is tried, which lies far in the past; 02.01.2025, three days ahead, is never
    // built.
    EXPECT_EQ(wpisy({{"Jan", "", "02.01", "", ""}}, 3, dzien(2024, 12, 30)), Lista{});
    // Likewise only 30.12.2025 is tried here, not 30.12.2024 from two days before.
    EXPECT_EQ(wpisy({{"Jan", "", "", "30.12.1990", ""}}, 3, dzien(2025, 1, 1)), Lista{});
    EXPECT_EQ(wpisy({{"Jan", "", "", "02.01.1990", ""}}, 3, dzien(2025, 1, 1)), Lista{"02.01.2025|Jan||35 urodziny"});
}

TEST(Rocznice, TheAgeIsThisYearMinusTheStoredYearBeforeAndAfterTheDay) {
    const std::vector<Kontakt> k = {{"Jan", "", "", "15.05.1980", ""}};
    EXPECT_EQ(wpisy(k, 3, dzien(2024, 5, 13)), Lista{"15.05.2024|Jan||44 urodziny"});
    EXPECT_EQ(wpisy(k, 3, dzien(2024, 5, 17)), Lista{"15.05.2024|Jan||44 urodziny"});
    // A stored year later than this year is not rejected: 2024 − 2027 gives −3.
    EXPECT_EQ(wpisy({{"Jan", "", "", "15.05.2027", ""}}, 3, dzien(2024, 5, 13)), Lista{"15.05.2024|Jan||-3 urodziny"});
}

TEST(Rocznice, OneContactGivesUpToThreeEntries) {
    // The order is name day, then birthday, then anniversary, not by date (09.05 comes last), and
    // each entry carries the contact's place.
    EXPECT_EQ(wpisy({{"Jan", "Gdynia", "11.05", "12.05.2000", "09.05.2010"}}, 3, dzien(2024, 5, 10)),
              (Lista{"11.05.2024|Jan|Gdynia|Imieniny", "12.05.2024|Jan|Gdynia|24 urodziny",
                     "09.05.2024|Jan|Gdynia|14 rocznica \x9Clubu"}));
}

TEST(Rocznice, TwentyNinthFebruaryOnlyInLeapYears) {
    const std::vector<Kontakt> k = {{"Jan", "", "29.02", "29.02.1996", ""}};
    // 2024 is a leap year, so 29.02 exists two days ahead, and 28 is 2024 minus 1996.
    EXPECT_EQ(wpisy(k, 3, dzien(2024, 2, 27)), (Lista{"29.02.2024|Jan||Imieniny", "29.02.2024|Jan||28 urodziny"}));
    // 2023 has no 29.02, so neither entry is made.
    EXPECT_EQ(wpisy(k, 3, dzien(2023, 2, 27)), Lista{});
}

TEST(Rocznice, BadFieldsGiveNoEntryAndTheScanGoesOn) {
    const auto dzis = dzien(2024, 5, 10);
    const std::vector<Kontakt> zle = {
        {"A", "", "1.05", "", ""},       // 4 characters
        {"B", "", "", "11.05", ""},      // no year
        {"C", "", "", "11.05.19a0", ""}, // a year that is no number
        {"D", "", "", "11.05. 980", ""}, // a blank in the year
        {"E", "", "31.04", "", ""},      // no such day
        {"F", "", "", "", "11-05-2000"}, // wrong separator
    };
    std::vector<Kontakt> k = zle;
    k.push_back({"Dobry", "", "11.05", "", ""});
    // The bad contacts are skipped without an exception, and the good one after them is still
    // listed.
    EXPECT_EQ(wpisy(k, 3, dzis), Lista{"11.05.2024|Dobry||Imieniny"});
}

TEST(Rocznice, AShortLineGivesItsNameButNoEntry) {
    // Cutting the line to 340 bytes removes every column after the name day.
    Bytes krotka = Kontakt{"Jan", "", "11.05", "", ""}.linia().substr(0, 340);
    Bytes doUrodzin = Kontakt{"Ewa", "", "", "11.05.19", ""}.linia().substr(0, 688);
    const terminy::Rocznice r = SzukajRocznic({krotka, doUrodzin}, 3, dzien(2024, 5, 10));
    // Osoby receives each line's name even when that line yields no entry.
    EXPECT_EQ(r.Osoby, (std::vector<Bytes>{"Jan", "Ewa"}));
    // The name day's columns are whole in the short line; a birth year cut
    // to "19" by the line's end is no year.
    ASSERT_EQ(r.Wpisy.size(), 1u);
    EXPECT_EQ(r.Wpisy[0].opis, "Imieniny");
    // An empty line and a three-byte line give no entries and do not throw.
    EXPECT_TRUE(SzukajRocznic({"", "abc"}, 3, dzien(2024, 5, 10)).Wpisy.empty());
}

TEST(Rocznice, ThePersonBoxGetsEveryNameInFileOrder) {
    const std::vector<Bytes> linie = {Kontakt{"  Zenon  ", "", "", "", ""}.linia(), Kontakt{"", "", "", "", ""}.linia(),
                                      Kontakt{"Anna", "", "", "", ""}.linia(), Kontakt{"Anna", "", "", "", ""}.linia()};
    // Names are trimmed of blanks, and empty names and repeats are kept; the list is not sorted,
    // so Zenon stays before Anna.
    EXPECT_EQ(SzukajRocznic(linie, 3, dzien(2024, 5, 10)).Osoby, (std::vector<Bytes>{"Zenon", "", "Anna", "Anna"}));
}

TEST(Rocznice, ReadsTheDatesWhateverTheProcessFormat) {
    // The process date settings are switched to a month-first format with '/', but the contact
    // dates are still read and the entry still written as dd.mm.yyyy.
    plat::formatSettings().DateSeparator = QLatin1Char('/');
    plat::formatSettings().ShortDateFormat = QStringLiteral("M/d/yyyy");
    EXPECT_EQ(wpisy({{"Jan", "", "11.05", "", ""}}, 3, dzien(2024, 5, 10)), Lista{"11.05.2024|Jan||Imieniny"});
}

} // namespace
