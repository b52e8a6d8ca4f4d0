// The contacts data file, identifiers of new contacts and the notes files.
#include "contacts/dane_kontaktow.h"
#include "contacts/rekord_kontaktu.h"

#include "exceptions.h"
#include "files.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

using testing_support::TempDir;

namespace {

TEST(DaneKontaktow, LinesAreKeptAsRead) {
    TempDir dir;
    const plat::Bytes longLine = plat::Bytes(700, 'L') + "\x81\x98";
    // Worked split: "c\n\r\n" gives "c" and then an empty line, "\r\r" gives "\x90x" and an empty
    // line, and "last" with no break is still a line; bytes above 0x7F and a 702-byte line are
    // kept as they are.
    dir.write("Kestrova.data", "a\r\nb\rc\n\r\n" + longLine + "\r\n\x90x\r\rlast");
    DaneKontaktow d;
    d.Wczytaj(dir.file("Kestrova.data"));
    const std::vector<plat::Bytes> expected = {"a", "b", "c", "", longLine, "\x90x", "", "last"};
    EXPECT_EQ(d.Strings, expected);

    d.Zapisz(dir.file("Kestrova.data"));
    // Every line, the last one included, is written with CR LF whatever break it was read with.
    EXPECT_EQ(dir.read("Kestrova.data"), "a\r\nb\r\nc\r\n\r\n" + longLine + "\r\n\x90x\r\n\r\nlast\r\n");
}

TEST(DaneKontaktow, MissingOrEmptyFileIsAnEmptyNotebook) {
    TempDir dir;
    DaneKontaktow d;
    // The stale line shows that Wczytaj replaces the list rather than appending to it.
    d.Strings = {"stale"};
    d.Wczytaj(dir.file("Kestrova.data"));
    EXPECT_EQ(d.Count(), 0);
    EXPECT_FALSE(dir.exists("Kestrova.data"));
    dir.write("Kestrova.data", "");
    d.Wczytaj(dir.file("Kestrova.data"));
    // An empty file yields zero lines, not one empty line.
    EXPECT_EQ(d.Count(), 0);
}

TEST(DaneKontaktow, RemovingALine) {
    TempDir dir;
    DaneKontaktow d;
    d.Strings = {"one", "two", "three"};
    // Removes index 1 and writes the rest at once.
    d.UsunIZapisz(1, dir.file("x"));
    EXPECT_EQ(dir.read("x"), "one\r\nthree\r\n");
    EXPECT_EQ(d.Strings, (std::vector<plat::Bytes>{"one", "three"}));
    // A file that cannot be written: the line comes back in its place.
    QDir(dir.path()).mkdir("y");
    EXPECT_THROW(d.UsunIZapisz(0, dir.file("y")), plat::EFCreateError);
    // After the failed write the list is the same as before the call: the removed line is back in
    // place.
    EXPECT_EQ(d.Strings, (std::vector<plat::Bytes>{"one", "three"}));
}

// Lines that cross the pieces the file is read in.
TEST(DaneKontaktow, LargeFileReadsLineForLine) {
    TempDir dir;
    std::vector<plat::Bytes> lines;
    plat::Bytes data;
    const char* ends[] = {"\r\n", "\r", "\n"};
    // Lengths run from 1 to 977 bytes, and the three breaks rotate, so lines and breaks land at
    // every offset of the read pieces.
    for (int i = 0; i < 5000; ++i) {
        lines.push_back(plat::Bytes(static_cast<size_t>(1 + i % 977), char('a' + i % 26)));
        data += lines.back() + ends[i % 3];
    }
    lines.push_back("no end");
    data += "no end";
    dir.write("big", data);
    DaneKontaktow d;
    d.Wczytaj(dir.file("big"));
    EXPECT_EQ(d.Strings, lines);
    // Wczytaj must also agree with LineList::Split on the same bytes.
    EXPECT_EQ(d.Strings, plat::LineList::Split(data));

    // A CR as the last byte of a piece, with and without its LF after it.
    for (const char* after : {"\nx", "x", "\r"}) {
        // The three tails cover CR LF split across two pieces, a lone CR followed by text, and CR
        // CR.
        const plat::Bytes edge = plat::Bytes((1 << 20) - 1, 'q') + "\r" + after;
        dir.write("edge", edge);
        d.Wczytaj(dir.file("edge"));
        EXPECT_EQ(d.Strings, plat::LineList::Split(edge)) << d.Count();
    }
}

// A write that fails half way (as on a full disk) leaves the old file whole.
TEST(DaneKontaktow, FailedWriteKeepsThePreviousFile) {
    TempDir dir;
    DaneKontaktow d;
    // Two 690-byte lines make a 1384-byte file, which fits under the limit set below.
    d.Strings = {std::string(690, 'a'), std::string(690, 'b')};
    d.Zapisz(dir.file("Kestrova.data"));
    const plat::Bytes before = dir.read("Kestrova.data");

    // Twenty lines need 20 × 692 = 13840 bytes, far beyond the 4096-byte size limit.
    d.Strings.assign(20, std::string(690, 'c'));
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal
    // ending the test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(d.Zapisz(dir.file("Kestrova.data")), plat::EFCreateError);
    // The old limit and handler are restored before the results are checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(dir.read("Kestrova.data"), before);
    // No temporary or hidden file is left beside the data file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Kestrova.data"});
}

TEST(DaneKontaktow, UnreadableFileIsAnError) {
    TempDir dir;
    QDir(dir.path()).mkdir("Kestrova.data"); // there, but no file to read
    DaneKontaktow d;
    EXPECT_THROW(d.Wczytaj(dir.file("Kestrova.data")), plat::EFOpenError);
}

std::vector<plat::Bytes> liniaZId(std::initializer_list<const char*> ids) {
    std::vector<plat::Bytes> out;
    // A five-character identifier plus 685 blanks gives a 690-byte line.
    for (const char* id : ids) out.push_back(plat::Bytes(id) + std::string(685, ' '));
    return out;
}

TEST(NowyIdentyfikator, Allocation) {
    struct Case {
        std::vector<plat::Bytes> lines;
        plat::Bytes expected;
    };
    // Worked numbers: the last line's 10001 gives 10002, but when 10002 is already taken 10003
    // follows; 99999 + 1 = 100000 is cut to its first five characters, "10000"; " 42  " gives 43
    // padded on the right with blanks; an empty list starts at 10000.
    const Case cases[] = {
        {{}, "10000"},
        {liniaZId({"10000"}), "10001"},
        {liniaZId({"10005", "10006", "10004"}), "10007"},
        {liniaZId({"10009", "10001"}), "10002"}, // the last line counts, not the highest
        {liniaZId({"10002", "10009", "10001"}), "10003"},
        {liniaZId({"99998"}), "99999"},
        {liniaZId({"10000", "99999"}), "10001"}, // 100000 .. 100009 all cut to 10000
        {liniaZId({"99999"}), "10000"},
        {liniaZId({" 42  "}), "43   "},
        {{"7"}, "8    "}, // a line shorter than the identifier
    };
    for (const Case& c : cases) {
        DaneKontaktow d;
        d.Strings = c.lines;
        // The message shows the identifier of the last line.
        EXPECT_EQ(d.NowyIdentyfikator(), c.expected) << (c.lines.empty() ? "" : c.lines.back().substr(0, 5));
    }
}

TEST(NowyIdentyfikator, LastLineWithoutANumber) {
    for (const char* last : {"abcde", "", "12a45", "     "}) {
        DaneKontaktow d;
        d.Strings = liniaZId({"10000"});
        // The appended "xyz" keeps even the empty case a non-numeric line.
        d.Strings.push_back(plat::Bytes(last) + "xyz");
        // Only the last line is parsed, so a non-numeric one throws even though the earlier line
        // holds a valid number.
        EXPECT_THROW(d.NowyIdentyfikator(), plat::EConvertError) << last;
    }
}

TEST(NowyIdentyfikator, NoFreeIdentifierLeft) {
    DaneKontaktow d;
    // Every identifier from 10000 to 99999 is taken, so none is free.
    for (int id = 10000; id <= 99999; ++id) d.Strings.push_back(std::to_string(id));
    EXPECT_THROW(d.NowyIdentyfikator(), plat::Exception);
    // Index 5 holds "10005", which becomes free and is then returned.
    d.Strings.erase(d.Strings.begin() + 5); // 10005 is free again
    EXPECT_EQ(d.NowyIdentyfikator(), "10005");
}

TEST(Notatki, Lifecycle) {
    TempDir dir;
    QDir(dir.path()).mkdir("notes");
    const QString path = nota::SciezkaNotatek(dir.folder(), "10001");
    EXPECT_EQ(path, dir.folder() + "notes/10001.txt");
    // A missing notes file reads as no value, not as an empty list.
    EXPECT_FALSE(nota::CzytajNotatki(path).has_value());

    // Lines are joined with CR LF, and tabs and high bytes are written as they are.
    nota::ZapiszNotatki(path, {"pierwsza\tlinia", "", "\x9c\x81"});
    EXPECT_EQ(dir.read("notes/10001.txt"), "pierwsza\tlinia\r\n\r\n\x9c\x81\r\n");
    const auto lines = nota::CzytajNotatki(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (std::vector<plat::Bytes>{"pierwsza\tlinia", "", "\x9c\x81"}));

    nota::ZapiszNotatki(path, {"nowe"});
    EXPECT_EQ(dir.read("notes/10001.txt"), "nowe\r\n");
    // An empty list deletes the file, and deleting an absent file again does not throw.
    nota::ZapiszNotatki(path, {});
    EXPECT_FALSE(dir.exists("notes/10001.txt"));
    nota::ZapiszNotatki(path, {}); // nothing to delete
}

TEST(Notatki, IdentifiersThatNameNoFileOfTheirOwn) {
    // An empty identifier, or one containing a slash or a backslash, gives an empty path and so no
    // file.
    for (const char* id : {"", "../ab", "a/b", "..\\x"})
        EXPECT_TRUE(nota::SciezkaNotatek("/p/", QString::fromLatin1(id)).isEmpty()) << id;
    // ".." holds no separator, so it is accepted and gives "...txt" inside the notes folder.
    EXPECT_EQ(nota::SciezkaNotatek("/p/", ".."), "/p/notes/...txt");
}

// A line break inside a field, however it got there, is written as a blank:
// the record stays one line of 690 bytes and the next load finds no extra
// contact and every other field in its place.
TEST(DaneKontaktow, ALineBreakInAFieldNeverSplitsTheRecord) {
    struct Case {
        const char* name;
        int pole;
        plat::Bytes przerwa;
    };
    const Case cases[] = {{"TelDom CR", nota::TelDom, "\r"},
                          {"TelDom LF", nota::TelDom, "\n"},
                          {"TelDom CR LF", nota::TelDom, "\r\n"},
                          {"Nazwa LF", nota::Nazwa, "\n"},
                          {"Urodziny CR LF", nota::Urodziny, "\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RekordKontaktu a, b;
        // Every field gets a distinct value, so a field shifted by a split would show up.
        for (int p = 0; p < nota::LiczbaPol; ++p) a.pola[p] = "p" + std::to_string(p);
        a.pola[nota::ID] = "10000";
        // The break sits inside the field; the tests show it is written as blanks, so the record
        // keeps its width.
        a.pola[c.pole] = "12" + c.przerwa + "34";
        b.pola[nota::ID] = "10001";
        b.pola[nota::Nazwa] = "Nowak Jan";
        DaneKontaktow d;
        d.Strings = {a.Linia(), b.Linia()};
        d.Zapisz(dir.file("Kestrova.data"));

        const plat::Bytes plik = dir.read("Kestrova.data");
        ASSERT_EQ(plik.size(), 2u * (RekordKontaktu::Dlugosc + 2));
        for (size_t i = 0; i < plik.size(); ++i) {
            // koniec is true only for the two bytes that follow each 690-byte record.
            const bool koniec = i % (RekordKontaktu::Dlugosc + 2) >= RekordKontaktu::Dlugosc;
            EXPECT_EQ(plik[i] == '\r' || plik[i] == '\n', koniec) << "byte " << i;
        }
        DaneKontaktow z;
        z.Wczytaj(dir.file("Kestrova.data"));
        ASSERT_EQ(z.Count(), 2);
        for (const plat::Bytes& l : z.Strings) EXPECT_EQ(l.size(), size_t(RekordKontaktu::Dlugosc));
        const RekordKontaktu r = RekordKontaktu::Czytaj(z.Strings[0]);
        for (int p = 0; p < nota::LiczbaPol; ++p)
            EXPECT_EQ(r.pola[p], p == c.pole ? "12" + plat::Bytes(c.przerwa.size(), ' ') + "34" : a.pola[p])
                << RekordKontaktu::NazwaPola(p);
        EXPECT_EQ(z.Strings[1], b.Linia());
    }
}

} // namespace
