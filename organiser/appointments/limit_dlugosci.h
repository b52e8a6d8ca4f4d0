#pragma once
// A typing limit for an edit: longer input is refused while typing, but a
// text the program sets stays whole (the edit's own maximum length would cut it).
#include <QValidator>

class TLimitDlugosci : public QValidator {
public:
    explicit TLimitDlugosci(int dlugosc, QObject* parent = nullptr) : QValidator(parent), Dlugosc(dlugosc) {}
    int Dlugosc;
    State validate(QString& input, int&) const override { return input.size() > Dlugosc ? Invalid : Acceptable; }
};
