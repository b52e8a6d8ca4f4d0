// The appointments file, and the contacts file as the reminders read it at
// fixed columns: any bytes load; a date that does not convert is an error,
// never a crash.
#include "appointments/rocznice.h"
#include "appointments/termin.h"
#include "datetime.h"
#include "exceptions.h"
#include "files.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Negative and zero ranges are drawn too, not just positive ones.
    const int zakres = in.ConsumeIntegralInRange<int>(-5, 400);
    const int day = in.ConsumeIntegralInRange<int>(0, 365 * 3);
    const plat::Bytes contacts = in.ConsumeRandomLengthString(20000);
    const plat::Bytes file = in.ConsumeRemainingBytesAsString();
    // The day offset puts today about three years from 2023-01-01 at most; for example, day 365
    // gives 2024-01-01.
    const plat::TDateTime today = plat::EncodeDate(2023, 1, 1) + day;

    static const QString path = fuzz::ScratchPath("Kestrova.term");
    fuzz::WriteFile(path, file);
    terminy::ListaTerminow lista;
    std::vector<terminy::Termin> kept;
    // Only EConvertError is caught, so a date that does not convert ends the read quietly, while
    // any other exception still fails the run.
    try {
        lista.Czytaj(path, zakres, today, [&](const plat::Bytes& linia, const terminy::Termin& pola) {
            FUZZ_CHECK(lista.Pozycja(linia) >= 0);
            kept.push_back(pola);
        });
    } catch (const plat::EConvertError&) {}
    // Each kept appointment is rebuilt at the fixed length DlugoscTerminu and must parse back to
    // the same four fields.
    for (const terminy::Termin& t : kept) {
        const plat::Bytes line = terminy::ZbudujLinie(t);
        FUZZ_CHECK(line.size() == static_cast<size_t>(terminy::DlugoscTerminu));
        const terminy::Termin back = terminy::RozbierzLinie(line);
        FUZZ_CHECK(back.data == t.data && back.osoba == t.osoba && back.miejsce == t.miejsce && back.opis == t.opis);
    }
    // The comparison's result is discarded; each neighbouring pair is only run through it.
    for (size_t i = 1; i < kept.size(); ++i)
        (void)terminy::PorownajTerminy(kept[i - 1].data, kept[i - 1].osoba, kept[i].data, kept[i].osoba);

    const terminy::Rocznice r = terminy::SzukajRocznic(plat::LineList::Split(contacts), zakres, today);
    // SzukajRocznic must give exactly one Osoby entry per line of the contacts.
    FUZZ_CHECK(r.Osoby.size() == plat::LineList::Split(contacts).size());
    return 0;
}
