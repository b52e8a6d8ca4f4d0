/*
 * Builds a popup keypad over KalkulatorKlawiszy. Every button click and every accepted keyboard
 * key ends in Nacisnij, which passes the key to licznik_ and copies its display into the
 * Wyswietlacz label. The 'K' (OK) key is handled here rather than by the calculator: it asks for
 * Wynik, and only a result without error reaches OnWynik, after the popup has closed. Because the
 * frame is a Qt::Popup deleted on close, anyone holding it needs a pointer that tracks deletion.
 */
#include "kalkulator_popup.h"

#include "application.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

// Qt::Popup makes the frame a top-level popup that closes when the user clicks outside it.
TKalkulatorPopup::TKalkulatorPopup(double poczatek, QWidget* parent) : QFrame(parent, Qt::Popup), licznik_(poczatek) {
    // The popup is deleted after it closes, so no plain pointer to it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* siatka = new QGridLayout(this);
    siatka->setContentsMargins(3, 3, 3, 3);
    siatka->setSpacing(2);
    // The label starts with the calculator's display of the start value, or "Błąd" when that value
    // was out of range.
    Wyswietlacz = new QLabel(licznik_.Wyswietlacz(), this);
    Wyswietlacz->setObjectName(QStringLiteral("Wyswietlacz"));
    Wyswietlacz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Wyswietlacz->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Wyswietlacz->setAutoFillBackground(true);
    Wyswietlacz->setBackgroundRole(QPalette::Base);
    Wyswietlacz->setMinimumHeight(19);
    siatka->addWidget(Wyswietlacz, 0, 0, 1, 4);
    // Key, caption, row, column.
    struct Opis {
        char k;
        const char* napis;
        int r, c;
    };
    // Each entry gives the key handed to Nacisnij, the caption, and the grid cell; row 0 holds the
    // display. The captions use UTF-8 escapes for the arrow, divide, times, minus and plus-minus
    // signs.
    static const Opis klawisze[] = {
        {'C', "C", 1, 0}, {'<', "\u2190", 1, 1}, {'/', "\u00f7", 1, 2}, {'*', "\u00d7", 1, 3}, {'7', "7", 2, 0},
        {'8', "8", 2, 1}, {'9', "9", 2, 2},      {'-', "\u2212", 2, 3}, {'4', "4", 3, 0},      {'5', "5", 3, 1},
        {'6', "6", 3, 2}, {'+', "+", 3, 3},      {'1', "1", 4, 0},      {'2', "2", 4, 1},      {'3', "3", 4, 2},
        {'=', "=", 4, 3}, {'0', "0", 5, 0},      {',', ",", 5, 1},      {'~', "\u00b1", 5, 2}, {'K', "OK", 5, 3},
    };
    for (const Opis& o : klawisze) {
        auto* b = new QToolButton(this);
        // The object name "Klawisz_" plus the key is what Przycisk looks up.
        b->setObjectName(QStringLiteral("Klawisz_") + QLatin1Char(o.k));
        b->setText(QString::fromUtf8(o.napis));
        // The buttons never take the focus, so typing keeps reaching the frame's keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(24, 20);
        const QChar k = QLatin1Char(o.k);
        connect(b, &QToolButton::clicked, this, plat::Handler([this, k] { Nacisnij(k); }));
        siatka->addWidget(b, o.r, o.c);
    }
}

// Returns nullptr for a key with no button, such as '.', which is accepted from the keyboard only.
QToolButton* TKalkulatorPopup::Przycisk(QChar k) const {
    return findChild<QToolButton*>(QStringLiteral("Klawisz_") + k);
}

void TKalkulatorPopup::Nacisnij(QChar k) {
    if (k == QLatin1Char('K')) {
        // Wynik presses '=' first, so a pending operation is finished before OK.
        const std::optional<double> w = licznik_.Wynik();
        Wyswietlacz->setText(licznik_.Wyswietlacz());
        if (!w) return; // an error stays on show until C
        // The callback is copied to a local before close, and is called from that copy once the
        // popup has closed.
        auto wynik = OnWynik;
        close();
        if (wynik) wynik(*w);
        return;
    }
    // Every other key, including 'C', '<' and '~', goes straight to the calculator.
    licznik_.Klawisz(k);
    Wyswietlacz->setText(licznik_.Wyswietlacz());
}

void TKalkulatorPopup::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    switch (e->key()) {
    // Enter acts as OK, Escape closes without handing back a result, Backspace rubs out a digit,
    // and Delete clears.
    case Qt::Key_Return:
    case Qt::Key_Enter: Nacisnij(QLatin1Char('K')); return;
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Backspace: Nacisnij(QLatin1Char('<')); return;
    case Qt::Key_Delete: Nacisnij(QLatin1Char('C')); return;
    default: break;
    }
    // Only single-character texts among digits, decimal marks and operations are used. '.' works
    // like ',' in the calculator. Other keys go to QFrame.
    if (t.size() == 1 && QStringLiteral("0123456789,.+-*/=").contains(t[0])) {
        Nacisnij(t[0]);
        return;
    }
    QFrame::keyPressEvent(e);
}
