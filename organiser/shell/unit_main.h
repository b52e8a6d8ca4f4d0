#pragma once
// The organiser's hidden main window: it owns every setting, the tray icon
// with its menu, and opens the tool windows, each at most once.
#include "opentoolwindow.h"
#include "seam.h"
#include "toolwindows.h"
#include "trayicon.h"
#include "ustawienia.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <vector>

class QAction;
class QMenu;

class TTAPILine;

class TForm_Main : public QWidget, public TUstawienia {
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
    QAction* MI[9] = {}; // MI[1] .. MI[8], object names "MI1" .. "MI8"
    QAction* N2 = nullptr;
    QAction* Informacje = nullptr;
    QAction* Biorytmy = nullptr;
    QAction* Kalkulacje = nullptr;
    QAction* Terminy = nullptr;
    QAction* Kontakty = nullptr;
    QAction* N1 = nullptr;
    QAction* Zakoncz1 = nullptr;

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
