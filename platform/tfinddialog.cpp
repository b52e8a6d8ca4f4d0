/*
 * Builds a modeless find dialog with a label and line edit beside a column of two buttons, and
 * leaves those widgets public for callers. The find button passes OnFind to Guarded, and the
 * cancel button rejects the dialog. Execute shows the dialog or raises it, then focuses the edit
 * and selects its text so that new typing replaces the old. OnShow runs from showEvent only for
 * shows the program itself asks for.
 */
#include "tfinddialog.h"

#include "application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plat {

TFindDialog::TFindDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Znajdowanie"));
    setModal(false);
    setSizeGripEnabled(false);
    auto* etykieta = new QLabel(QStringLiteral("Znajdź:"), this);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("FindText"));
    etykieta->setBuddy(Edit);
    FindButton = new QPushButton(QStringLiteral("Znajdź następny"), this);
    FindButton->setObjectName(QStringLiteral("FindNext"));
    FindButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Anuluj"), this);
    CancelButton->setObjectName(QStringLiteral("Cancel"));

    auto* pole = new QHBoxLayout;
    pole->addWidget(etykieta);
    pole->addWidget(Edit, 1);
    auto* przyciski = new QVBoxLayout;
    przyciski->addWidget(FindButton);
    przyciski->addWidget(CancelButton);
    przyciski->addStretch(1);
    auto* calosc = new QHBoxLayout(this);
    calosc->addLayout(pole, 1);
    calosc->addLayout(przyciski);
    // Pins the label and edit to the top, so they line up with the first button instead of sitting
    // centred against the taller button column.
    calosc->setAlignment(pole, Qt::AlignTop);
    resize(360, 90);

    connect(FindButton, &QPushButton::clicked, this, [this] {
        if (OnFind) Guarded(OnFind);
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFindDialog::FindText() const { return Edit->text(); }
void TFindDialog::SetFindText(const QString& text) { Edit->setText(text); }

void TFindDialog::Execute() {
    if (!isVisible()) show();
    raise();
    activateWindow();
    Edit->setFocus();
    Edit->selectAll();
}

void TFindDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, not from a show call, so these skip OnShow.
    if (!e->spontaneous() && OnShow) Guarded(OnShow);
}

} // namespace plat
