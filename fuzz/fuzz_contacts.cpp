// The contacts data file and the notes files: any bytes load, every line
// reads as a record, the records sort, and a new identifier is found or
// refused with an error.
#include "contacts/dane_kontaktow.h"
#include "contacts/porownanie_pl.h"
#include "contacts/rekord_kontaktu.h"
#include "exceptions.h"
#include "files.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>

// The input is split in a fixed order: a random-length prefix of at most 2000 bytes becomes the
// notes file, and everything after it becomes the contacts data file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const plat::Bytes notes = in.ConsumeRandomLengthString(2000);
    const plat::Bytes file = in.ConsumeRemainingBytesAsString();

    // The path is worked out once per process, and every run overwrites the same scratch file.
    static const QString dataPath = fuzz::ScratchPath("Kestrova.data");
    fuzz::WriteFile(dataPath, file);
    DaneKontaktow dane;
    dane.Wczytaj(dataPath);
    // Loading must keep each line exactly as written: the loaded strings must equal the file split
    // into lines, with no line dropped, merged or altered.
    FUZZ_CHECK(dane.Strings == plat::LineList::Split(file));

    // NowyIdentyfikator may refuse by throwing plat::Exception, which is accepted. When it does
    // answer, the identifier must be 5 bytes long and must not be the first 5 bytes of any
    // existing line.
    try {
        const plat::Bytes id = dane.NowyIdentyfikator();
        FUZZ_CHECK(id.size() == 5);
        for (const plat::Bytes& l : dane.Strings) FUZZ_CHECK(l.compare(0, 5, id) != 0);
    } catch (const plat::Exception&) {}

    for (int i = 0; i < dane.Count(); ++i) {
        (void)dane.Nazwa(i);
        // Each record must survive a round trip: a line read into fields is written back at the
        // fixed length Dlugosc and read again to the same fields.
        const RekordKontaktu r = RekordKontaktu::Czytaj(dane.Strings[static_cast<size_t>(i)]);
        const plat::Bytes line = r.Linia();
        FUZZ_CHECK(line.size() == RekordKontaktu::Dlugosc);
        FUZZ_CHECK(RekordKontaktu::Czytaj(line).pola == r.pola);
        // The notes file named by the identifier stays in its folder.
        const QString p = nota::SciezkaNotatek(QStringLiteral("/prog/"), plat::fromCp1250(r.pola[nota::ID]));
        // An empty path means the identifier was refused. Otherwise the path must have exactly
        // three slashes, as in "/prog/notes/<name>", so the name cannot step out of the folder.
        if (!p.isEmpty()) FUZZ_CHECK(p.startsWith(QStringLiteral("/prog/notes/")) && p.count(QLatin1Char('/')) == 3);
    }

    std::vector<plat::Bytes> sorted = dane.Strings;
    // The middle line is taken as the current one; for example, 5 lines give biezacy 2. Sortowanie
    // must move the index so that it still points at that same line.
    int biezacy = sorted.empty() ? -1 : static_cast<int>(sorted.size() / 2);
    const plat::Bytes followed = biezacy >= 0 ? sorted[static_cast<size_t>(biezacy)] : plat::Bytes();
    nota::Sortowanie(sorted, biezacy);
    FUZZ_CHECK(std::is_permutation(sorted.begin(), sorted.end(), dane.Strings.begin(), dane.Strings.end()));
    if (biezacy >= 0) FUZZ_CHECK(sorted[static_cast<size_t>(biezacy)] == followed);
    // The name fields must come out non-decreasing under the Polish comparison.
    for (size_t i = 1; i < sorted.size(); ++i)
        FUZZ_CHECK(nota::PorownaniePL(RekordKontaktu::Wycinek(sorted[i - 1], nota::Nazwa),
                                      RekordKontaktu::Wycinek(sorted[i], nota::Nazwa)) <= 0);

    static const QString notesPath = fuzz::ScratchPath("10000.txt");
    fuzz::WriteFile(notesPath, notes);
    const auto read = nota::CzytajNotatki(notesPath);
    // Reading the notes back must succeed and give the notes split into lines.
    FUZZ_CHECK(read && *read == plat::LineList::Split(notes));
    return 0;
}
