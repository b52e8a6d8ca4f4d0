/*
 * Runs a key-driven calculator. Klawisz edits the display text tekst_ one key at a time. An
 * operation key folds the shown value into akumulator_ through licz, using the pending operation
 * dzialanie_. wartosc reads the text back as a double, and pokaz writes a result back as text with
 * a decimal comma. nowaLiczba_ means the next digit replaces the display instead of extending it,
 * and blad_ blocks every key but C.
 */
#include "kalkulator_klawiszy.h"

#include <cmath>

namespace {
// More digits than this the display does not take.
constexpr int NajwiecejCyfr = 15;
} // namespace

// Goes through pokaz, so a start value that is not finite, or is 1e15 or more in size, starts the
// calculator in error with an empty text.
KalkulatorKlawiszy::KalkulatorKlawiszy(double poczatek) { pokaz(poczatek); }

double KalkulatorKlawiszy::wartosc() const {
    QString t = tekst_;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

void KalkulatorKlawiszy::pokaz(double v) {
    // A result of 15 or more whole digits, or an infinity or NaN, becomes the error instead of a
    // display, and tekst_ keeps its old text.
    if (!std::isfinite(v) || std::fabs(v) >= 1e15) {
        blad_ = true;
        return;
    }
    // When 'g' picks an exponent form, as for 1e-7, fixed form with 10 decimals is used instead.
    // That gives "0.0000001000", which the loop below cuts to "0.0000001".
    QString t = QString::number(v, 'g', 15);
    if (t.contains(QLatin1Char('e'))) t = QString::number(v, 'f', 10);
    // Zeros are stripped only after a decimal point, so 100 stays "100" while "2.50" becomes "2.5"
    // and "3.000" becomes "3".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative value such as -1e-12 prints as "-0.0000000000" and is stripped to "-0". It
    // is shown as plain "0".
    if (t == QStringLiteral("-0")) t = QStringLiteral("0");
    tekst_ = t.replace(QLatin1Char('.'), QLatin1Char(','));
}

// With no pending operation, w is the typed value itself, so the text is only rewritten in
// canonical form: "5," becomes "5".
void KalkulatorKlawiszy::licz() {
    const double b = wartosc();
    double w = b;
    if (dzialanie_ == QLatin1Char('+')) w = akumulator_ + b;
    else if (dzialanie_ == QLatin1Char('-')) w = akumulator_ - b;
    else if (dzialanie_ == QLatin1Char('*')) w = akumulator_ * b;
    else if (dzialanie_ == QLatin1Char('/')) {
        // Division by zero sets the error and returns before pokaz, so the display keeps no
        // result.
        if (b == 0.0) {
            blad_ = true;
            return;
        }
        w = akumulator_ / b;
    }
    // The operation is cleared before the result is shown, so a following '=' finds nothing
    // pending and leaves the result alone.
    dzialanie_ = QChar();
    pokaz(w);
}

void KalkulatorKlawiszy::Klawisz(QChar k) {
    if (k == QLatin1Char('C')) {
        *this = KalkulatorKlawiszy(0.0);
        return;
    }
    if (blad_) return; // only C leaves an error
    // Only ASCII digits count, since isDigit alone would also accept digits of other scripts.
    if (k.isDigit() && k.unicode() < 128) {
        // The first digit after an operation or '=' starts a new number from "0" instead of
        // extending the result.
        if (nowaLiczba_) {
            tekst_ = QStringLiteral("0");
            nowaLiczba_ = false;
        }
        // The 15-digit limit counts digits on both sides of the comma; the sign and the comma do
        // not count.
        int cyfr = 0;
        for (QChar c : tekst_) cyfr += c.isDigit() ? 1 : 0;
        if (cyfr >= NajwiecejCyfr) return;
        // A lone zero is replaced rather than extended: "0" then '5' gives "5", and "-0" then '5'
        // gives "-5".
        if (tekst_ == QStringLiteral("0")) tekst_ = k;
        else if (tekst_ == QStringLiteral("-0")) tekst_ = QStringLiteral("-") + k;
        else tekst_ += k;
    } else if (k == QLatin1Char(',') || k == QLatin1Char('.')) {
        if (nowaLiczba_) {
            tekst_ = QStringLiteral("0");
            nowaLiczba_ = false;
        }
        // A second decimal mark is ignored, so "1,2" stays "1,2".
        if (!tekst_.contains(QLatin1Char(','))) tekst_ += QLatin1Char(',');
    } else if (k == QLatin1Char('<')) {
        // A result on show cannot be rubbed out digit by digit. Rubbing out "-5" leaves "-", which
        // becomes "0".
        if (nowaLiczba_) return;
        tekst_.chop(1);
        if (tekst_.isEmpty() || tekst_ == QStringLiteral("-")) tekst_ = QStringLiteral("0");
    } else if (k == QLatin1Char('~')) {
        // The sign also flips a shown result, since nowaLiczba_ is not touched. "0" never takes a
        // minus.
        if (tekst_.startsWith(QLatin1Char('-'))) tekst_.remove(0, 1);
        else if (tekst_ != QStringLiteral("0")) tekst_.prepend(QLatin1Char('-'));
    } else if (k == QLatin1Char('+') || k == QLatin1Char('-') || k == QLatin1Char('*') || k == QLatin1Char('/')) {
        // A second operation key in a row only replaces the first.
        if (!nowaLiczba_ || dzialanie_.isNull()) licz();
        // licz may have raised the error, through division by zero or an overflowing result; the
        // operation key is then dropped.
        if (blad_) return;
        // For the keys 2 + 3 *, the '*' key first computes 5 through licz. Then 5 becomes the left
        // operand and '*' the pending operation.
        akumulator_ = wartosc();
        dzialanie_ = k;
        nowaLiczba_ = true;
    } else if (k == QLatin1Char('=')) {
        // With nothing pending, '=' leaves the text as typed ("5," stays). The next digit still
        // starts a new number.
        if (!dzialanie_.isNull()) licz();
        nowaLiczba_ = true;
    }
}

// Answering the result presses '=', so the call itself changes the state: the next digit starts a
// new number.
std::optional<double> KalkulatorKlawiszy::Wynik() {
    Klawisz(QLatin1Char('='));
    if (blad_) return std::nullopt;
    return wartosc();
}
