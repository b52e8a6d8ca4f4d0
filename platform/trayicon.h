#pragma once
// The notification-area icon: an icon list with the index of the one
// shown, a hint, a popup menu for the right button and a double-click
// event. Without a tray host it keeps its state; the icon appears when a
// host starts, and moves to a status-notifier panel that starts later
// (and back to an embedding tray when that panel goes).
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;

namespace plat {

class StatusNotifierItem;

class TRxTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TRxTrayIcon(QObject* owner = nullptr);
    ~TRxTrayIcon() override;

    std::vector<QIcon> Icons;
    // A double click on an embedding tray; a status-notifier panel's
    // activation (its left click: such panels send no double click).
    std::function<void()> OnDblClick;

    void SetHint(const QString& hint);
    QString Hint() const { return hint_; }
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const { return menu_; }
    void SetIconIndex(int index);
    int IconIndex() const { return index_; }
    void Show();
    bool Visible() const { return shown_; }

    // The icon as an embedding tray sees it, null while the icon is on a
    // status-notifier panel (tests).
    QSystemTrayIcon* Native() const { return tray_; }
    // The icon on a status-notifier panel (tests).
    StatusNotifierItem* Notifier() const { return item_; }

private slots:
    // Goes to the kind of tray the desktop runs now.
    void follow();

private:
    void makeNative();

    QSystemTrayIcon* tray_ = nullptr;
    StatusNotifierItem* item_ = nullptr;
    QDBusServiceWatcher* panels_ = nullptr;
    QDBusPendingCallWatcher* asking_ = nullptr; // the watcher asked, not answered yet
    bool again_ = false;                        // asked again meanwhile
    QMenu* menu_ = nullptr;
    QMetaObject::Connection menuShown_;
    QString hint_;
    int index_ = 0;
    bool shown_ = false;
};

} // namespace plat
