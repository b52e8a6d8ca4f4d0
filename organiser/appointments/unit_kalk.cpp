/*
 * The calculations window links three number boxes through the conversion factors of a chosen
 * category. Choosing a category loads the labels and the three factors, then recomputes from the
 * first box. A change typed into any box converts its value into the other two, and for the first
 * category the differences of the second and third boxes from the first appear beside their
 * labels. The liczy_ flag lets one change run at a time, and each box's handler ignores values the
 * window sets itself. The category is saved to the settings on close and selected again on show.
 */
#include "unit_kalk.h"

#include "application.h"
#include "kalkulacje.h"
#include "rxcalcedit.h"
#include "shell/toolwindows.h"
#include "shell/ustawienia.h"
#include "placewindow.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

using kalkulacje::Grosze;

TForm_Kalk::TForm_Kalk(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose); // the window frees itself when closed
    setWindowTitle(QStringLiteral("Kestrova - Kalkulacje"));
    buildControls();
}

TForm_Kalk::~TForm_Kalk() {
    // The controls go after this part of the window: what they report on
    // the way (a box losing the focus) must not reach the handlers.
    for (QObject* o : findChildren<QObject*>()) o->blockSignals(true);
    if (Form_Kalk == this) Form_Kalk = nullptr;
}

void TForm_Kalk::buildControls() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(117, 205);

    GroupBox1 = new QGroupBox(QStringLiteral("Wybierz kategorię"), this);
    GroupBox1->setGeometry(0, 0, 117, 165);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(6, 16, 105, 21);
    ComboBox1->addItems(kalkulacje::NazwyKategorii());
    // No category is selected until FormShow selects the stored one.
    ComboBox1->setCurrentIndex(-1);

    // Every label is 105 wide at x 6; L2 and LVAT1 share row 80, as do L3 and LVAT2, one aligned
    // left and one right, so a difference shows at the right end of its box's label line.
    auto etykieta = [this](const QString& name, const QString& text, int y, Qt::Alignment a) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(name);
        l->setGeometry(6, y, 105, 14);
        l->setAlignment(a | Qt::AlignVCenter);
        return l;
    };
    auto pole = [this](const QString& name, int y) {
        auto* c = new TRxCalcEdit(GroupBox1);
        c->setObjectName(name);
        c->setGeometry(6, y, 105, 21);
        c->SetMaxLength(10);
        return c;
    };
    L1 = etykieta(QStringLiteral("L1"), QStringLiteral("Wartość"), 42, Qt::AlignLeft);
    C1 = pole(QStringLiteral("C1"), 56);
    L2 = etykieta(QStringLiteral("L2"), QStringLiteral("Wartość"), 80, Qt::AlignLeft);
    LVAT1 = etykieta(QStringLiteral("LVAT1"), QString(), 80, Qt::AlignRight);
    C2 = pole(QStringLiteral("C2"), 94);
    L3 = etykieta(QStringLiteral("L3"), QStringLiteral("Wartość"), 118, Qt::AlignLeft);
    LVAT2 = etykieta(QStringLiteral("LVAT2"), QString(), 118, Qt::AlignRight);
    C3 = pole(QStringLiteral("C3"), 132);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setGeometry(0, 165, 117, 40);
    Button1 = new QPushButton(QStringLiteral("&Zamknij"), GroupBox2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(21, 10, 75, 23);
    // Enter is left to the key filter, which moves the focus, rather than pressing the button.
    Button1->setAutoDefault(false);

    setTabOrder(ComboBox1, C1);
    setTabOrder(C1, C2);
    setTabOrder(C2, C3);
    setTabOrder(C3, Button1);

    // activated comes only from the user's choice, not from setCurrentIndex, which is why FormShow
    // calls ComboBox1Change itself.
    connect(ComboBox1, &QComboBox::activated, this, plat::Handler([this] { ComboBox1Change(ComboBox1); }));
    // Builds each box's change handler, bound to its member handler and passing the box itself as
    // sender.
    auto zmiana = [this](void (TForm_Kalk::*handler)(QObject*), TRxCalcEdit* box) {
        return [this, handler, box] {
            // One change at a time, its error box included: what reaches a
            // box while the change is worked out or its box is up (the text
            // put into the box's form as the focus leaves it) starts nothing.
            if (liczy_) return;
            liczy_ = true;
            // The flag is cleared on every way out of the handler, an exception included.
            const auto koniec = qScopeGuard([this] { liczy_ = false; });
            plat::Guarded([&] { (this->*handler)(box); });
        };
    };
    C1->OnChange = zmiana(&TForm_Kalk::C1Change, C1);
    C2->OnChange = zmiana(&TForm_Kalk::C2Change, C2);
    C3->OnChange = zmiana(&TForm_Kalk::C3Change, C3);
    connect(Button1, &QPushButton::clicked, this, plat::Handler([this] { Button1Click(); }));

    // Enter and Esc pressed in any of these five controls reach FormKeyDown.
    for (QObject* o : std::initializer_list<QObject*>{ComboBox1, C1, C2, C3, Button1}) o->installEventFilter(this);
}

// The difference labels are cleared first, so any category but the first shows none. The VAT rates
// come from the settings, 22 and 7 without them. An index with no category leaves labels and
// factors as they were. The boxes are then recomputed from C1, with the sender passed on.
void TForm_Kalk::ComboBox1Change(QObject* sender) {
    LVAT1->clear();
    LVAT2->clear();
    const int i = ComboBox1->currentIndex();
    if (i < 0) return;
    const int vat1 = Ustawienia ? Ustawienia->StawkaVAT1 : 22;
    const int vat2 = Ustawienia ? Ustawienia->StawkaVAT2 : 7;
    const std::optional<kalkulacje::Kategoria> k = kalkulacje::DajKategorie(i, vat1, vat2);
    if (!k) return;
    L1->setText(k->L1);
    L2->setText(k->L2);
    L3->setText(k->L3);
    Przelicznik1 = k->Przelicznik1;
    Przelicznik2 = k->Przelicznik2;
    Przelicznik3 = k->Przelicznik3;
    C1Change(sender);
}

// Only a box being typed into starts a conversion, so the SetValue calls on the other two do not
// start their own. A sender that is no number box, such as the category list or the window, always
// goes ahead.
void TForm_Kalk::przelicz(QObject* sender, TRxCalcEdit* zrodlo, double pZrodla, TRxCalcEdit* a, double pA,
                          TRxCalcEdit* b, double pB) {
    // A value the window set into a box runs that box's handler too.
    if (auto* box = qobject_cast<TRxCalcEdit*>(sender); box && !box->Wpisuje()) return;
    // Without a category there is nothing to convert with.
    if (Przelicznik1 == 0.0) return;
    const std::optional<Grosze> v = zrodlo->Value();
    if (!v) return; // not a number (yet): the other boxes stay
    const Grosze ga = kalkulacje::Przelicz(*v, pZrodla, pA);
    const Grosze gb = kalkulacje::Przelicz(*v, pZrodla, pB);
    a->SetValue(ga);
    b->SetValue(gb);
    VAT();
}

void TForm_Kalk::C1Change(QObject* sender) { przelicz(sender, C1, Przelicznik1, C2, Przelicznik2, C3, Przelicznik3); }

void TForm_Kalk::C2Change(QObject* sender) { przelicz(sender, C2, Przelicznik2, C1, Przelicznik1, C3, Przelicznik3); }

void TForm_Kalk::C3Change(QObject* sender) { przelicz(sender, C3, Przelicznik3, C1, Przelicznik1, C2, Przelicznik2); }

void TForm_Kalk::VAT() {
    // Differences are shown only for the first category and only when all three boxes hold
    // numbers; otherwise the labels keep their text.
    if (ComboBox1->currentIndex() != 0) return;
    const std::optional<Grosze> g1 = C1->Value(), g2 = C2->Value(), g3 = C3->Value();
    if (!g1 || !g2 || !g3) return;
    LVAT1->setText(kalkulacje::TekstKwoty(*g2 - *g1));
    LVAT2->setText(kalkulacje::TekstKwoty(*g3 - *g1));
}

void TForm_Kalk::FormShow() {
    ToolWindowShown();
    ComboBox1->setCurrentIndex(Ustawienia ? Ustawienia->KategoriaKalk : 0);
    ComboBox1Change(this);
}

void TForm_Kalk::FormClose() {
    if (Ustawienia) Ustawienia->KategoriaKalk = ComboBox1->currentIndex();
    ToolWindowClosed(Form_Kalk);
}

// While the category list is open Esc is left to it, so only the list closes.
void TForm_Kalk::FormKeyDown(QObject*, int& key) {
    if (key == 13) {
        focusNextChild();
        key = 0;
    } else if (key == 27 && !ComboBox1->view()->isVisible()) {
        wynik_ = 2;
        close();
        key = 0;
    }
}

void TForm_Kalk::Button1Click() { close(); }

// Closes with the same result, 2, as Esc handled by FormKeyDown.
void TForm_Kalk::reject() {
    // Esc reaches the window here only while no control takes it.
    if (ComboBox1->view()->isVisible()) return;
    wynik_ = 2;
    close();
}

void TForm_Kalk::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Shows coming from the window system are skipped; only a show by the program centres the
    // window, focuses C1 and runs FormShow.
    if (!e->spontaneous()) {
        plat::CentreWindow(this);
        C1->setFocus(Qt::OtherFocusReason);
        plat::Guarded([this] { FormShow(); });
    }
}

void TForm_Kalk::closeEvent(QCloseEvent* e) {
    plat::Guarded([this] { FormClose(); });
    // The result is set after FormClose, and the close is always accepted.
    setResult(wynik_);
    e->accept();
}

// Return and Enter become 13 and Esc 27; every other key passes on untouched, and an event is
// consumed only when FormKeyDown has set the key to 0.
bool TForm_Kalk::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    int key = -1;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) key = 13;
    else if (k->key() == Qt::Key_Escape) key = 27;
    if (key < 0) return false;
    plat::Guarded([&] { FormKeyDown(watched, key); });
    return key == 0;
}
