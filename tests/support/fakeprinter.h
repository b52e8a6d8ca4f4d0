#pragma once
// A printer for tests: its page is a canvas that records what is drawn on
// it, in device pixels, at the resolution and paper size the test sets.
#include "printer.h"

#include <QFont>
#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace testing_support {

struct DrawnText {
    QString text;
    double x = 0, top = 0; // top left corner of the text
    QFont font;
};

struct Drawing {
    std::vector<QRectF> rects;
    std::vector<QLineF> lines;
    std::vector<DrawnText> texts;
    // Anything else drawn (paths, polygons, pictures).
    int other = 0;

    const DrawnText* find(const QString& text) const;
};

// A page of the given size at the given resolution that keeps what is
// painted onto it.
class RecordingCanvas : public QPaintDevice {
public:
    RecordingCanvas(int widthPx, int heightPx, int dpiX, int dpiY);
    ~RecordingCanvas() override;
    QPaintEngine* paintEngine() const override;
    Drawing drawing;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    int w_, h_, dpiX_, dpiY_;
    std::unique_ptr<QPaintEngine> engine_;
};

class FakePrinter : public plat::TPrinter {
public:
    int count = 1;
    int horzMM = 203, vertMM = 289; // an A4 sheet's printable area
    int dpiX = 300, dpiY = 300;
    bool setupResult = true;

    // What the program did.
    std::vector<plat::TPrinterOrientation> orientations;
    QString title;
    int setupDialogs = 0;
    int begun = 0, ended = 0;
    // The pages of the documents ended, in order.
    std::vector<Drawing> pages;

    int Count() override { return count; }
    void SetOrientation(plat::TPrinterOrientation o) override { orientations.push_back(o); }
    int HorzSize() override { return horzMM; }
    int VertSize() override { return vertMM; }
    int LogPixelsX() override { return dpiX; }
    int LogPixelsY() override { return dpiY; }
    void SetTitle(const QString& t) override { title = t; }
    QPainter& BeginDoc() override;
    void EndDoc() override;
    bool SetupDialog(QWidget*) override {
        ++setupDialogs;
        return setupResult;
    }

private:
    std::unique_ptr<RecordingCanvas> page_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace testing_support
