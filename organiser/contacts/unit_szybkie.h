#pragma once
// The quick-dial editor: the eight name/number pairs of the tray menu's
// quick-dial items, edited in one small tool window.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Szybkie : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Szybkie(QWidget* parent = nullptr);
    ~TForm_Szybkie() override;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label[11] = {}; // Label[3] .. Label[10]: the row numbers "1." .. "8."
    QLineEdit* EN[9] = {};  // EN[1] .. EN[8], object names "EN1" .. "EN8"
    QLineEdit* ET[9] = {};  // ET[1] .. ET[8]
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Zamknij = nullptr;

    void FormShow();
    void Button_OKClick();
    void Button_ZamknijClick();
    void FormClose();
    // key: Windows key code (13 Enter, 27 Esc, 112.. F1..); set to 0 when taken.
    void EN1KeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
};
