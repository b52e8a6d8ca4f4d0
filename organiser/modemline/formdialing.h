#pragma once
// The small stay-on-top window shown while a call is placed: the modem's
// name, what to do once the number is dialed, and the hang-up button. It
// also receives the receive watch's two messages.
#include <QPixmap>
#include <QWidget>
#include <memory>

class NewDataLink;
class QLabel;
class QPushButton;

class TformDialing : public QWidget {
    Q_OBJECT
public:
    // Made by the line component that owns it (a top-level window).
    explicit TformDialing(QObject* AOwner);
    ~TformDialing() override;

    QLabel* RxLabel1 = nullptr;
    QLabel* ModemName = nullptr;
    QLabel* Image = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* bHangUp = nullptr;

    void FormShow();
    void bHangUpClick();
    void WMNewDataStart();
    void WMNewData();

    // The telephone standing on a modem, 41 x 41 in the 16 standard colours.
    static QPixmap TelephonePicture();

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    // The link of the watches this window started: told when it goes.
    std::shared_ptr<NewDataLink> link_;
};
