#include "modalwindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace plat {
namespace {

// Whether the transient parent a window has now is one a showing of it
// took from the active window.
const char* const kOwnerFromShow = "plat_ownerFromShow";
const char* const kOwnerWatch = "plat_ownerWatch";

// Transient for owner's window; the window manager reads it when the
// window is mapped, so it is set before that.
bool giveOwner(QWidget* window, QWidget* owner) {
    if (!window || !owner) return false;
    QWindow* handle = window->windowHandle();
    QWindow* ownerHandle = owner->window()->windowHandle();
    if (!handle || !ownerHandle || handle == ownerHandle) return false;
    handle->setTransientParent(ownerHandle);
    return true;
}

class ModalOwners : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The show event comes after the native window is made and before
        // it is mapped.
        if (e->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->parentWidget()) return false;
        bool owned = false;
        if (w->windowModality() != Qt::NonModal) {
            // A closing popup (a tray or context menu) owns nothing.
            QWidget* active = QApplication::activeWindow();
            if (active && active != w && active->isVisible() && active->windowType() != Qt::Popup)
                owned = giveOwner(w, active);
        }
        if (!owned && w->property(kOwnerFromShow).toBool() && w->windowHandle())
            w->windowHandle()->setTransientParent(nullptr);
        w->setProperty(kOwnerFromShow, owned);
        return false;
    }
};

// Hands the activation of a disabled owner on to the window it waits for.
// A click on the owner activates it (Qt gives the keyboard straight to a
// window the active one is transient for), and so does the window manager
// when a box the owner showed goes; neither knows that it waits.
class OwnerWatch : public QObject {
public:
    explicit OwnerWatch(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QString::fromLatin1(kOwnerWatch));
    }
    void watch(QWidget* owner) {
        if (owner_ == owner) return;
        if (owner_) owner_->removeEventFilter(this);
        owner_ = owner;
        owner->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && watched == owner_ && !owner_->isEnabled() && window_->isVisible()) {
            window_->raise();
            window_->activateWindow();
        }
        return false;
    }

private:
    QWidget* window_;
    QPointer<QWidget> owner_;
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
    // This owner is no showing's to drop.
    window->setProperty(kOwnerFromShow, false);
    auto* watch = static_cast<OwnerWatch*>(
        window->findChild<QObject*>(QString::fromLatin1(kOwnerWatch), Qt::FindDirectChildrenOnly));
    if (!watch) watch = new OwnerWatch(window);
    watch->watch(owner);
    // Made now, when still hidden, so that it is mapped with its owner.
    window->winId();
    giveOwner(window, owner);
}

} // namespace plat
