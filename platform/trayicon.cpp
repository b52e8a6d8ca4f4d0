#include "trayicon.h"

#include "statusnotifieritem.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusServiceWatcher>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>
#include <limits>

#if QT_CONFIG(xcb)
// Xlib's header would bring its macros (None, Bool, Status) into this file.
extern "C" int XSync(Display* display, int discard);
#endif

namespace {

// Qt writes a new window's title through Xlib, which keeps a note of each
// request until it next waits for an answer itself; Qt never makes it wait,
// so every icon window made for the embedding tray (again at each restart of
// a status-notifier panel) kept its notes for good. A sync drops them.
void dropXlibNotes() {
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->display()) XSync(x11->display(), 0);
#endif
}

} // namespace

namespace plat {

TRxTrayIcon::TRxTrayIcon(QObject* owner) : QObject(owner), item_(new StatusNotifierItem(this)) {
    item_->OnActivate = [this] {
        if (OnDblClick) OnDblClick();
    };
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // Qt picks the kind of its tray icon once, when the first is made; a
        // panel that starts or restarts later is followed here.
        panels_ =
            new QDBusServiceWatcher(kStatusNotifierWatcher, session, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(panels_, &QDBusServiceWatcher::serviceOwnerChanged, this, &TRxTrayIcon::follow);
        // From the watcher alone: anyone on the bus may send a signal of
        // that name.
        for (const char* change : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            session.connect(kStatusNotifierWatcher, kStatusNotifierWatcherPath, kStatusNotifierWatcher,
                            QString::fromLatin1(change), this, SLOT(follow()));
    }
}

TRxTrayIcon::~TRxTrayIcon() = default;

void TRxTrayIcon::SetHint(const QString& hint) {
    hint_ = hint;
    if (tray_) tray_->setToolTip(hint);
    item_->SetToolTip(hint);
}

void TRxTrayIcon::SetPopupMenu(QMenu* menu) {
    disconnect(menuShown_);
    menu_ = menu;
    if (menu) {
        // Qt ties a window that becomes the focus window to the application's
        // focus tracking and unties it when the focus moves on; a menu that
        // closes loses its native window first, so the tie was never undone
        // and each opening added one. A menu that is not the focus window has
        // only stale ties.
        menuShown_ = connect(menu, &QMenu::aboutToShow, this, [menu] {
            QWindow* window = menu->windowHandle();
            if (window && window != QGuiApplication::focusWindow())
                QObject::disconnect(window, SIGNAL(focusObjectChanged(QObject*)), qApp,
                                    SLOT(_q_updateFocusObject(QObject*)));
        });
    }
    if (tray_) tray_->setContextMenu(menu);
    item_->SetMenu(menu);
}

void TRxTrayIcon::SetIconIndex(int index) {
    index_ = index;
    if (index < 0 || index >= static_cast<int>(Icons.size())) return;
    const QIcon& icon = Icons[static_cast<size_t>(index)];
    if (tray_) tray_->setIcon(icon);
    item_->SetIcon(icon);
}

void TRxTrayIcon::Show() {
    // Shown even while no tray host runs: Qt embeds the icon when one starts
    // (a program started with the session often comes up before the panel).
    shown_ = true;
    follow();
}

void TRxTrayIcon::follow() {
    if (!shown_) return;
    if (asking_) {
        // The answer on its way may be older than this change.
        again_ = true;
        return;
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        item_->Unregister();
        if (!tray_) makeNative();
        return;
    }
    // Qt's own test: a watcher without a panel that draws the items shows
    // nothing. Not waited for: a panel busy at login answers late, and until
    // it does no icon is made (one made while a watcher runs would be Qt's
    // own D-Bus kind).
    again_ = false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(kStatusNotifierWatcher, kStatusNotifierWatcherPath,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kStatusNotifierWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    asking_ = new QDBusPendingCallWatcher(session.asyncCall(get, std::numeric_limits<int>::max()), this);
    connect(asking_, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        asking_ = nullptr;
        const QDBusMessage reply = w->reply();
        // A watcher that did not answer in the bus's time is still asked.
        const bool late = reply.type() == QDBusMessage::ErrorMessage &&
                          (w->error().type() == QDBusError::NoReply || w->error().type() == QDBusError::Timeout ||
                           w->error().type() == QDBusError::TimedOut);
        if (again_ || late) {
            follow();
            return;
        }
        const bool host = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                          reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
        if (host) {
            // Off the embedding tray first: a desktop may run both kinds.
            delete tray_;
            tray_ = nullptr;
            // The answer comes from the watcher's own connection.
            item_->Register(reply.service());
            return;
        }
        // No watcher on the bus: nobody knows the item. A watcher that hosts
        // nothing drops it, so that a panel it gets later shows one icon.
        const QDBusError error = w->error();
        if (reply.type() == QDBusMessage::ErrorMessage &&
            (error.type() == QDBusError::ServiceUnknown ||
             error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")))
            item_->WatcherGone();
        else item_->Unregister();
        if (!tray_) makeNative();
    });
}

void TRxTrayIcon::makeNative() {
    // Made only while no status-notifier panel runs, so that Qt embeds it.
    tray_ = new QSystemTrayIcon(this);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick && OnDblClick && !TrayBlockedByModalWindow()) OnDblClick();
    });
    tray_->setToolTip(hint_);
    if (menu_) tray_->setContextMenu(menu_);
    if (index_ >= 0 && index_ < static_cast<int>(Icons.size())) tray_->setIcon(Icons[static_cast<size_t>(index_)]);
    tray_->show();
    dropXlibNotes();
}

} // namespace plat
