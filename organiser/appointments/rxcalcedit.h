#pragma once
// A number box with two decimals and a pocket calculator behind its button.
// The value is held as the box shows it; "," and "." are both decimal marks.
// Its length limit applies to typing only: a value the program sets is
// shown whole.
#include "kalkulacje.h"
#include "kalkulator_popup.h"

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <optional>

class TRxCalcEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRxCalcEdit(QWidget* parent = nullptr);

    // The typing limit.
    void SetMaxLength(int n) { maxLength_ = n; }
    int MaxLength() const { return maxLength_; }

    // The shown value; nothing while the text is not a number.
    std::optional<kalkulacje::Grosze> Value() const { return kalkulacje::CzytajKwote(text()); }
    // Shows a value (runs OnChange).
    void SetValue(kalkulacje::Grosze v);
    // Whether a change now comes from the user: typed into the focused box,
    // or handed back by its calculator.
    bool Wpisuje() const { return hasFocus() || zKalkulatora_; }

    // The calculator under the box; its result goes into the box.
    TKalkulatorPopup* PokazKalkulator();
    TKalkulatorPopup* Kalkulator() const { return popup_; }
    QAction* PrzyciskKalkulatora = nullptr;

    std::function<void()> OnChange;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void wynikKalkulatora(double v);

    int maxLength_ = 32767;
    bool zKalkulatora_ = false;
    QPointer<TKalkulatorPopup> popup_;
};
