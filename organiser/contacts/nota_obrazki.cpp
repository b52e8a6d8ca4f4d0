/*
 * Draws the contacts window's toolbar and field-button pictures in code with QPainter, with no
 * image files. Each picture is a small lambda painted by rysuj onto a transparent square pixmap.
 * rysujPasek collects the ten toolbar images and rysujPrzyciski the four field-button icons. The
 * two public functions hand these lists out through pictures::Shared. IkonaPrzycisku picks an icon
 * by the enum's numeric value, so the list order and the enum order must stay the same.
 */
#include "nota_obrazki.h"

#include "shell/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace nota {
namespace {

// Paints one size-by-size icon. The pixmap starts transparent, so only what draw paints shows, and
// antialiasing smooths the slanted and round strokes. The painter is ended before the pixmap is
// wrapped in the icon, so every stroke is in it.
QIcon rysuj(int size, const std::function<void(QPainter&)>& draw) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return QIcon(pm);
}

// A filled arrowhead 6 pixels wide and 12 tall, from y 4 to 16 with its point at y 10. wLewo puts
// the point at x and the base at x + 6; otherwise the base is at x and the point at x + 6. With x
// = 7, either arrow fills x 7 to 13 of a 20-pixel icon.
void trojkat(QPainter& p, qreal x, bool wLewo) {
    QPainterPath t;
    if (wLewo) {
        t.moveTo(x + 6, 4);
        t.lineTo(x, 10);
        t.lineTo(x + 6, 16);
    } else {
        t.moveTo(x, 4);
        t.lineTo(x + 6, 10);
        t.lineTo(x, 16);
    }
    t.closeSubpath();
    p.fillPath(t, QColor(0, 90, 170));
}

// A handset outline scaled to r. It runs as a curve across the top from the left edge to the right
// edge at 55% of the height, down to the ear pieces at 70%, and back along a flatter inner curve.
// The same path therefore serves the 20-pixel toolbar icon and the 16-pixel button icon.
void sluchawka(QPainter& p, const QRectF& r, const QColor& c) {
    QPainterPath s;
    s.moveTo(r.left(), r.top() + r.height() * 0.55);
    s.cubicTo(r.left(), r.top(), r.right(), r.top(), r.right(), r.top() + r.height() * 0.55);
    s.lineTo(r.right() - r.width() * 0.22, r.top() + r.height() * 0.7);
    s.lineTo(r.right() - r.width() * 0.3, r.top() + r.height() * 0.45);
    s.cubicTo(r.center().x() + 2, r.top() + r.height() * 0.3, r.center().x() - 2, r.top() + r.height() * 0.3,
              r.left() + r.width() * 0.3, r.top() + r.height() * 0.45);
    s.lineTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.7);
    s.closeSubpath();
    p.fillPath(s, c);
}

// The order here is the button order: buildControls gives button i image i. The first and last
// images pair an arrow with a bar. In the first the bar is at x 4 and the arrow starts at x 8
// pointing left; in the last the arrow ends at x 12 pointing right and the bar is at x 14.
std::vector<QIcon> rysujPasek() {
    std::vector<QIcon> out;
    out.push_back(rysuj(20, [](QPainter& p) {
        p.fillRect(QRectF(4, 4, 2, 12), QColor(0, 90, 170));
        trojkat(p, 8, true);
    }));
    out.push_back(rysuj(20, [](QPainter& p) { trojkat(p, 7, true); }));
    out.push_back(rysuj(20, [](QPainter& p) { trojkat(p, 7, false); }));
    out.push_back(rysuj(20, [](QPainter& p) {
        trojkat(p, 6, false);
        p.fillRect(QRectF(14, 4, 2, 12), QColor(0, 90, 170));
    }));
    out.push_back(rysuj(20, [](QPainter& p) { // magnifier
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        p.setPen(QPen(QColor(120, 80, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(17, 17));
    }));
    out.push_back(rysuj(20, [](QPainter& p) { // card with a plus
        p.setPen(QColor(80, 80, 80));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 2.5, 11, 15));
        p.setPen(QPen(QColor(0, 150, 0), 2.5));
        p.drawLine(QPointF(13, 10), QPointF(13, 18));
        p.drawLine(QPointF(9, 14), QPointF(17, 14));
    }));
    out.push_back(rysuj(20, [](QPainter& p) { // diskette
        p.setPen(QColor(20, 20, 60));
        p.setBrush(QColor(40, 60, 150));
        p.drawRect(QRectF(3.5, 3.5, 13, 13));
        p.fillRect(QRectF(6, 4, 8, 5), Qt::white);
        p.fillRect(QRectF(6, 11, 8, 5), QColor(190, 190, 190));
    }));
    out.push_back(rysuj(20, [](QPainter& p) { // printer
        p.setPen(QColor(60, 60, 60));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 2.5, 7, 6));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(2.5, 8.5, 15, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 12.5, 7, 5));
    }));
    out.push_back(rysuj(20, [](QPainter& p) { // cross
        p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
    }));
    out.push_back(rysuj(20, [](QPainter& p) { // telephone with a list
        sluchawka(p, QRectF(2, 3, 12, 10), QColor(30, 30, 30));
        p.setPen(QPen(QColor(0, 110, 0), 1.5));
        for (int y : {12, 15, 18}) p.drawLine(QPointF(11, y), QPointF(18, y));
    }));
    return out;
}

// A 16-pixel icon for one enumerator; a value outside the four cases gives a null icon.
QIcon rysujPrzycisk(Ikona ikona) {
    switch (ikona) {
    case Ikona::Telefon: return rysuj(16, [](QPainter& p) { sluchawka(p, QRectF(1, 3, 14, 11), QColor(0, 100, 0)); });
    case Ikona::Poczta:
        return rysuj(16, [](QPainter& p) {
            p.setPen(QColor(60, 60, 60));
            p.setBrush(QColor(255, 250, 220));
            p.drawRect(QRectF(1.5, 3.5, 13, 9));
            p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
            p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
        });
    case Ikona::Strona:
        return rysuj(16, [](QPainter& p) {
            p.setPen(QColor(0, 70, 140));
            p.setBrush(QColor(170, 210, 255));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.drawEllipse(QRectF(5, 1.5, 6, 13));
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        });
    case Ikona::Kalendarz:
        return rysuj(16, [](QPainter& p) {
            p.setPen(QColor(60, 60, 60));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 2.5, 13, 12));
            p.fillRect(QRectF(2, 3, 12, 3), QColor(200, 40, 40));
            p.setPen(QColor(80, 80, 80));
            for (int y : {8, 11})
                for (int x : {4, 7, 10}) p.drawPoint(x, y);
        });
    }
    return {};
}

// Built in enumerator order, so that index static_cast<size_t>(ikona) finds the icon. A new
// enumerator needs both a case above and a place in this list.
std::vector<QIcon> rysujPrzyciski() {
    std::vector<QIcon> out;
    for (Ikona i : {Ikona::Telefon, Ikona::Poczta, Ikona::Strona, Ikona::Kalendarz}) out.push_back(rysujPrzycisk(i));
    return out;
}

} // namespace

const std::vector<QIcon>& ObrazkiPaska() { return pictures::Shared<rysujPasek>(); }

QIcon IkonaPrzycisku(Ikona ikona) { return pictures::Shared<rysujPrzyciski>()[static_cast<size_t>(ikona)]; }

} // namespace nota
