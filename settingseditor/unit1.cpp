/*
 * Builds and runs the main settings window. The constructor creates the nine pages and their
 * controls in code, binds each of the 67 option rows to its control by object name, and then runs
 * a read pass. The window is handed to ReadOptions and ApplyOptions as their OptionControls, so
 * the passes reach the controls only through row numbers. A Tag property of 1 and a changed font
 * colour mark what the user altered. ChangeCount counts the marks and enables the apply button,
 * and Loading silences the change handlers while a read pass sets the controls. An
 * application-wide event filter feeds the hint label, filters the menu-delay edit's input and
 * turns a release on the address label into a click.
 */
#include "unit1.h"

#include "application.h"
#include "banner.h"
#include "exceptions.h"
#include "fitcaption.h"
#include "jpeg.h"
#include "passes.h"
#include "questionicon.h"
#include "registrystrings.h"
#include "seam.h"
#include "placewindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFrame>
#include <QInputMethodEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <limits>

// Set at the start of construction; the destructor clears it only while it still points at the
// window being destroyed.
TForm1* Form1 = nullptr;
const QString HomePageAddress = QStringLiteral("https://www.example.com/vardel2/");

namespace {

// The unit's initialisation and finalisation: the registry strings exist
// before the first window and until the program ends.
struct Unit1Lifetime {
    // A namespace-scope object, so it is built with the program's other globals and destroyed at
    // program end, keeping the string slots filled for the lifetime of every window.
    Unit1Lifetime() { InitRegistryStrings(); }
    ~Unit1Lifetime() { FreeRegistryStrings(); }
} g_unit1;

// Captions and hints are written as UTF-8 literals with non-ASCII letters, so each one is
// converted through fromUtf8.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Hints travel as a dynamic Qt property of this name on each widget, read back by Hint and HintAt.
const char* const kHintProperty = "Hint";
// What the user may type into the menu-delay edit; text read from the
// registry is shown whole even when it is longer.
constexpr int kMenuDelayMaxLength = 4;
// The change mark travels as a dynamic property: 1 means marked by the user, 0 or a missing
// property means unchanged.
const char* const kTagProperty = "Tag";

// A pixel size rather than a point size keeps the hand-placed coordinates matching on any screen
// DPI.
QFont FormFont() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    return f;
}

// Every box is 17 pixels high. Its given width is only a starting point that FitCaptions passes to
// plat::FitCaption later.
QCheckBox* MakeBox(QWidget* parent, const char* name, int left, int top, int width, const char* caption,
                   const char* hint) {
    auto* b = new QCheckBox(U(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, top, width, 17);
    b->setProperty(kHintProperty, U(hint));
    return b;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, int left, int top, int width, int height, const char* caption) {
    auto* g = new QGroupBox(U(caption), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(left, top, width, height);
    return g;
}

// Vertical centring lines the label's text up with the edit or box sharing its 17-pixel row.
QLabel* MakeLabel(QWidget* parent, int left, int top, int width, int height, const char* caption) {
    auto* l = new QLabel(U(caption), parent);
    l->setGeometry(left, top, width, height);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// A borderless panel holding a label and an edit; the panel carries the
// edit's change mark colour.
QLineEdit* MakeEditPanel(QWidget* parent, QFrame*& panel, const char* panelName, const char* editName, int left,
                         int top, int width, const char* label, int labelWidth, int editLeft, int editWidth,
                         const char* hint, int editHeight = 17) {
    panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(panelName));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(left, top, width, 17);
    // A null hint leaves the panel without the property, so HintAt climbs on to the page and shows
    // the page's hint, as the Podpowiedzi panels rely on.
    if (hint) panel->setProperty(kHintProperty, U(hint));
    MakeLabel(panel, 0, 0, labelWidth, 17, label);
    // The edit is the panel's child, which is why EditChange and the read pass colour
    // parentWidget() rather than the edit.
    auto* e = new QLineEdit(panel);
    e->setObjectName(QString::fromLatin1(editName));
    e->setGeometry(editLeft, 0, editWidth, editHeight);
    // No limit of its own (Qt's default would cut a stored text at 32767
    // characters, and an apply would then write the cut text back).
    e->setMaxLength(std::numeric_limits<int>::max());
    return e;
}

QWidget* MakePage(QTabWidget* tabs, const char* name, const char* caption, const char* hint) {
    // Created without a parent; addTab gives the tab widget ownership of the page.
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    p->setProperty(kHintProperty, U(hint));
    tabs->addTab(p, U(caption));
    return p;
}

// All frame and icon buttons share the same 81 x 25 size.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top, const char* hint) {
    auto* b = new QPushButton(U(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, top, 81, 25);
    b->setProperty(kHintProperty, U(hint));
    return b;
}

// One text shared by both restriction pages.
const char* const kRestrictionsHint =
    "Na tej zakładce znajdują się opcje, które mogą ograniczyć możliwości konfigurowania systemu.";

} // namespace

// ---- construction ----

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vardelmonter Windows 98"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The controls sit at absolute coordinates, so the window cannot be resized.
    setFixedSize(592, 343);
    setFont(FormFont());
    // BindRows finds controls by object name and needs every Build step before it. FitCaptions
    // needs every caption, and OrderTabs comes last so that it sees every focusable widget.
    BuildFrame();
    BuildOptionPages();
    BuildIconPage();
    BuildAboutPage();
    BindRows();
    FitCaptions();
    OrderTabs();
    // The window opens on the about page.
    PageControl1->setCurrentWidget(OProgramie);
    plat::CentreWindow(this);
    // Installed on the application so the filter sees the events of every child widget.
    // eventFilter drops those of widgets in other windows.
    qApp->installEventFilter(this);
    // A read pass that fails is shown, and the window is created all the same.
    plat::Guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() {
    // Runs in the destructor body, before QWidget deletes the children, so no event raised while
    // they are torn down reaches the filter of a half-destroyed window.
    qApp->removeEventFilter(this);
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildFrame() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 8, 577, 225);
    // Nine captions on one row, as the pages were laid out.
    PageControl1->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 2px 5px; margin-top: 2px; margin-right: -1px; border: 1px solid palette(mid);"
        " border-bottom: none; border-top-left-radius: 2px; border-top-right-radius: 2px; background: palette(button); "
        "}"
        "QTabBar::tab:selected { margin-top: 0px; padding-bottom: 4px; background: palette(window); }"));
    // The order of these calls is the order of the page captions in the tab bar.
    MenuStart =
        MakePage(PageControl1, "MenuStart", "Menu Start", "Na tej zakładce można ustawić wygląd i opcje Menu Start.");
    Pulpit = MakePage(PageControl1, "Pulpit", "Pulpit", "Na tej zakładce można ustawić opcje dotyczące Pulpitu.");
    Eksplorator = MakePage(PageControl1, "Eksplorator", "Eksplorator",
                           "Na tej zakładce można ustawić opcje dotyczące Exploratora Windows.");
    Podpowiedzi = MakePage(PageControl1, "Podpowiedzi", "Podpowiedzi",
                           "Na tej zakładce można ustawić podpowiedzi jakie są wyświetlane po najechaniu myszką nad "
                           "jedną z systemowych ikon lub gdy Eksplorator wyświetla elementy jako stronę sieci Web.");
    System =
        MakePage(PageControl1, "System", "System", "Na tej zakładce można ustawić ogólne opcje dotyczące systemu.");
    Ikony = MakePage(PageControl1, "Ikony", "Ikony",
                     "Na tej zakładce można ustawić ikony Eksploratora, Pulpitu i Menu Start.");
    Ograniczenia = MakePage(PageControl1, "Ograniczenia", "Ograniczenia", kRestrictionsHint);
    Ograniczenia2 = MakePage(PageControl1, "Ograniczenia2", "Ograniczenia 2", kRestrictionsHint);
    OProgramie = MakePage(PageControl1, "OProgramie", "O programie",
                          "Na tej zakładce znajdują się informacje dotyczące programu.");

    // The sunken panel below the pages holds the hint label that TrackHint updates.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(8, 240, 577, 65);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(2);
    LabelHint = new QLabel(Panel2);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setGeometry(6, 6, 563, 54);
    LabelHint->setWordWrap(true);
    LabelHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Hovering over the hint label itself shows this text.
    LabelHint->setProperty(kHintProperty, U("Wyświetla podpowiedzi do wszystkich funkcji."));

    ZastosujButton =
        MakeButton(this, "ZastosujButton", "&Zastosuj", 328, 312, "Zapisuje zmienione wartości do rejestru.");
    // Starts disabled; RefreshApplyButton enables it once ChangeCount is not zero.
    ZastosujButton->setEnabled(false);
    OdczytajButton = MakeButton(this, "OdczytajButton", "&Odczytaj", 416, 312,
                                "Odczytuje wartości z rejestru i uaktualnia odpowiednie pola.");
    CloseButton = MakeButton(this, "CloseButton", "Z&amknij", 504, 312, "Kończy pracę programu.");
    // Each click reaches the handler named after its button through plat::Handler, with the button
    // as Sender.
    connect(ZastosujButton, &QPushButton::clicked, this,
            plat::Handler([this] { ZastosujButtonClick(ZastosujButton); }));
    connect(OdczytajButton, &QPushButton::clicked, this,
            plat::Handler([this] { OdczytajButtonClick(OdczytajButton); }));
    connect(CloseButton, &QPushButton::clicked, this, plat::Handler([this] { CloseButtonClick(CloseButton); }));
}

void TForm1::BuildOptionPages() {
    // Menu Start.
    QWidget* p = MenuStart;
    // Each object name must equal a control name in OptionTable: BindRows raises for any name it
    // cannot find with the right control type.
    BoxNoRun = MakeBox(
        p, "BoxNoRun", 8, 8, 137, "Ukryj funkcję 'Uruchom'",
        "Z 'Menu Start' znika funkcja 'Uruchom...', chociaż można ją wciąż wywołać poprzez kombinację 'Win + R'.");
    BoxNoLogOff = MakeBox(p, "BoxNoLogOff", 8, 24, 129, "Ukryj funkcję 'Wyloguj'",
                          "Z 'Menu Start' znika funkcja 'Wyloguj użytkownika'.");
    BoxNoFavoritesMenu = MakeBox(p, "BoxNoFavoritesMenu", 8, 40, 137, "Ukryj funkcję 'Ulubione'",
                                 "Z 'Menu Start' znika funkcja 'Ulubione', która moim zdaniem tylko je zaśmieca.");
    BoxNoRecentDocsMenu = MakeBox(p, "BoxNoRecentDocsMenu", 8, 56, 145, "Ukryj funkcję 'Dokumenty'",
                                  "Z 'Menu Start' znika funkcja 'Dokumenty', gdzie przechowywane są skróty do ostatnio "
                                  "otwartych dokumentów.");
    BoxNoFind = MakeBox(p, "BoxNoFind", 8, 72, 129, "Ukryj funkcję 'Znajdź'",
                        "Z 'Menu Start' znika funkcja 'Znajdź', chociaż można ją wciąż wywoałać poprzez kombinację "
                        "klawiszy 'Win + F' albo naciskając klawisz 'F3'.");
    BoxNoClose =
        MakeBox(p, "BoxNoClose", 8, 88, 129, "Ukryj funkcję 'Zamknij'",
                "Z 'Menu Start' znika funkcja 'Zamknij'. Nie można zamknąć komputera ani przez 'Alt + F4', ani "
                "przez menu 'Ctrl + Alt + Delete', chociaż naciskając dwukrotnie tę ostatnią kombinację można "
                "zrestartować komputer.");
    BoxNoSetFolders =
        MakeBox(p, "BoxNoSetFolders", 8, 104, 297, "Ukryj funkcję 'Ustawienia' -> 'Panel Sterowania' i 'Drukarki'",
                "Z podmenu 'Ustawienia' znikają funkcje 'Panel sterowania' i 'Drukarki'. Funkcje te znikają "
                "również z eksploratora, chociaż dostęp do nich nie jest zabroniony. Można wywołać każdy "
                "moduł panelu sterowania uruchamiając odpowiedni plik z rozszerzeniem '.cpl'.");
    BoxNoSetTaskbar =
        MakeBox(p, "BoxNoSetTaskbar", 8, 120, 289, "Ukryj funkcję 'Ustawienia' -> 'Pasek zadań i menu Start'",
                "Z podmenu 'Ustawienia' znika funkcja 'Pasek zadań i menu Start'. Nie można jej też wywołać "
                "aktywując menu podręczne paska zadań i następnie opcję 'Właściwości'.");
    BoxClearRecentDocsOnExit =
        MakeBox(p, "BoxClearRecentDocsOnExit", 8, 136, 281, "Wyczyść menu 'Dokumenty' przy zamykaniu Windows",
                "Przy każdym zamknięciu systemu Windows 98, zostanie wyczyszczona zawartość menu "
                "'Dokumenty' tak, iż następny użytkownik nie dowie się co otwierał jego poprzednik.");
    BoxNoRecentDocsHistory =
        MakeBox(p, "BoxNoRecentDocsHistory", 8, 152, 265, "Wyłącz zapamiętywanie otwieranych dokumentów",
                "Nie będą zapamiętywane skróty do otwieranych dokumentów i umieszczane w menu "
                "'Dokumenty', chociaż menu to pozostaje widoczne.");
    EditMenuShowDelay =
        MakeEditPanel(p, MenuShowDelayPanel, "MenuShowDelayPanel", "EditMenuShowDelay", 8, 168, 273,
                      "Opóźnienie wyświetlania podmenu:", 165, 168, 41,
                      "Określa czas w milisekundach jaki upływa od najechania myszką na pozycję w 'Menu "
                      "Start' do rozwinięcia podmenu tej pozycji.");
    // Four characters limit typing only. SetText raises the limit for longer stored text, and
    // eventFilter applies the same count of 4 to keys and input-method text.
    EditMenuShowDelay->setMaxLength(kMenuDelayMaxLength);
    MakeLabel(MenuShowDelayPanel, 216, 0, 49, 17, "milisekund");
    NoStartMenuSubFoldersBox = MakeBox(p, "NoStartMenuSubFoldersBox", 328, 8, 153, "Ukryj podfoldery Menu Start",
                                       "No tak naprawdę to nie wiem do czego to służy, ale jest taka opcja w Edytorze "
                                       "założeń systemowych więc chyba na coś się przydaje...");

    // Pulpit.
    p = Pulpit;
    PaintDesktopVersionBox = MakeBox(p, "PaintDesktopVersionBox", 8, 8, 209, "Wyświetlaj wersję Windows na pulpicie",
                                     "Umieszcza nazwę i numer wersji systemu w prawym dolnym rogu pulpitu.");
    NoSaveSettingsBox = MakeBox(p, "NoSaveSettingsBox", 8, 24, 177, "Nie zapamiętuj ustawień pulpitu",
                                "Żadne zmiany w wyglądzie pulpitu nie będą zapamiętywane.");
    FlexibleBinBox =
        MakeBox(p, "FlexibleBinBox", 8, 40, 265, "Pozwól na zmianę nazwy i usunięcie kosza z pulpitu",
                "W menu kontekstowym kosza na pulpicie pojawią się dwie nowe opcje: 'Zmień nazwę' oraz 'Usuń'.");
    RestartSystemBox = MakeBox(p, "RestartSystemBox", 8, 56, 257, "Umieść ikonę 'Ponowne uruchomienie' na pulpicie",
                               "Dzięki tej opcji można jednym kliknięciem uruchomić ponownie komputer.");
    // Both desktop icon boxes are shown disabled, so the user cannot change them.
    RestartSystemBox->setEnabled(false);
    CloseSystemBox = MakeBox(p, "CloseSystemBox", 8, 72, 225, "Umieść ikonę 'Zamknij system' na pulpicie",
                             "Dzięki tej opcji można jednym kliknięciem zamknąć system.");
    CloseSystemBox->setEnabled(false);
    ShellIconSizeBox =
        MakeBox(p, "ShellIconSizeBox", 8, 88, 121, "Używaj dużych ikon", "Ustawia rozmiar ikon na 48 pikseli.");
    DragFullWindowsBox = MakeBox(p, "DragFullWindowsBox", 8, 104, 249, "Pokazuj zawartość okna podczas przeciągania",
                                 "Podczas przenoszenia okna wyświetlana jest cała jego zawartość zamiast samej ramki. "
                                 "Zalecane dla szybszych komputerów.");
    FontSmoothingBox = MakeBox(p, "FontSmoothingBox", 8, 120, 233, "Wygładzaj krawędzie czcionek ekranowych",
                               "Wszystkie czcionki wyświetlane na ekranie będą wizualnie ładniejsze, choć troszeczkę "
                               "zwalnia to odświeżanie pulpitu.");
    MinAnimateBox =
        MakeBox(p, "MinAnimateBox", 8, 136, 233, "Animacja okien, menu i list",
                "Minimalizacja i maksymalizacja okien oraz wszystkie menu będą się płynnie ukazywać i znikać z "
                "ekranu.");
    ShellIconBPPBox = MakeBox(p, "ShellIconBPPBox", 8, 152, 281, "Pokazuj ikony używając wszystkich możliwych kolorów",
                              "Wyświetla ikony używając 16 bitowej (zamiast 4) palety barw.");
    NoDesktopBox = MakeBox(p, "NoDesktopBox", 8, 168, 89, "Wyłącz pulpit",
                           "Z pulpitu znikają wszystkie ikony, a kliknięcie prawym przyciskiem myszy na pulpicie nie "
                           "wywołuje menu kontekstowego. Właściwości ekranu są wciąż dostępne w 'Panelu sterowania'.");

    // Eksplorator.
    p = Eksplorator;
    LinkBox =
        MakeBox(p, "LinkBox", 8, 8, 201, "Twórz skróty bez wyrażenia 'Skrót do'",
                "Przy tworzeniu skrótu do jakiegoś pliku lub folderu system nie umieści wyrażenia 'Skrót do' przed "
                "jego nazwą.");
    IsShortcutBox = MakeBox(p, "IsShortcutBox", 8, 24, 161, "Usuń strzałkę z ikony skrótu",
                            "Z wszystkich skrótów zniknie symbol strzałki w lewym dolnym rogu ikony.");
    BMPIconBox =
        MakeBox(p, "BMPIconBox", 8, 40, 153, "Pokazuj miniaturki bitmap",
                "Przy plikach z rozszerzeniem 'BMP'  nie będzie wyświetlana ikona tylko pomniejszona bitmapa.");
    DescriptiveIconsBox = MakeBox(p, "DescriptiveIconsBox", 8, 56, 177, "Pokazuj ikony plików DLL i CPL",
                                  "Przy plikach z rozszerzeniem 'DLL' i 'CPL' będą wyświetlane ich domyślne ikony.");

    // Podpowiedzi: the panels have no hint, so the page's shows.
    p = Podpowiedzi;
    MyComputerEdit = MakeEditPanel(p, MyComputerPanel, "MyComputerPanel", "MyComputerEdit", 8, 8, 553, "Mój Komputer",
                                   65, 104, 449, nullptr);
    MyDocumentsEdit = MakeEditPanel(p, MyDocumentsPanel, "MyDocumentsPanel", "MyDocumentsEdit", 8, 24, 553,
                                    "Moje dokumenty", 78, 104, 449, nullptr);
    NetworkEdit = MakeEditPanel(p, NetworkPanel, "NetworkPanel", "NetworkEdit", 8, 40, 553, "Otoczenie sieciowe", 92,
                                104, 449, nullptr);
    RecycleEdit =
        MakeEditPanel(p, RecyclePanel, "RecyclePanel", "RecycleEdit", 8, 56, 553, "Kosz", 23, 104, 449, nullptr);
    InternetExplorerEdit = MakeEditPanel(p, InternetExplorerPanel, "InternetExplorerPanel", "InternetExplorerEdit", 8,
                                         72, 553, "Internet Explorer", 77, 104, 449, nullptr);
    // The Internet edit is 21 pixels high instead of the default 17.
    InternetEdit = MakeEditPanel(p, InternetPanel, "InternetPanel", "InternetEdit", 8, 88, 553, "Internet", 36, 104,
                                 449, nullptr, 21);
    PrintersEdit = MakeEditPanel(p, PrintersPanel, "PrintersPanel", "PrintersEdit", 8, 104, 553, "Drukarki", 40, 104,
                                 449, nullptr);
    ControlPanelEdit = MakeEditPanel(p, ControlPanelPanel, "ControlPanelPanel", "ControlPanelEdit", 8, 120, 553,
                                     "Panel sterowania", 81, 104, 449, nullptr);
    DialUpNetworkingEdit = MakeEditPanel(p, DialUpNetworkingPanel, "DialUpNetworkingPanel", "DialUpNetworkingEdit", 8,
                                         136, 553, "Dial-Up Networking", 92, 104, 449, nullptr);
    BriefcaseEdit = MakeEditPanel(p, BriefcasePanel, "BriefcasePanel", "BriefcaseEdit", 8, 152, 553, "Aktówka", 42, 104,
                                  449, nullptr);
    TasksEdit = MakeEditPanel(p, TasksPanel, "TasksPanel", "TasksEdit", 8, 168, 553, "Harmonogram zadań", 100, 104, 449,
                              nullptr);

    // System.
    p = System;
    RegisteredOwnerEdit =
        MakeEditPanel(p, RegisteredOwnerPanel, "RegisteredOwnerPanel", "RegisteredOwnerEdit", 8, 8, 553,
                      "Zarejestrowany użytkownik", 137, 160, 393, "Zmienia nazwę zarejestrowanego użytkownika.");
    RegisteredOrganizationEdit = MakeEditPanel(p, RegisteredOrganizationPanel, "RegisteredOrganizationPanel",
                                               "RegisteredOrganizationEdit", 8, 24, 553, "Zarejestrowana organizacja",
                                               137, 160, 393, "Zmienia nazwę zarejestrowanej organizacji.");
    InstallPathEdit =
        MakeEditPanel(p, InstallPathPanel, "InstallPathPanel", "InstallPathEdit", 8, 40, 553, "Ścieżka instalacyjna",
                      105, 160, 393, "Zmienia lokalizację, z której został zainstalowany system.");

    // Ograniczenia.
    p = Ograniczenia;
    DisableRegistryToolsBox = MakeBox(p, "DisableRegistryToolsBox", 8, 8, 193, "Wyłącz narzędzia do edycji rejestru",
                                      "Uniemożliwia uruchamianie Edytora Rejestru i innych tego typu programów.");
    NoNetHoodBox = MakeBox(p, "NoNetHoodBox", 288, 104, 145, "Ukryj 'Otoczenie sieciowe'",
                           "Z pulpitu znika ikona 'Otoczenie sieciowe'. Użyj tej opcji tylko jeśli nie korzystasz z "
                           "lokalnej sieci.");
    NoEntireNetworkBox = MakeBox(p, "NoEntireNetworkBox", 288, 120, 97, "Ukryj 'Całą sieć'",
                                 "Z 'Otoczenia sieciowego' znika ikona 'Cała sieć'.");
    NoDrivesBox = MakeBox(p, "NoDrivesBox", 8, 24, 177, "Ukryj dyski w 'Moim Komputerze'",
                          "Ukrywa wszystkie dyski z 'Mojego Komputera', chociaż są dalej widoczne w Eksploratorze.");
    // The master box stands on the frame's top edge in place of a caption.
    GroupBox4 = MakeFrame(p, "GroupBox4", 288, 8, 273, 89, "");
    // The first box of each captionless frame sits at top 0 as its master: UpperBoxClick disables
    // the four boxes below it while it is ticked.
    NoNetSetupBox = MakeBox(GroupBox4, "NoNetSetupBox", 8, 0, 113, "Wyłącz kartę 'Sieć'",
                            "Uniemożliwia włączenie karty 'Sieć' w Panelu Sterowania.");
    NoNetSetupIDPageBox = MakeBox(GroupBox4, "NoNetSetupIDPageBox", 24, 16, 145, "Ukryj stronę 'Identyfikacja'",
                                  "Ukrywa stronę 'Identyfikacja' w karcie 'Sieć'.");
    NoNetSetupSecurityPageBox =
        MakeBox(GroupBox4, "NoNetSetupSecurityPageBox", 24, 32, 169, "Ukryj stronę 'Kontrola dostępu'",
                "Ukrywa stronę 'Kontrola dostępu' w karcie 'Sieć'.");
    NoFileSharingControlBox = MakeBox(GroupBox4, "NoFileSharingControlBox", 24, 48, 153, "Ukryj udostępnianie plików",
                                      "Wyłącza kontrolę nad współużytkowaniem plików.");
    NoPrintSharingControlBox =
        MakeBox(GroupBox4, "NoPrintSharingControlBox", 24, 64, 161, "Ukryj udostępnianie drukarek",
                "Wyłącza kontrolę nad współużytkowaniem drukarek.");
    NoWorkgroupContentsBox = MakeBox(p, "NoWorkgroupContentsBox", 288, 136, 121, "Ukryj grupy robocze",
                                     "Z 'Otoczenia sieciowego' znika zawartość grup roboczych.");
    DisabledBox = MakeBox(p, "DisabledBox", 8, 40, 129, "Wyłącz tryb MS-DOS",
                          "Uniemożliwia uruchamianie programów napisanych dla systemu MS-DOS.");
    NoRealModeBox = MakeBox(p, "NoRealModeBox", 8, 56, 249, "Wyłącz aplikacje MS-DOS pojedynczego trybu",
                            "Uniemożliwia uruchamianie programów dla MS-DOS pojedynczego trybu. (czyli nie wiem o co "
                            "chodzi...)");

    // Ograniczenia 2.
    p = Ograniczenia2;
    GroupBox1 = MakeFrame(p, "GroupBox1", 8, 8, 273, 89, "Karta 'Właściwości:System'");
    NoDevMgrPageBox = MakeBox(GroupBox1, "NoDevMgrPageBox", 8, 16, 177, "Ukryj stronę 'Menedżer urządzeń'",
                              "Ukrywa stronę 'Menedżer urządzeń' w karcie 'Właściwości: System'.");
    NoConfigPageBox = MakeBox(GroupBox1, "NoConfigPageBox", 8, 32, 153, "Ukryj stronę 'Profile sprzętu'",
                              "Ukrywa stronę 'Profile sprzętu' w karcie 'Właściwości: System'.");
    NoFileSysPageBox = MakeBox(GroupBox1, "NoFileSysPageBox", 8, 48, 169, "Ukryj przycisk 'System plików...'",
                               "Ukrywa przycisk 'System plików' w karcie 'Właściwości: System'.");
    NoVirtMemPageBox = MakeBox(GroupBox1, "NoVirtMemPageBox", 8, 64, 185, "Ukryj przycisk 'Pamięć wirtualna...'",
                               "Ukrywa przycisk 'Pamięć wirtualna' w karcie 'Właściwości: System'.");
    GroupBox3 = MakeFrame(p, "GroupBox3", 288, 8, 273, 89, "");
    NoDispCPLBox = MakeBox(GroupBox3, "NoDispCPLBox", 8, 0, 193, "Wyłącz kartę 'Właściwości ekranu'",
                           "Uniemożliwia włączenie karty 'Właściwości: Ekran' w Panelu Sterowania.");
    NoDispBackgroundPageBox = MakeBox(GroupBox3, "NoDispBackgroundPageBox", 24, 16, 105, "Ukryj stronę 'Tło'",
                                      "Ukrywa stronę 'Tło' w karcie 'Właściwości: Ekran'.");
    NoDispScrSavPageBox = MakeBox(GroupBox3, "NoDispScrSavPageBox", 24, 32, 177, "Ukryj stronę 'Wygaszacz ekranu'",
                                  "Ukrywa stronę 'Wygaszacz ekranu' w karcie 'Właściwości: Ekran'.");
    NoDispAppearancePageBox = MakeBox(GroupBox3, "NoDispAppearancePageBox", 24, 48, 121, "Ukryj stronę 'Wygląd'",
                                      "Ukrywa stronę 'Wygląd' w karcie 'Właściwości: Ekran'.");
    NoDispSettingsPageBox = MakeBox(GroupBox3, "NoDispSettingsPageBox", 24, 64, 137, "Ukryj stronę 'Ustawienia'",
                                    "Ukrywa strony 'Ustawienia', 'Efekty' i 'Sieć Web' w karcie 'Właściwości: Ekran'.");
    GroupBox2 = MakeFrame(p, "GroupBox2", 288, 104, 273, 73, "");
    NoSecCPLBox = MakeBox(GroupBox2, "NoSecCPLBox", 8, 0, 121, "Wyłącz kartę 'Hasła'",
                          "Uniemożliwia włączenie karty 'Właściwości: Hasła' w Panelu Sterowania.");
    NoPwdPageBox = MakeBox(GroupBox2, "NoPwdPageBox", 24, 16, 145, "Ukryj stronę 'Zmień hasło'",
                           "Ukrywa stronę 'Zmień hasło' w karcie 'Właściwości: Hasła'.");
    NoAdminPageBox = MakeBox(GroupBox2, "NoAdminPageBox", 24, 32, 193, "Ukryj stronę 'Zdalne administrowanie'",
                             "Ukrywa stronę 'Zdalne administrowanie' w karcie 'Właściwości: Hasła'.");
    NoProfilePageBox = MakeBox(GroupBox2, "NoProfilePageBox", 24, 48, 177, "Ukryj stronę 'Profile użytkownika'",
                               "Ukrywa stronę 'Profile użytkownika' w karcie 'Właściwości: Hasła'.");
    GroupBox5 = MakeFrame(p, "GroupBox5", 8, 104, 273, 41, "Karta 'Właściwości: Drukarka'");
    NoPrinterTabsBox = MakeBox(GroupBox5, "NoPrinterTabsBox", 8, 16, 185, "Ukryj strony 'Ogólne' i 'Szczegóły'",
                               "Ukrywa karty 'Ogólne' i 'Szczegóły' w karcie właściwości drukarki.");
    NoAddPrinterBox = MakeBox(p, "NoAddPrinterBox", 8, 152, 161, "Wyłącz dodawanie drukarek",
                              "Uniemożliwia zainstalowanie nowej drukarki.");
    NoDeletePrinterBox = MakeBox(p, "NoDeletePrinterBox", 8, 168, 153, "Wyłącz usuwanie drukarek",
                                 "Uniemożliwia usunięcie zainstalowanej drukarki z systemu.");
}

void TForm1::BuildIconPage() {
    IconsListBox = new QListWidget(Ikony);
    IconsListBox->setObjectName(QStringLiteral("IconsListBox"));
    IconsListBox->setGeometry(8, 8, 553, 153);
    // Three columns of rows 34 pixels high, filled top to bottom.
    IconsListBox->setFlow(QListView::TopToBottom);
    IconsListBox->setWrapping(true);
    IconsListBox->setUniformItemSizes(true);
    // Width (553 - 4) / 3 = 183 gives three 183-pixel columns across the 553-pixel list; the
    // delegate returns the same size, so each grid cell holds one item.
    IconsListBox->setGridSize(QSize((553 - 4) / 3, 34));
    IconsListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    IconsListBox->setProperty(kHintProperty,
                              U("Kliknij dwukrotnie lub naciśnij przycisk 'Zmień', aby zmienić wybraną ikonę."));
    // Items are added in table order, so a list index equals SystemIconRow::row.
    for (const SystemIconRow& r : SystemIconTable) IconsListBox->addItem(r.Caption());
    // The delegate paints the canvas colours, then passes each item index and rectangle to
    // IconsListBoxDrawItem.
    IconsListBox->setItemDelegate(new OwnerDrawDelegate(
        QSize((553 - 4) / 3, 34),
        [this](QPainter* canvas, int index, const QRect& rect, TOwnerDrawState state) {
            IconsListBoxDrawItem(IconsListBox, canvas, index, rect, state);
        },
        IconsListBox));
    // A double-click does the same as the Change button.
    connect(IconsListBox, &QListWidget::itemDoubleClicked, this,
            plat::Handler([this] { DisplayDialogButtonClick(IconsListBox); }));

    DisplayDialogButton = MakeButton(Ikony, "DisplayDialogButton", "Z&mień", 304, 168,
                                     "Wyświetla okno dialogowe do zmiany zaznaczonej ikony.");
    DefaultButton =
        MakeButton(Ikony, "DefaultButton", "&Domyślna", 392, 168, "Przywraca zaznaczonej ikonie jej domyślny kształt.");
    RCIButton =
        MakeButton(Ikony, "RCIButton", "O&dbuduj", 480, 168, "Odbudowuje bufor pamięci podręcznej ikon systemowych.");
    // The Rebuild button stays disabled, although an apply still calls RCIButtonClick directly.
    RCIButton->setEnabled(false);
    // A hidden, disabled label on the window itself that carries the question-mark image as a
    // pixmap.
    QuestionIcon = new QLabel(this);
    QuestionIcon->setObjectName(QStringLiteral("QuestionIcon"));
    QuestionIcon->setGeometry(272, 312, 32, 32);
    QuestionIcon->setPixmap(QPixmap::fromImage(QuestionIconImage()));
    QuestionIcon->setEnabled(false);
    QuestionIcon->hide();
    connect(DisplayDialogButton, &QPushButton::clicked, this,
            plat::Handler([this] { DisplayDialogButtonClick(DisplayDialogButton); }));
    connect(DefaultButton, &QPushButton::clicked, this, plat::Handler([this] { DefaultButtonClick(DefaultButton); }));
    connect(RCIButton, &QPushButton::clicked, this, plat::Handler([this] { RCIButtonClick(RCIButton); }));
}

void TForm1::BuildAboutPage() {
    Image1 = new QLabel(OProgramie);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 0, 197, 197);
    // The banner is decoded from an embedded JPEG; if decoding fails, the image label stays empty
    // and nothing is raised.
    const QImage banner = plat::DecodeJpeg(vardel2_banner::Jpeg());
    if (!banner.isNull()) Image1->setPixmap(QPixmap::fromImage(banner));

    Label1 = MakeLabel(OProgramie, 348, 8, 213, 17, "Vardelmonter Windows 98 v.03");
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(14);
    big.setBold(true);
    Label1->setFont(big);
    // SetFontColour colours only the active and inactive groups, so the title still greys out like
    // any disabled control.
    SetFontColour(Label1, QColor(0, 0, 255));

    WebPageLabel = MakeLabel(OProgramie, 444, 48, 113, 17, "");
    WebPageLabel->setObjectName(QStringLiteral("WebPageLabel"));
    // The address is set as plain text; clicks are detected in eventFilter, not by the label
    // itself.
    WebPageLabel->setText(HomePageAddress);
    WebPageLabel->setCursor(Qt::PointingHandCursor);
    QFont link = FormFont();
    link.setUnderline(true);
    WebPageLabel->setFont(link);
    SetFontColour(WebPageLabel, QColor(0, 0, 255));
    WebPageLabel->setProperty(kHintProperty, U("Kliknij tutaj, aby ściągnąć najnowszą wersję."));

    // The page in the button face colour, under the white note.
    OProgramie->setAutoFillBackground(true);
    // The page paints its window role with the palette's button colour.
    QPalette face = OProgramie->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    OProgramie->setPalette(face);

    Label17 = new QLabel(OProgramie);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->setGeometry(240, 96, 321, 97);
    Label17->setWordWrap(true);
    Label17->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont note(QStringLiteral("MS Sans Serif"));
    note.setPixelSize(13);
    Label17->setFont(note);
    // White text, readable only on the navy ground set below.
    SetFontColour(Label17, QColor(255, 255, 255));
    // White on the button face cannot be read: the note gets a dark ground
    // of its own (navy, far above 4.5:1 against white).
    Label17->setAutoFillBackground(true);
    QPalette ground = Label17->palette();
    ground.setColor(QPalette::Window, QColor(0, 0, 128));
    Label17->setPalette(ground);
    Label17->setMargin(4);
    Label17->setText(
        U("Część opcji wymaga by system został ponownie załadowany do pamięci. Nie można używać niniejszego "
          "programu wyłącznie na własną odpowiedzialność. Jeśli Twój system padnie będzie to również moja "
          "wina. W takim wypadku przepraszam, errare humanum est."));
}

void TForm1::OrderTabs() {
    // The tab bar's scroll arrows (shown where a font leaves the captions no
    // room) are for the pointer; the keys move between pages.
    for (QToolButton* b : PageControl1->tabBar()->findChildren<QToolButton*>()) b->setFocusPolicy(Qt::NoFocus);
    // The frame's buttons were made before the pages' controls: they go
    // after them, so Tab runs from the tab bar through the shown page to
    // the buttons and back to the tab bar.
    QWidget* last = nullptr;
    // Walks the focus chain once, from the window round back to itself, and remembers the last
    // focusable widget that is not one of the three frame buttons.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus && w != ZastosujButton && w != OdczytajButton && w != CloseButton) last = w;
    // Without any such widget, the default order is kept.
    if (!last) return;
    // Chains last -> Apply -> Read -> Close. Qt closes the cycle from Close back to the first
    // widget of the chain.
    setTabOrder(last, ZastosujButton);
    setTabOrder(ZastosujButton, OdczytajButton);
    setTabOrder(OdczytajButton, CloseButton);
}

void TForm1::FitCaptions() {
    // The client area of a page inside PageControl1.
    const int pageRight = PageControl1->width() - 8;
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        QWidget* parent = b->parentWidget();
        // A box inside a group box may reach the frame's width less 2 pixels; any other box may
        // reach the page's client right edge.
        plat::FitCaption(b, qobject_cast<QGroupBox*>(parent) ? parent->width() - 2 : pageRight);
    }
    for (QLabel* l : findChildren<QLabel*>()) {
        // Word-wrapped, image and right-aligned labels keep their own geometry.
        if (l == LabelHint || l == Image1 || l == Label17 || l == WebPageLabel) continue;
        QWidget* parent = l->parentWidget();
        // A label inside an edit panel, or any other QFrame, is measured against that frame's
        // width.
        plat::FitCaption(l, qobject_cast<QFrame*>(parent) ? parent->width() : pageRight);
    }
    // The address stays flush with its right edge.
    const int right = WebPageLabel->x() + WebPageLabel->width();
    // The label keeps its right edge and grows leftwards only, never past x = 8. Example: at x 444
    // and width 113, right is 557; a hint width of 150 gives x 407 and width 150.
    const int need = std::max(WebPageLabel->width(), WebPageLabel->sizeHint().width());
    WebPageLabel->setGeometry(std::max(8, right - need), WebPageLabel->y(), right - std::max(8, right - need),
                              WebPageLabel->height());
    WebPageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TForm1::BindRows() {
    for (const OptionRow& r : OptionTable) {
        // Lookup by object name across the whole window, then by type: edit rows need a QLineEdit
        // and flag rows need a QCheckBox.
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(r.control));
        const bool fits =
            w && (r.IsEdit() ? qobject_cast<QLineEdit*>(w) != nullptr : qobject_cast<QCheckBox*>(w) != nullptr);
        // BindRows runs outside Guarded in the constructor, so a missing or mismatched control
        // makes the construction itself raise.
        if (!fits)
            throw plat::Exception(QStringLiteral("The window has no control %1").arg(QString::fromLatin1(r.control)));
        // Indexed directly by row number, 1 .. 67.
        rowControls_[static_cast<size_t>(r.row)] = w;
    }
    // The check box handlers run on every change of state, the program's
    // own included, as the read pass relies on for the master boxes.
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        // Only these three boxes act as masters of the frames whose top edge they stand on.
        const bool master = b == NoNetSetupBox || b == NoDispCPLBox || b == NoSecCPLBox;
        // Connected to toggled rather than clicked, so setChecked from a read pass also calls the
        // handler. CheckBoxClick returns early while Loading, but UpperBoxClick still updates
        // which child boxes are enabled.
        if (master) connect(b, &QCheckBox::toggled, this, plat::Handler([this, b] { UpperBoxClick(b); }));
        else connect(b, &QCheckBox::toggled, this, plat::Handler([this, b] { CheckBoxClick(b); }));
    }
    // textChanged also fires on setText; EditChange tells user edits apart through isModified.
    for (const OptionRow& r : OptionTable)
        if (r.IsEdit()) {
            QLineEdit* e = RowEdit(r.row);
            connect(e, &QLineEdit::textChanged, this, plat::Handler([this, e] { EditChange(e); }));
        }
}

// ---- helpers ----

QWidget* TForm1::RowControl(int row) const {
    // Rows outside 1 .. 67 raise instead of reading past the array.
    if (row < 1 || row > OptionRowCount) throw plat::Exception(QStringLiteral("Option row %1 out of range").arg(row));
    return rowControls_[static_cast<size_t>(row)];
}
// RowBox gives null for an edit row, so Checked then answers false and SetChecked does nothing;
// RowEdit and the text accessors behave the same way for a box row.
QCheckBox* TForm1::RowBox(int row) const { return qobject_cast<QCheckBox*>(RowControl(row)); }
QLineEdit* TForm1::RowEdit(int row) const { return qobject_cast<QLineEdit*>(RowControl(row)); }

bool TForm1::Checked(int row) const {
    QCheckBox* b = RowBox(row);
    return b && b->isChecked();
}
void TForm1::SetChecked(int row, bool checked) {
    if (QCheckBox* b = RowBox(row)) b->setChecked(checked);
}
QString TForm1::Text(int row) const {
    QLineEdit* e = RowEdit(row);
    return e ? e->text() : QString();
}
void TForm1::SetText(int row, const QString& text) {
    QLineEdit* e = RowEdit(row);
    if (!e) return;
    // The edit's own limit would cut the text; the limit is on typing only.
    if (e == EditMenuShowDelay) e->setMaxLength(std::max<int>(kMenuDelayMaxLength, static_cast<int>(text.size())));
    e->setText(text);
}
// A row counts as marked when its control's Tag is non-zero; the pass writes only marked rows.
bool TForm1::Marked(int row) const { return Tag(RowControl(row)) != 0; }

QString TForm1::LongHint(const QString& hint) {
    // Text after the first '|' is the long form shown in the hint label. "short|long" gives
    // "long"; a hint without a bar is used whole.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString TForm1::Hint(const QObject* control) {
    return control ? control->property(kHintProperty).toString() : QString();
}

QString TForm1::HintAt(const QWidget* control) {
    // Climbs from the control through its parents and returns the first non-empty hint. The
    // window's own hint is still checked before the climb stops at it.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const QString h = Hint(w);
        if (!h.isEmpty()) return h;
        if (w->isWindow()) break;
    }
    return QString();
}

// A null control or a missing property reads as 0, that is, unmarked.
int TForm1::Tag(const QObject* control) { return control ? control->property(kTagProperty).toInt() : 0; }
void TForm1::SetTag(QObject* control, int tag) { control->setProperty(kTagProperty, tag); }

QColor TForm1::FontColour(const QWidget* control) {
    // Reads the active text colour, the one SetFontColour sets.
    return control->palette().color(QPalette::Active, QPalette::WindowText);
}

void TForm1::SetFontColour(QWidget* control, const QColor& colour) {
    // The disabled look stays the system's.
    QPalette p = control->palette();
    // Both active and inactive groups are set for the three text roles, so the colour survives the
    // window losing focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(g, r, colour);
    control->setPalette(p);
}

void TForm1::ResetFontColour(QWidget* control) {
    // An empty palette: the control takes its container's colours again.
    control->setPalette(QPalette());
}

// ---- handlers ----

void TForm1::FormCreate(QObject* Sender) {
    // State is reset before the first read, so the read starts with no marks and no count.
    ChangeCount = 0;
    Loading = false;
    IconPaths = QStringList();
    // 40 empty entries, one more than there are system icon rows.
    for (int i = 0; i < 40; ++i) IconPaths << QString();
    FormCreateIcons();
    // Runs the same read pass as the Read button, with this window as Sender.
    OdczytajButtonClick(Sender);
}

// Shows the long form of the current hint.
void TForm1::ShowLongHint() { LabelHint->setText(LongHint(ApplicationHint)); }

void TForm1::TrackHint(QWidget* control) {
    const QString hint = control ? HintAt(control) : QString();
    // An unchanged hint returns early, so pointer moves inside one control do not reset the label
    // text.
    if (hint == ApplicationHint) return;
    ApplicationHint = hint;
    ShowLongHint();
}

// Apply is available exactly while at least one mark is counted.
void TForm1::RefreshApplyButton() { ZastosujButton->setEnabled(ChangeCount != 0); }

void TForm1::CheckBoxClick(QObject* Sender) {
    // Changes made by a read pass are not marks.
    if (Loading) return;
    auto* box = qobject_cast<QCheckBox*>(Sender);
    if (!box) return;
    // The mark toggles with each change of state. Ticking a box marks it and adds 1, and unticking
    // it again removes the mark and takes 1 back, since the box then matches what was read.
    if (Tag(box) != 0) {
        SetTag(box, 0);
        ResetFontColour(box);
        --ChangeCount;
    } else {
        SetTag(box, 1);
        SetFontColour(box, ChangedColour);
        ++ChangeCount;
    }
    RefreshApplyButton();
}

void TForm1::UpperBoxClick(QObject* Sender) {
    // The master box is marked like any other box first.
    CheckBoxClick(Sender);
    // All three groups are recomputed from their masters' current state, not only the group of the
    // Sender, so one call after a read pass brings every frame into line.
    for (QCheckBox* b : {NoDispBackgroundPageBox, NoDispScrSavPageBox, NoDispAppearancePageBox, NoDispSettingsPageBox})
        b->setEnabled(!NoDispCPLBox->isChecked());
    for (QCheckBox* b : {NoPwdPageBox, NoAdminPageBox, NoProfilePageBox}) b->setEnabled(!NoSecCPLBox->isChecked());
    for (QCheckBox* b :
         {NoNetSetupIDPageBox, NoNetSetupSecurityPageBox, NoFileSharingControlBox, NoPrintSharingControlBox})
        b->setEnabled(!NoNetSetupBox->isChecked());
}

void TForm1::EditChange(QObject* Sender) {
    if (Loading) return;
    auto* edit = qobject_cast<QLineEdit*>(Sender);
    // Text the program assigns clears the modified flag: only the user marks.
    if (edit && edit->isModified()) {
        SetTag(edit, 1);
        // The colour goes on the panel, so the label beside the edit changes colour as well.
        SetFontColour(edit->parentWidget(), ChangedColour);
        ++ChangeCount;
    }
    // Refreshed even for program-set text, at no cost, since the count is then unchanged.
    RefreshApplyButton();
}

void TForm1::EditMenuShowDelayKeyPress(QObject*, QChar& Key) {
    const char16_t c = Key.unicode();
    // Code 8 (backspace) and the digits 0 .. 9 are accepted. Any other character makes the edit
    // read-only, so the edit does not insert it, and the next accepted key makes it writable
    // again.
    const bool accepted = c == 8 || (c >= u'0' && c <= u'9');
    EditMenuShowDelay->setReadOnly(!accepted);
}

void TForm1::EditMenuShowDelayExit(QObject*) {
    // Text that is not a whole number falls back to 10000 and is replaced by "50": "" and "abc"
    // become "50", while "200" stays. A literal "10000" takes the same branch.
    if (StrToIntDef(EditMenuShowDelay->text(), 10000) == 10000) EditMenuShowDelay->setText(QStringLiteral("50"));
}

void TForm1::FormClose(QObject* Sender, TCloseAction& Action) {
    // Without marks the window closes without asking.
    if (ChangeCount == 0) return;
    const int answer = plat::MessageBox(this, U("Czy chcesz zapisać zmiany przed zamknięciem ?"),
                                        QStringLiteral("Potwierdzenie"), plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    // Yes applies first, and No closes without saving. Cancel, or any other answer, sets caNone
    // and keeps the window open. If the apply raises, closeEvent's Guarded catches it and the
    // close is refused.
    if (answer == plat::IDYES) ZastosujButtonClick(Sender);
    else if (answer != plat::IDNO) Action = caNone;
}

// Goes through closeEvent, and so through the save question in FormClose.
void TForm1::CloseButtonClick(QObject*) { close(); }

// Passes the home page address to the shell's "open" verb.
void TForm1::WebPageLabelClick(QObject*) { plat::seam().ShellOpen(QStringLiteral("open"), HomePageAddress); }

void TForm1::OdczytajButtonClick(QObject* Sender) {
    {
        // The change handlers ignore what the pass sets; whatever happens,
        // they listen to the user again afterwards.
        Loading = true;
        // The destructor clears Loading when the block ends, including when ReadOptions raises, so
        // the change handlers never stay silenced.
        struct EndLoading {
            bool& flag;
            ~EndLoading() { flag = false; }
        } endLoading{Loading};
        // Every row loses its mark and its colour: a box is reset on itself, an edit on its panel.
        for (const OptionRow& r : OptionTable) {
            QWidget* w = RowControl(r.row);
            ResetFontColour(r.IsEdit() ? w->parentWidget() : w);
            SetTag(w, 0);
        }
        // The count is cleared before reading, so a failing read still leaves no marks and a
        // disabled apply button.
        ChangeCount = 0;
        RefreshApplyButton();
        // Setting the controls fires toggled and textChanged, and those handlers see Loading and
        // ignore the changes.
        ReadOptions(*this);
    }
    // The icon flags are cleared after Loading is off again, and ReadIcons then reloads every
    // icon.
    for (int i = 0; i < SystemIconCount; ++i) IconChanged[static_cast<size_t>(i)] = false;
    ReadIcons(Sender, -1);
}

void TForm1::ZastosujButtonClick(QObject* Sender) {
    // If ApplyOptions raises, the icons are not saved and no re-read runs, so the marks stay for
    // another try.
    ApplyOptions(*this);
    for (const SystemIconRow& r : SystemIconTable)
        SaveItemIcon(r.row, r.ClassKey(), r.target, r.ValueName(), r.ShellIndex());
    RCIButtonClick(Sender);
    // The final read pass clears every mark and disables Apply, showing what the registry now
    // holds.
    OdczytajButtonClick(Sender);
}

// ---- events ----

void TForm1::closeEvent(QCloseEvent* event) {
    // caFree is the default, so the window closes unless FormClose asks otherwise.
    TCloseAction action = caFree;
    bool done = false;
    plat::Guarded([&] {
        FormClose(this, action);
        done = true;
    });
    // A failed apply keeps the window open with its marks.
    if (done && action != caNone) event->accept();
    else event->ignore();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Events of widgets in other windows pass through untouched.
    if (!w || w->window() != this) return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        // Disabled controls count too: they get the event first.
        const auto* me = static_cast<QMouseEvent*>(event);
        // The deepest child under the pointer, in w's coordinates; over empty space the hint of w
        // itself is used.
        QWidget* under = w->childAt(me->position().toPoint());
        TrackHint(under ? under : w);
        break;
    }
    case QEvent::Enter: TrackHint(w); break;
    // Only leaving the window clears the hint, so moving between controls keeps the last hint
    // until a new one replaces it.
    case QEvent::Leave:
        if (w == this) TrackHint(nullptr);
        break;
    case QEvent::KeyPress:
        if (w == EditMenuShowDelay) {
            const auto* k = static_cast<QKeyEvent*>(event);
            // Keys that type no character act on the state the last one left.
            const bool typesChar = !k->text().isEmpty() && k->key() != Qt::Key_Delete && k->key() != Qt::Key_Tab &&
                                   k->key() != Qt::Key_Backtab;
            // A key counts only when it types text other than Delete or Tab, which leaves
            // Backspace as code 8 and every printable character.
            if (typesChar) {
                QChar key = k->text().at(0);
                // The key filter first sets or clears read-only on the edit.
                plat::Guarded([&] { EditMenuShowDelayKeyPress(EditMenuShowDelay, key); });
                // A character that would make the text longer than may be typed is refused.
                const bool inserts = key.unicode() != 8 && !EditMenuShowDelay->isReadOnly();
                // The length after typing replaces the selection. For "123" with no selection that
                // is 4 and is allowed; for "1234" it is 5 and the key is eaten; for "1234" with
                // "34" selected it is 3.
                const qsizetype after = EditMenuShowDelay->text().size() - EditMenuShowDelay->selectedText().size() + 1;
                if (inserts && after > kMenuDelayMaxLength) return true;
            }
        }
        break;
    case QEvent::InputMethod:
        if (w == EditMenuShowDelay) {
            // Characters composed by an input method pass the same filter as typed ones.
            const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
            // An empty commit is only composing text and passes unchanged.
            if (commit.isEmpty()) break;
            for (QChar c : commit) {
                QChar key = c;
                plat::Guarded([&] { EditMenuShowDelayKeyPress(EditMenuShowDelay, key); });
                // One refused character drops the whole commit string.
                if (EditMenuShowDelay->isReadOnly()) return true;
            }
            // The same length rule as typed keys, counting the whole commit: "12" plus a commit of
            // "345" would give 5, so it is dropped.
            const qsizetype after =
                EditMenuShowDelay->text().size() - EditMenuShowDelay->selectedText().size() + commit.size();
            if (after > kMenuDelayMaxLength) return true;
        }
        break;
    case QEvent::FocusOut:
        if (w == EditMenuShowDelay) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to another window or to a popup leaves the text alone; moving focus
            // inside the window checks it.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                plat::Guarded([this] { EditMenuShowDelayExit(EditMenuShowDelay); });
        }
        break;
    case QEvent::MouseButtonRelease:
        if (w == WebPageLabel) {
            const auto* me = static_cast<QMouseEvent*>(event);
            // Press and release must both fall on the label: a left-button release inside its
            // rectangle opens the page, while dragging off and releasing outside does nothing.
            if (me->button() == Qt::LeftButton && WebPageLabel->rect().contains(me->position().toPoint()))
                plat::Guarded([this] { WebPageLabelClick(WebPageLabel); });
        }
        break;
    default: break;
    }
    // Every event still reaches its widget, except the typed keys and commits refused above.
    return false;
}
