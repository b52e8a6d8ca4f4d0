#pragma once
// The organiser's hidden main window: it owns every setting, the tray icon
// with its menu, and opens the tool windows, each at most once.
#include "seam.h"
#include "trayicon.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <vector>

class QAction;
class QMenu;

class TTAPILine;
class TForm_Notatniczek;
class TForm_Terminy;
class TForm_Biorytmy;
class TForm_Kalk;
class TForm_Inform;
class TForm_Szybkie;

class TForm_Main : public QWidget {
    Q_OBJECT
public:
    // Builds the components and runs FormCreate; Form_Main is set first.
    explicit TForm_Main(QWidget* parent = nullptr);
    ~TForm_Main() override;

    // Components.
    QMenu* PopupMenu1 = nullptr;
    std::vector<QIcon> ImageList1;
    plat::TRxTrayIcon* RxTrayIcon1 = nullptr;
    TTAPILine* TAPILine1 = nullptr;
    QAction* Pomoc1 = nullptr;
    QAction* N4 = nullptr;
    QAction* MI[9] = {};          // MI[1] .. MI[8], object names "MI1" .. "MI8"
    QAction* N2 = nullptr;
    QAction* Informacje = nullptr;
    QAction* Biorytmy = nullptr;
    QAction* Kalkulacje = nullptr;
    QAction* Terminy = nullptr;
    QAction* Kontakty = nullptr;
    QAction* N1 = nullptr;
    QAction* Zakoncz1 = nullptr;

    // Settings, in the order of the settings file.
    QString DataUrodzin;
    int OstatniaPozycja = 0;
    QString SzybkieNazwy[9];      // 1 .. 8
    QString SzybkieTelefony[9];   // 1 .. 8, number k belongs to name k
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

    // The settings file beside the program.
    static QString PlikUstawien();
    void INIOdczytaj(const QString& path);
    void INIZapisz(const QString& path);

    void FormCreate();
    void Zakoncz1Click();
    void KontaktyClick();
    void BiorytmyClick();
    void InformacjeClick();
    void KalkulacjeClick();
    void TerminyClick();
    void Pomoc1Click();
    // Puts the idle icon back when no tool window is left.
    void UstawIkonke();

    // Dialing and the quick-dial items of the menu.
    void Dzwon(const QString& number);
    void Buduj_Menu();
    void PopupMenu1Popup();
    void MI8Click(QAction* sender);
    void TAPILine1DropCall();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void buildComponents();
    // Places the modem line TAPILine1 on the window.
    void createLine();
    // Steps 6 to 8 of the creation: the appointments reminder at start.
    void PrzypomnienieNaStarcie();
};

extern TForm_Main* Form_Main;

// The tool windows' globals: the one open instance, or nullptr.
extern TForm_Notatniczek* Form_Notatniczek;
extern TForm_Terminy* Form_Terminy;
extern TForm_Biorytmy* Form_Biorytmy;
extern TForm_Kalk* Form_Kalk;
extern TForm_Inform* Form_Inform;
extern TForm_Szybkie* Form_Szybkie;

// The tool-window protocol. Shown: the tray shows the window-open icon.
void ToolWindowShown();
// Closed (the window frees itself): its global is cleared and the idle icon
// comes back when no tool window is left.
template <class W>
void ToolWindowClosed(W*& global) {
    global = nullptr;
    if (Form_Main) Form_Main->UstawIkonke();
}

// Every tool window made by an opener, so that the program's end can close
// its own windows and no window that Qt keeps for itself.
void ZapamietajOknoNarzedziowe(QWidget* okno);
// Destroys the tool windows still open, without their close handlers.
void ZniszczOknaNarzedziowe();

// The openers' common core: a window that exists beeps and comes to the
// front; otherwise it is made (owned by the application), stored in its
// global, prepared and shown.
template <class W, class Prepare>
W* OpenToolWindow(W*& global, Prepare prepare) {
    if (global) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
    } else {
        W* w = new W(nullptr);
        ZapamietajOknoNarzedziowe(w);
        global = w;
        prepare(*w);
        w->show();
    }
    QWidget* shown = static_cast<QWidget*>(global);
    shown->raise();
    shown->activateWindow();
    return global;
}
