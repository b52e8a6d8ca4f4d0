/*
 * Reads and writes the TUstawienia fields in the settings file, section by section, with a default
 * for every key. A file that exists but cannot be read is reported, leaves the defaults in place
 * and sets UstawieniaNieczytelne, and INIZapisz then refuses to write. Odczytane becomes true only
 * at the end of INIOdczytaj. The contact position is kept 0-based in memory and 1-based in the
 * file.
 */
#include "ustawienia.h"

#include "application.h"
#include "exceptions.h"
#include "inifile.h"
#include "seam.h"
#include "trim.h"
#include "unit_shared.h"

#include <QDir>
#include <limits>

// Set by the main window's constructor and cleared by its destructor.
TUstawienia* Ustawienia = nullptr;

namespace {
const QString kBiorytmy = QStringLiteral("Biorytmy");
const QString kKontakty = QStringLiteral("Kontakty");
const QString kSzybkie = QStringLiteral("Szybkie wybieranie");
const QString kKalkulacje = QStringLiteral("Kalkulacje");
const QString kTerminy = QStringLiteral("Terminy");

// Key 3 gives "03_Nazwa_" for the name and "03Telefon" for its number.
QString nameKey(int k) { return DwieCyfry(k) + QStringLiteral("_Nazwa_"); }
QString numberKey(int k) { return DwieCyfry(k) + QStringLiteral("Telefon"); }
} // namespace

QString TUstawienia::PlikUstawien() { return plat::seam().ProgramFolder() + QStringLiteral("Kestrova.ini"); }

void TUstawienia::INIOdczytaj(const QString& path) {
    const plat::TIniFile ini(path);
    // A file that is there but cannot be read gives the defaults, is
    // reported, and is never written over (INIZapisz).
    UstawieniaNieczytelne = ini.Unreadable();
    // The error box is shown and reading goes on, so each field gets its default.
    if (UstawieniaNieczytelne) plat::Application::ShowException(plat::EFOpenError(ini.ReadError()));
    DataUrodzin = ini.ReadString(kBiorytmy, QStringLiteral("Urodziny"), QStringLiteral("15.12.1974"));
    // A position that is not a whole number counts as missing, and so does
    // the lowest one, which leaves no position below it.
    bool ok = false;
    const int position =
        plat::Trim(ini.ReadString(kKontakty, QStringLiteral("Ostatnia_Pozycja"), QStringLiteral("1"))).toInt(&ok, 10);
    // The file's "5" becomes 4 and "abc" becomes 0; the lowest int is excluded because subtracting
    // 1 from it would overflow.
    OstatniaPozycja = ok && position != std::numeric_limits<int>::min() ? position - 1 : 0;
    DrukujOsobiste = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_Osobiste"), true);
    DrukujSluzbowe = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_Sluzbowe"), false);
    DrukujKomorke = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_Komorke"), true);
    DrukujEmail = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_Email"), true);
    Drukuj10Kopii = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_10_kopii"), false);
    // Index 0 of both arrays is never read or written; names and numbers are trimmed on reading.
    for (int k = 1; k <= 8; ++k) {
        SzybkieNazwy[k] = plat::Trim(ini.ReadString(kSzybkie, nameKey(k), QString()));
        SzybkieTelefony[k] = plat::Trim(ini.ReadString(kSzybkie, numberKey(k), QString()));
    }
    KategoriaKalk = ini.ReadInteger(kKalkulacje, QStringLiteral("KALK"), 0);
    StawkaVAT1 = ini.ReadInteger(kKalkulacje, QStringLiteral("VAT1"), 22);
    StawkaVAT2 = ini.ReadInteger(kKalkulacje, QStringLiteral("VAT2"), 7);
    ZakresTerminow = ini.ReadInteger(kTerminy, QStringLiteral("ZAKRES"), 3);
    TerminyNaStarcie = ini.ReadInteger(kTerminy, QStringLiteral("AUTOTERMINY"), 1);
    Odczytane = true;
}

// Throws before a TIniFile is made, so an unreadable file keeps its content.
void TUstawienia::INIZapisz(const QString& path) {
    if (UstawieniaNieczytelne)
        throw plat::EFCreateError(
            QStringLiteral("Nie można zapisać pliku %1: nie dało się go odczytać, więc zostaje bez zmian.")
                .arg(QDir::toNativeSeparators(path)));
    // Every key is set in memory first; the file is replaced once, whole.
    plat::TIniFile ini(path);
    // A blank birthday is not written, which leaves that key as the ini object already holds it.
    if (!plat::Trim(DataUrodzin).isEmpty()) ini.WriteString(kBiorytmy, QStringLiteral("Urodziny"), DataUrodzin);
    // Adds back the 1 that INIOdczytaj subtracted, so an unchanged position round-trips.
    ini.WriteString(kKontakty, QStringLiteral("Ostatnia_Pozycja"), QString::number(OstatniaPozycja + 1));
    ini.WriteBool(kKontakty, QStringLiteral("Drukuj_Osobiste"), DrukujOsobiste);
    ini.WriteBool(kKontakty, QStringLiteral("Drukuj_Sluzbowe"), DrukujSluzbowe);
    ini.WriteBool(kKontakty, QStringLiteral("Drukuj_Komorke"), DrukujKomorke);
    ini.WriteBool(kKontakty, QStringLiteral("Drukuj_Email"), DrukujEmail);
    ini.WriteBool(kKontakty, QStringLiteral("Drukuj_10_kopii"), Drukuj10Kopii);
    for (int k = 1; k <= 8; ++k) {
        ini.WriteString(kSzybkie, nameKey(k), SzybkieNazwy[k]);
        ini.WriteString(kSzybkie, numberKey(k), SzybkieTelefony[k]);
    }
    ini.WriteInteger(kKalkulacje, QStringLiteral("KALK"), KategoriaKalk);
    ini.WriteInteger(kKalkulacje, QStringLiteral("VAT1"), StawkaVAT1);
    ini.WriteInteger(kKalkulacje, QStringLiteral("VAT2"), StawkaVAT2);
    ini.WriteInteger(kTerminy, QStringLiteral("ZAKRES"), ZakresTerminow);
    ini.WriteInteger(kTerminy, QStringLiteral("AUTOTERMINY"), TerminyNaStarcie);
    // Every key is set in memory first, and UpdateFile then writes the file in one step.
    ini.UpdateFile();
}
