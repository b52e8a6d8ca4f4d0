/*
 * Builds the fixed 264 x 120 window shown while a call is being placed or answered, with its
 * picture drawn in code. The window is also the target of the receive watch's posted events:
 * event() turns the two user event types into WMNewDataStart and WMNewData. WMNewDataStart binds
 * the line component's shared link to this window and starts the watch thread. WMNewData passes
 * the data on to the line component's OnNewData handler. Pressing the button asks the line
 * component to drop the call and always hides the window. The destructor unhooks the window from
 * the link and from the global pointer.
 */
#include "formdialing.h"

#include "application.h"
#include "shell/kestrovalog.h"
#include "tapiline.h"
#include "placewindow.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

// AOwner is not used, and the null parent makes this a top-level window. CustomizeWindowHint
// limits the title bar to the hints listed here.
TformDialing::TformDialing(QObject*)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowContextHelpButtonHint) {
    setObjectName(QStringLiteral("formDialing"));
    setWindowTitle(QStringLiteral("Wybieranie..."));
    setFixedSize(264, 120);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(10);
    setFont(f);

    RxLabel1 = new QLabel(QStringLiteral("Kestrova"), this);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    RxLabel1->setGeometry(0, 0, 264, 41);
    RxLabel1->setAlignment(Qt::AlignCenter);
    QFont big(QStringLiteral("Times New Roman"));
    big.setPixelSize(35);
    big.setBold(true);
    big.setItalic(true);
    RxLabel1->setFont(big);
    RxLabel1->setAttribute(Qt::WA_TranslucentBackground);

    ModemName = new QLabel(this);
    ModemName->setObjectName(QStringLiteral("ModemName"));
    ModemName->setGeometry(0, 100, 264, 20);
    ModemName->setAlignment(Qt::AlignCenter);
    // The name comes from the modem list: shown as it is, never as markup.
    ModemName->setTextFormat(Qt::PlainText);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(7, 4, 42, 41);
    Image->setPixmap(TelephonePicture());
    Image->setAttribute(Qt::WA_TranslucentBackground);

    Label1 = new QLabel(QStringLiteral("Po wybraniu numeru naciśnij przycisk Odłącz modem"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 50, 265, 13);
    Label1->setAlignment(Qt::AlignCenter);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(224, 8, 32, 32);

    bHangUp = new QPushButton(QStringLiteral("Odłącz modem"), this);
    bHangUp->setObjectName(QStringLiteral("bHangUp"));
    bHangUp->setGeometry(8, 68, 249, 29);
    bHangUp->setDefault(false);
    // Focus given to the window passes to the hang-up button.
    setFocusProxy(bHangUp);
    connect(bHangUp, &QPushButton::clicked, this, plat::Handler([this] { bHangUpClick(); }));
}

TformDialing::~TformDialing() {
    // Forget runs under the link's lock, so a Post from the watch either finishes before this
    // point or finds no window afterwards.
    if (link_) link_->Forget(this);
    // Clearing the global pointer makes the line component's show and hide calls skip this window
    // from now on.
    if (formDialing == this) formDialing = nullptr;
}

void TformDialing::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    plat::Guarded([this] { FormShow(); });
}

void TformDialing::FormShow() {
    const QIcon icon = QApplication::windowIcon();
    // The icon is read again on each show; a null icon clears the picture.
    Image1->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
    plat::CentreWindow(this);
    bHangUp->setFocus();
}

void TformDialing::bHangUpClick() {
    qCDebug(lcKestrovaModem) << "hang-up pressed";
    // The user wants the window gone whatever the line says.
    try {
        if (TAPILineInstance) TAPILineInstance->DropCall();
    } catch (const std::exception& e) {
        qCDebug(lcKestrovaModem) << "hang-up: the drop failed:" << e.what();
    } catch (...) {
        qCDebug(lcKestrovaModem) << "hang-up: the drop failed";
    }
    // The window is hidden, not closed, so the same window serves the next call.
    hide();
}

void TformDialing::WMNewDataStart() {
    if (!TAPILineInstance) return;
    // The link is shared with the line component, so it stays valid for the watch even after
    // either of them is gone.
    link_ = TAPILineInstance->link_;
    link_->SetWindow(this);
    // Stored before it runs, so a watch that ends at once leaves nullptr behind.
    auto* t = new TNewData(link_);
    NewDataThread = t;
    t->start();
}

void TformDialing::WMNewData() {
    // The handler receives this window as its sender; nothing happens when no handler is set or no
    // line component exists.
    if (TAPILineInstance && TAPILineInstance->OnNewData) TAPILineInstance->OnNewData(this);
}

bool TformDialing::event(QEvent* e) {
    // Both message numbers are offsets from QEvent::User. Returning true keeps the base class from
    // seeing these events.
    if (e->type() == QEvent::Type(QEvent::User + WM_NEWDATA_START)) {
        plat::Guarded([this] { WMNewDataStart(); });
        return true;
    }
    if (e->type() == QEvent::Type(QEvent::User + WM_NEWDATA)) {
        plat::Guarded([this] { WMNewData(); });
        return true;
    }
    return QWidget::event(e);
}

QPixmap TformDialing::TelephonePicture() {
    // The 16-colour palette: black, grey, silver, white, maroon, red, navy, lime.
    const QColor black(0, 0, 0), grey(128, 128, 128), silver(192, 192, 192), white(255, 255, 255);
    const QColor maroon(128, 0, 0), red(255, 0, 0), navy(0, 0, 128), lime(0, 255, 0);
    QPixmap pm(41, 41);
    // Areas left unpainted stay transparent and show the label's background, since the label is
    // translucent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The modem: a flat box with its row of lights.
    p.setPen(black);
    p.setBrush(silver);
    p.drawRect(1, 28, 38, 10);
    p.setBrush(grey);
    p.drawRect(1, 36, 38, 2);
    // The five lights are 3 x 2 px at 6 px steps from x 5. The second is lime, the fourth red and
    // the rest navy.
    for (int i = 0; i < 5; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == 1 ? lime : (i == 3 ? red : navy));
        p.drawRect(5 + i * 6, 31, 3, 2);
    }

    // The telephone: a body with a dial, standing on the modem.
    p.setPen(black);
    p.setBrush(maroon);
    QPainterPath body;
    body.moveTo(8, 27);
    body.lineTo(12, 15);
    body.lineTo(28, 15);
    body.lineTo(32, 27);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(white);
    p.drawEllipse(QPoint(20, 21), 4, 4);
    p.setBrush(black);
    p.drawEllipse(QPoint(20, 21), 1, 1);

    // The handset across the top.
    p.setBrush(red);
    // The rounded bar is the handset, with an earpiece block under each end.
    p.drawRoundedRect(5, 8, 30, 5, 2, 2);
    p.drawRect(4, 11, 7, 5);
    p.drawRect(29, 11, 7, 5);
    p.end();
    return pm;
}
