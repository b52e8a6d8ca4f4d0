/*
 * Builds the about dialog in code with fixed geometry, and fills it each time it is shown. It sets
 * the application's icon, the e-mail and home-page labels from Ustawienia, the file version from
 * TrpVersionInfo and the autostart box from UstawAutostart. The dialog's event filter drives the
 * two link labels, turning a press and release into colour changes and a click into a shell open.
 * Closing by button or reject goes through close(), so FormClose clears Form_Inform and reports
 * the closed tool window. The destructor also clears the global if it still points here.
 */
#include "unit_inform.h"

#include "application.h"
#include "fitcaption.h"
#include "mailto.h"
#include "rpversioninfo.h"
#include "seam.h"
#include "toolwindows.h"
#include "unit_shared.h"
#include "ustawienia.h"
#include "placewindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);

// Text colour goes through the label's palette, in its WindowText role.
void setTextColour(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

} // namespace

TForm_Inform::TForm_Inform(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose); // the window frees itself when closed
    setWindowTitle(QStringLiteral("Kestrova - Informacje o programie"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(382, 123);

    GroupBox5 = new QGroupBox(this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setGeometry(0, 0, 382, 82);
    RxLabel1 = new QLabel(QStringLiteral("Kestrova"), GroupBox5);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    RxLabel1->setGeometry(2, 14, 378, 41);
    RxLabel1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont title(QStringLiteral("Times New Roman CE"));
    title.setPixelSize(35);
    title.setBold(true);
    title.setItalic(true);
    RxLabel1->setFont(title);
    RxLabel1->setAttribute(Qt::WA_TranslucentBackground);
    Image1 = new QLabel(GroupBox5);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(40, 16, 32, 32);
    Image1->setScaledContents(true);

    QFont link(QStringLiteral("MS Sans Serif"));
    link.setPixelSize(11);
    link.setUnderline(true);
    // Each link line is a centred, underlined, navy label 13 pixels high with a pointing-hand
    // cursor, and the dialog filters its mouse events. The e-mail line sits at y 54 and the web
    // line at y 67.
    auto line = [&](const QString& name, int y) {
        auto* l = new QLabel(GroupBox5);
        l->setObjectName(name);
        l->setGeometry(2, y, 378, 13);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(link);
        l->setCursor(Qt::PointingHandCursor);
        setTextColour(l, kNavy);
        l->installEventFilter(this);
        return l;
    };
    Label_email = line(QStringLiteral("Label_email"), 54);
    Label_www = line(QStringLiteral("Label_www"), 67);

    GroupBox3 = new QGroupBox(this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(0, 82, 382, 41);
    Button_OK = new QPushButton(QStringLiteral("&Zamknij"), GroupBox3);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setGeometry(274, 12, 100, 22);
    Check_Rejestr = new QCheckBox(QStringLiteral("Uruchamiaj przy starcie systemu"), GroupBox3);
    Check_Rejestr->setObjectName(QStringLiteral("Check_Rejestr"));
    Check_Rejestr->setGeometry(8, 16, 177, 17);
    plat::FitCaption(Check_Rejestr, GroupBox3->width() - 2);
    // Owned by the dialog, so its strings are read now and it is deleted with the dialog.
    rpVersionInfo1 = new TrpVersionInfo(this);

    connect(Button_OK, &QPushButton::clicked, this, plat::Handler([this] { Button_OKClick(); }));
    // A click of the user's, not a state set by the program.
    connect(Check_Rejestr, &QCheckBox::clicked, this, plat::Handler([this] { Check_RejestrClick(); }));
    Button_OK->setFocus(Qt::OtherFocusReason);
}

TForm_Inform::~TForm_Inform() {
    // Cleared only while it still points here, so the pointer to another instance is kept.
    if (Form_Inform == this) Form_Inform = nullptr;
}

void TForm_Inform::FormShow() {
    ToolWindowShown();
    Image1->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    // Without settings the labels show their prefixes alone.
    const QString email = Ustawienia ? Ustawienia->AdresEmail : QString();
    const QString www = Ustawienia ? Ustawienia->AdresStrony : QString();
    Label_email->setText(QStringLiteral("program napisał: ") + email);
    Label_www->setText(QStringLiteral("strona internetowa: ") + www);
    GroupBox5->setTitle(QStringLiteral("Kestrova wersja ") + rpVersionInfo1->FileVersion());
    // Here mode 0 is only read for its result; the click handler passes 1 when ticked and 2 when
    // not.
    const bool on = UstawAutostart(0, plat::seam().ProgramFile());
    // Ticked as a click would: the add request then finds the value there.
    if (on != Check_Rejestr->isChecked()) {
        Check_Rejestr->setChecked(on);
        Check_RejestrClick();
    }
}

void TForm_Inform::FormClose() { ToolWindowClosed(Form_Inform); }

void TForm_Inform::Button_OKClick() { close(); }

void TForm_Inform::Label_wwwClick() {
    // Nothing opens without settings.
    if (Ustawienia) plat::seam().ShellOpen(QStringLiteral("open"), Ustawienia->AdresStrony);
}

void TForm_Inform::Label_emailClick() {
    if (Ustawienia)
        plat::seam().ShellOpen(QStringLiteral("open"),
                               MailtoAddress(Ustawienia->AdresEmail, QStringLiteral("Kestrova")));
}

// A press colours the line maroon, and the release in Label_emailMouseUp makes it navy again.
void TForm_Inform::Label_emailMouseDown(QObject* sender) {
    if (auto* l = qobject_cast<QLabel*>(sender)) setTextColour(l, kMaroon);
}

void TForm_Inform::Label_emailMouseUp(QObject* sender) {
    if (auto* l = qobject_cast<QLabel*>(sender)) setTextColour(l, kNavy);
}

void TForm_Inform::Check_RejestrClick() {
    UstawAutostart(Check_Rejestr->isChecked() ? 1 : 2, plat::seam().ProgramFile());
}

void TForm_Inform::reject() {
    // A dialog's own way out would hide it without a close event.
    close();
}

void TForm_Inform::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormShow runs only for a show the program asks for, not for a spontaneous one coming from
    // the window system.
    if (!e->spontaneous()) {
        plat::CentreWindow(this);
        Button_OK->setFocus(Qt::OtherFocusReason);
        plat::Guarded([this] { FormShow(); });
    }
}

void TForm_Inform::closeEvent(QCloseEvent* e) {
    plat::Guarded([this] { FormClose(); });
    // Always accepted, so the dialog closes and WA_DeleteOnClose deletes it.
    e->accept();
}

void TForm_Inform::keyPressEvent(QKeyEvent* e) {
    // The window has no Esc key: it stays open, as for any other key.
    if (e->key() == Qt::Key_Escape && !(e->modifiers() & ~Qt::KeypadModifier)) return;
    QDialog::keyPressEvent(e);
}

bool TForm_Inform::eventFilter(QObject* watched, QEvent* e) {
    // Events of other objects go to QDialog's own filter.
    if (watched != Label_email && watched != Label_www) return QDialog::eventFilter(watched, e);
    switch (e->type()) {
    // The press is consumed, so the label gets no other handling of it.
    case QEvent::MouseButtonPress: plat::Guarded([&] { Label_emailMouseDown(watched); }); return true;
    case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<QMouseEvent*>(e);
        plat::Guarded([&] { Label_emailMouseUp(watched); });
        // A click: pressed and released over the same line.
        if (m->button() == Qt::LeftButton && static_cast<QWidget*>(watched)->rect().contains(m->position().toPoint())) {
            if (watched == Label_www) plat::Guarded([this] { Label_wwwClick(); });
            else plat::Guarded([this] { Label_emailClick(); });
        }
        return true;
    }
    // Other events of the two labels go on to them.
    default: return false;
    }
}
