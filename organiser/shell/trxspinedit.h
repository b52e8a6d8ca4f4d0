#pragma once
#include <QAbstractSpinBox>
#include <functional>

// The year box: an integer box whose text is taken at once while typed;
// the arrows keep within MinValue..MaxValue and leaving the box sets a value
// outside them to the nearer bound.
class TRxSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TRxSpinEdit(QWidget* parent = nullptr);

    int MinValue = 1000;
    int MaxValue = 3000;
    // The typed number; an empty box counts as MinValue.
    int Value() const;
    // Sets the value within the bounds.
    void SetValue(int value);
    // Puts a value outside the bounds to the nearer bound.
    void Clamp();

    std::function<void()> OnChange;

    // The edit that takes the typing.
    using QAbstractSpinBox::lineEdit;
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* e) override;
};
