// The record layout that the data file and the appointments reminders rely on.
#include "contacts/rekord_kontaktu.h"

#include <gtest/gtest.h>

using nota::Pole;

namespace {

// Columns are 1-based, so a field's byte offset in the line is its column minus 1; for example,
// TelWew at column 647 starts at offset 646.
TEST(RekordKontaktu, FieldColumnsAreFixed) {
    struct Case {
        Pole pole;
        int kolumna, szerokosc;
    };
    const Case cases[] = {
        {nota::ID, 1, 5},          {nota::Dep, 6, 30},        {nota::DomKod, 36, 6},  {nota::DomMiasto, 42, 25},
        {nota::Email, 217, 50},    {nota::Imieniny, 333, 5},  {nota::Nazwa, 338, 30}, {nota::Parametry, 368, 5},
        {nota::PracaURL, 479, 75}, {nota::Rocznica, 579, 10}, {nota::Slub, 589, 10},  {nota::TelWew, 647, 4},
        {nota::Urodziny, 681, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RekordKontaktu::NazwaPola(c.pole));
        EXPECT_EQ(RekordKontaktu::Kolumna(c.pole), c.kolumna);
        EXPECT_EQ(RekordKontaktu::Szerokosc(c.pole), c.szerokosc);
    }
    // Urodziny ends at column 681 + 10 - 1 = 690, the length every line from Linia must have.
    EXPECT_EQ(RekordKontaktu::Kolumna(nota::Urodziny) + RekordKontaktu::Szerokosc(nota::Urodziny) - 1, 690);
}

TEST(RekordKontaktu, LineWithOnlyAName) {
    RekordKontaktu r;
    r.pola[nota::ID] = "10003";
    // The blanks and the tab at both ends are dropped before the name is placed.
    r.pola[nota::Nazwa] = "  Kowalski Jan \t";
    const plat::Bytes line = r.Linia();
    ASSERT_EQ(line.size(), 690u);
    // 5 identifier bytes plus 332 blanks reach offset 337, where the name starts. It is 12 bytes
    // plus 18 blanks of padding to width 30, and 323 blanks then fill offsets 367 to 689.
    EXPECT_EQ(line, "10003" + std::string(332, ' ') + "Kowalski Jan" + std::string(18, ' ') + std::string(323, ' '));
}

TEST(RekordKontaktu, LongFieldsAreCutToTheirWidth) {
    RekordKontaktu r;
    r.pola[nota::TelWew] = "123456";
    r.pola[nota::Nazwa] = std::string(40, 'x');
    const plat::Bytes line = r.Linia();
    ASSERT_EQ(line.size(), 690u);
    // "123456" is longer than the TelWew width of 4, so only its first four bytes are kept. The
    // 40-byte name keeps 30, and offset 367, the first byte of Parametry, stays blank.
    EXPECT_EQ(line.substr(646, 4), "1234");
    EXPECT_EQ(line.substr(337, 30), std::string(30, 'x'));
    EXPECT_EQ(line[367], ' ');
}

TEST(RekordKontaktu, ShortLineReadsWhatItHolds) {
    // 340 characters: the name field ends after "Ab ".
    const plat::Bytes line = "10001" + std::string(332, ' ') + "Ab ";
    const RekordKontaktu r = RekordKontaktu::Czytaj(line);
    EXPECT_EQ(r.pola[nota::ID], "10001");
    EXPECT_EQ(r.pola[nota::Nazwa], "Ab");
    // Each field from Parametry up to LiczbaPol, in enum order, must read empty.
    for (int p = nota::Parametry; p < nota::LiczbaPol; ++p) EXPECT_EQ(r.pola[p], "") << RekordKontaktu::NazwaPola(p);
    EXPECT_EQ(r.Linia().size(), 690u);

    // Reading an empty line gives all fields empty.
    const RekordKontaktu pusty = RekordKontaktu::Czytaj("");
    for (const auto& pole : pusty.pola) EXPECT_EQ(pole, "");
    // A line ending inside the identifier.
    EXPECT_EQ(RekordKontaktu::Czytaj("123").pola[nota::ID], "123");
}

TEST(RekordKontaktu, BytesBeyondTheRecordAreNotRead) {
    plat::Bytes line = RekordKontaktu().Linia();
    // Offset 680 is column 681, the start of Urodziny; the bytes appended after 690 belong to no
    // field.
    line.replace(680, 10, "01.02.1990");
    line += "TAIL";
    EXPECT_EQ(RekordKontaktu::Czytaj(line).pola[nota::Urodziny], "01.02.1990");
}

TEST(RekordKontaktu, UnmappedBytesPassThrough) {
    plat::Bytes line(690, ' ');
    // High and control bytes must come back unchanged in the field that holds them, and rebuilding
    // the line must give the input byte for byte.
    line.replace(367, 5, "\x81\x98\x01x\x83");
    // The literal is split so that the digit after each hex escape is not read as part of the
    // escape.
    line.replace(0, 5,
                 "1\x90"
                 "2\x88"
                 "3");
    const RekordKontaktu r = RekordKontaktu::Czytaj(line);
    EXPECT_EQ(r.pola[nota::Parametry], "\x81\x98\x01x\x83");
    EXPECT_EQ(r.Linia(), line);
}

} // namespace
