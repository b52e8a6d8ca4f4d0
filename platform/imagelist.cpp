/*
 * Keeps images at one size. Fit converts each image to ARGB32 and scales it to Width x Height, or
 * yields a transparent image for a null one. Add and Replace store only what Fit returns, and
 * Image and Draw ignore indexes out of range.
 */
#include "imagelist.h"

#include "exceptions.h"

#include <QPainter>

namespace plat {

QImage TImageList::Fit(const QImage& image) const {
    if (image.isNull()) {
        QImage empty(Width, Height, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (img.size() != QSize(Width, Height))
        img = img.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

int TImageList::Add(const QImage& image) {
    images_.push_back(Fit(image));
    // Add takes even a null image, which becomes a transparent one, and returns the new image's
    // index.
    return Count() - 1;
}

void TImageList::Replace(int index, const QImage& image) {
    // Unlike Add, Replace refuses a null image, and an index out of range, by throwing.
    if (index < 0 || index >= Count() || image.isNull()) throw Exception(QStringLiteral("Nie można zastąpić obrazu"));
    images_[static_cast<std::size_t>(index)] = Fit(image);
}

QImage TImageList::Image(int index) const {
    if (index < 0 || index >= Count()) return {};
    return images_[static_cast<std::size_t>(index)];
}

void TImageList::Draw(QPainter& canvas, int x, int y, int index) const {
    if (index < 0 || index >= Count()) return;
    canvas.drawImage(x, y, images_[static_cast<std::size_t>(index)]);
}

} // namespace plat
