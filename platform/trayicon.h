#pragma once
// The notification-area icon: an icon list with the index of the one
// shown, a hint, a popup menu for the right button and a double-click
// event. Without a tray host it keeps its state; the icon appears when a
// host starts.
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace plat {

class TRxTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TRxTrayIcon(QObject* owner = nullptr);
    ~TRxTrayIcon() override;

    std::vector<QIcon> Icons;
    std::function<void()> OnDblClick;

    void SetHint(const QString& hint);
    QString Hint() const { return hint_; }
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const { return menu_; }
    void SetIconIndex(int index);
    int IconIndex() const { return index_; }
    void Show();
    bool Visible() const;

    // The icon as the tray host sees it (tests).
    QSystemTrayIcon* Native() const { return tray_; }

private:
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
    QString hint_;
    int index_ = 0;
};

} // namespace plat
