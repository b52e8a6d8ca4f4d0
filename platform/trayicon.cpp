#include "trayicon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace plat {

TRxTrayIcon::TRxTrayIcon(QObject* owner) : QObject(owner), tray_(new QSystemTrayIcon(this)) {
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick && OnDblClick) OnDblClick();
    });
}

TRxTrayIcon::~TRxTrayIcon() = default;

void TRxTrayIcon::SetHint(const QString& hint) {
    hint_ = hint;
    tray_->setToolTip(hint);
}

void TRxTrayIcon::SetPopupMenu(QMenu* menu) {
    menu_ = menu;
    tray_->setContextMenu(menu);
}

void TRxTrayIcon::SetIconIndex(int index) {
    index_ = index;
    if (index >= 0 && index < static_cast<int>(Icons.size())) tray_->setIcon(Icons[static_cast<size_t>(index)]);
}

void TRxTrayIcon::Show() {
    // Shown even while no tray host runs: Qt embeds the icon when one starts
    // (a program started with the session often comes up before the panel).
    tray_->show();
}

bool TRxTrayIcon::Visible() const { return tray_->isVisible(); }

} // namespace plat
