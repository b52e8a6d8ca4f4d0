#include "modalwindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace plat {
namespace {

// Transient for owner's window; the window manager reads it when the
// window is mapped, so it is set before that.
void giveOwner(QWidget* window, QWidget* owner) {
    if (!window || !owner) return;
    QWindow* handle = window->windowHandle();
    QWindow* ownerHandle = owner->window()->windowHandle();
    if (handle && ownerHandle && handle != ownerHandle) handle->setTransientParent(ownerHandle);
}

class ModalOwners : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The show event comes after the native window is made and before
        // it is mapped.
        if (e->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->parentWidget() || w->windowModality() == Qt::NonModal) return false;
        // A closing popup (a tray or context menu) owns nothing.
        QWidget* active = QApplication::activeWindow();
        if (active && active != w && active->isVisible() && active->windowType() != Qt::Popup) giveOwner(w, active);
        return false;
    }
};

} // namespace

void KeepModalWindowsAboveOwners(QApplication& app) {
    const QString name = QStringLiteral("plat_modalOwners");
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new ModalOwners(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}

void SetOwnerWindow(QWidget* window, QWidget* owner) {
    if (!window || !owner) return;
    // Made now, when still hidden, so that it is mapped with its owner.
    window->winId();
    giveOwner(window, owner);
}

} // namespace plat
