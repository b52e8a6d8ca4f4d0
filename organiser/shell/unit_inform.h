#pragma once
// The about window: name, version, the author's e-mail and the home page
// as links, and the switch that starts the organiser with the system.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TrpVersionInfo;

class TForm_Inform : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Inform(QWidget* parent = nullptr);
    ~TForm_Inform() override;

    QGroupBox* GroupBox5 = nullptr;
    QLabel* RxLabel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label_email = nullptr;
    QLabel* Label_www = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* Button_OK = nullptr;
    QCheckBox* Check_Rejestr = nullptr;
    TrpVersionInfo* rpVersionInfo1 = nullptr;

    void FormShow();
    void FormClose();
    void Button_OKClick();
    void Label_wwwClick();
    void Label_emailClick();
    void Label_emailMouseDown(QObject* sender);
    void Label_emailMouseUp(QObject* sender);
    void Check_RejestrClick();

    // Closes as "Zamknij" does, through FormClose.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
