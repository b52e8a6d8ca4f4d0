// The contacts window's buttons beside the fields: dialing, quick dial,
// e-mail, web pages, the date picker and the biorhythm chart.
#include "unit_nota.h"

#include "adresy.h"
#include "application.h"
#include "appointments/unit_bio.h"
#include "seam.h"
#include "shell/unit_kalend.h"
#include "shell/opentoolwindow.h"
#include "shell/toolwindows.h"
#include "shell/ustawienia.h"
#include "trim.h"
#include "unit_szybkie.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// True only when MainLineDeviceCount reports at least one device; both the quick-dial window and
// the copying into quick-dial slots refuse to run without one.
bool jestModem() { return MainLineDeviceCount() > 0; }

} // namespace

void TForm_Notatniczek::polaczAkcje() {
    // Wraps a parameterless click handler in plat::Handler. The member pointer is captured by
    // value, so each button calls its own handler.
    auto klik = [this](QToolButton* b, void (TForm_Notatniczek::*h)()) {
        connect(b, &QToolButton::clicked, this, plat::Handler([this, h] { (this->*h)(); }));
    };
    klik(Button_Szybkie, &TForm_Notatniczek::Button_SzybkieClick);
    klik(SB_SzybkieTelDom, &TForm_Notatniczek::SB_SzybkieTelDomClick);
    klik(SB_SzybkieTelSlu, &TForm_Notatniczek::SB_SzybkieTelSluClick);
    klik(SB_SzybkieTelKom, &TForm_Notatniczek::SB_SzybkieTelKomClick);
    klik(SB_TelDom, &TForm_Notatniczek::SB_TelDomClick);
    klik(SB_TelSlu, &TForm_Notatniczek::SB_TelSluClick);
    klik(SB_TelKom, &TForm_Notatniczek::SB_TelKomClick);
    klik(SB_Email, &TForm_Notatniczek::SB_EmailClick);
    klik(SB_DomURL, &TForm_Notatniczek::SB_DomURLClick);
    klik(SB_PracaURL, &TForm_Notatniczek::SB_PracaURLClick);
    // The three date buttons share one handler. Each passes itself as the sender, and the handler
    // picks the target field from the button's object name.
    for (QToolButton* b : {SB_Urodziny, SB_Slub, SB_Imieniny})
        connect(b, &QToolButton::clicked, this, plat::Handler([this, b] { SB_UrodzinyClick(b); }));
    connect(Button_Biorytmy, &QPushButton::clicked, this, plat::Handler([this] { Button_BiorytmyClick(); }));
}

// ------------------------------------------------------------ quick dial

void TForm_Notatniczek::Button_SzybkieClick() {
    // With no modem the quick-dial window is not opened at all; the user gets a beep and an error
    // box instead.
    if (!jestModem()) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        plat::MessageBox(this, QStringLiteral("W tym komputerze nie zainstalowano modemu!"), QStringLiteral("Błąd!"),
                         plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    OpenToolWindow(Form_Szybkie, [](TForm_Szybkie&) {});
}

// Copies a number into the first of slots 1 to 8 whose name and number both trim to empty. For
// example, with slots 1 and 2 in use, slot 3 gets "<name> - dom". It returns silently, with no
// beep, on an empty number, no modem, no settings object, or all eight slots full.
void TForm_Notatniczek::szybkieKopiuj(QLineEdit* numer, const QString& przyrostek) {
    const QString tel = plat::Trim(numer->text());
    if (tel.isEmpty()) return;
    if (!jestModem() || !Ustawienia) return;
    for (int k = 1; k <= 8; ++k) {
        // A slot that holds only a name, or only a number, counts as taken and is skipped.
        if (!plat::Trim(Ustawienia->SzybkieNazwy[k]).isEmpty() || !plat::Trim(Ustawienia->SzybkieTelefony[k]).isEmpty())
            continue;
        Ustawienia->SzybkieNazwy[k] = plat::Trim(ComboBox_Nazwa->Text()) + przyrostek;
        Ustawienia->SzybkieTelefony[k] = tel;
        // Built now, not while a panel shows the menu.
        MainBuduj_Menu();
        // The beep is the only sign that a slot was filled.
        plat::MessageBeep(plat::MB_OK);
        return;
    }
}

void TForm_Notatniczek::SB_SzybkieTelDomClick() { szybkieKopiuj(Edit_TelDom, QStringLiteral(" - dom")); }

// The suffix for a work number is the trimmed company name when there is one. A company "Biuro"
// gives " - Biuro"; an empty company field gives " - praca".
void TForm_Notatniczek::SB_SzybkieTelSluClick() {
    const QString firma = plat::Trim(Edit_Firma->text());
    szybkieKopiuj(Edit_TelSlu, QStringLiteral(" - ") + (firma.isEmpty() ? QStringLiteral("praca") : firma));
}

void TForm_Notatniczek::SB_SzybkieTelKomClick() { szybkieKopiuj(Edit_TelKom, QStringLiteral(" - komórka")); }

// ------------------------------------------------------------ actions

// Refusals (no modem, empty number, a call running) are the dial entry's.
void TForm_Notatniczek::SB_TelDomClick() { MainDzwon(Edit_TelDom->text()); }
// The untrimmed field text is passed as it stands.
void TForm_Notatniczek::SB_TelSluClick() { MainDzwon(Edit_TelSlu->text()); }
void TForm_Notatniczek::SB_TelKomClick() { MainDzwon(Edit_TelKom->text()); }

// A field holding only spaces just beeps. Otherwise the untrimmed text goes through
// adresy::AdresPoczty, and the result is opened with the "open" verb.
void TForm_Notatniczek::SB_EmailClick() {
    if (plat::Trim(Edit_Email->text()).isEmpty()) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        return;
    }
    plat::seam().ShellOpen(QStringLiteral("open"), adresy::AdresPoczty(Edit_Email->text()));
}

void TForm_Notatniczek::otworzStrone(QLineEdit* pole) {
    // Only a web address goes to the opener; a path or another scheme would
    // open a file or run something.
    const auto adres = adresy::AdresStrony(pole->text());
    // An empty result means the text was not accepted as a web address, so the user gets only a
    // beep.
    if (!adres) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        return;
    }
    plat::seam().ShellOpen(QStringLiteral("open"), *adres);
}

void TForm_Notatniczek::SB_DomURLClick() { otworzStrone(Edit_DomURL); }
void TForm_Notatniczek::SB_PracaURLClick() { otworzStrone(Edit_PracaURL); }

// A null sender or an unknown object name leaves the target null, and the handler does nothing.
void TForm_Notatniczek::SB_UrodzinyClick(QObject* sender) {
    const QString nazwa = sender ? sender->objectName() : QString();
    QLineEdit* cel = nullptr;
    int tag = 0;
    if (nazwa == QLatin1String("SB_Urodziny")) cel = Edit_Urodziny;
    else if (nazwa == QLatin1String("SB_Slub")) cel = Edit_Slub;
    else if (nazwa == QLatin1String("SB_Imieniny")) {
        cel = Edit_Imieniny;
        tag = 1; // the year is fixed for a name day
    }
    if (!cel) return;
    QString tekst = cel->text();
    // KalendarzWybierz edits the text in place. A false result leaves the field untouched.
    if (!KalendarzWybierz(tag, tekst)) return;
    cel->setText(tekst);
    // For a name day only the first five characters are kept, replacing the full text set just
    // above.
    if (tag == 1) cel->setText(tekst.left(5)); // day and month
}

// The biorhythm chart gets the birthday field's raw text.
void TForm_Notatniczek::Button_BiorytmyClick() { TForm_Biorytmy::Otworz(Edit_Urodziny->text()); }
