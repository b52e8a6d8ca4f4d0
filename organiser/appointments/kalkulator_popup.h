#pragma once
// The number box's pocket calculator: a small keypad that drops down under
// the box and hands its result back when "OK" (or Enter) is pressed.
#include "kalkulator_klawiszy.h"

#include <QFrame>
#include <functional>

class QLabel;
class QToolButton;

class TKalkulatorPopup : public QFrame {
    Q_OBJECT
public:
    explicit TKalkulatorPopup(double poczatek, QWidget* parent = nullptr);

    QLabel* Wyswietlacz = nullptr;
    // The key's button: '0'..'9', ',', '+', '-', '*', '/', '=', 'C', '<', '~', 'K' (OK).
    QToolButton* Przycisk(QChar k) const;
    // Presses a key as its button does.
    void Nacisnij(QChar k);

    // Called with the result on OK; the keypad closes itself after.
    std::function<void(double)> OnWynik;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    KalkulatorKlawiszy licznik_;
};
