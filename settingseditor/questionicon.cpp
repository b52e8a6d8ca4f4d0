/*
 * Paints a black question mark onto a transparent 32 x 32 image: a square-capped 4-pixel stroke
 * draws the hook, and a filled 5 x 5 square draws the dot.
 */
#include "questionicon.h"

#include <QPainter>
#include <QPainterPath>

QImage QuestionIconImage() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(9, 11);
    hook.arcTo(QRectF(9, 3, 14, 14), 180, -270);
    hook.lineTo(16, 22);
    p.drawPath(hook);
    p.fillRect(14, 25, 5, 5, Qt::black);
    return img;
}
