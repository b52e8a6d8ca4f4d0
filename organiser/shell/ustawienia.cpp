#include "ustawienia.h"

#include "inifile.h"
#include "seam.h"
#include "unit_shared.h"

TUstawienia* Ustawienia = nullptr;

namespace {
const QString kBiorytmy = QStringLiteral("Biorytmy");
const QString kKontakty = QStringLiteral("Kontakty");
const QString kSzybkie = QStringLiteral("Szybkie wybieranie");
const QString kKalkulacje = QStringLiteral("Kalkulacje");
const QString kTerminy = QStringLiteral("Terminy");

QString nameKey(int k) { return DwieCyfry(k) + QStringLiteral("_Nazwa_"); }
QString numberKey(int k) { return DwieCyfry(k) + QStringLiteral("Telefon"); }
} // namespace

QString TUstawienia::PlikUstawien() { return plat::seam().ProgramFolder() + QStringLiteral("Kestrova.ini"); }

void TUstawienia::INIOdczytaj(const QString& path) {
    const plat::TIniFile ini(path);
    DataUrodzin = ini.ReadString(kBiorytmy, QStringLiteral("Urodziny"), QStringLiteral("15.12.1974"));
    // A position that is not a whole number counts as missing.
    bool ok = false;
    const int position = ini.ReadString(kKontakty, QStringLiteral("Ostatnia_Pozycja"), QStringLiteral("1")).trimmed().toInt(&ok, 10);
    OstatniaPozycja = (ok ? position : 1) - 1;
    DrukujOsobiste = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_Osobiste"), true);
    DrukujSluzbowe = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_Sluzbowe"), false);
    DrukujKomorke = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_Komorke"), true);
    DrukujEmail = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_Email"), true);
    Drukuj10Kopii = ini.ReadBool(kKontakty, QStringLiteral("Drukuj_10_kopii"), false);
    for (int k = 1; k <= 8; ++k) {
        SzybkieNazwy[k] = ini.ReadString(kSzybkie, nameKey(k), QString()).trimmed();
        SzybkieTelefony[k] = ini.ReadString(kSzybkie, numberKey(k), QString()).trimmed();
    }
    KategoriaKalk = ini.ReadInteger(kKalkulacje, QStringLiteral("KALK"), 0);
    StawkaVAT1 = ini.ReadInteger(kKalkulacje, QStringLiteral("VAT1"), 22);
    StawkaVAT2 = ini.ReadInteger(kKalkulacje, QStringLiteral("VAT2"), 7);
    ZakresTerminow = ini.ReadInteger(kTerminy, QStringLiteral("ZAKRES"), 3);
    TerminyNaStarcie = ini.ReadInteger(kTerminy, QStringLiteral("AUTOTERMINY"), 1);
}

void TUstawienia::INIZapisz(const QString& path) {
    plat::TIniFile ini(path);
    if (!DataUrodzin.trimmed().isEmpty()) ini.WriteString(kBiorytmy, QStringLiteral("Urodziny"), DataUrodzin);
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
    ini.UpdateFile();
}
