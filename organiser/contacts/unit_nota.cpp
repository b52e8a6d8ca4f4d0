/*
 * The contacts window builds its controls in code, loads the data file into SH_Data and shows one
 * record at a time in the edits and the name box. Biezacy holds the index of the shown record (-1
 * for none), and Tag marks unsaved edits. Every edit's change signal sets Tag, and ChangeCheck
 * asks about saving before any step that replaces the shown record. A save appends the record's
 * new line, puts it in the old line's place, re-sorts by name and rewrites the file. Notes and
 * photos are separate files named from the record's identifier.
 */
#include "unit_nota.h"

#include "application.h"
#include "exceptions.h"
#include "files.h"
#include "tfinddialog.h"
#include "jpeg.h"
#include "nota_obrazki.h"
#include "porownanie_pl.h"
#include "rekord_kontaktu.h"
#include "seam.h"
#include "shell/toolwindows.h"
#include "shell/unit_shared.h"
#include "shell/ustawienia.h"
#include "trim.h"
#include "placewindow.h"

#include <QAction>
#include <climits>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

// Index into SH_Data.Strings of the record the controls show, or -1 when none. Dane_Zeruj resets
// it, and FormClose keeps it as the position to reopen at.
int Biezacy = -1;
// The name field's first column, the value rekord_kontaktu asserts for kKolumny[Nazwa].
int PoczatekNazwy = 338;
// The trimmed name as last read or saved. ComboBox_NazwaChange compares the typed text with it to
// tell whether the name was edited.
QString NazwaWczytana;
// Photo path of the shown record, set by Dane_Czytaj from the identifier.
QString PlikZdjecia;

namespace {

QString przytnij(const QString& s) { return plat::Trim(s); }

// The placeholder name of a new contact: byte FF, the words, byte FF.
QString nazwaZastepcza() {
    return plat::fromCp1250("\xFF") + QStringLiteral("Wprowadź nazwisko") + plat::fromCp1250("\xFF");
}

} // namespace

// ---------------------------------------------------------------- window

TForm_Notatniczek::TForm_Notatniczek(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose); // the window frees itself when closed
    // The controls are built first, since the connecting steps after it attach to them.
    buildControls();
    polaczZdjecie();
    polaczZegar();
    polaczSzukanie();
    FormCreate();
}

TForm_Notatniczek::~TForm_Notatniczek() {
    // The global pointer is cleared only when it names this window, so code testing
    // Form_Notatniczek never reaches a deleted window.
    if (Form_Notatniczek == this) Form_Notatniczek = nullptr;
}

namespace {

QLabel* etykieta(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    // Plain text, so a caption is never read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLineEdit* pole(QWidget* parent, const char* name, int x, int y, int w, int h = 21) {
    auto* e = new QLineEdit(parent);
    // "Edit_" plus the field name, the name NazwaPola gives for the field.
    e->setObjectName(QStringLiteral("Edit_") + QLatin1String(name));
    e->setGeometry(x, y, w, h);
    return e;
}

QToolButton* przycisk(QWidget* parent, const QString& name, const QString& hint, const QIcon& icon, int x, int y) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setAutoRaise(true);
    b->setGeometry(x, y, 22, 21);
    // NoFocus means a click leaves the keyboard focus in the edit being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A flat button with a caption standing where a field's label would.
QToolButton* przyciskEtykieta(QWidget* parent, const QString& name, const QString& caption, int x, int y) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    b->move(x, y - 3);
    b->adjustSize();
    return b;
}

} // namespace

void TForm_Notatniczek::buildControls() {
    setObjectName(QStringLiteral("Form_Notatniczek"));
    setWindowTitle(QStringLiteral("Kestrova - Kontakty"));
    // The stored form is wider; the hidden controls stand to the right.
    setFixedSize(503, 335);

    // Bold 16-pixel Arial for the five phone-number edits, set on them further down.
    QFont telefony(QStringLiteral("Arial"));
    telefony.setPixelSize(16);
    telefony.setBold(true);

    // Left column: date and clock, photo, toolbar, name days, close.
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(2, 0, 147, 335);
    Label_Data = etykieta(GroupBox1, QStringLiteral("15.12.1974"), 8, 2);
    Label_Data->setObjectName(QStringLiteral("Label_Data"));
    Label_Godzina = etykieta(GroupBox1, QStringLiteral("00:00:00"), 96, 2);
    Label_Godzina->setObjectName(QStringLiteral("Label_Godzina"));

    Panel1 = new QLabel(QStringLiteral("<brak zdjęcia>"), GroupBox1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setTextFormat(Qt::PlainText);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(6, 18, 135, 146);
    // The photo sits inside Panel1 and starts hidden, leaving Panel1's own text visible.
    Image_Zdjecie = new QLabel(Panel1);
    Image_Zdjecie->setObjectName(QStringLiteral("Image_Zdjecie"));
    Image_Zdjecie->setScaledContents(true);
    Image_Zdjecie->setGeometry(1, 2, 133, 142);
    Image_Zdjecie->hide();

    PMenu1 = new QMenu(this);
    PMenu1->setObjectName(QStringLiteral("PMenu1"));
    auto pozycja = [](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    pm_dodaj = pozycja(PMenu1, QStringLiteral("pm_dodaj"), QStringLiteral("Dodaj"));
    pm_edytuj = pozycja(PMenu1, QStringLiteral("pm_edytuj"), QStringLiteral("Edytuj"));
    pm_odswiez = pozycja(PMenu1, QStringLiteral("pm_odswiez"), QStringLiteral("Odśwież"));
    pm_usun = pozycja(PMenu1, QStringLiteral("pm_usun"), QStringLiteral("Usuń"));
    // A right-click on the photo or on its frame opens PMenu1 at the clicked point, mapped from
    // the widget to screen coordinates.
    for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Image_Zdjecie)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { PMenu1->popup(w->mapToGlobal(p)); });
    }

    ImageList1 = nota::ObrazkiPaska();
    ToolBar1 = new QWidget(GroupBox1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setGeometry(6, 166, 135, 50);
    struct Btn {
        QToolButton** out;
        const char* name;
        const char* hint;
    };
    // Same order as ObrazkiPaska's images, since button i takes image i.
    const Btn btns[] = {
        {&BitBtn1, "BitBtn1", "Pierwszy"},
        {&BitBtn2, "BitBtn2", "Poprzedni"},
        {&BitBtn3, "BitBtn3", "Następny"},
        {&BitBtn4, "BitBtn4", "Ostatni"},
        {&Button_Szukaj, "Button_Szukaj", "Szukaj..."},
        {&Button_Dodaj, "Button_Dodaj", "Nowy"},
        {&Button_Zapisz, "Button_Zapisz", "Zapisz"},
        {&Button_Drukuj, "Button_Drukuj", "Drukuj..."},
        {&Button_Kasuj, "Button_Kasuj", "Skasuj"},
        {&Button_Szybkie, "Button_Szybkie", "Szybkie wybieranie"},
    };
    for (int i = 0; i < 10; ++i) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(btns[i].name));
        b->setToolTip(QString::fromUtf8(btns[i].hint));
        b->setIcon(ImageList1[static_cast<size_t>(i)]);
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        // Two rows of five buttons, each 27 by 25; for example, i = 7 lands at (54, 25).
        b->setGeometry((i % 5) * 27, (i / 5) * 25, 27, 25);
        *btns[i].out = b;
    }

    PMenu2 = new QMenu(this);
    PMenu2->setObjectName(QStringLiteral("PMenu2"));
    druk1 = pozycja(PMenu2, QStringLiteral("druk1"), QStringLiteral("&Drukuj bieżący"));
    druk_sep1 = PMenu2->addSeparator();
    druk_sep1->setObjectName(QStringLiteral("druk_sep1"));
    auto opcja = [&](const QString& name, const QString& caption, bool ticked) {
        QAction* a = pozycja(PMenu2, name, caption);
        a->setCheckable(true);
        a->setChecked(ticked);
        return a;
    };
    druk_osob = opcja(QStringLiteral("druk_osob"), QStringLiteral("Dane &osobiste"), true);
    druk_sluz = opcja(QStringLiteral("druk_sluz"), QStringLiteral("Dane &służbowe"), false);
    druk_komorka = opcja(QStringLiteral("druk_komorka"), QStringLiteral("Tel. &komórkowy"), true);
    druk_email = opcja(QStringLiteral("druk_email"), QStringLiteral("&E-mail"), true);
    druk_sep2 = PMenu2->addSeparator();
    druk_sep2->setObjectName(QStringLiteral("druk_sep2"));
    druk_10 = opcja(QStringLiteral("druk_10"), QStringLiteral("&10 kopii"), false);
    N1 = PMenu2->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    druk_Ustawienia = pozycja(PMenu2, QStringLiteral("druk_Ustawienia"), QStringLiteral("&Ustawienia..."));
    // InstantPopup: a click on the print button opens PMenu2 at once instead of running a command.
    Button_Drukuj->setMenu(PMenu2);
    Button_Drukuj->setPopupMode(QToolButton::InstantPopup);

    Panel2 = new QFrame(GroupBox1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setGeometry(6, 217, 135, 90);
    auto srodek = [this](const QString& name, const QString& text, int top, int height, bool bold) {
        auto* l = new QLabel(text, Panel2);
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setGeometry(3, top, 128, height);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    Label1 = srodek(QStringLiteral("Label1"), QStringLiteral("Dziś"), 2, 14, true);
    Label3 = srodek(QStringLiteral("Label3"), QStringLiteral("dzień roku"), 16, 14, false);
    Label2 = srodek(QStringLiteral("Label2"), QStringLiteral("Imieniny obchodzą"), 31, 14, true);
    Label_wypisz2 = srodek(QStringLiteral("Label_wypisz2"), QStringLiteral("imieniny"), 45, 40, false);
    // Word wrap lets a long list of names fill the 40-pixel-high label over several lines.
    Label_wypisz2->setWordWrap(true);

    // Right column: the name and the pages.
    GroupBox2 = new QGroupBox(QStringLiteral("Nazwisko i imię"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(151, 0, 255, 335);
    Label_Ile = new QLabel(QStringLiteral("0/0"), GroupBox2);
    Label_Ile->setObjectName(QStringLiteral("Label_Ile"));
    Label_Ile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_Ile->setGeometry(150, 2, 97, 14);
    ComboBox_Nazwa = new TComboBoxNazwa(GroupBox2);
    ComboBox_Nazwa->setObjectName(QStringLiteral("ComboBox_Nazwa"));
    QFont nazwa(QStringLiteral("Arial CE"));
    nazwa.setPixelSize(16);
    nazwa.setBold(true);
    ComboBox_Nazwa->setFont(nazwa);
    // The name box's edit takes at most the name field's width, 30, the same limit the loop below
    // gives each field edit.
    ComboBox_Nazwa->lineEdit()->setMaxLength(RekordKontaktu::Szerokosc(nota::Nazwa));
    ComboBox_Nazwa->setGeometry(8, 18, 239, 26);
    modelNazw_ = new ModelNazw(SH_Data, ComboBox_Nazwa);
    ComboBox_Nazwa->setModel(modelNazw_);
    Label_Info = new QLabel(GroupBox2);
    Label_Info->setObjectName(QStringLiteral("Label_Info"));
    Label_Info->setTextFormat(Qt::PlainText);
    Label_Info->setGeometry(8, 46, 239, 15);

    PageControl1 = new QTabWidget(GroupBox2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(6, 63, 243, 266);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    TabSheet4 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(TabSheet1, QStringLiteral("&Kontakt"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&Osobiste"));
    PageControl1->addTab(TabSheet3, QStringLiteral("&Praca"));
    PageControl1->addTab(TabSheet4, QStringLiteral("&Notatki"));

    const QIcon telefon = nota::IkonaPrzycisku(nota::Ikona::Telefon);
    const QIcon poczta = nota::IkonaPrzycisku(nota::Ikona::Poczta);
    const QIcon strona = nota::IkonaPrzycisku(nota::Ikona::Strona);
    const QIcon kalendarz = nota::IkonaPrzycisku(nota::Ikona::Kalendarz);

    // Page "Kontakt".
    QWidget* p = TabSheet1;
    SB_SzybkieTelDom = przyciskEtykieta(p, QStringLiteral("SB_SzybkieTelDom"), QStringLiteral("Telefon domowy"), 4, 6);
    Edit_TelDom = pole(p, "TelDom", 4, 22, 180, 25);
    SB_TelDom = przycisk(p, QStringLiteral("SB_TelDom"), QStringLiteral("Wybierz numer domowy"), telefon, 188, 24);
    SB_SzybkieTelSlu =
        przyciskEtykieta(p, QStringLiteral("SB_SzybkieTelSlu"), QStringLiteral("Telefon służbowy"), 4, 52);
    Edit_TelSlu = pole(p, "TelSlu", 4, 68, 136, 25);
    etykieta(p, QStringLiteral("Wew."), 144, 52);
    Edit_TelWew = pole(p, "TelWew", 144, 68, 40, 25);
    SB_TelSlu = przycisk(p, QStringLiteral("SB_TelSlu"), QStringLiteral("Wybierz numer służbowy"), telefon, 188, 70);
    SB_SzybkieTelKom =
        przyciskEtykieta(p, QStringLiteral("SB_SzybkieTelKom"), QStringLiteral("Telefon komórkowy"), 4, 98);
    Edit_TelKom = pole(p, "TelKom", 4, 114, 180, 25);
    SB_TelKom = przycisk(p, QStringLiteral("SB_TelKom"), QStringLiteral("Wybierz numer komórkowy"), telefon, 188, 116);
    etykieta(p, QStringLiteral("Faks"), 4, 144);
    Edit_Faks = pole(p, "Faks", 4, 158, 180, 25);
    SB_Faks = przycisk(p, QStringLiteral("SB_Faks"), QString(), telefon, 188, 160);
    SB_Faks->hide();
    SB_Faks->setEnabled(false);
    etykieta(p, QStringLiteral("E-mail"), 4, 188);
    Edit_Email = pole(p, "Email", 4, 202, 180);
    SB_Email = przycisk(p, QStringLiteral("SB_Email"), QStringLiteral("Wyślij e-mail"), poczta, 188, 202);
    for (QLineEdit* e : {Edit_TelDom, Edit_TelSlu, Edit_TelWew, Edit_TelKom, Edit_Faks}) e->setFont(telefony);

    // Page "Osobiste".
    p = TabSheet2;
    etykieta(p, QStringLiteral("Pseudonim"), 4, 2);
    Edit_Pseudo = pole(p, "Pseudo", 4, 16, 226);
    etykieta(p, QStringLiteral("Adres (Ulica, nr domu, nr mieszkania)"), 4, 40);
    Edit_DomUlica = pole(p, "DomUlica", 4, 54, 226);
    etykieta(p, QStringLiteral("Kod poczt."), 4, 78);
    Edit_DomKod = pole(p, "DomKod", 4, 92, 60);
    etykieta(p, QStringLiteral("Miasto"), 70, 78);
    Edit_DomMiasto = pole(p, "DomMiasto", 70, 92, 160);
    etykieta(p, QStringLiteral("Osobista strona internetowa"), 4, 116);
    Edit_DomURL = pole(p, "DomURL", 4, 130, 202);
    SB_DomURL = przycisk(p, QStringLiteral("SB_DomURL"), QStringLiteral("Przeglądaj"), strona, 208, 130);
    etykieta(p, QStringLiteral("Urodziny"), 4, 154);
    Edit_Urodziny = pole(p, "Urodziny", 4, 168, 76);
    SB_Urodziny = przycisk(p, QStringLiteral("SB_Urodziny"), QStringLiteral("Kalendarz"), kalendarz, 82, 168);
    Button_Biorytmy = new QPushButton(QStringLiteral("&Biorytmy"), p);
    Button_Biorytmy->setObjectName(QStringLiteral("Button_Biorytmy"));
    Button_Biorytmy->setGeometry(150, 168, 80, 22);
    etykieta(p, QStringLiteral("Imieniny"), 4, 192);
    Edit_Imieniny = pole(p, "Imieniny", 4, 206, 50);
    SB_Imieniny = przycisk(p, QStringLiteral("SB_Imieniny"), QStringLiteral("Kalendarz"), kalendarz, 56, 206);
    etykieta(p, QStringLiteral("Ślub"), 90, 192);
    Edit_Slub = pole(p, "Slub", 90, 206, 76);
    SB_Slub = przycisk(p, QStringLiteral("SB_Slub"), QStringLiteral("Kalendarz"), kalendarz, 168, 206);
    Label_Rocznica = etykieta(p, QStringLiteral("Rocznica"), 194, 192);
    Label_Rocznica->setObjectName(QStringLiteral("Label_Rocznica"));
    Edit_Rocznica = pole(p, "Rocznica", 194, 206, 40);
    // Rocznica is hidden and disabled but kept, so its field still takes part in reading and
    // writing records through EditPola.
    for (QWidget* w : {static_cast<QWidget*>(Label_Rocznica), static_cast<QWidget*>(Edit_Rocznica)}) {
        w->hide();
        w->setEnabled(false);
    }

    // Page "Praca".
    p = TabSheet3;
    etykieta(p, QStringLiteral("Firma"), 4, 2);
    Edit_Firma = pole(p, "Firma", 4, 16, 226);
    etykieta(p, QStringLiteral("Departament"), 4, 40);
    Edit_Dep = pole(p, "Dep", 4, 54, 226);
    etykieta(p, QStringLiteral("Stanowisko"), 4, 78);
    Edit_Tytul = pole(p, "Tytul", 4, 92, 226);
    etykieta(p, QStringLiteral("Adres (Ulica, nr domu, nr mieszkania)"), 4, 116);
    Edit_PracaUlica = pole(p, "PracaUlica", 4, 130, 226);
    etykieta(p, QStringLiteral("Kod poczt."), 4, 154);
    Edit_PracaKod = pole(p, "PracaKod", 4, 168, 60);
    etykieta(p, QStringLiteral("Miasto"), 70, 154);
    Edit_PracaMiasto = pole(p, "PracaMiasto", 70, 168, 160);
    etykieta(p, QStringLiteral("Firmowa strona internetowa"), 4, 192);
    Edit_PracaURL = pole(p, "PracaURL", 4, 206, 202);
    SB_PracaURL = przycisk(p, QStringLiteral("SB_PracaURL"), QStringLiteral("Przeglądaj"), strona, 208, 206);

    // Page "Notatki".
    Memo_Notatki = new TMemo(TabSheet4);
    Memo_Notatki->setObjectName(QStringLiteral("Memo_Notatki"));
    Memo_Notatki->MaxLength = 4096;
    Memo_Notatki->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_Notatki->setTabChangesFocus(false);
    auto* notatki = new QVBoxLayout(TabSheet4);
    notatki->setContentsMargins(2, 2, 2, 2);
    notatki->addWidget(Memo_Notatki);

    Button_Zamknij = new QPushButton(QStringLiteral("&Zamknij"), GroupBox1);
    Button_Zamknij->setObjectName(QStringLiteral("Button_Zamknij"));
    Button_Zamknij->setGeometry(6, 309, 135, 22);

    // Hidden identifier and reserved field, right of the visible width.
    Edit_ID = pole(this, "ID", 420, 20, 60);
    Edit_Parametry = pole(this, "Parametry", 420, 50, 60);
    for (QLineEdit* e : {Edit_ID, Edit_Parametry}) {
        e->hide();
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
    }
    Edit_Rocznica->setFocusPolicy(Qt::NoFocus);

    // The name box has no edit in EditPola and is skipped here; it was limited above.
    for (int f = 0; f < nota::LiczbaPol; ++f)
        if (QLineEdit* e = EditPola(f)) e->setMaxLength(RekordKontaktu::Szerokosc(f));

    // Change handling.
    for (QLineEdit* e :
         {Edit_TelDom, Edit_TelSlu,   Edit_TelKom,    Edit_Faks,       Edit_Email,       Edit_TelWew,   Edit_Imieniny,
          Edit_Pseudo, Edit_DomUlica, Edit_DomMiasto, Edit_DomKod,     Edit_DomURL,      Edit_Slub,     Edit_Rocznica,
          Edit_Firma,  Edit_Tytul,    Edit_Dep,       Edit_PracaUlica, Edit_PracaMiasto, Edit_PracaKod, Edit_PracaURL})
        connect(e, &QLineEdit::textChanged, this, plat::Handler([this] { Change(); }));
    connect(Memo_Notatki, &QPlainTextEdit::textChanged, this, plat::Handler([this] { Change(); }));
    // Edit_Urodziny is left out of the list above because its handler, besides marking a change,
    // enables Biorytmy. Edit_ID and Edit_Parametry get no handler at all.
    connect(Edit_Urodziny, &QLineEdit::textChanged, this, plat::Handler([this] { Edit_UrodzinyChange(); }));
    ComboBox_Nazwa->OnChange = [this] { plat::Guarded([this] { ComboBox_NazwaChange(); }); };
    ComboBox_Nazwa->OnDropDown = [this] { plat::Guarded([this] { ComboBox_NazwaDropDown(); }); };
    // The two postcode edits are watched for losing focus, where eventFilter reformats them.
    Edit_DomKod->installEventFilter(this);
    Edit_PracaKod->installEventFilter(this);
    polaczKlawisze();

    connect(BitBtn1, &QToolButton::clicked, this, plat::Handler([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QToolButton::clicked, this, plat::Handler([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QToolButton::clicked, this, plat::Handler([this] { BitBtn3Click(); }));
    connect(BitBtn4, &QToolButton::clicked, this, plat::Handler([this] { BitBtn4Click(); }));
    connect(Button_Dodaj, &QToolButton::clicked, this, plat::Handler([this] { Button_DodajClick(); }));
    connect(Button_Zapisz, &QToolButton::clicked, this, plat::Handler([this] { Button_ZapiszClick(); }));
    connect(Button_Kasuj, &QToolButton::clicked, this, plat::Handler([this] { Button_KasujClick(); }));
    connect(Button_Zamknij, &QPushButton::clicked, this, plat::Handler([this] { Button_ZamknijClick(); }));
    podlaczDruk();
    polaczAkcje();

    ComboBox_Nazwa->setFocus();
}

// Maps a field to its edit. Nazwa has none, since the name box holds it, and any value outside the
// fields also gives nullptr.
QLineEdit* TForm_Notatniczek::EditPola(int f) const {
    switch (f) {
    case nota::ID: return Edit_ID;
    case nota::Dep: return Edit_Dep;
    case nota::DomKod: return Edit_DomKod;
    case nota::DomMiasto: return Edit_DomMiasto;
    case nota::DomUlica: return Edit_DomUlica;
    case nota::DomURL: return Edit_DomURL;
    case nota::Email: return Edit_Email;
    case nota::Faks: return Edit_Faks;
    case nota::Firma: return Edit_Firma;
    case nota::Imieniny: return Edit_Imieniny;
    case nota::Parametry: return Edit_Parametry;
    case nota::PracaKod: return Edit_PracaKod;
    case nota::PracaMiasto: return Edit_PracaMiasto;
    case nota::PracaUlica: return Edit_PracaUlica;
    case nota::PracaURL: return Edit_PracaURL;
    case nota::Pseudo: return Edit_Pseudo;
    case nota::Rocznica: return Edit_Rocznica;
    case nota::Slub: return Edit_Slub;
    case nota::TelDom: return Edit_TelDom;
    case nota::TelKom: return Edit_TelKom;
    case nota::TelSlu: return Edit_TelSlu;
    case nota::TelWew: return Edit_TelWew;
    case nota::Tytul: return Edit_Tytul;
    case nota::Urodziny: return Edit_Urodziny;
    default: return nullptr;
    }
}

QString TForm_Notatniczek::TekstPola(int f) const {
    // f must be a field index. Any field but Nazwa relies on EditPola giving an edit, which holds
    // for every field from ID to Urodziny. The name comes from the box's edit text, so a typed
    // name counts even with no entry selected.
    if (f == nota::Nazwa) return ComboBox_Nazwa->Text();
    return EditPola(f)->text();
}

void TForm_Notatniczek::ustawTekstPola(int f, const QString& text) {
    if (f == nota::Nazwa) ComboBox_Nazwa->SetText(text);
    else EditPola(f)->setText(text);
}

void TForm_Notatniczek::pokazIle() {
    // Shown one-based. The third of 10 records reads "3/10", no record shown among 5 reads "0/5",
    // and an empty notebook reads "0/0".
    Label_Ile->setText(QStringLiteral("%1/%2").arg(Biezacy + 1).arg(SH_Data.Count()));
}

// A bold counter marks unsaved changes; Change sets it, and a read or a save clears it.
void TForm_Notatniczek::pogrubIle(bool bold) {
    QFont f = Label_Ile->font();
    f.setBold(bold);
    Label_Ile->setFont(f);
}

// ---------------------------------------------------------------- opening and closing

void TForm_Notatniczek::FormCreate() {
    // Cuts the window to 408 wide, which leaves the hidden controls at x 420 outside it.
    setFixedSize(408, 335);
    plat::CentreWindow(this);
    // The data file lives in the program folder, alongside the notes and foto folders that
    // FormShow creates.
    PlikDanych = plat::seam().ProgramFolder() + QStringLiteral("Kestrova.data");
    // Cleared first, so a missing file leaves an empty notebook rather than earlier contents.
    SH_Data.Clear();
    if (QFileInfo::exists(PlikDanych)) SH_Data.Wczytaj(PlikDanych);
    // Also when the file has gone since the last opening: a position kept
    // from then points at no record.
    Biezacy = -1;
    FindDialog1->move(x() - 8, y() + 288);
}

void TForm_Notatniczek::FormShow() {
    const QString folder = plat::seam().ProgramFolder();
    // mkpath's result is not used; the folder's existence after the attempt decides whether the
    // program goes on.
    QDir().mkpath(folder + QStringLiteral("notes"));
    QDir().mkpath(folder + QStringLiteral("foto"));
    if (!plat::DirectoryExists(folder + QStringLiteral("notes"))) {
        plat::MessageBox(
            this,
            QStringLiteral("Przekopiuj program na twardy dysk !\rProgram nie może być uruchomiony z sieci, "
                           "CD-ROMu czy z dyskietki.\r"),
            QStringLiteral("Informacja"), plat::MB_OK | plat::MB_ICONEXCLAMATION);
        plat::Application::Terminate();
    }
    UstawFormatDaty();
    Imieniny();
    // In an empty notebook Biezacy stays -1 from FormCreate, and only the info line is refreshed.
    if (SH_Data.Count() == 0) {
        Label_Info_Pokaz();
    } else {
        // Without settings the first record is shown.
        Biezacy = Ustawienia ? Ustawienia->OstatniaPozycja : 0;
        // A position from a file changed by hand may be past the end.
        if (Biezacy < 0 || Biezacy >= SH_Data.Count()) Biezacy = 0;
        Dane_Czytaj(Biezacy);
        Buduj_Combo();
    }
    // The print menu's ticks come from the settings, and FormClose writes them back.
    if (Ustawienia) {
        druk_sluz->setChecked(Ustawienia->DrukujSluzbowe);
        druk_osob->setChecked(Ustawienia->DrukujOsobiste);
        druk_komorka->setChecked(Ustawienia->DrukujKomorke);
        druk_email->setChecked(Ustawienia->DrukujEmail);
        druk_10->setChecked(Ustawienia->Drukuj10Kopii);
    }
    ToolWindowShown();
    ComboBox_Nazwa->setFocus();
}

void TForm_Notatniczek::FormClose() {
    // This may ask to save, and it throws when that save fails. Nothing below then runs, and
    // closeEvent keeps the window open.
    ChangeCheck();
    if (Ustawienia) {
        Ustawienia->DrukujSluzbowe = druk_sluz->isChecked();
        Ustawienia->DrukujOsobiste = druk_osob->isChecked();
        Ustawienia->DrukujKomorke = druk_komorka->isChecked();
        Ustawienia->DrukujEmail = druk_email->isChecked();
        Ustawienia->Drukuj10Kopii = druk_10->isChecked();
        // The position is kept even when it is -1; FormShow's range check then opens at the first
        // record.
        Ustawienia->OstatniaPozycja = Biezacy;
        // A settings file that cannot be written must not keep the window open.
        plat::Guarded([] { Ustawienia->INIZapisz(TUstawienia::PlikUstawien()); });
    }
    ToolWindowClosed(Form_Notatniczek);
}

void TForm_Notatniczek::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // FormShow runs only at the first showing; later show events leave the controls as they are.
    if (pokazany_) return;
    pokazany_ = true;
    plat::Guarded([this] { FormShow(); });
}

void TForm_Notatniczek::closeEvent(QCloseEvent* e) {
    // A save asked for on closing that fails keeps the window and its
    // changes.
    bool zamknij = false;
    // zamknij becomes true only when FormClose returns without an exception.
    plat::Guarded([&] {
        FormClose();
        zamknij = true;
    });
    if (zamknij) e->accept();
    else e->ignore();
}

bool TForm_Notatniczek::eventFilter(QObject* watched, QEvent* e) {
    // When klawiszFiltr returns true, the event is taken and goes no further.
    if (klawiszFiltr(watched, e)) return true;
    if (e->type() == QEvent::FocusOut && (watched == Edit_DomKod || watched == Edit_PracaKod)) {
        // Leaving the edit for another control, not the window losing focus.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == Edit_DomKod) plat::Guarded([this] { Edit_DomKodExit(); });
            else plat::Guarded([this] { Edit_PracaKodExit(); });
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- records and controls

void TForm_Notatniczek::Dane_Czytaj(int i) {
    // i must be a valid index, since at() throws for any other.
    const RekordKontaktu r = RekordKontaktu::Czytaj(SH_Data.Strings.at(static_cast<size_t>(i)));
    for (int f = 0; f < nota::LiczbaPol; ++f) {
        ustawTekstPola(f, plat::fromCp1250(r.pola[static_cast<size_t>(f)]));
        if (f == nota::Nazwa) NazwaWczytana = przytnij(ComboBox_Nazwa->Text());
        // Called directly so the Biorytmy button always follows the date just read.
        if (f == nota::Urodziny) Edit_UrodzinyChange();
    }
    // The photo and notes paths both come from the identifier just placed in Edit_ID.
    const QString folder = plat::seam().ProgramFolder();
    PlikZdjecia = nota::SciezkaZdjecia(folder, Edit_ID->text());
    pokazZdjecie();
    // A notes file that cannot be opened is kept and reported only after every control is filled,
    // so the message stands over a complete record.
    std::optional<plat::EFOpenError> bladNotatek;
    std::optional<std::vector<plat::Bytes>> notatki;
    try {
        notatki = nota::CzytajNotatki(nota::SciezkaNotatek(folder, Edit_ID->text()));
    } catch (const plat::EFOpenError& e) {
        bladNotatek = e;
    }
    notatkiNieczytelne_ = bladNotatek.has_value();
    // Read-only notes stop edits that Dane_Zapisz would not write, since it leaves an unreadable
    // notes file alone.
    Memo_Notatki->setReadOnly(notatkiNieczytelne_);
    if (notatki) {
        QStringList lines;
        for (const plat::Bytes& l : *notatki) lines << plat::fromCp1250(l);
        // The notes lines are joined with \n, the same break that Text produces and Dane_Zapisz
        // splits on.
        Memo_Notatki->setPlainText(lines.join(QLatin1Char('\n')));
    } else {
        Memo_Notatki->clear();
    }
    // Each setText above fired its change handler, setting Tag and bolding the counter. The record
    // as read counts as unchanged, so both are reset.
    Tag = 0;
    pogrubIle(false);
    pokazIle();
    Label_Info_Pokaz();
    if (bladNotatek) plat::Application::ShowException(*bladNotatek);
}

// Builds a line from the controls and appends it to SH_Data without removing anything.
// Button_ZapiszClick then moves it into the old line's place, and Button_DodajClick keeps it as
// the new last record.
void TForm_Notatniczek::Dane_Zapisz() {
    RekordKontaktu r;
    for (int f = 0; f < nota::LiczbaPol; ++f) {
        // Each field is encoded to code page 1250 from what its control shows.
        r.pola[static_cast<size_t>(f)] = plat::toCp1250(TekstPola(f));
        if (f == nota::Nazwa) NazwaWczytana = przytnij(ComboBox_Nazwa->Text());
    }
    // Linia trims and pads each field, so a value longer than its width is cut to it.
    const plat::Bytes line = r.Linia();
    // The notes file first: when it cannot be written, no line is added.
    // Every line of the memo, an empty last one included, so that notes
    // read from a file are written back as they were.
    std::vector<plat::Bytes> notatki;
    const QString memo = Memo_Notatki->Text();
    // An empty memo writes an empty notes list. "a\n" splits into "a" and "", which keeps the
    // final line break.
    if (!memo.isEmpty())
        for (const QString& l : memo.split(QLatin1Char('\n'))) notatki.push_back(plat::toCp1250(l));
    const QString sciezka = nota::SciezkaNotatek(plat::seam().ProgramFolder(), Edit_ID->text());
    if (notatkiNieczytelne_) {
        // The notes file could not be read, so it is left as it is.
    } else if (sciezka.isEmpty()) {
        // The record is saved all the same; typed notes have nowhere to go.
        plat::Guarded([&] { nota::ZapiszNotatki(sciezka, notatki); });
    } else {
        nota::ZapiszNotatki(sciezka, notatki);
    }
    SH_Data.Strings.push_back(line);
    Buduj_Combo();
}

void TForm_Notatniczek::Dane_Zeruj() {
    // zerowanie_ silences Change's message while the cleared edits fire their change signals in an
    // empty notebook.
    zerowanie_ = true;
    for (int f = 0; f < nota::LiczbaPol; ++f) ustawTekstPola(f, QString());
    Memo_Notatki->clear();
    notatkiNieczytelne_ = false;
    Memo_Notatki->setReadOnly(false);
    usunZdjecie();
    zerowanie_ = false;
    // -1 means no record is shown; callers that keep a position set it again afterwards.
    Biezacy = -1;
}

void TForm_Notatniczek::Buduj_Combo() {
    // Save and delete are enabled only when there is at least one record.
    const bool sa = SH_Data.Count() > 0;
    Button_Zapisz->setEnabled(sa);
    Button_Kasuj->setEnabled(sa);
    // Refilling the list keeps the typed text.
    const QString text = ComboBox_Nazwa->Text();
    modelNazw_->Odswiez();
    ComboBox_Nazwa->SetText(text);
    pokazIle();
}

void TForm_Notatniczek::Sortowanie() {
    // Biezacy is passed by reference, so it follows the shown record to its sorted place.
    nota::Sortowanie(SH_Data.Strings, Biezacy);
    Buduj_Combo();
}

int TForm_Notatniczek::PorowZmienPL(unsigned char c) { return nota::PorowZmienPL(c); }

int TForm_Notatniczek::PorownaniePL(const plat::Bytes& a, const plat::Bytes& b) { return nota::PorownaniePL(a, b); }

// ---------------------------------------------------------------- name box and navigation

void TForm_Notatniczek::ComboBox_NazwaChange() {
    // Returns while the list is open, so moving through the entries does not load each record.
    if (ComboBox_Nazwa->DroppedDown()) return;
    const int k = ComboBox_Nazwa->ItemIndex();
    // A pick of another record in range loads it. Picking the shown record, or typing, only
    // compares the trimmed text with NazwaWczytana and marks a change when they differ.
    if (k >= 0 && k != Biezacy && k < SH_Data.Count()) {
        Biezacy = k;
        Dane_Czytaj(k);
        // Dane_Czytaj set the name through SetText, which cleared the selected entry, so the entry
        // is selected again.
        ComboBox_Nazwa->SetItemIndex(Biezacy);
    } else if (przytnij(ComboBox_Nazwa->Text()) != NazwaWczytana) {
        Change();
    }
}

void TForm_Notatniczek::ComboBox_NazwaDropDown() {
    // In an empty notebook the list opens empty, and the beep signals that there is nothing to
    // pick.
    if (SH_Data.Count() == 0) plat::MessageBeep(plat::MB_ICONEXCLAMATION);
}

void TForm_Notatniczek::BitBtn1Click() {
    // Acts only from the second record on; at the first record, or with none shown (-1), it beeps.
    if (Biezacy > 0) {
        ChangeCheck();
        Biezacy = 0;
        Dane_Czytaj(Biezacy);
    } else {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
    }
}

void TForm_Notatniczek::BitBtn2Click() {
    if (Biezacy > 0) {
        ChangeCheck();
        // A save may have moved the contact to the first place.
        if (Biezacy > 0) {
            Biezacy = Biezacy - 1;
            Dane_Czytaj(Biezacy);
            return;
        }
    }
    plat::MessageBeep(plat::MB_ICONEXCLAMATION);
}

void TForm_Notatniczek::BitBtn3Click() {
    // This also works from -1 with records present: the next record is then the first.
    if (SH_Data.Count() > 0 && Biezacy < SH_Data.Count() - 1) {
        ChangeCheck();
        // Checked again, because the save in ChangeCheck re-sorts and the record may now be the
        // last one.
        if (Biezacy < SH_Data.Count() - 1) {
            Biezacy = Biezacy + 1;
            Dane_Czytaj(Biezacy);
            return;
        }
    }
    plat::MessageBeep(plat::MB_ICONEXCLAMATION);
}

void TForm_Notatniczek::BitBtn4Click() {
    // With no record shown (-1) and records present, it goes to the last one.
    if (SH_Data.Count() > 0 && Biezacy < SH_Data.Count() - 1) {
        ChangeCheck();
        Biezacy = SH_Data.Count() - 1;
        Dane_Czytaj(Biezacy);
    } else {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
    }
}

// ---------------------------------------------------------------- change tracking

void TForm_Notatniczek::Change() {
    // With records present, an edit marks the shown record as changed. In an empty notebook it
    // only explains that a new contact must be added first, unless Dane_Zeruj is clearing the
    // edits.
    if (SH_Data.Count() > 0) Tag = 1;
    else if (!zerowanie_)
        plat::MessageBox(this, QStringLiteral("Użyj przycisku nowy, aby wprowadzić kontakt!"),
                         QStringLiteral("Informacja!"), plat::MB_OK | plat::MB_ICONINFORMATION);
    pogrubIle(true);
    Label_Info_Pokaz();
}

void TForm_Notatniczek::Edit_UrodzinyChange() {
    // Unlike Change, this marks the record changed even in an empty notebook.
    Tag = 1;
    pogrubIle(true);
    // TekstNaDate gives -1.0 when the text is not a date, so only a date enables Biorytmy.
    Button_Biorytmy->setEnabled(TekstNaDate(Edit_Urodziny->text()) != -1.0);
}

void TForm_Notatniczek::ChangeCheck() {
    // Acts only when an edit was made and there is a record to save it into.
    if (Tag != 1) return;
    if (SH_Data.Count() == 0) return;
    if (plat::MessageBox(this, QStringLiteral("Dane zostały zmienione!\rChcesz zapisać bieżący kontakt?"),
                         QStringLiteral("Ostrzeżenie!"), plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
        Button_ZapiszClick();
    // Reset after either answer, so No drops the edits. If the save throws, this line is not
    // reached and Tag stays 1.
    Tag = 0;
}

// ---------------------------------------------------------------- commands

void TForm_Notatniczek::Button_ZapiszClick() {
    // A blank or all-space name is refused with a message, and nothing is saved.
    if (przytnij(ComboBox_Nazwa->Text()).isEmpty()) {
        plat::MessageBox(this, QStringLiteral("Nie wprowadzono nazwiska"), QStringLiteral("Wyjaśnienie"),
                         plat::MB_OK | plat::MB_ICONEXCLAMATION);
    } else if (Biezacy < 0 || Biezacy >= SH_Data.Count()) {
        // No contact is shown (an empty notebook, or a new one that failed):
        // nothing to replace.
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
    } else {
        // Example with 5 records and k = 2: Dane_Zapisz appends the new line as the sixth, the
        // swap puts it at place 2 and the old line last, and pop_back drops the old one, leaving
        // 5. If Dane_Zapisz throws, no line was appended and the old line stays.
        const int k = Biezacy;
        Dane_Zapisz();
        std::swap(SH_Data.Strings[static_cast<size_t>(k)], SH_Data.Strings.back());
        SH_Data.Strings.pop_back();
        Sortowanie();
        // The file is written after the sort, so it holds the lines in name order. Tag is cleared
        // only once this write has returned.
        SH_Data.Zapisz(PlikDanych);
        Buduj_Combo();
        Tag = 0;
        pogrubIle(false);
    }
    pokazIle();
    Label_Info_Pokaz();
}

void TForm_Notatniczek::Button_DodajClick() {
    // Asks about unsaved edits to the shown record before the controls are cleared.
    ChangeCheck();
    Dane_Zeruj();
    // The placeholder is set before Dane_Zapisz, so the new line is never stored with a blank
    // name.
    ComboBox_Nazwa->SetText(nazwaZastepcza());
    // An identifier whose photo or notes file is still there is not free.
    const QString folder = plat::seam().ProgramFolder();
    Edit_ID->setText(plat::fromCp1250(SH_Data.NowyIdentyfikator(
        [&](const plat::Bytes& id) { return nota::PlikiPozostaly(folder, plat::fromCp1250(id)); })));
    // The new record is appended unsorted as the last line, and Biezacy then points at it. It
    // takes its sorted place at its first save.
    Dane_Zapisz();
    Biezacy = SH_Data.Count() - 1;
    SH_Data.Zapisz(PlikDanych);
    // Read back from the stored line, so the controls show the trimmed, width-cut values and Tag
    // is reset.
    Dane_Czytaj(Biezacy);
    Buduj_Combo();
    ComboBox_Nazwa->setFocus();
    // The placeholder name is selected, so the first typed character replaces it.
    ComboBox_Nazwa->lineEdit()->selectAll();
}

void TForm_Notatniczek::Button_KasujClick() {
    // An empty notebook gets an explanation; a notebook with no record shown only beeps.
    if (SH_Data.Count() == 0) {
        plat::MessageBox(this, QStringLiteral("Nie wprowadzono żadnych kontaktów!"), QStringLiteral("Wyjaśnienie"),
                         plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    if (Biezacy < 0 || Biezacy >= SH_Data.Count()) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        return;
    }
    if (plat::MessageBox(this, QStringLiteral("Chcesz skasować bieżący kontakt?"), QStringLiteral("Ostrzeżenie!"),
                         plat::MB_OKCANCEL | plat::MB_ICONSTOP | plat::MB_DEFBUTTON2) != plat::IDOK)
        return;
    // The file without the line first: when it cannot be written, the
    // contact, its photo and its notes all stay.
    SH_Data.UsunIZapisz(Biezacy, PlikDanych);
    const QString folder = plat::seam().ProgramFolder();
    usunZdjecie();
    // A file that stays would come back with the next contact given this
    // identifier: the failure is reported once the window is in order.
    QStringList bledy;
    // A file counts as failed only when it exists and DeleteFile refuses. An empty path or a
    // missing file is passed over, and the text of each failure is collected.
    auto usun = [&bledy](const QString& plik) {
        QString powod;
        if (!plik.isEmpty() && plat::PathExists(plik) && !plat::DeleteFile(plik, &powod))
            bledy << plat::CannotDeleteText(plik, powod);
    };
    usun(nota::SciezkaZdjecia(folder, Edit_ID->text()));
    // The record's photo is gone, so the photo menu's edit, refresh and delete items are disabled.
    pm_edytuj->setEnabled(false);
    pm_odswiez->setEnabled(false);
    pm_usun->setEnabled(false);
    usun(nota::SciezkaNotatek(folder, Edit_ID->text()));

    // When the deleted record was the last one, the previous one is shown. With 3 records and
    // Biezacy 2, two remain and Biezacy becomes 1. Deleting the only record leaves -1 and nothing
    // to read.
    if (Biezacy == SH_Data.Count()) Biezacy = Biezacy - 1;
    // Dane_Zeruj sets Biezacy to -1, so the position is saved around it.
    const int b = Biezacy;
    Dane_Zeruj();
    Biezacy = b;
    if (SH_Data.Count() > 0) Dane_Czytaj(Biezacy);
    Buduj_Combo();
    // Thrown last, after the window shows the next record, so the failed deletions are reported
    // over a consistent window.
    if (!bledy.isEmpty()) throw plat::EFCreateError(bledy.join(QLatin1Char('\n')));
}

void TForm_Notatniczek::Button_ZamknijClick() {
    // Asks here, so the FormClose run by closeEvent finds Tag already reset and does not ask a
    // second time.
    ChangeCheck();
    close();
}

void TForm_Notatniczek::Label_Info_Pokaz() {
    const QString pseudo = przytnij(Edit_Pseudo->text());
    const QString firma = przytnij(Edit_Firma->text());
    QString info = pseudo;
    // A comma goes only between two nonempty parts: "X" and "Y" give "X, Y", and either alone
    // shows by itself.
    if (!pseudo.isEmpty() && !firma.isEmpty()) info += QStringLiteral(", ");
    info += firma;
    Label_Info->setText(info);
}

void TForm_Notatniczek::kodExit(QLineEdit* edit) {
    const QString t = edit->text();
    // Five characters take the two-dash-three form, so "12345" becomes "12-345". Anything still
    // shorter than 6, an empty edit included, beeps.
    if (t.size() == 5) edit->setText(t.left(2) + QLatin1Char('-') + t.right(3));
    if (edit->text().size() < 6) plat::MessageBeep(plat::MB_ICONEXCLAMATION);
}

void TForm_Notatniczek::Edit_DomKodExit() { kodExit(Edit_DomKod); }

void TForm_Notatniczek::Edit_PracaKodExit() { kodExit(Edit_PracaKod); }
