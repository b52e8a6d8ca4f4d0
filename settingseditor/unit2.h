#pragma once
// The icon picker: a drive box, a folder list and a file list of the files
// that hold icons, a file-type filter, and the icons of the chosen file.
// Created once, hidden, and only shown and hidden afterwards, so it keeps
// its folder, filter and lists from one use to the next.
#include "imagelist.h"
#include "ownerdraw.h"
#include "unit1.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TDirectoryListBox;
class TFileListBox;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Shows the current directory and prunes its files; Form2 is set first.
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    TDirectoryListBox* DirectoryListBox1 = nullptr;
    TFileListBox* FileListBox1 = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* ChangeButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    plat::TImageList ImageList1;

    // Armed by each re-read of the file list that a filter choice makes;
    // the filter's change event prunes when it is armed and disarms it.
    bool FilterToggle = true;

    void DirectoryListBox1Change(QObject* Sender);
    void FilterComboBox1Change(QObject* Sender);
    void Updateicons(QObject* Sender);
    void ListBox1DrawItem(QWidget* Control, QPainter* Canvas, int Index, const QRect& Rect, TOwnerDrawState State);
    void ChangeButtonClick(QObject* Sender);
    void CancelButtonClick(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);

    // The masks of the filter's entries, in order.
    static const QStringList& FilterMasks();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillDrives();
    void DriveChosen(int index);
};

extern TForm2* Form2;
