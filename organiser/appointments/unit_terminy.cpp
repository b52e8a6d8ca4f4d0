/*
 * The appointments window lists coming appointments and edits the appointment file Kestrova.term.
 * On creation it adds anniversaries found in the contacts file Kestrova.data to the list and fills
 * the person box, then reads the appointment file through SH_Terminy, whose Linie holds the lines
 * written back on each save. Each item read from the file or added by the user keeps its line
 * under RolaLinii, by which it is found in Linie again. Selecting an item copies it into the entry
 * fields; editing them sets a bold New/Save button, which stands for unsaved data. Saving or
 * deleting changes Linie and the list together and writes the whole file.
 */
#include "unit_terminy.h"

#include "application.h"
#include "contacts/dane_kontaktow.h"
#include "exceptions.h"
#include "files.h"
#include "rocznice.h"
#include "seam.h"
#include "shell/pictures.h"
#include "shell/unit_kalend.h"
#include "shell/toolwindows.h"
#include "shell/unit_shared.h"
#include "shell/ustawienia.h"
#include "trim.h"
#include "placewindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

// Set by TerminyCzytaj and written to by TerminyZapisz.
QString PlikTerminow;

namespace {

using plat::Bytes;
using plat::fromCp1250;
using plat::toCp1250;

// Column 0 data role holding the item's file line as bytes; anniversary items carry none.
constexpr int RolaLinii = Qt::UserRole;

// A list item sorts by the window's compare rule.
class ElementTerminu : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares the date and person columns, in cp1250, by PorownajTerminy; sortItems in
    // SortujListe orders by this.
    bool operator<(const QTreeWidgetItem& other) const override {
        return terminy::PorownajTerminy(toCp1250(text(0)), toCp1250(text(1)), toCp1250(other.text(0)),
                                        toCp1250(other.text(1))) < 0;
    }
};

QString przytnij(const QString& s) { return plat::Trim(s); }

// A small calendar sheet for the date button.
QIcon rysujKalendarz() {
    // A 16 by 16 white sheet with a red top band and a grid of 12 dots, rows at y 8, 10 and 12 and
    // columns at x 3, 6, 9 and 12.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(64, 64, 64));
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 13, 12);
    g.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    g.setPen(QColor(96, 96, 96));
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3) g.drawPoint(x, y);
    return QIcon(p);
}

QIcon obrazekKalendarza() { return pictures::Shared<rysujKalendarz>(); }

} // namespace

TForm_Terminy::TForm_Terminy(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose); // the window frees itself when closed
    setWindowTitle(QStringLiteral("Kestrova - Terminy"));
    buildControls();
    // An error ends the creation at that point; the window exists all the same.
    plat::Guarded([this] { FormCreate(); });
}

TForm_Terminy::~TForm_Terminy() {
    if (Form_Terminy == this) Form_Terminy = nullptr;
}

void TForm_Terminy::buildControls() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(512, 313);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setGeometry(0, 0, 512, 211);
    // Replaced by today's date at the end of FormCreate.
    Label_Witam = new QLabel(QStringLiteral("01.01.1999"), GroupBox2);
    Label_Witam->setObjectName(QStringLiteral("Label_Witam"));
    QFont bold = f;
    bold.setBold(true);
    Label_Witam->setFont(bold);
    Label_Witam->setGeometry(10, 10, 70, 16);
    Label2 = new QLabel(QStringLiteral("Lista przyszłych terminów"), GroupBox2);
    Label2->setGeometry(84, 10, 300, 16);
    Panel1 = new QWidget(GroupBox2);
    Panel1->setGeometry(8, 30, 496, 173);

    ListView1 = new QTreeWidget(Panel1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(0, 0, 496, 173);
    ListView1->setColumnCount(4);
    ListView1->setHeaderLabels(
        {QStringLiteral("Data"), QStringLiteral("Osoba"), QStringLiteral("Miejsce"), QStringLiteral("Opis")});
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list is ordered only by SortujListe; the headers cannot be clicked or moved.
    ListView1->setSortingEnabled(false);
    QHeaderView* header = ListView1->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    // The four fixed widths add up to 488 of the panel's 496.
    const int widths[] = {66, 140, 80, 202};
    for (int c = 0; c < 4; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        ListView1->setColumnWidth(c, widths[c]);
    }

    GroupBox1 = new QGroupBox(QStringLiteral("Informacje o terminie"), this);
    GroupBox1->setGeometry(0, 211, 512, 102);
    auto label = [this](const QString& text, int x, int y) {
        auto* l = new QLabel(text, GroupBox1);
        l->setGeometry(x, y, 120, 14);
        return l;
    };
    label(QStringLiteral("Data"), 8, 18);
    eData = new QLineEdit(GroupBox1);
    eData->setObjectName(QStringLiteral("eData"));
    eData->setGeometry(8, 32, 74, 21);
    eData->setMaxLength(terminy::SzerData);
    SB_Urodziny = new QToolButton(GroupBox1);
    SB_Urodziny->setObjectName(QStringLiteral("SB_Urodziny"));
    SB_Urodziny->setGeometry(84, 31, 23, 23);
    SB_Urodziny->setAutoRaise(true);
    // The date button takes no focus and so stays out of the tab order.
    SB_Urodziny->setFocusPolicy(Qt::NoFocus);
    SB_Urodziny->setIcon(obrazekKalendarza());
    label(QStringLiteral("Opis"), 114, 18);
    eOpis = new QLineEdit(GroupBox1);
    eOpis->setObjectName(QStringLiteral("eOpis"));
    eOpis->setGeometry(114, 32, 390, 21);
    eOpis->setMaxLength(terminy::SzerOpis);
    label(QStringLiteral("Osoba"), 8, 56);
    cbOsoba = new QComboBox(GroupBox1);
    cbOsoba->setObjectName(QStringLiteral("cbOsoba"));
    cbOsoba->setGeometry(8, 70, 180, 21);
    cbOsoba->setEditable(true);
    // Typed names are not added to the list of people.
    cbOsoba->setInsertPolicy(QComboBox::NoInsert);
    cbOsoba->lineEdit()->setMaxLength(terminy::SzerOsoba);
    label(QStringLiteral("Miejsce"), 194, 56);
    eMiejsce = new QLineEdit(GroupBox1);
    eMiejsce->setObjectName(QStringLiteral("eMiejsce"));
    eMiejsce->setGeometry(194, 70, 140, 21);
    eMiejsce->setMaxLength(terminy::SzerMiejsce);
    bDodaj = new QPushButton(QStringLiteral("&Nowy"), GroupBox1);
    bDodaj->setObjectName(QStringLiteral("bDodaj"));
    bDodaj->setGeometry(342, 68, 52, 25);
    // New and Delete start disabled; a valid date or the selection of a stored item enables them.
    bDodaj->setEnabled(false);
    bKasuj = new QPushButton(QStringLiteral("&Usuń"), GroupBox1);
    bKasuj->setObjectName(QStringLiteral("bKasuj"));
    bKasuj->setGeometry(398, 68, 52, 25);
    bKasuj->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral("&Zamknij"), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(454, 68, 52, 25);
    for (QPushButton* b : {bDodaj, bKasuj, Button1}) b->setAutoDefault(false);

    setTabOrder(ListView1, eData);
    setTabOrder(eData, eOpis);
    setTabOrder(eOpis, cbOsoba);
    setTabOrder(cbOsoba, eMiejsce);
    setTabOrder(eMiejsce, bDodaj);
    setTabOrder(bDodaj, bKasuj);
    setTabOrder(bKasuj, Button1);

    // One handler for all four fields: every edit works out again whether the button is enabled
    // and bold.
    auto zmiana = plat::Handler([this](const QString&) { cbOsobaChange(); });
    connect(eData, &QLineEdit::textChanged, this, zmiana);
    connect(eOpis, &QLineEdit::textChanged, this, zmiana);
    connect(cbOsoba, &QComboBox::editTextChanged, this, zmiana);
    connect(eMiejsce, &QLineEdit::textChanged, this, zmiana);
    connect(bDodaj, &QPushButton::clicked, this, plat::Handler([this] { bDodajClick(); }));
    connect(bKasuj, &QPushButton::clicked, this, plat::Handler([this] { bKasujClick(); }));
    connect(Button1, &QPushButton::clicked, this, plat::Handler([this] { Button1Click(); }));
    connect(SB_Urodziny, &QToolButton::clicked, this, plat::Handler([this] { SB_UrodzinyClick(); }));

    // The list reports a lost selection before a new one, as one event each.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, plat::Handler([this] {
                // Mute while usunElement deletes an item and clears the selection.
                if (wewnetrznaZmiana_) return;
                QTreeWidgetItem* teraz = wybrany();
                // poprzedni_ is the item last reported as selected: the old one is reported as
                // lost first, then the new one; the same item again reports nothing.
                QTreeWidgetItem* wczesniej = poprzedni_;
                poprzedni_ = teraz;
                if (wczesniej && wczesniej != teraz) ListView1SelectItem(wczesniej, false);
                if (teraz && teraz != wczesniej) ListView1SelectItem(teraz, true);
            }));

    // Key presses in every one of these controls reach ListView1KeyDown.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ListView1, eData, eOpis, cbOsoba, eMiejsce, bDodaj, bKasuj, Button1})
        w->installEventFilter(this);
}

// The range setting, 3 without settings.
int TForm_Terminy::zakres() const { return Ustawienia ? Ustawienia->ZakresTerminow : 3; }

QTreeWidgetItem* TForm_Terminy::wybrany() const {
    const QList<QTreeWidgetItem*> s = ListView1->selectedItems();
    // With single selection the first selected item is the only one.
    return s.isEmpty() ? nullptr : s.front();
}

// The bold font of bDodaj is the unsaved-data flag read by CzyZmienione and by Ctrl+S.
void TForm_Terminy::ustawPogrubienie(bool bold) {
    QFont f = bDodaj->font();
    f.setBold(bold);
    bDodaj->setFont(f);
}

QTreeWidgetItem* TForm_Terminy::dodajElement(const QString& data, const QString& osoba, const QString& miejsce,
                                             const QString& opis, const Bytes& linia) {
    // An ElementTerminu so that sorting uses the window's rule; an item given an empty line stores
    // none.
    auto* item = new ElementTerminu(ListView1, QStringList{data, osoba, miejsce, opis});
    if (!linia.empty()) item->setData(0, RolaLinii, QByteArray(linia.data(), static_cast<qsizetype>(linia.size())));
    return item;
}

// Losing the selection first disables Delete and puts New back on the button; deletion and
// clearing then run muted so the selection handler stays out.
void TForm_Terminy::usunElement(QTreeWidgetItem* item) {
    // Going away counts as losing the selection.
    if (item == poprzedni_) {
        poprzedni_ = nullptr;
        ListView1SelectItem(item, false);
    }
    wewnetrznaZmiana_ = true;
    delete item;
    ListView1->clearSelection();
    ListView1->setCurrentItem(nullptr);
    wewnetrznaZmiana_ = false;
}

Bytes TForm_Terminy::LiniaElementu(const QTreeWidgetItem* item) {
    // An empty line for no item or for an item without a stored line.
    if (!item) return {};
    const QByteArray a = item->data(0, RolaLinii).toByteArray();
    return Bytes(a.constData(), static_cast<size_t>(a.size()));
}

Bytes TForm_Terminy::LiniaWpisu() const {
    // The line's fields go in the order date, person, place, description, though the description
    // box stands second on screen.
    return terminy::ZbudujLinie({toCp1250(eData->text()), toCp1250(cbOsoba->currentText()), toCp1250(eMiejsce->text()),
                                 toCp1250(eOpis->text())});
}

// ------------------------------------------------------------ creation

void TForm_Terminy::FormCreate() {
    PlikDanych = plat::seam().ProgramFolder() + QStringLiteral("Kestrova.data");
    const QString plikDanych = PlikDanych;
    // Linie starts empty before either file is read.
    SH_Terminy.Linie.clear();
    if (plat::PathExists(plikDanych)) {
        // An unreadable contacts file must not keep the appointments from
        // being read, or the next save would replace them.
        plat::Guarded([&] {
            plat::LineList kontakty;
            QString powod;
            if (!kontakty.LoadFromFile(plikDanych, &powod))
                throw plat::EFOpenError(plat::CannotOpenText(plikDanych, powod));
            // Anniversaries within the range from today; their entries carry no line, so selecting
            // one leaves Delete disabled.
            const terminy::Rocznice r = terminy::SzukajRocznic(kontakty.lines, zakres(), plat::Date());
            for (const Bytes& osoba : r.Osoby) cbOsoba->addItem(fromCp1250(osoba));
            for (const terminy::Termin& t : r.Wpisy)
                dodajElement(fromCp1250(t.data), fromCp1250(t.osoba), fromCp1250(t.miejsce), fromCp1250(t.opis), {});
        });
        // Filling the box must not put a name into the entry.
        cbOsoba->setCurrentIndex(-1);
        cbOsoba->clearEditText();
    }
    // Reading comes before sorting, and the date format and today's date label follow.
    TerminyCzytaj();
    SortujListe();
    UstawFormatDaty();
    Label_Witam->setText(plat::DateToStr(plat::Date()));
}

void TForm_Terminy::TerminyCzytaj() {
    PlikTerminow = plat::seam().ProgramFolder() + QStringLiteral("Kestrova.term");
    // Called for each line kept, adding an item that carries its own line.
    SH_Terminy.Czytaj(PlikTerminow, zakres(), plat::Date(), [this](const Bytes& linia, const terminy::Termin& t) {
        dodajElement(fromCp1250(t.data), fromCp1250(t.osoba), fromCp1250(t.miejsce), fromCp1250(t.opis), linia);
    });
}

void TForm_Terminy::TerminyZapisz() { SH_Terminy.Zapisz(PlikTerminow); }

// The same rule as ElementTerminu's operator<.
int TForm_Terminy::ListView1Compare(QTreeWidgetItem* item1, QTreeWidgetItem* item2) const {
    return terminy::PorownajTerminy(toCp1250(item1->text(0)), toCp1250(item1->text(1)), toCp1250(item2->text(0)),
                                    toCp1250(item2->text(1)));
}

void TForm_Terminy::SortujListe() { ListView1->sortItems(0, Qt::AscendingOrder); }

// ------------------------------------------------------------ entry

void TForm_Terminy::bDodajClick() {
    // A line of blanks only is refused with a beep. A selected item whose line is found in Linie
    // is removed along with that line, so Save replaces it; otherwise a new appointment is added
    // beside it. The fields are read and cleared, the new item and line are added, and the file is
    // written.
    const Bytes linia = LiniaWpisu();
    if (terminy::Przytnij(linia).empty()) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        return;
    }
    if (QTreeWidgetItem* item = wybrany()) {
        const Bytes stara = LiniaElementu(item);
        const int i = stara.empty() ? -1 : Pozycja(stara);
        if (i >= 0) {
            SH_Terminy.Linie.erase(SH_Terminy.Linie.begin() + i);
            usunElement(item);
        }
    }
    // Each value is taken before its field is cleared; each clear runs cbOsobaChange again.
    const QString data = eData->text();
    eData->clear();
    const QString osoba = cbOsoba->currentText();
    cbOsoba->setCurrentIndex(-1);
    cbOsoba->clearEditText();
    const QString miejsce = eMiejsce->text();
    eMiejsce->clear();
    const QString opis = eOpis->text();
    eOpis->clear();
    dodajElement(data, osoba, miejsce, opis, linia);
    SH_Terminy.Linie.push_back(linia);
    // Puts the button back to New, not bold, and sorts the list, whether the write succeeds or
    // throws.
    auto koniec = [this] {
        bDodaj->setText(QStringLiteral("&Nowy"));
        ustawPogrubienie(false);
        SortujListe();
    };
    // A failed write keeps the change in memory; the list is put in order all the same.
    try {
        TerminyZapisz();
    } catch (...) {
        koniec();
        throw;
    }
    koniec();
}

void TForm_Terminy::bKasujClick() {
    // Needs a selected item, or beeps.
    QTreeWidgetItem* item = wybrany();
    if (!item) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        return;
    }
    const Bytes linia = LiniaElementu(item);
    const QString tekst = QStringLiteral("Chcesz usunąć termin ") + item->text(0) + QLatin1Char('\n') + item->text(1) +
                          QStringLiteral(" - ") + item->text(2) + QLatin1Char('\n') + item->text(3);
    // Cancel is the default button; after OK the line leaves Linie if found, and the item leaves
    // the list even without a line.
    if (plat::MessageBox(this, tekst, QStringLiteral("Ostrzeżenie!"),
                         plat::MB_OKCANCEL | plat::MB_ICONSTOP | plat::MB_DEFBUTTON2) == plat::IDOK) {
        const int i = linia.empty() ? -1 : Pozycja(linia);
        if (i >= 0) SH_Terminy.Linie.erase(SH_Terminy.Linie.begin() + i);
        usunElement(item);
    }
    // Also after Cancel: the lines the reading dropped leave the file.
    TerminyZapisz();
}

void TForm_Terminy::CzyZmienione() {
    // Asks only when the button is bold, and Yes saves through bDodajClick.
    if (!bDodaj->font().bold()) return;
    const QString tekst = QStringLiteral("Dane terminu zostały zmienione!\nChcesz zapisać bieżący termin?");
    if (plat::MessageBox(this, tekst, QStringLiteral("Ostrzeżenie!"), plat::MB_YESNO | plat::MB_ICONQUESTION) ==
        plat::IDYES)
        bDodajClick();
}

void TForm_Terminy::ListView1SelectItem(QTreeWidgetItem* item, bool selected) {
    // Copying the item into the fields runs cbOsobaChange, which can bold the button; the closing
    // ustawPogrubienie(false) keeps a freshly shown item from counting as unsaved.
    if (selected) {
        eData->setText(item->text(0));
        cbOsoba->setEditText(item->text(1));
        eMiejsce->setText(item->text(2));
        eOpis->setText(item->text(3));
        bDodaj->setText(QStringLiteral("&Zapisz"));
    }
    // The item's own stored line: fields typed with blanks around them, or a
    // line of another length, are still found.
    const Bytes linia = LiniaElementu(item);
    // Delete and Save are enabled only for a selected item whose line is in Linie; otherwise Save
    // keeps the state cbOsobaChange gave it, and a lost selection leaves the fields' text in
    // place.
    if (selected && !linia.empty() && Pozycja(linia) >= 0) {
        bKasuj->setEnabled(true);
        bDodaj->setEnabled(true);
        bDodaj->setText(QStringLiteral("&Zapisz"));
    } else {
        bKasuj->setEnabled(false);
        bDodaj->setText(QStringLiteral("&Nowy"));
    }
    ustawPogrubienie(false);
}

void TForm_Terminy::cbOsobaChange() {
    // TekstNaDate gives -1.0 for text that is no date; Save needs a valid date, and bold needs
    // that and some non-blank field.
    const bool data = TekstNaDate(eData->text()) != -1.0;
    bDodaj->setEnabled(data);
    const QString razem = przytnij(eData->text()) + przytnij(cbOsoba->currentText()) + przytnij(eMiejsce->text()) +
                          przytnij(eOpis->text());
    ustawPogrubienie(!razem.isEmpty() && data);
}

// Enter moves the focus and Esc closes with result 2. Ctrl+S, key 83, saves only with unsaved
// data, and Ctrl+Alt+Shift+Q, key 81, ends the application; both need no mouse button held.
void TForm_Terminy::ListView1KeyDown(QObject*, int& key, Qt::KeyboardModifiers shift) {
    if (key == 13) {
        focusNextChild();
        key = 0;
        return;
    }
    if (key == 27) {
        wynik_ = 2;
        close();
        key = 0;
        return;
    }
    // Only these four modifiers count, so others such as the keypad flag do not block a shortcut.
    const Qt::KeyboardModifiers mods =
        shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool bezMyszy = QGuiApplication::mouseButtons() == Qt::NoButton;
    if (key == 83 && mods == Qt::ControlModifier && bezMyszy) {
        if (bDodaj->font().bold()) bDodajClick();
    } else if (key == 81 && mods == (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) && bezMyszy) {
        plat::Application::Terminate();
    }
}

void TForm_Terminy::Button1Click() {
    // Offers to save unsaved data before closing.
    CzyZmienione();
    wynik_ = 2;
    close();
}

void TForm_Terminy::SB_UrodzinyClick() {
    // The calendar starts from the field's text, and the field changes only when a date is chosen.
    QString tekst = eData->text();
    if (KalendarzWybierz(0, tekst)) eData->setText(tekst);
}

// ------------------------------------------------------------ window

void TForm_Terminy::FormShow() { ToolWindowShown(); }

void TForm_Terminy::FormClose() { ToolWindowClosed(Form_Terminy); }

int TForm_Terminy::ShowModal() {
    // The result starts at 0, and closeEvent sets what exec returns.
    wynik_ = 0;
    return exec();
}

void TForm_Terminy::reject() {
    // Esc not taken by the key filter closes with result 2 as well.
    wynik_ = 2;
    close();
}

void TForm_Terminy::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        plat::CentreWindow(this);
        // The Close button gets the focus on each show by the program.
        Button1->setFocus(Qt::OtherFocusReason);
        plat::Guarded([this] { FormShow(); });
    }
}

void TForm_Terminy::closeEvent(QCloseEvent* e) {
    plat::Guarded([this] { FormClose(); });
    // The result is set after FormClose, and the close is always accepted.
    setResult(wynik_);
    e->accept();
}

bool TForm_Terminy::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    int key = -1;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) key = 13;
    else if (k->key() == Qt::Key_Escape) key = 27;
    else if (k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z) key = k->key();
    if (key < 0) return false;
    plat::Guarded([&] { ListView1KeyDown(watched, key, k->modifiers()); });
    return key == 0;
}
