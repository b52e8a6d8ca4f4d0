#pragma once
// The organiser's settings, in the order of the settings file
// Kestrova.ini beside the program. The main window owns them.
#include <QString>

struct TUstawienia {
    QString DataUrodzin;
    int OstatniaPozycja = 0;
    QString SzybkieNazwy[9];    // 1 .. 8
    QString SzybkieTelefony[9]; // 1 .. 8, number k belongs to name k
    int StawkaVAT1 = 0;
    int StawkaVAT2 = 0;
    int KategoriaKalk = 0;
    int ZakresTerminow = 0;
    int TerminyNaStarcie = 0;
    QString AdresStrony;
    QString AdresEmail;
    bool DrukujOsobiste = false;
    bool DrukujSluzbowe = false;
    bool DrukujKomorke = false;
    bool DrukujEmail = false;
    bool Drukuj10Kopii = false;
    // The settings file was there but could not be read: it is not written.
    bool UstawieniaNieczytelne = false;
    // INIOdczytaj has run: until then the fields hold nothing of the file.
    bool Odczytane = false;

    // The settings file beside the program.
    static QString PlikUstawien();
    void INIOdczytaj(const QString& path);
    void INIZapisz(const QString& path);
};

// The main window's settings; nullptr while there is none.
extern TUstawienia* Ustawienia;
