#pragma once
// The contacts notebook window: one contact at a time from Kestrova.data,
// the names in a drop-down box, moving between contacts, unsaved changes
// asked about, and adding, saving and deleting contacts.
#include "dane_kontaktow.h"
#include "modelnazw.h"
#include "seam.h"
#include "tcomboboxnazwa.h"
#include "tmemo.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
namespace nota {
struct Wizytowka;
}
namespace plat {
class TFindDialog;
}

// Unit globals; they outlive the window.
extern int Biezacy;           // index of the shown record, -1 = none
extern int PoczatekNazwy;     // 1-based column of the name field
extern QString NazwaWczytana; // trimmed name of the shown record as read or saved
extern QString PlikZdjecia;   // full path of the shown contact's photo
// The search, kept from one press to the next and between openings.
extern QString OstatnieSzukanie; // trimmed text of the last search, or a marker
extern int SzukajKolumna;        // 1-based column where the next search begins
extern int SzukajRekord;         // record where the next search begins

class TForm_Notatniczek : public QWidget {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate, which loads the data file;
    // a file that is there but cannot be read raises EFOpenError.
    explicit TForm_Notatniczek(QWidget* parent = nullptr);
    ~TForm_Notatniczek() override;

    // Left column.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label_Data = nullptr;
    QLabel* Label_Godzina = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Image_Zdjecie = nullptr;
    QWidget* ToolBar1 = nullptr;
    std::vector<QIcon> ImageList1;
    QToolButton* BitBtn1 = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QToolButton* BitBtn3 = nullptr;
    QToolButton* BitBtn4 = nullptr;
    QToolButton* Button_Szukaj = nullptr;
    QToolButton* Button_Dodaj = nullptr;
    QToolButton* Button_Zapisz = nullptr;
    QToolButton* Button_Drukuj = nullptr;
    QToolButton* Button_Kasuj = nullptr;
    QToolButton* Button_Szybkie = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label_wypisz2 = nullptr;
    QPushButton* Button_Zamknij = nullptr;

    // Name, pages.
    QGroupBox* GroupBox2 = nullptr;
    TComboBoxNazwa* ComboBox_Nazwa = nullptr;
    QLabel* Label_Ile = nullptr;
    QLabel* Label_Info = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;

    // Record controls (hidden: Edit_ID, Edit_Parametry, Edit_Rocznica).
    QLineEdit* Edit_ID = nullptr;
    QLineEdit* Edit_Dep = nullptr;
    QLineEdit* Edit_DomKod = nullptr;
    QLineEdit* Edit_DomMiasto = nullptr;
    QLineEdit* Edit_DomUlica = nullptr;
    QLineEdit* Edit_DomURL = nullptr;
    QLineEdit* Edit_Email = nullptr;
    QLineEdit* Edit_Faks = nullptr;
    QLineEdit* Edit_Firma = nullptr;
    QLineEdit* Edit_Imieniny = nullptr;
    QLineEdit* Edit_Parametry = nullptr;
    QLineEdit* Edit_PracaKod = nullptr;
    QLineEdit* Edit_PracaMiasto = nullptr;
    QLineEdit* Edit_PracaUlica = nullptr;
    QLineEdit* Edit_PracaURL = nullptr;
    QLineEdit* Edit_Pseudo = nullptr;
    QLineEdit* Edit_Rocznica = nullptr;
    QLineEdit* Edit_Slub = nullptr;
    QLineEdit* Edit_TelDom = nullptr;
    QLineEdit* Edit_TelKom = nullptr;
    QLineEdit* Edit_TelSlu = nullptr;
    QLineEdit* Edit_TelWew = nullptr;
    QLineEdit* Edit_Tytul = nullptr;
    QLineEdit* Edit_Urodziny = nullptr;
    TMemo* Memo_Notatki = nullptr;
    QLabel* Label_Rocznica = nullptr;

    // Buttons beside the fields.
    QToolButton* SB_SzybkieTelDom = nullptr;
    QToolButton* SB_SzybkieTelSlu = nullptr;
    QToolButton* SB_SzybkieTelKom = nullptr;
    QToolButton* SB_TelDom = nullptr;
    QToolButton* SB_TelSlu = nullptr;
    QToolButton* SB_TelKom = nullptr;
    QToolButton* SB_Faks = nullptr;
    QToolButton* SB_Email = nullptr;
    QToolButton* SB_DomURL = nullptr;
    QToolButton* SB_PracaURL = nullptr;
    QToolButton* SB_Urodziny = nullptr;
    QToolButton* SB_Slub = nullptr;
    QToolButton* SB_Imieniny = nullptr;
    QPushButton* Button_Biorytmy = nullptr;

    // Photo menu.
    QMenu* PMenu1 = nullptr;
    QAction* pm_dodaj = nullptr;
    QAction* pm_edytuj = nullptr;
    QAction* pm_odswiez = nullptr;
    QAction* pm_usun = nullptr;
    plat::FileDialogRequest OpenPic;
    // Print menu; the five option items are ticked or not.
    QMenu* PMenu2 = nullptr;
    QAction* druk1 = nullptr;
    QAction* druk_sep1 = nullptr;
    QAction* druk_osob = nullptr;
    QAction* druk_sluz = nullptr;
    QAction* druk_komorka = nullptr;
    QAction* druk_email = nullptr;
    QAction* druk_sep2 = nullptr;
    QAction* druk_10 = nullptr;
    QAction* N1 = nullptr;
    QAction* druk_Ustawienia = nullptr;

    // Clock, name-day table, find dialog.
    QTimer* Timer1 = nullptr;
    std::vector<plat::Bytes> SH_Imieniny;
    plat::TFindDialog* FindDialog1 = nullptr;

    // The records, one line each.
    DaneKontaktow SH_Data;
    // 1 while the shown record has unsaved changes.
    int Tag = 0;

    void FormCreate();
    void FormShow();
    void FormClose();

    // Records between a line and the controls.
    void Dane_Czytaj(int i);
    void Dane_Zapisz();
    void Dane_Zeruj();

    void Buduj_Combo();
    void Sortowanie();
    static int PorowZmienPL(unsigned char c);
    static int PorownaniePL(const plat::Bytes& a, const plat::Bytes& b);

    void ComboBox_NazwaChange();
    void ComboBox_NazwaDropDown();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Change();
    void Edit_UrodzinyChange();
    void ChangeCheck();
    void Button_ZapiszClick();
    void Button_DodajClick();
    void Button_KasujClick();
    void Button_ZamknijClick();
    void Label_Info_Pokaz();
    void Edit_DomKodExit();
    void Edit_PracaKodExit();
    // Today's name days in the panel.
    void Imieniny();
    void Timer1Timer();
    // Photo.
    void Panel_ZdjecieDblClick();
    void pm_edytujClick();
    void pm_odswiezClick();
    void pm_usunClick();
    // Search.
    void Button_SzukajClick();
    void FindDialog1Show();
    void FindDialog1Find();
    // The keyboard of the window and its bound controls; Key set to 0
    // consumes the key.
    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);

    // Business cards: print, the option items' check marks, printer set-up.
    void druk1Click();
    void druk_osobClick(QAction* Sender);
    void druk_UstawieniaClick();
    // The card's texts as the controls show them, saved or not.
    nota::Wizytowka DaneWizytowki() const;
    // Quick dial and the buttons beside the fields.
    void Button_SzybkieClick();
    void SB_SzybkieTelDomClick();
    void SB_SzybkieTelSluClick();
    void SB_SzybkieTelKomClick();
    void SB_TelDomClick();
    void SB_TelSluClick();
    void SB_TelKomClick();
    void SB_EmailClick();
    void SB_DomURLClick();
    void SB_PracaURLClick();
    void SB_UrodzinyClick(QObject* sender);
    void Button_BiorytmyClick();

    // The control of a record field; nullptr for the name (the name box).
    QLineEdit* EditPola(int pole) const;
    QString TekstPola(int pole) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void ustawTekstPola(int pole, const QString& text);
    void pokazIle();
    void pogrubIle(bool bold);
    void pokazZdjecie();
    void usunZdjecie();
    void pokazObraz(const QImage& obraz);
    bool jestKontakt() const;
    void polaczZdjecie();
    void polaczZegar();
    void polaczSzukanie();
    void kodExit(QLineEdit* edit);
    void polaczKlawisze();
    bool klawiszFiltr(QObject* watched, QEvent* e);
    void podlaczDruk();
    void polaczAkcje();
    void szybkieKopiuj(QLineEdit* numer, const QString& przyrostek);
    void otworzStrone(QLineEdit* adres);

    ModelNazw* modelNazw_ = nullptr;
    bool zerowanie_ = false;
    bool pokazany_ = false;
    int pominKlawisz_ = -1; // a key the open name list already handed over
    // The shown contact's notes file could not be read: the memo is empty
    // and read-only, and no save touches that file.
    bool notatkiNieczytelne_ = false;
};
