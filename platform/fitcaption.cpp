#include "fitcaption.h"

#include <QFont>
#include <QFontInfo>
#include <QWidget>
#include <algorithm>

namespace plat {

void FitCaption(QWidget* w, int right) {
    const int need = w->sizeHint().width();
    if (need <= w->width()) return;
    if (QWidget* parent = w->parentWidget())
        for (QObject* o : parent->children()) {
            auto* s = qobject_cast<QWidget*>(o);
            if (!s || s == w || s->x() <= w->x()) continue;
            // Rows 16 pixels apart overlap by a pixel or so: not the same row.
            const bool sameRow = s->y() < w->y() + w->height() - 4 && w->y() < s->y() + s->height() - 4;
            if (sameRow) right = std::min(right, s->x() - 2);
        }
    w->resize(std::max(w->width(), std::min(need, right - w->x())), w->height());
    QFont f = w->font();
    int px = QFontInfo(f).pixelSize();
    while (w->sizeHint().width() > w->width() && px > 9) {
        f.setPixelSize(--px);
        w->setFont(f);
    }
}

} // namespace plat
