#pragma once
// The calculations window: a category and three linked number boxes. VAT
// at the two rates of the settings, lengths and masses.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TRxCalcEdit;

class TForm_Kalk : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Kalk(QWidget* parent = nullptr);
    ~TForm_Kalk() override;

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* L1 = nullptr;
    TRxCalcEdit* C1 = nullptr;
    QLabel* L2 = nullptr;
    QLabel* LVAT1 = nullptr;
    TRxCalcEdit* C2 = nullptr;
    QLabel* L3 = nullptr;
    QLabel* LVAT2 = nullptr;
    TRxCalcEdit* C3 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* Button1 = nullptr;

    // Units of each box in one unit of the first; zero until a category is chosen.
    double Przelicznik1 = 0;
    double Przelicznik2 = 0;
    double Przelicznik3 = 0;

    void ComboBox1Change(QObject* sender);
    void C1Change(QObject* sender);
    void C2Change(QObject* sender);
    void C3Change(QObject* sender);
    void VAT();
    void FormShow();
    void FormClose();
    // key is set to 0 when the key is consumed.
    void FormKeyDown(QObject* sender, int& key);
    void Button1Click();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    // The two other boxes from one.
    void przelicz(QObject* sender, TRxCalcEdit* zrodlo, double pZrodla, TRxCalcEdit* a, double pA, TRxCalcEdit* b,
                  double pB);

    int wynik_ = 0;
    bool liczy_ = false; // a box's change is being handled
};
