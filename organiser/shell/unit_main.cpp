/*
 * Defines the global pointers to the organiser's windows and builds the hidden, frameless main
 * window that owns the settings, the tray icon and its menu. The constructor registers the window
 * as Form_Main and Ustawienia, builds the menu, the tray icon and the modem line, and then runs
 * FormCreate. FormCreate removes leftovers of interrupted saves, reads the settings, attaches the
 * menu, fills the quick-dial items, switches to the idle icon, fixes the date format, runs the
 * reminder and checks the autostart entry. Tool windows call ToolWindowShown and ToolWindowClosed
 * to switch the tray face.
 */
#include "unit_main.h"

#include "application.h"
#include "pictures.h"
#include "registry.h"
#include "seam.h"
#include "unit_shared.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

// Each pointer is null while its window does not exist; UstawIkonke reads the tool windows'
// pointers to decide whether the idle icon may come back.
TForm_Main* Form_Main = nullptr;
TForm_Notatniczek* Form_Notatniczek = nullptr;
TForm_Terminy* Form_Terminy = nullptr;
TForm_Biorytmy* Form_Biorytmy = nullptr;
TForm_Kalk* Form_Kalk = nullptr;
TForm_Inform* Form_Inform = nullptr;
TForm_Szybkie* Form_Szybkie = nullptr;

// Index 1 of RxTrayIcon1->Icons is the eyes-open face; nothing happens before the main window
// exists.
void ToolWindowShown() {
    if (Form_Main) Form_Main->RxTrayIcon1->SetIconIndex(1);
}

// The idle face returns only when UstawIkonke finds no tool window left.
void ToolWindowClosed() {
    if (Form_Main) Form_Main->UstawIkonke();
}

// Form_Main and Ustawienia are set before anything is built. Because FormCreate runs under
// Guarded, a failing step shows an error box, the steps after it are skipped, and the window still
// exists.
TForm_Main::TForm_Main(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
    Form_Main = this;
    Ustawienia = this;
    setWindowTitle(QStringLiteral("Kestrova"));
    buildComponents();
    plat::Guarded([this] { FormCreate(); });
}

// Each global is cleared only while it still points here, so a newer window's registration is not
// wiped.
TForm_Main::~TForm_Main() {
    if (Form_Main == this) Form_Main = nullptr;
    if (Ustawienia == this) Ustawienia = nullptr;
}

// The menu is built top to bottom in display order. An image index of -1 means no icon, and a null
// click means no handler is connected. Other image indexes go into ImageList1 unchecked.
void TForm_Main::buildComponents() {
    ImageList1 = pictures::menuImages();

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1, &QMenu::aboutToShow, this, plat::Handler([this] { PopupMenu1Popup(); }));
    auto item = [this](const QString& name, const QString& caption, int image, void (TForm_Main::*click)()) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(name);
        if (image >= 0) a->setIcon(ImageList1[static_cast<size_t>(image)]);
        if (click) connect(a, &QAction::triggered, this, plat::Handler([this, click] { (this->*click)(); }));
        return a;
    };
    auto separator = [this](const QString& name) {
        QAction* a = PopupMenu1->addSeparator();
        a->setObjectName(name);
        return a;
    };
    Pomoc1 = item(QStringLiteral("Pomoc1"), QStringLiteral("Pomoc internetowa"), 8, &TForm_Main::Pomoc1Click);
    N4 = separator(QStringLiteral("N4"));
    N4->setVisible(false);
    // The eight quick-dial items start hidden and disabled until Buduj_Menu fills them. Each one
    // hands its own action to MI8Click, which dials the number stored in the action's "Hint"
    // property; MI[0] stays null.
    for (int k = 1; k <= 8; ++k) {
        QAction* a = item(QStringLiteral("MI%1").arg(k), QString(), 6, nullptr);
        a->setVisible(false);
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, plat::Handler([this, a] { MI8Click(a); }));
        MI[k] = a;
    }
    N2 = separator(QStringLiteral("N2"));
    Informacje =
        item(QStringLiteral("Informacje"), QStringLiteral("Kestrova - Informacje"), 2, &TForm_Main::InformacjeClick);
    Biorytmy = item(QStringLiteral("Biorytmy"), QStringLiteral("Kestrova - Biorytmy"), 1, &TForm_Main::BiorytmyClick);
    Kalkulacje =
        item(QStringLiteral("Kalkulacje"), QStringLiteral("Kestrova - Kalkulacje"), 9, &TForm_Main::KalkulacjeClick);
    Terminy = item(QStringLiteral("Terminy"), QStringLiteral("Kestrova - Terminy"), 4, &TForm_Main::TerminyClick);
    Kontakty = item(QStringLiteral("Kontakty"), QStringLiteral("Kestrova - Kontakty"), 0, &TForm_Main::KontaktyClick);
    N1 = separator(QStringLiteral("N1"));
    Zakoncz1 = item(QStringLiteral("Zakoncz1"), QStringLiteral("Zakończ"), -1, &TForm_Main::Zakoncz1Click);

    RxTrayIcon1 = new plat::TRxTrayIcon(this);
    RxTrayIcon1->SetHint(QStringLiteral("Kestrova"));
    RxTrayIcon1->Icons = {pictures::trayFace(pictures::Face::EyesClosed), pictures::trayFace(pictures::Face::EyesOpen),
                          pictures::trayFace(pictures::Face::Red)};
    RxTrayIcon1->SetIconIndex(1); // shown until the creation sets the idle one
    // A double click opens the contacts window, and any exception is shown rather than thrown out
    // of the tray callback.
    RxTrayIcon1->OnDblClick = [this] { plat::Guarded([this] { KontaktyClick(); }); };
    RxTrayIcon1->Show();
    // createLine runs last. If it fails, TAPILine1 stays null, so Dzwon reports a missing modem
    // and Buduj_Menu hides the quick-dial section.
    createLine();
}

void TForm_Main::FormCreate() {
    AdresStrony = QStringLiteral("https://www.example.com/kestrova/");
    AdresEmail = QStringLiteral("kestrova@example.com");
    // Leftovers are removed before the settings file is read, so reading never meets a
    // half-written save.
    UsunPozostalosciZapisu(plat::seam().ProgramFolder());
    INIOdczytaj(PlikUstawien());
    // The settings must be read before Buduj_Menu, because it takes its captions and numbers from
    // SzybkieNazwy and SzybkieTelefony.
    RxTrayIcon1->SetPopupMenu(PopupMenu1);
    // A status-notifier panel reads the menu before it opens it (and sizes
    // it from that): the quick-dial items are there from the start.
    Buduj_Menu();
    RxTrayIcon1->SetIconIndex(0);
    UstawFormatDaty();
    PrzypomnienieNaStarcie();
    // Mode 0 only checks the Run value and deletes one that points to another path; the result is
    // ignored here.
    UstawAutostart(0, plat::seam().ProgramFile());
    // A program killed between storing the Run value and mirroring it left
    // the desktop's autostart entry behind; it follows the value again.
    plat::RegistryStore::SyncAutostart();
}

// Sets the terminated flag and ends the event loop, after which Application::Run runs the end
// routine.
void TForm_Main::Zakoncz1Click() { plat::Application::Terminate(); }

// Every tool window's pointer must be null; any open one keeps the current face.
void TForm_Main::UstawIkonke() {
    if (!Form_Biorytmy && !Form_Inform && !Form_Kalk && !Form_Terminy && !Form_Szybkie && !Form_Notatniczek)
        RxTrayIcon1->SetIconIndex(0);
}

void TForm_Main::paintEvent(QPaintEvent*) {
    // Never shown; should anything show it, it hides again.
    hide();
}
