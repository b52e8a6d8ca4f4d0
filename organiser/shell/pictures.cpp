/*
 * Draws the organiser's pictures with QPainter onto transparent pixmaps: three 32 x 32 tray faces
 * and a list of ten 16 x 16 menu images. The drawing functions stay in the unnamed namespace, and
 * trayFace and menuImages reach them only through Shared. Each list is therefore drawn at its
 * first request, and the same icons are handed out afterwards. trayFace indexes the face list by
 * the enum's value, so drawFaces must build the list in the enum's order.
 */
#include "pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace pictures {
namespace {

// A square pixmap cleared to transparent, so that only what is painted shows; a new QPixmap's
// content is otherwise uninitialised.
QPixmap canvas(int size) {
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

// Paints the desk telephone for a 16 x 16 canvas: a red body, a wider red handset above it and a
// white dial. Ringing adds two short blue arcs at the top corners. Qt arc angles are in sixteenths
// of a degree, so 90 * 16 is a quarter turn: the left arc runs from 90° to 180°, the right one
// from 0° to 90°.
void telephone(QPainter& g, bool ringing) {
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(QColor(200, 30, 30));
    g.drawRoundedRect(QRectF(2, 8, 12, 6), 1.5, 1.5); // body
    g.drawRoundedRect(QRectF(1, 4, 14, 3), 1.5, 1.5); // handset
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(6, 9.5, 4, 3.5)); // dial
    if (ringing) {
        g.setPen(QPen(QColor(0, 0, 160), 1));
        g.drawArc(QRectF(0, 0, 4, 4), 90 * 16, 90 * 16);
        g.drawArc(QRectF(12, 0, 4, 4), 0, 90 * 16);
    }
}

// One 32 x 32 face. Red changes only the skin colour. EyesClosed replaces the two filled eye
// ellipses with lower half arcs (180° to 360°). Every look gets the same smile, an arc starting at
// 200° and spanning 140°, which covers the bottom of its ellipse.
QIcon drawFace(Face look) {
    QPixmap p = canvas(32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor skin = look == Face::Red ? QColor(230, 30, 30) : QColor(250, 210, 60);
    g.setPen(QPen(Qt::black, 1.5));
    g.setBrush(skin);
    g.drawEllipse(QRectF(2, 2, 28, 28));
    g.setBrush(Qt::black);
    if (look == Face::EyesClosed) {
        g.drawArc(QRectF(8, 10, 6, 4), 180 * 16, 180 * 16);
        g.drawArc(QRectF(18, 10, 6, 4), 180 * 16, 180 * 16);
    } else {
        g.drawEllipse(QRectF(9, 9, 4, 5));
        g.drawEllipse(QRectF(19, 9, 4, 5));
    }
    g.setBrush(Qt::NoBrush);
    g.drawArc(QRectF(9, 14, 14, 10), 200 * 16, 140 * 16); // smile
    // The painter is ended before the pixmap is wrapped in an icon, so the icon holds the finished
    // drawing.
    g.end();
    return QIcon(p);
}

// The order must match Face, because trayFace uses the enum's value as the index: 0 EyesClosed, 1
// EyesOpen, 2 Red.
std::vector<QIcon> drawFaces() { return {drawFace(Face::EyesClosed), drawFace(Face::EyesOpen), drawFace(Face::Red)}; }

// Builds the images in index order, with a fresh transparent canvas and painter for each index.
// Indexes the switch does not name (3, 5, 7) get the grey circle of the default branch, so the
// list always has ten entries and the menu's indexes stay valid.
std::vector<QIcon> drawMenuImages() {
    std::vector<QIcon> out;
    for (int i = 0; i < 10; ++i) {
        QPixmap p = canvas(16);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        switch (i) {
        case 0: telephone(g, false); break;
        case 1: { // multicoloured burst
            const QColor colours[] = {Qt::red,  QColor(255, 140, 0), Qt::yellow, Qt::green,
                                      Qt::blue, QColor(140, 0, 200)};
            for (int k = 0; k < 12; ++k) {
                // Twelve spokes 30° apart (k * pi / 6), each 7 pixels long from the centre (8, 8),
                // with the six colours used twice. Because y grows downwards, k = 3 gives a =
                // pi/2, a spoke straight down to (8, 15).
                const double a = k * M_PI / 6;
                g.setPen(QPen(colours[k % 6], 2));
                g.drawLine(QPointF(8, 8), QPointF(8 + 7 * std::cos(a), 8 + 7 * std::sin(a)));
            }
            break;
        }
        case 2: // light bulb
            g.setPen(QPen(Qt::black, 1));
            g.setBrush(QColor(255, 240, 90));
            g.drawEllipse(QRectF(3, 1, 10, 10));
            g.setBrush(QColor(150, 150, 150));
            g.drawRect(QRectF(6, 11, 4, 4));
            break;
        case 4: // calendar sheet
            g.setPen(QPen(Qt::black, 1));
            g.setBrush(Qt::white);
            g.drawRect(QRectF(2, 2, 12, 12));
            g.setBrush(QColor(200, 30, 30));
            g.drawRect(QRectF(2, 2, 12, 4));
            g.setPen(QPen(Qt::black, 1));
            // Six dots in two rows of three below the red header strip: x at 4.5, 8 and 11.5, y at
            // 9 and 12.
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) g.drawPoint(QPointF(4.5 + 3.5 * c, 9 + 3 * r));
            break;
        case 6: telephone(g, true); break;
        case 8: { // book with a question mark
            g.setPen(QPen(Qt::black, 1));
            g.setBrush(QColor(30, 90, 200));
            g.drawRect(QRectF(2, 1, 12, 14));
            g.setPen(QPen(Qt::white, 1));
            QFont f;
            f.setPixelSize(11);
            f.setBold(true);
            g.setFont(f);
            // The question mark is centred in the cover's own rectangle, in white on the blue.
            g.drawText(QRectF(2, 1, 12, 14), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case 9: // keyboard
            g.setPen(QPen(Qt::black, 1));
            g.setBrush(QColor(220, 220, 220));
            g.drawRect(QRectF(1, 4, 14, 9));
            // Two rows of five 1.5-pixel keys, at x 2.5 to 12.5 in steps of 2.5 and y 5.5 and 8.5,
            // with a long bar below them at y 11.
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 5; ++c) g.drawRect(QRectF(2.5 + 2.5 * c, 5.5 + 3 * r, 1.5, 1.5));
            g.drawRect(QRectF(4, 11, 8, 1));
            break;
        default: { // spare images of the list
            g.setPen(QPen(Qt::gray, 1));
            g.drawEllipse(QRectF(4, 4, 8, 8));
            break;
        }
        }
        // Ended before the pixmap is copied into the list.
        g.end();
        out.emplace_back(p);
    }
    return out;
}

} // namespace

// The whole face list is drawn on the first call for any look, and is shared from then on.
QIcon trayFace(Face look) { return Shared<drawFaces>()[static_cast<size_t>(look)]; }

// The same vector on every call. A reference stays valid until the application's post routines
// delete the list.
const std::vector<QIcon>& menuImages() { return Shared<drawMenuImages>(); }

} // namespace pictures
