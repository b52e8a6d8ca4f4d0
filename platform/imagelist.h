#pragma once
// An image list: images of one size (32 x 32 unless set), addressed by
// index. Images of another size are scaled to it.
#include <QImage>
#include <vector>

class QPainter;

namespace plat {

class TImageList {
public:
    int Width = 32;
    int Height = 32;

    int Count() const { return static_cast<int>(images_.size()); }
    void Clear() { images_.clear(); }
    // The new image's index. A null image is kept as an empty one.
    int Add(const QImage& image);
    // Raises plat::Exception for an index outside the list or a null image.
    void Replace(int index, const QImage& image);
    QImage Image(int index) const;
    void Draw(QPainter& canvas, int x, int y, int index) const;

private:
    QImage Fit(const QImage& image) const;
    std::vector<QImage> images_;
};

} // namespace plat
