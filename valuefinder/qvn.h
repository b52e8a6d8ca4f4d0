#pragma once
// The value finder's main window: the save file, the byte editor, the
// snapshot search with its result list, the value table, the monitor,
// help and the about box.
#include "search.h"
#include "seam.h"
#include "tradiogroup.h"

#include <QGroupBox>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The chosen save file's full path; typing into Edit1 does not change it.
    QString SaveFileName;
    // Search state and working files (in the current directory).
    qvn::SnapshotSearch Search;

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button14 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* Label1 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QPushButton* Button10 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QListWidget* ListBox3 = nullptr;
    QPushButton* Button11 = nullptr;
    QPushButton* Button13 = nullptr;
    QPushButton* Button12 = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    QPushButton* Button15 = nullptr;
    QPushButton* Button16 = nullptr;
    QPushButton* Button17 = nullptr;
    QPushButton* Button18 = nullptr;
    QPushButton* Button19 = nullptr;
    QPushButton* Button20 = nullptr;
    QPushButton* Button21 = nullptr;

    plat::FileDialogRequest OpenDialog1; // the save file
    plat::FileDialogRequest OpenDialog2; // a table file

    // Frame.
    void Button14Click();
    void Button13Click();
    void Button19Click();
    void Button20Click();
    void Button21Click();
    // Search.
    void RadioGroup1Click();
    void Button3Click();
    void Button5Click();
    void Button4Click();
    void Button10Click();
    void ListBox2Click();
    void ShowPassResult(bool afterStart);
    // Byte editor and value table.
    void Button2Click();
    void Button1Click();
    void Edit2DblClick();
    void Button7Click();
    void Button6Click();
    void Button9Click();
    void Button8Click();
    void ListBox1DblClick();

    // The selected item's index, -1 when none is selected.
    static int ItemIndex(const QListWidget* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PassProgress;
    // The chosen file's full path (empty when cancelled); a confirmed
    // choice makes its folder the current directory.
    QString execute(const plat::FileDialogRequest& dialog);
};

extern TForm1* Form1;
