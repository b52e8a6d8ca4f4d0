#include "placewindow.h"

#include "logging.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace plat {

namespace {

// The frame the window manager last gave a window of each kind: a window
// placed with it stands right from its first map.
QHash<int, QMargins>& knownFrames() {
    static QHash<int, QMargins> frames;
    return frames;
}

int kindOf(const QWidget* w) { return static_cast<int>(w->windowFlags()); }

// The frame of a window on the screen, or else the one its kind last had.
QMargins frameOf(const QWidget* w, bool& real) {
    const QWindow* win = w->windowHandle();
    real = win && win->isExposed();
    const QMargins m = real ? win->frameMargins() : QMargins();
    return m.isNull() ? knownFrames().value(kindOf(w)) : m;
}

// A window's placement, made again once the window manager has framed the
// window when the frame turns out other than assumed.
class Placement : public QObject {
public:
    Placement(QWidget* w, bool centre, const QPoint& at) : QObject(w), w_(w), centre_(centre), at_(at) {
        setObjectName(QStringLiteral("plat_placement"));
    }

    void apply() {
        bool real = false;
        used_ = frameOf(w_, real);
        const QSize frame = w_->size().grownBy(used_);
        QPoint corner = at_;
        if (centre_) {
            const QScreen* s = w_->screen() ? w_->screen() : QGuiApplication::primaryScreen();
            if (!s) return;
            const QRect free = s->availableGeometry();
            corner = free.topLeft() + QPoint((free.width() - frame.width()) / 2, (free.height() - frame.height()) / 2);
        }
        // The client area: it means the same before and after the framing.
        w_->setGeometry(QRect(corner + QPoint(used_.left(), used_.top()), w_->size()));
        if (!real) watch();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == w_ && e->type() == QEvent::Show) {
            w_->removeEventFilter(this);
            watch();
        } else if (watched == window_ && e->type() == QEvent::Expose && window_->isExposed()) {
            window_->removeEventFilter(this);
            const QMargins m = window_->frameMargins();
            window_ = nullptr;
            if (!m.isNull()) {
                knownFrames().insert(kindOf(w_), m);
                if (m != used_) {
                    qCDebug(lcGui) << w_->objectName() << "placed again for its frame" << m;
                    apply();
                }
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // The window's first exposure after the placement tells its frame.
    void watch() {
        QWindow* win = w_->windowHandle();
        if (!win || !w_->isVisible()) {
            w_->installEventFilter(this);
        } else if (window_ != win) {
            if (window_) window_->removeEventFilter(this);
            window_ = win;
            win->installEventFilter(this);
        }
    }

    QWidget* w_;
    bool centre_;
    QPoint at_;
    QMargins used_;
    QPointer<QWindow> window_;
};

void place(QWidget* w, bool centre, const QPoint& at) {
    if (!w) return;
    // One placement per window: the latest one counts.
    delete w->findChild<Placement*>(QStringLiteral("plat_placement"), Qt::FindDirectChildrenOnly);
    (new Placement(w, centre, at))->apply();
}

} // namespace

void CentreWindow(QWidget* w) { place(w, true, QPoint()); }

void PlaceWindow(QWidget* w, const QPoint& frameTopLeft) { place(w, false, frameTopLeft); }

} // namespace plat
