#include "unit_main.h"

#include "application.h"
#include "inifile.h"
#include "pictures.h"
#include "seam.h"
#include "unit_shared.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

TForm_Main* Form_Main = nullptr;
TForm_Notatniczek* Form_Notatniczek = nullptr;
TForm_Terminy* Form_Terminy = nullptr;
TForm_Biorytmy* Form_Biorytmy = nullptr;
TForm_Kalk* Form_Kalk = nullptr;
TForm_Inform* Form_Inform = nullptr;
TForm_Szybkie* Form_Szybkie = nullptr;

namespace {
const QString kBiorytmy = QStringLiteral("Biorytmy");
const QString kKontakty = QStringLiteral("Kontakty");
const QString kSzybkie = QStringLiteral("Szybkie wybieranie");
const QString kKalkulacje = QStringLiteral("Kalkulacje");
const QString kTerminy = QStringLiteral("Terminy");

QString nameKey(int k) { return DwieCyfry(k) + QStringLiteral("_Nazwa_"); }
QString numberKey(int k) { return DwieCyfry(k) + QStringLiteral("Telefon"); }
} // namespace

namespace {
std::vector<QPointer<QWidget>>& oknaNarzedziowe() {
    static std::vector<QPointer<QWidget>> okna;
    return okna;
}
} // namespace

void ZapamietajOknoNarzedziowe(QWidget* okno) {
    auto& okna = oknaNarzedziowe();
    // Windows already gone leave only empty pointers behind.
    std::erase_if(okna, [](const QPointer<QWidget>& w) { return w.isNull(); });
    okna.emplace_back(okno);
}

void ZniszczOknaNarzedziowe() {
    // Taken out first: a window's destruction may close another.
    auto okna = std::move(oknaNarzedziowe());
    oknaNarzedziowe().clear();
    for (const QPointer<QWidget>& w : okna) delete w.data();
}

void ToolWindowShown() {
    if (Form_Main) Form_Main->RxTrayIcon1->SetIconIndex(1);
}

TForm_Main::TForm_Main(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
    Form_Main = this;
    setWindowTitle(QStringLiteral("Kestrova"));
    buildComponents();
    plat::Guarded([this] { FormCreate(); });
}

TForm_Main::~TForm_Main() {
    if (Form_Main == this) Form_Main = nullptr;
}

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
    for (int k = 1; k <= 8; ++k) {
        QAction* a = item(QStringLiteral("MI%1").arg(k), QString(), 6, nullptr);
        a->setVisible(false);
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, plat::Handler([this, a] { MI8Click(a); }));
        MI[k] = a;
    }
    N2 = separator(QStringLiteral("N2"));
    Informacje = item(QStringLiteral("Informacje"), QStringLiteral("Kestrova - Informacje"), 2, &TForm_Main::InformacjeClick);
    Biorytmy = item(QStringLiteral("Biorytmy"), QStringLiteral("Kestrova - Biorytmy"), 1, &TForm_Main::BiorytmyClick);
    Kalkulacje = item(QStringLiteral("Kalkulacje"), QStringLiteral("Kestrova - Kalkulacje"), 9, &TForm_Main::KalkulacjeClick);
    Terminy = item(QStringLiteral("Terminy"), QStringLiteral("Kestrova - Terminy"), 4, &TForm_Main::TerminyClick);
    Kontakty = item(QStringLiteral("Kontakty"), QStringLiteral("Kestrova - Kontakty"), 0, &TForm_Main::KontaktyClick);
    N1 = separator(QStringLiteral("N1"));
    Zakoncz1 = item(QStringLiteral("Zakoncz1"), QStringLiteral("Zakończ"), -1, &TForm_Main::Zakoncz1Click);

    RxTrayIcon1 = new plat::TRxTrayIcon(this);
    RxTrayIcon1->SetHint(QStringLiteral("Kestrova"));
    RxTrayIcon1->Icons = {pictures::trayFace(pictures::Face::EyesClosed), pictures::trayFace(pictures::Face::EyesOpen),
                          pictures::trayFace(pictures::Face::Red)};
    RxTrayIcon1->SetIconIndex(1);   // shown until the creation sets the idle one
    RxTrayIcon1->OnDblClick = [this] { plat::Guarded([this] { KontaktyClick(); }); };
    RxTrayIcon1->Show();
    createLine();
}

QString TForm_Main::PlikUstawien() { return plat::seam().ProgramFolder() + QStringLiteral("Kestrova.ini"); }

void TForm_Main::FormCreate() {
    AdresStrony = QStringLiteral("https://www.example.com/kestrova/");
    AdresEmail = QStringLiteral("kestrova@example.com");
    INIOdczytaj(PlikUstawien());
    RxTrayIcon1->SetPopupMenu(PopupMenu1);
    RxTrayIcon1->SetIconIndex(0);
    UstawFormatDaty();
    PrzypomnienieNaStarcie();
    UstawAutostart(0, plat::seam().ProgramFile());
}

void TForm_Main::INIOdczytaj(const QString& path) {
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

void TForm_Main::INIZapisz(const QString& path) {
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

void TForm_Main::Zakoncz1Click() { plat::Application::Terminate(); }

void TForm_Main::UstawIkonke() {
    if (!Form_Biorytmy && !Form_Inform && !Form_Kalk && !Form_Terminy && !Form_Szybkie && !Form_Notatniczek)
        RxTrayIcon1->SetIconIndex(0);
}

void TForm_Main::paintEvent(QPaintEvent*) {
    // Never shown; should anything show it, it hides again.
    hide();
}
