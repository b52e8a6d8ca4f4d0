/*
 * Implements a QLineEdit for amounts. WalidatorKwoty limits what can be typed, and kalkulacje
 * converts between the text and whole hundredths. The trailing action opens a TKalkulatorPopup,
 * whose result comes back through wynikKalkulatora. zKalkulatora_ is raised only while that result
 * is being written, which lets Wpisuje tell it apart from a value set by the program. Leaving the
 * box rewrites the text in the box's own form.
 */
#include "rxcalcedit.h"

#include "application.h"
#include "kalkulator_popup.h"
#include "shell/pictures.h"

#include <QFocusEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QValidator>

namespace {

// Typing: an optional minus, digits, one decimal mark, at most two decimals,
// within the box's length.
class WalidatorKwoty : public QValidator {
public:
    // The box becomes the validator's parent, so the validator goes with the box; const_cast is
    // needed because a QObject parent is non-const.
    explicit WalidatorKwoty(const TRxCalcEdit* box) : QValidator(const_cast<TRxCalcEdit*>(box)), box_(box) {}
    State validate(QString& input, int&) const override {
        // The pattern also accepts partial texts such as "", "-" and "12,", so typing can pass
        // through them. Blanks at either end are allowed, and a third decimal is refused.
        static const QRegularExpression wzor(QStringLiteral("^\\s*-?[0-9]*(?:[.,][0-9]{0,2})?\\s*$"));
        // The limit is the box's own maxLength_, not QLineEdit's maximum length.
        if (input.size() > box_->MaxLength()) return Invalid;
        return wzor.match(input).hasMatch() ? Acceptable : Invalid;
    }

private:
    const TRxCalcEdit* box_;
};

// The calculator button's picture: a small pocket calculator.
QIcon rysujKalkulator() {
    // A 12 by 14 picture: a grey body, a green screen and three rows of three keys.
    QPixmap p(12, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(64, 64, 64));
    g.setBrush(QColor(230, 230, 230));
    g.drawRect(0, 0, 11, 13);
    g.fillRect(2, 2, 8, 3, QColor(170, 200, 170));
    for (int y = 7; y <= 11; y += 2)
        for (int x = 2; x <= 9; x += 3) g.fillRect(x, y, 2, 1, QColor(40, 40, 40));
    return QIcon(p);
}

// One picture for every box of every window.
QIcon obrazekKalkulatora() { return pictures::Shared<rysujKalkulator>(); }

} // namespace

TRxCalcEdit::TRxCalcEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new WalidatorKwoty(this));
    setAlignment(Qt::AlignRight);
    // The box starts by showing the value 0 in TekstKwoty form.
    setText(kalkulacje::TekstKwoty(0));
    PrzyciskKalkulatora = addAction(obrazekKalkulatora(), QLineEdit::TrailingPosition);
    connect(PrzyciskKalkulatora, &QAction::triggered, this, plat::Handler([this] { PokazKalkulator(); }));
    // Every text change, whether typed, set by SetValue or made by the focus-out rewrite, runs
    // OnChange when one is set.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) OnChange();
    });
}

void TRxCalcEdit::SetValue(kalkulacje::Grosze v) { setText(kalkulacje::TekstKwoty(v)); }

TKalkulatorPopup* TRxCalcEdit::PokazKalkulator() {
    // Only one popup at a time. The QPointer turns null once the closed popup is deleted, so a
    // later click opens a new one.
    if (popup_) return popup_;
    const std::optional<kalkulacje::Grosze> v = Value();
    // The keypad starts from the shown value in whole units, so 1234 hundredths start it at 12.34.
    // A text that is not a number starts it at 0.
    popup_ = new TKalkulatorPopup(v ? static_cast<double>(*v) / 100.0 : 0.0, this);
    popup_->OnWynik = [this](double w) { plat::Guarded([&] { wynikKalkulatora(w); }); };
    popup_->adjustSize();
    // The keypad opens just below the box's lower-left corner, in screen coordinates.
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    return popup_;
}

void TRxCalcEdit::wynikKalkulatora(double v) {
    // Converted first: NaGrosze raises for a result too large for a box, before the focus or the
    // text changes.
    const kalkulacje::Grosze g = kalkulacje::NaGrosze(v);
    // PopupFocusReason matches the check in focusOutEvent.
    setFocus(Qt::PopupFocusReason);
    // The guard lowers zKalkulatora_ when the scope ends, even when SetValue or an OnChange
    // handler raises.
    struct Flaga {
        bool& f;
        ~Flaga() { f = false; }
    } flaga{zKalkulatora_};
    zKalkulatora_ = true;
    // SetValue fires textChanged, and so OnChange, while zKalkulatora_ is true, so Wpisuje answers
    // true during that handler.
    SetValue(g);
}

void TRxCalcEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Leaving the box shows its value in the box's own form; the window
    // takes that as a change of its own.
    if (e->reason() == Qt::PopupFocusReason) return;
    // "12.5" is rewritten as "12,50". A text that is not a number stays as typed. setText runs
    // only on a real difference, so OnChange is not run for nothing.
    plat::Guarded([this] {
        if (const std::optional<kalkulacje::Grosze> v = Value()) {
            const QString t = kalkulacje::TekstKwoty(*v);
            if (t != text()) setText(t);
        }
    });
}
