#pragma once
// The shared date picker: a borderless window at the mouse pointer with a
// month grid, a month box and a year box. The chosen date travels as the
// text of Panel_Data, which is both the input and the output.
#include "datetime.h"
#include "tcalendar.h"
#include "trxspinedit.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class TForm_Kalendarz : public QDialog {
    Q_OBJECT
public:
    // Sets Form_Kalendarz first, then runs FormCreate.
    explicit TForm_Kalendarz(QWidget* parent = nullptr);
    ~TForm_Kalendarz() override;

    // 1 fixes the year; set back to 0 when the picker hides.
    int Tag = 0;

    QFrame* Panel1 = nullptr;
    QPushButton* Button_Anuluj = nullptr;
    QPushButton* Button_OK = nullptr;
    QLabel* Panel_Data = nullptr;
    TRxSpinEdit* SpinEdit_Rok = nullptr;
    QComboBox* ComboBox1 = nullptr;
    TCalendar* Calendar1 = nullptr;

    void FormCreate();
    void FormShow();
    void FormHide();
    void Calendar1Change();
    void ComboBox1Change();
    void ComboBox1Exit();
    void SpinEdit_RokChange();
    void FormKeyPress(QObject* sender, int key);
    void Button_OKClick();
    void Button_AnulujClick();

    // 1 = OK, 2 = cancel.
    int ShowModal();
    void SetModalResult(int result);
    // The month box's selected item, -1 after typing into it.
    int ComboBox1ItemIndex() const { return comboIndex_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void selectMonthItem(int index);

    QString dzien_, miesiac_, rok_;
    int comboIndex_ = -1;
    int wynik_ = 0; // the modal result once set
};

// The one picker that exists, or nullptr.
extern TForm_Kalendarz* Form_Kalendarz;

// The callers' protocol: makes the picker, hands it the field's text, shows
// it modally and always destroys it. On OK the text becomes the chosen date
// and the answer is true.
bool KalendarzWybierz(int tag, QString& tekstDaty);
