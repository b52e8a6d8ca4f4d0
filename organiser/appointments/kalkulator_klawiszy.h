#pragma once
// The arithmetic of the number boxes' pocket calculator: keys in, a display
// text and a value out. Knows nothing of windows.
#include <QString>
#include <optional>

class KalkulatorKlawiszy {
public:
    // Starts showing a value (the box's own).
    explicit KalkulatorKlawiszy(double poczatek = 0.0);

    // '0'..'9', ',' or '.', '+', '-', '*', '/', '=', 'C' (clear), '<' (rub
    // out a digit), '~' (change the sign). Other keys change nothing.
    void Klawisz(QChar k);
    // The display: digits with a decimal comma, or "Błąd" after an error.
    QString Wyswietlacz() const { return blad_ ? QStringLiteral("Błąd") : tekst_; }
    bool Blad() const { return blad_; }
    // Finishes a pending operation and answers the result; nothing after an error.
    std::optional<double> Wynik();

private:
    double wartosc() const;
    void pokaz(double v);
    void licz();

    QString tekst_;
    double akumulator_ = 0.0;
    QChar dzialanie_;        // pending operation, null when none
    bool nowaLiczba_ = true; // the next digit starts a new number
    bool blad_ = false;
};
