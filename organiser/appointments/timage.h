#pragma once
// A picture control: shows an off-screen picture of its own size and
// reports the pointer moving over it. Tag is free for the form's use.
#include <QImage>
#include <QWidget>
#include <functional>

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    // The picture; a changed picture is shown at the next paint.
    const QImage& Picture() const { return obraz_; }
    void SetPicture(const QImage& obraz);

    int Tag = 0;
    // The pointer's position in the picture.
    std::function<void(int x, int y)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QImage obraz_;
};
