// The contacts window's search: a modeless find dialog, each press showing
// the next contact whose record line holds the text.
#include "unit_nota.h"

#include "application.h"
#include "tfinddialog.h"
#include "nota_szukanie.h"
#include "rekord_kontaktu.h"
#include "seam.h"

#include <QToolButton>
#include <algorithm>

QString OstatnieSzukanie;
int SzukajKolumna = 0;
int SzukajRekord = 0;

namespace {
// Texts no typed search equals, so that the next press starts afresh.
const QString kOtwarcie = QStringLiteral("!_!_!_!_!_!_!_!");
const QString kKoniec = QStringLiteral("_!_!_!_!_!_!_!_");
constexpr int kPoczatek = 5;
} // namespace

void TForm_Notatniczek::polaczSzukanie() {
    FindDialog1 = new plat::TFindDialog(this);
    FindDialog1->OnShow = [this] { FindDialog1Show(); };
    FindDialog1->OnFind = [this] { FindDialog1Find(); };
    connect(Button_Szukaj, &QToolButton::clicked, this, plat::Handler([this] { Button_SzukajClick(); }));
}

void TForm_Notatniczek::Button_SzukajClick() { FindDialog1->Execute(); }

void TForm_Notatniczek::FindDialog1Show() { OstatnieSzukanie = kOtwarcie; }

void TForm_Notatniczek::FindDialog1Find() {
    bool zapisywalny = false;
    const plat::Bytes wpisany = plat::toCp1250(FindDialog1->FindText(), &zapisywalny);
    const plat::Bytes tekst(nota::Przytnij(wpisany));
    const QString t = plat::fromCp1250(tekst);
    if (t != OstatnieSzukanie) {
        SzukajKolumna = kPoczatek;
        SzukajRekord = 0;
    }
    OstatnieSzukanie = t;
    // A character the code page cannot hold is in no record.
    const int i =
        zapisywalny ? nota::SzukajDalej(SH_Data.Strings, nota::WielkieLitery(tekst), SzukajKolumna, SzukajRekord) : -1;
    if (i < 0) {
        OstatnieSzukanie = kKoniec;
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        return;
    }
    const plat::Bytes trafiony = SH_Data.Strings[static_cast<size_t>(i)];
    ChangeCheck();
    // Saving the shown contact sorts the list: the contact found is shown
    // where it went (the saved one itself is where Biezacy followed it).
    int k = i;
    if (k >= SH_Data.Count() || SH_Data.Strings[static_cast<size_t>(k)] != trafiony) {
        const auto it = std::find(SH_Data.Strings.begin(), SH_Data.Strings.end(), trafiony);
        k = it != SH_Data.Strings.end() ? static_cast<int>(it - SH_Data.Strings.begin()) : Biezacy;
        if (k < 0 || k >= SH_Data.Count()) return;
        SzukajRekord = k;
    }
    Biezacy = k;
    Dane_Czytaj(Biezacy);
}
