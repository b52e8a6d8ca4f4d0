/*
 * Records printing for tests. A paint engine appends each rectangle, line and text item to a
 * Drawing and counts any other drawing. A canvas takes its metrics from a pixel size and
 * resolution, and the printer's document calls tie the two together. BeginDoc sizes a fresh canvas
 * from the paper's millimetres and dots per inch and returns a painter on it. EndDoc ends that
 * painter and stores a copy of the canvas's drawing in pages, so it needs a BeginDoc before it.
 */
#include "fakeprinter.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QTextItem>

namespace testing_support {
namespace {

// Claims all features so that QPainter passes primitives straight to these overrides instead of
// emulating them. Beginning, ending and state changes do nothing here.
class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(Drawing& d) : QPaintEngine(QPaintEngine::AllFeatures), d_(d) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawRects(const QRect* r, int n) override {
        for (int i = 0; i < n; ++i) d_.rects.emplace_back(r[i]);
    }
    void drawRects(const QRectF* r, int n) override {
        for (int i = 0; i < n; ++i) d_.rects.push_back(r[i]);
    }
    void drawLines(const QLine* l, int n) override {
        for (int i = 0; i < n; ++i) d_.lines.emplace_back(l[i]);
    }
    void drawLines(const QLineF* l, int n) override {
        for (int i = 0; i < n; ++i) d_.lines.push_back(l[i]);
    }
    // Stores the top of the text, not its baseline: p is the baseline point, so the ascent
    // measured at this canvas's resolution is subtracted. For example, baseline y 500 with ascent
    // 40 gives top 460.
    void drawTextItem(const QPointF& p, const QTextItem& ti) override {
        const QFontMetrics fm(ti.font(), paintDevice());
        d_.texts.push_back({ti.text(), p.x(), p.y() - fm.ascent(), ti.font()});
    }
    void drawPath(const QPainterPath&) override { ++d_.other; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++d_.other; }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++d_.other; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++d_.other; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++d_.other; }

private:
    Drawing& d_;
};

} // namespace

// Returns the first item whose text matches exactly, or null. The pointer points into texts, so it
// is valid only until that vector grows.
const DrawnText* Drawing::find(const QString& text) const {
    for (const DrawnText& t : texts)
        if (t.text == text) return &t;
    return nullptr;
}

RecordingCanvas::RecordingCanvas(int widthPx, int heightPx, int dpiX, int dpiY)
    : w_(widthPx), h_(heightPx), dpiX_(dpiX), dpiY_(dpiY), engine_(std::make_unique<RecordingEngine>(drawing)) {}

RecordingCanvas::~RecordingCanvas() = default;

QPaintEngine* RecordingCanvas::paintEngine() const { return engine_.get(); }

// Millimetres are pixels times 25.4 over dots per inch, truncated: 2397 px at 300 dpi gives 202.9,
// reported as 202. Any metric not listed gives 0.
int RecordingCanvas::metric(PaintDeviceMetric m) const {
    switch (m) {
    case PdmWidth: return w_;
    case PdmHeight: return h_;
    case PdmWidthMM: return static_cast<int>(w_ * 25.4 / dpiX_);
    case PdmHeightMM: return static_cast<int>(h_ * 25.4 / dpiY_);
    case PdmNumColors: return 2;
    case PdmDepth: return 1;
    case PdmDpiX:
    case PdmPhysicalDpiX: return dpiX_;
    case PdmDpiY:
    case PdmPhysicalDpiY: return dpiY_;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}

QPainter& FakePrinter::BeginDoc() {
    ++begun;
    // The page in pixels comes from the printable area: 203 mm at 300 dpi is 203*300/25.4 =
    // 2397.6, truncated to 2397.
    page_ = std::make_unique<RecordingCanvas>(static_cast<int>(horzMM * dpiX / 25.4),
                                              static_cast<int>(vertMM * dpiY / 25.4), dpiX, dpiY);
    painter_ = std::make_unique<QPainter>(page_.get());
    return *painter_;
}

void FakePrinter::EndDoc() {
    ++ended;
    painter_->end();
    painter_.reset();
    // The painter is ended first because it still draws through the canvas's engine. The drawing
    // is then copied out before the canvas, and the engine that refers to it, are destroyed.
    pages.push_back(page_->drawing);
    page_.reset();
}

} // namespace testing_support
