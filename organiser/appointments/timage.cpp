#include "timage.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // The picture covers the control whole.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::SetPicture(const QImage& obraz) {
    // An unchanged picture asks for no paint, so redrawing while painting settles.
    if (obraz == obraz_) return;
    obraz_ = obraz;
    update();
}

void TImage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (obraz_.size() != size()) {
        QImage nowy(size(), QImage::Format_RGB32);
        nowy.fill(Qt::white);
        QPainter p(&nowy);
        p.drawImage(0, 0, obraz_);
        p.end();
        obraz_ = nowy;
    }
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, obraz_);
}

void TImage::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (OnMouseMove) OnMouseMove(pos.x(), pos.y());
    e->accept();
}
