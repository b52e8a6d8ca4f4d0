// The contacts window's business-card printing: the print menu's options,
// the printer set-up and the print itself.
#include "unit_nota.h"

#include "application.h"
#include "printer.h"
#include "seam.h"
#include "wizytowka.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace {

// One message, shared by the printer set-up and the print itself.
const QString kBrakDrukarki = QStringLiteral("W tym komputerze nie zainstalowano drukarki!");

} // namespace

void TForm_Notatniczek::podlaczDruk() {
    connect(druk1, &QAction::triggered, this, plat::Handler([this] { druk1Click(); }));
    // The five option items share one handler and pass themselves as the sender.
    for (QAction* a : {druk_osob, druk_sluz, druk_komorka, druk_email, druk_10}) {
        connect(a, &QAction::triggered, this, plat::Handler([this, a] {
                    // The menu ticks a checkable item itself before telling;
                    // the handler is the one that reverses the mark.
                    a->setChecked(!a->isChecked());
                    // druk_osobClick flips the mark once more. So an unticked item goes: ticked by
                    // the menu, unticked by the lambda, ticked by the handler. Each trigger leaves
                    // a single flip.
                    druk_osobClick(a);
                }));
    }
    connect(druk_Ustawienia, &QAction::triggered, this, plat::Handler([this] { druk_UstawieniaClick(); }));
}

void TForm_Notatniczek::druk_osobClick(QAction* Sender) { Sender->setChecked(!Sender->isChecked()); }

void TForm_Notatniczek::druk_UstawieniaClick() {
    plat::TPrinter& drukarka = plat::Printer();
    // The set-up dialog opens only when at least one printer is present. Otherwise the user gets
    // the same error as printing.
    if (drukarka.Count() > 0) {
        drukarka.SetupDialog(this);
        return;
    }
    plat::MessageBeep(plat::MB_ICONEXCLAMATION);
    plat::MessageBox(this, kBrakDrukarki, QStringLiteral("Błąd!"), plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

// Copies the form's field texts as they stand, untrimmed, into the card data that RysujWizytowki
// draws.
nota::Wizytowka TForm_Notatniczek::DaneWizytowki() const {
    nota::Wizytowka k;
    k.Nazwa = ComboBox_Nazwa->Text();
    k.Firma = Edit_Firma->text();
    k.Dep = Edit_Dep->text();
    k.Tytul = Edit_Tytul->text();
    k.Email = Edit_Email->text();
    k.TelKom = Edit_TelKom->text();
    k.TelDom = Edit_TelDom->text();
    k.DomKod = Edit_DomKod->text();
    k.DomMiasto = Edit_DomMiasto->text();
    k.DomUlica = Edit_DomUlica->text();
    k.PracaURL = Edit_PracaURL->text();
    k.Faks = Edit_Faks->text();
    k.TelSlu = Edit_TelSlu->text();
    k.TelWew = Edit_TelWew->text();
    k.PracaKod = Edit_PracaKod->text();
    k.PracaMiasto = Edit_PracaMiasto->text();
    k.PracaUlica = Edit_PracaUlica->text();
    return k;
}

void TForm_Notatniczek::druk1Click() {
    plat::TPrinter& drukarka = plat::Printer();
    if (drukarka.Count() == 0) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        plat::MessageBox(this, kBrakDrukarki, QStringLiteral("Błąd!"), plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    // Portrait is set before the size check, so the sizes checked are those of the portrait page.
    drukarka.SetOrientation(plat::TPrinterOrientation::poPortrait);
    // A page narrower than 195 or lower than 250, in the printer's own units, stops the print
    // before a document is begun.
    if (drukarka.HorzSize() < 195 || drukarka.VertSize() < 250) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        plat::MessageBox(this, QStringLiteral("Drukarka ma ustawiony za mały format papieru!"), QStringLiteral("Błąd!"),
                         plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    // The card layout is worked out from the printer's horizontal and vertical resolution.
    const nota::UkladWizytowki uklad = nota::Uklad(drukarka.LogPixelsX(), drukarka.LogPixelsY());
    nota::OpcjeWizytowki opcje;
    opcje.Osobiste = druk_osob->isChecked();
    opcje.Sluzbowe = druk_sluz->isChecked();
    opcje.Komorka = druk_komorka->isChecked();
    opcje.Email = druk_email->isChecked();
    opcje.DziesiecKopii = druk_10->isChecked();
    const nota::Wizytowka karta = DaneWizytowki();

    drukarka.SetTitle(QStringLiteral("Kestrova - ") + ComboBox_Nazwa->Text());
    // BeginDoc supplies the canvas that all the cards are drawn on; EndDoc finishes the job once
    // drawing is done.
    QPainter& canvas = drukarka.BeginDoc();
    nota::RysujWizytowki(canvas, karta, opcje, uklad);
    drukarka.EndDoc();
}
