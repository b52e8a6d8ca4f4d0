#pragma once
// The biorhythm window: one month's chart of the three cycles for a birth
// date, today's values, month stepping and a read-out under the pointer.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TImage;
class TRxSpinEdit;

class TForm_Biorytmy : public QDialog {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate.
    explicit TForm_Biorytmy(QWidget* parent = nullptr);
    ~TForm_Biorytmy() override;

    // Opens the one biorhythm window with a birth date text, or beeps and
    // brings the open one to the front, which keeps its own date.
    static TForm_Biorytmy* Otworz(const QString& dataUrodzin);

    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* Edit_Urodziny = nullptr;
    QToolButton* SB_Urodziny = nullptr;
    QCheckBox* CB_Inte = nullptr;
    QCheckBox* CB_Emoc = nullptr;
    QCheckBox* CB_Fizy = nullptr;
    QCheckBox* CB_Dzisiaj = nullptr;
    QCheckBox* CB_Zero = nullptr;
    QCheckBox* CB_Siatka = nullptr;
    QLabel* Label_rm = nullptr;
    TRxSpinEdit* SpinEdit_Rok = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button_Zamknij = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    int Biorytm_Licz(int okres, double urodziny, double dzien) const;
    void Biorytm_Rysuj(const QString& urodziny);
    void Biorytm_Rysuj_Sin(int n, int mid, int miesiac, int rok, double urodziny, const QColor& kolor, int okres);

    void FormCreate();
    void FormShow();
    void FormPaint();
    void Edit_UrodzinyChange();
    void Image1MouseMove(int x);
    void Panel1MouseMove();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void CB_InteKeyPress(QObject* sender, int key);
    void SB_UrodzinyClick();
    void Button_ZamknijClick();
    void FormClose();

    // The month box's selected item, -1 after typing into it.
    int ComboBox1ItemIndex() const { return miesiacIndeks_; }
    // Selects a month item as the program does (no change handling).
    void WybierzMiesiac(int index);
    // Today as decoded when the window was shown.
    int DzisDzien() const { return dzis_[0]; }

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    // The year text as a whole number; a conversion error otherwise.
    int rokZTekstu() const;

    // Today's day, month and year.
    unsigned short dzis_[3] = {0, 0, 0};
    // The chart's month (0 for none) and year, as last drawn.
    unsigned short miesiacWykresu_ = 0, rokWykresu_ = 0;
    int miesiacIndeks_ = -1;
    int wynik_ = 0;
};
