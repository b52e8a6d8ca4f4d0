/*
 * Captions that overflow their designed size are enlarged, and then their font is shrunk one pixel
 * at a time, down to 9, until the text fits. FitCaption widens a widget up to the nearest sibling
 * that starts to its right on the same row. FitCaptionFor fits a label for its widest text and
 * then puts the shown text back. FitWrappedText keeps the label's first height and font as
 * properties, so each new text is fitted from those again.
 */
#include "fitcaption.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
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
            // A sibling at x=200 caps right at 198, which leaves a 2-pixel gap.
            if (sameRow) right = std::min(right, s->x() - 2);
        }
    // Never narrower than designed: with width 80, need 150 and right minus x 120, the width
    // becomes 120.
    w->resize(std::max(w->width(), std::min(need, right - w->x())), w->height());
    QFont f = w->font();
    int px = QFontInfo(f).pixelSize();
    // The loop stops at 9 pixels even if the text is still too wide.
    while (w->sizeHint().width() > w->width() && px > 9) {
        f.setPixelSize(--px);
        w->setFont(f);
    }
}

void FitCaptionFor(QLabel* l, const QString& widest, int right) {
    const QString shown = l->text();
    l->setText(widest);
    FitCaption(l, right);
    l->setText(shown);
}

namespace {

int textHeight(const QLabel* l, const QFont& f) {
    // A very tall rectangle lets wrapping at the label's width be the only limit on the measured
    // height.
    return QFontMetrics(f)
        .boundingRect(QRect(0, 0, l->width(), 1 << 20), int(l->alignment()) | Qt::TextWordWrap, l->text())
        .height();
}

} // namespace

void FitWrappedText(QLabel* l, const QString& text, int bottom) {
    // The designed height and font, kept from the first call.
    const char* kHeight = "plat_designedHeight";
    const char* kFont = "plat_designedFont";
    if (!l->property(kHeight).isValid()) {
        l->setProperty(kHeight, l->height());
        l->setProperty(kFont, l->font());
    }
    QFont f = l->property(kFont).value<QFont>();
    l->setFont(f);
    l->setText(text);
    const int designed = l->property(kHeight).toInt();
    const int need = textHeight(l, f);
    // The height never drops below the designed height and never reaches past bottom.
    l->resize(l->width(), std::max(designed, std::min(need, bottom - l->y())));
    int px = QFontInfo(f).pixelSize();
    while (textHeight(l, f) > l->height() && px > 9) {
        f.setPixelSize(--px);
        l->setFont(f);
    }
}

} // namespace plat
