/*
 * Edits the eight quick-dial name and number pairs kept in Ustawienia. The constructor builds all
 * controls, and the first non-spontaneous show fills them from the settings. OK writes them back,
 * and every way of closing runs FormClose, which rebuilds the main menu. Key presses on the fields
 * and buttons pass through eventFilter, which turns them into codes for EN1KeyDown. The window
 * deletes itself on close, and the destructor clears Form_Szybkie only when it points to this
 * window.
 */
#include "unit_szybkie.h"

#include "application.h"
#include "appointments/limit_dlugosci.h"
#include "shell/toolwindows.h"
#include "shell/ustawienia.h"
#include "placewindow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm_Szybkie::TForm_Szybkie(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose); // the window frees itself when closed
    setObjectName(QStringLiteral("Form_Szybkie"));
    setWindowTitle(QStringLiteral("Kestrova - Szybkie wybieranie"));
    buildControls();
}

TForm_Szybkie::~TForm_Szybkie() {
    // Signals are blocked first, so children being destroyed fire no handlers into a
    // half-destroyed window.
    for (QObject* o : findChildren<QObject*>()) o->blockSignals(true);
    if (Form_Szybkie == this) Form_Szybkie = nullptr;
}

void TForm_Szybkie::buildControls() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(282, 270);

    GroupBox1 = new QGroupBox(QStringLiteral("Ustawienia"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(0, 0, 282, 230);
    auto etykieta = [this](const QString& name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(name);
        l->move(x, y);
        return l;
    };
    Label1 = etykieta(QStringLiteral("Label1"), QStringLiteral("Nazwa"), 24, 16);
    Label2 = etykieta(QStringLiteral("Label2"), QStringLiteral("Telefon"), 152, 16);
    auto edycja = [this](const QString& name, int x, int y) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(name);
        e->setGeometry(x, y, 121, 21);
        // 32 characters can be typed; a longer name copied in shows whole.
        e->setValidator(new TLimitDlugosci(32, e));
        e->installEventFilter(this);
        return e;
    };
    // Rows are indexed from 1. Row k sits at y = 32 + 24 * (k - 1), so row 1 is at 32 and row 8 at
    // 200. The labels are numbered k + 2, Label3 to Label10, because Label1 and Label2 are the
    // column headers.
    for (int k = 1; k <= 8; ++k) {
        const int y = 32 + 24 * (k - 1);
        Label[k + 2] = etykieta(QStringLiteral("Label%1").arg(k + 2), QStringLiteral("%1.").arg(k), 8, y + 3);
        EN[k] = edycja(QStringLiteral("EN%1").arg(k), 24, y);
        ET[k] = edycja(QStringLiteral("ET%1").arg(k), 152, y);
    }

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(0, 230, 282, 40);
    auto przycisk = [this](const QString& name, const QString& text, int x) {
        auto* b = new QPushButton(text, GroupBox2);
        b->setObjectName(name);
        b->setGeometry(x, 11, 100, 22);
        // Neither button is a default or cancel button.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->installEventFilter(this);
        return b;
    };
    Button_OK = przycisk(QStringLiteral("Button_OK"), QStringLiteral("&OK"), 173);
    Button_Zamknij = przycisk(QStringLiteral("Button_Zamknij"), QStringLiteral("&Anuluj"), 68);

    // Tab goes along each row, name then number, and from ET8 to OK, then to Anuluj.
    QWidget* poprzedni = EN[1];
    for (int k = 1; k <= 8; ++k) {
        if (k > 1) setTabOrder(poprzedni, EN[k]);
        setTabOrder(EN[k], ET[k]);
        poprzedni = ET[k];
    }
    setTabOrder(ET[8], Button_OK);
    setTabOrder(Button_OK, Button_Zamknij);

    connect(Button_OK, &QPushButton::clicked, this, plat::Handler([this] { Button_OKClick(); }));
    connect(Button_Zamknij, &QPushButton::clicked, this, plat::Handler([this] { Button_ZamknijClick(); }));
}

void TForm_Szybkie::FormShow() {
    // ToolWindowShown is called even when there are no settings to load.
    ToolWindowShown();
    if (!Ustawienia) return;
    for (int k = 1; k <= 8; ++k) {
        if (auto* e = findChild<QLineEdit*>(QStringLiteral("EN%1").arg(k))) e->setText(Ustawienia->SzybkieNazwy[k]);
        if (auto* e = findChild<QLineEdit*>(QStringLiteral("ET%1").arg(k))) e->setText(Ustawienia->SzybkieTelefony[k]);
    }
}

void TForm_Szybkie::Button_OKClick() {
    if (Ustawienia) {
        // Exactly as typed; the settings reader trims at the next start.
        for (int k = 1; k <= 8; ++k) {
            // Every slot is overwritten, including those left empty.
            Ustawienia->SzybkieNazwy[k] = EN[k]->text();
            Ustawienia->SzybkieTelefony[k] = ET[k]->text();
        }
    }
    close();
}

void TForm_Szybkie::Button_ZamknijClick() { close(); }

// Runs from closeEvent, so OK, Anuluj and Esc all rebuild the main menu.
void TForm_Szybkie::FormClose() {
    ToolWindowClosed(Form_Szybkie);
    MainBuduj_Menu();
}

void TForm_Szybkie::EN1KeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift) {
    // Only these four modifiers take part in the comparisons below.
    shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Enter first focuses the control it came from, so focusNextChild moves on from there.
    if (shift == Qt::NoModifier && key == 13) {
        if (auto* w = qobject_cast<QWidget*>(sender)) {
            w->setFocus();
            focusNextChild();
        }
        key = 0;
    } else if (shift == Qt::NoModifier && key == 27) {
        close();
        key = 0;
    } else if (key >= 112 && key <= 119 && (shift == Qt::NoModifier || shift == Qt::ShiftModifier)) {
        const int k = key - 111;
        (shift == Qt::NoModifier ? EN[k] : ET[k])->setFocus(Qt::ShortcutFocusReason);
        key = 0;
    }
}

// Closing here runs the same closeEvent path as the buttons.
void TForm_Szybkie::reject() {
    // Esc that no control took.
    close();
}

void TForm_Szybkie::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show, such as a restore by the window system, neither recentres the window nor
    // reloads the fields, so edits already typed stay.
    if (!e->spontaneous()) {
        plat::CentreWindow(this);
        EN[1]->setFocus(Qt::OtherFocusReason);
        plat::Guarded([this] { FormShow(); });
    }
}

void TForm_Szybkie::closeEvent(QCloseEvent* e) {
    plat::Guarded([this] { FormClose(); });
    e->accept();
}

bool TForm_Szybkie::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses are examined; every other event goes to QDialog's filter.
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    int key = -1;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // A focused button is clicked by Enter before the window's keys.
        if (auto* b = qobject_cast<QPushButton*>(watched); b && !(k->modifiers() & ~Qt::KeypadModifier)) {
            b->click();
            return true;
        }
        key = 13;
    } else if (k->key() == Qt::Key_Escape) {
        key = 27;
    } else if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F8) {
        key = 112 + (k->key() - Qt::Key_F1);
    }
    // Any other key passes through to the control untouched.
    if (key < 0) return false;
    Qt::KeyboardModifiers shift = k->modifiers() & ~Qt::KeypadModifier;
    plat::Guarded([&] { EN1KeyDown(watched, key, shift); });
    // The key is consumed only when EN1KeyDown cleared it. Shift+Enter, for example, stays 13 and
    // passes on.
    return key == 0;
}
