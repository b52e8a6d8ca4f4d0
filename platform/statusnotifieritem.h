#pragma once
// The tray icon on a panel that hosts status-notifier items over D-Bus
// (Plasma, XFCE's status tray, LXQt, GNOME with AppIndicator, waybar): the
// item with its face and hint, and the popup menu exported as a D-Bus menu
// that the panel draws itself. Qt picks this kind only when such a panel
// runs as its first tray icon is made; this one follows panels that come
// and go.
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace plat {

class SniItemObject;
class SniMenuObject;

// The panels' watcher on the session bus: its name and object path.
extern const QString kStatusNotifierWatcher;
extern const QString kStatusNotifierWatcherPath;

// While the program shows a window modally, the tray's clicks and menu do
// nothing, on either kind of tray: a modal window blocks the rest.
bool TrayBlockedByModalWindow();

class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    explicit StatusNotifierItem(QObject* owner = nullptr);
    ~StatusNotifierItem() override;

    // A panel's activation (a left click). Neither it nor the menu's items
    // run while the program shows a window modally.
    std::function<void()> OnActivate;

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& text);
    void SetMenu(QMenu* menu);

    // Puts the item on the session bus, if it is not there yet, and
    // registers it with the panel's watcher of that unique bus name, again
    // when the watcher is a new one. The registration is not waited for.
    void Register(const QString& watcher);
    // The watcher left the bus: the next one gets the item again.
    void WatcherGone();
    // Takes the item off the bus: a watcher still running drops it.
    void Unregister();
    bool Registered() const;
    // The unique bus name the item is known by while on the bus (tests).
    QString Service() const;

private:
    bool openBus();

    struct Bus;
    std::unique_ptr<Bus> bus_;
    SniItemObject* item_;
    SniMenuObject* menu_;
};

} // namespace plat
