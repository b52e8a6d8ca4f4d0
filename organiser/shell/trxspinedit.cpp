/*
 * A spin box whose value lives only as the text of its line edit, which validate limits to at most
 * four digits. Value reads that text each time, and SetValue writes a clamped number back;
 * stepping and focus loss both go through these two. OnChange runs on every text change, whether
 * typed or set.
 */
#include "trxspinedit.h"

#include "application.h"
#include "trim.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpression>

TRxSpinEdit::TRxSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    lineEdit()->setMaxLength(4);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (OnChange) OnChange();
    });
}

int TRxSpinEdit::Value() const {
    const QString t = plat::Trim(text());
    if (t.isEmpty()) return MinValue;
    bool ok = false;
    const int v = t.toInt(&ok);
    // Text that does not parse also counts as MinValue.
    return ok ? v : MinValue;
}

void TRxSpinEdit::SetValue(int value) {
    const int v = std::clamp(value, MinValue, MaxValue);
    const QString t = QString::number(v);
    if (lineEdit()->text() != t) lineEdit()->setText(t);
}

void TRxSpinEdit::Clamp() {
    const int v = Value();
    // Only a value outside the bounds or an empty box is rewritten: with the default bounds a
    // typed 4500 becomes 3000, an empty box becomes 1000, and 2024 stays as typed.
    if (v < MinValue || v > MaxValue || plat::Trim(text()).isEmpty()) SetValue(v);
}

void TRxSpinEdit::stepBy(int steps) { SetValue(Value() + steps); }

QValidator::State TRxSpinEdit::validate(QString& input, int&) const {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{0,4}$"));
    return digits.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled TRxSpinEdit::stepEnabled() const {
    StepEnabled e = StepNone;
    if (Value() < MaxValue) e |= StepUpEnabled;
    if (Value() > MinValue) e |= StepDownEnabled;
    return e;
}

void TRxSpinEdit::focusOutEvent(QFocusEvent* e) {
    QAbstractSpinBox::focusOutEvent(e);
    // Focus lost to a popup does not clamp.
    if (e->reason() != Qt::PopupFocusReason) plat::Guarded([this] { Clamp(); });
}
