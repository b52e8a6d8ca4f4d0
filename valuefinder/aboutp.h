#pragma once
// The about box: the banner, the program's name and version, and the
// author's web page.
#include "tclicklabel.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>

class QFrame;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // The page the address label shows and opens.
    static QString AuthorPage();
    // The banner, drawn at the picture's size.
    static QPixmap Banner();

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    TClickLabel* Label2 = nullptr;
    QPushButton* OKButton = nullptr;

    void Label2Click();
};

extern QPointer<TAboutBox> AboutBox;
