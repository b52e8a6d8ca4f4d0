/*
 * Tests for EncodeJpeg and DecodeJpeg. They check round trips of a two-colour picture, decoding
 * scaled down to no less than an asked size, and refusal of cut, garbled or lying data. They also
 * check the size limit on the decoded buffer, conversion of four-ink CMYK and YCCK files to RGB,
 * and which JpegFault is reported. The helpers build inputs for these checks: pasy paints the
 * two-colour picture, wymiary rewrites the frame header's dimensions, cmykJpeg writes four-ink
 * files through libjpeg directly, and expectNear compares colours within 8 per channel.
 */
#include "jpeg.h"

#include "tempdir.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

using namespace plat;

TEST(Jpeg, EncodedPicturesDecodeAndGarbageDoesNot) {
    QImage img(40, 24, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    QPainter(&img).fillRect(0, 0, 20, 24, QColor(20, 200, 40));
    const Bytes jpg = EncodeJpeg(img, 85);
    ASSERT_GT(jpg.size(), 100u);
    // Every JPEG starts with the start-of-image marker FF D8.
    EXPECT_EQ(static_cast<unsigned char>(jpg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpg[1]), 0xD8);
    const QImage back = DecodeJpeg(jpg);
    ASSERT_EQ(back.size(), img.size());
    const QColor left = back.pixelColor(5, 12), right = back.pixelColor(35, 12);
    // The tolerance of 12 allows for lossy compression; the left half was painted green and the
    // right half red.
    EXPECT_NEAR(left.green(), 200, 12);
    EXPECT_NEAR(right.red(), 200, 12);
    EXPECT_TRUE(DecodeJpeg("not a picture").isNull());
    // Twenty bytes hold only the start of the headers, with no coded data.
    EXPECT_TRUE(DecodeJpeg(jpg.substr(0, 20)).isNull());
    EXPECT_TRUE(DecodeJpeg(Bytes()).isNull());
}

namespace {

// Left half (w / 2, rounded down) green (20,200,40), the rest red (200,30,30).
QImage pasy(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    QPainter(&img).fillRect(0, 0, w / 2, h, QColor(20, 200, 40));
    return img;
}

// The picture claiming other dimensions in its frame header.
Bytes wymiary(Bytes jpg, int width, int height) {
    // Scans from just past the start marker for a baseline (C0) or progressive (C2) frame header.
    // After the marker come a two-byte length, one precision byte, then height and width, each
    // big-endian. i + 9 < size keeps i + 8 in range, only the first header is changed, and data
    // with no such header comes back unchanged.
    for (size_t i = 2; i + 9 < jpg.size(); ++i) {
        const unsigned char m = static_cast<unsigned char>(jpg[i + 1]);
        if (static_cast<unsigned char>(jpg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            jpg[i + 5] = static_cast<char>(height >> 8);
            jpg[i + 6] = static_cast<char>(height & 0xFF);
            jpg[i + 7] = static_cast<char>(width >> 8);
            jpg[i + 8] = static_cast<char>(width & 0xFF);
            break;
        }
    }
    return jpg;
}

} // namespace

TEST(Jpeg, DecodesAtTheSmallestScaleNotBelowTheSizeAsked) {
    const struct {
        QSize picture, expected;
    } cases[] = {
        {{1600, 1200}, {200, 150}}, // 1/8
        {{1000, 1000}, {250, 250}}, // 1/8 would be 125 wide
        {{1064, 1136}, {133, 142}}, // exactly 1/8
        {{400, 2000}, {150, 750}},  // 3/8: the narrow side decides
        {{200, 100}, {200, 100}},   // smaller than asked: as it is
    };
    // Each expected size is the smallest n/8 scale covering 133 x 142 on both sides. For example,
    // 1000 at 1/8 is 125 < 133, so 2/8 gives 250; 400 needs 3/8 (150), which makes 2000 into 750.
    for (const auto& c : cases) {
        const Bytes jpg = EncodeJpeg(pasy(c.picture.width(), c.picture.height()), 85);
        const QImage img = DecodeJpeg(jpg, QSize(133, 142));
        EXPECT_EQ(img.size(), c.expected) << c.picture.width() << "x" << c.picture.height();
        // Without an asked size the picture decodes at full size.
        EXPECT_EQ(DecodeJpeg(jpg).size(), c.picture);
        // The colours survive the scaling.
        EXPECT_GT(QColor(img.pixel(img.width() / 4, img.height() / 2)).green(), 150);
        EXPECT_GT(QColor(img.pixel(img.width() * 3 / 4, img.height() / 2)).red(), 150);
    }
}

TEST(Jpeg, DataThatLiesOrIsCutShortGivesNoPicture) {
    const Bytes jpg = EncodeJpeg(pasy(64, 48), 85);
    ASSERT_FALSE(DecodeJpeg(jpg).isNull());
    // Every cut gives no picture, never grey rows.
    for (size_t cut = 0; cut < jpg.size(); cut += 37) {
        EXPECT_TRUE(DecodeJpeg(jpg.substr(0, cut)).isNull()) << cut;
        EXPECT_TRUE(DecodeJpeg(jpg.substr(0, cut), QSize(133, 142)).isNull()) << cut;
    }
    // Huge dimensions claimed by a small file: refused, nothing allocated.
    for (const QSize s : {QSize(60000, 60000), QSize(65500, 3), QSize(20000, 20000)}) {
        EXPECT_TRUE(DecodeJpeg(wymiary(jpg, s.width(), s.height())).isNull()) << s.width();
        EXPECT_TRUE(DecodeJpeg(wymiary(jpg, s.width(), s.height()), QSize(133, 142)).isNull()) << s.width();
    }
    // A zero width is refused as well.
    EXPECT_TRUE(DecodeJpeg(wymiary(jpg, 0, 48)).isNull());
    // An end marker in the middle of the picture's coded data.
    const size_t sos = jpg.find("\xFF\xDA");
    ASSERT_NE(sos, Bytes::npos);
    // The start-of-scan length counts its own two bytes but not the marker, so this is the first
    // byte of entropy-coded data.
    const size_t data =
        sos + 2 + (static_cast<unsigned char>(jpg[sos + 2]) << 8 | static_cast<unsigned char>(jpg[sos + 3]));
    Bytes bledne = jpg;
    const size_t mid = data + (jpg.size() - data) / 2;
    // An end-of-image marker halfway through the coded data, well before the real end.
    bledne[mid] = '\xFF';
    bledne[mid + 1] = '\xD9';
    EXPECT_TRUE(DecodeJpeg(bledne).isNull());
}

TEST(Jpeg, AFullSizeBufferPastTheLimitIsRefused) {
    // 5000 x 5000 RGB is 75 MB, past the limit at full size; a twentieth of
    // it fits at 1/8.
    QImage big(5000, 5000, QImage::Format_RGB888);
    ASSERT_FALSE(big.isNull());
    big.fill(QColor(10, 10, 200));
    const Bytes jpg = EncodeJpeg(big, 50);
    ASSERT_FALSE(jpg.empty());
    EXPECT_TRUE(DecodeJpeg(jpg).isNull());
    // 5000 / 8 = 625 on each side.
    EXPECT_EQ(DecodeJpeg(jpg, QSize(133, 142)).size(), QSize(625, 625));
}

namespace {

// Four inks in 0..255 (255: full ink) and the RGB they stand for.
struct Ink {
    int c, m, y, k;
    QColor rgb() const {
        // Ink subtracts from white and black dims the rest. For kLewa, paper(0) = 255 * 205 / 255
        // = 205 and paper(200) = 55 * 205 / 255 = 44, giving (205, 44, 44).
        const auto paper = [this](int v) { return (255 - v) * (255 - k) / 255; };
        return QColor(paper(c), paper(m), paper(y));
    }
};
// With k = 0, kPrawa is (55, 105, 255).
constexpr Ink kLewa{0, 200, 200, 50}, kPrawa{200, 150, 0, 0};

// A 32 x 16 four-colour JPEG as libjpeg writes one: left half one ink,
// right half the other; adobe writes Adobe's marker and inverted ink.
Bytes cmykJpeg(J_COLOR_SPACE space, bool adobe) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // jpeg_mem_dest allocates the output buffer and sets size; it is released with std::free after
    // copying.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = 32;
    c.image_height = 16;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    // Chooses whether the file stores CMYK or YCCK. Setting the colour space also sets the
    // Adobe-marker flag, so the override below must follow it.
    jpeg_set_colorspace(&c, space);
    c.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(32 * 4);
    for (int x = 0; x < 32; ++x) {
        const Ink& ink = x < 16 ? kLewa : kPrawa;
        const int v[4] = {ink.c, ink.m, ink.y, ink.k};
        for (int i = 0; i < 4; ++i)
            row[size_t(x) * 4 + size_t(i)] = static_cast<unsigned char>(adobe ? 255 - v[i] : v[i]);
    }
    // The same row is written for all 16 lines, giving two uniform halves.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// Eight per channel allows for compression and the CMYK-to-RGB rounding.
void expectNear(const QColor& got, const QColor& want, const char* where) {
    EXPECT_NEAR(got.red(), want.red(), 8) << where;
    EXPECT_NEAR(got.green(), want.green(), 8) << where;
    EXPECT_NEAR(got.blue(), want.blue(), 8) << where;
}

} // namespace

TEST(Jpeg, CmykAndYcckPicturesComeOutAsRgb) {
    const struct {
        const char* what;
        J_COLOR_SPACE space;
        bool adobe;
    } cases[] = {
        {"CMYK without Adobe's marker", JCS_CMYK, false},
        {"CMYK with Adobe's marker, transform 0", JCS_CMYK, true},
        {"YCCK with Adobe's marker, transform 2", JCS_YCCK, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes jpg = cmykJpeg(c.space, c.adobe);
        // An invalid QSize selects the full-size overload. 4 x 2 is exactly 1/8 of 32 x 16.
        for (const QSize atLeast : {QSize(), QSize(4, 2)}) {
            // The fault starts as NoPicture, so only a decoder that reports None passes the check
            // below.
            JpegFault fault = JpegFault::NoPicture;
            const QImage img = atLeast.isValid() ? DecodeJpeg(jpg, atLeast, &fault) : DecodeJpeg(jpg, &fault);
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(fault, JpegFault::None);
            EXPECT_EQ(img.size(), atLeast.isValid() ? QSize(4, 2) : QSize(32, 16));
            expectNear(img.pixelColor(img.width() / 8, img.height() / 2), kLewa.rgb(), "left");
            expectNear(img.pixelColor(img.width() * 7 / 8, img.height() / 2), kPrawa.rgb(), "right");
        }
        // Cut short it is still no picture.
        EXPECT_TRUE(DecodeJpeg(jpg.substr(0, jpg.size() / 2)).isNull());
    }
}

TEST(Jpeg, ACmykFileMadeByImageMagickShowsItsColours) {
    testing_support::TempDir d;
    const std::string png = QFile::encodeName(d.file("rgb.png")).toStdString();
    const std::string jpg = QFile::encodeName(d.file("cmyk.jpg")).toStdString();
    // Needs ImageMagick's convert. It writes two 40 x 20 solid blocks side by side, then converts
    // the result to a CMYK JPEG.
    ASSERT_EQ(std::system(("convert -size 40x20 xc:'rgb(200,20,20)' -size 40x20 xc:'rgb(20,20,200)' +append " + png +
                           " && convert " + png + " -colorspace CMYK " + jpg)
                              .c_str()),
              0);
    const QImage img = DecodeJpeg(d.read("cmyk.jpg"));
    ASSERT_EQ(img.size(), QSize(80, 20));
    expectNear(img.pixelColor(10, 10), QColor(200, 20, 20), "left");
    expectNear(img.pixelColor(70, 10), QColor(20, 20, 200), "right");
}

TEST(Jpeg, APictureIsTooLargeOnlyForItsSize) {
    const Bytes jpg = EncodeJpeg(pasy(64, 48), 85);
    QByteArray progresywny;
    {
        QBuffer b(&progresywny);
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, "jpeg");
        // A progressive file, checked below for its C2 frame marker, feeds the progressive case.
        w.setProgressiveScanWrite(true);
        ASSERT_TRUE(w.write(pasy(64, 48)));
    }
    const Bytes prog(progresywny.constData(), static_cast<size_t>(progresywny.size()));
    ASSERT_NE(prog.find("\xFF\xC2"), Bytes::npos);
    QImage big(5000, 5000, QImage::Format_RGB888);
    ASSERT_FALSE(big.isNull());
    big.fill(QColor(10, 10, 200));
    const Bytes duzy = EncodeJpeg(big, 50);
    // A default QSize is invalid and selects the full-size overload.
    const QSize full;
    const struct {
        const char* what;
        Bytes data;
        QSize atLeast;
        JpegFault fault;
    } cases[] = {
        {"a picture", jpg, full, JpegFault::None},
        {"garbage", "not a picture", full, JpegFault::NoPicture},
        {"empty", Bytes(), full, JpegFault::NoPicture},
        {"cut short", jpg.substr(0, jpg.size() / 2), full, JpegFault::NoPicture},
        {"claims no width", wymiary(jpg, 0, 48), full, JpegFault::NoPicture},
        // Fits at 1/8, then its data runs out.
        {"claims 20000 x 20000", wymiary(jpg, 20000, 20000), QSize(133, 142), JpegFault::NoPicture},
        {"claims 20000 x 20000, full size", wymiary(jpg, 20000, 20000), full, JpegFault::TooLarge},
        {"claims 60000 x 60000", wymiary(jpg, 60000, 60000), QSize(133, 142), JpegFault::TooLarge},
        {"claims 65535 x 8", wymiary(jpg, 65535, 8), full, JpegFault::TooLarge},
        // All its coefficients would be kept, whatever the scale.
        {"progressive 20000 x 20000", wymiary(prog, 20000, 20000), QSize(133, 142), JpegFault::TooLarge},
        {"5000 x 5000, full size", duzy, full, JpegFault::TooLarge},
        {"5000 x 5000 at 1/8", duzy, QSize(133, 142), JpegFault::None},
    };
    for (const auto& c : cases) {
        // The fault starts as None, so cases expecting a fault pass only if the decoder sets one.
        JpegFault fault = JpegFault::None;
        const QImage img = c.atLeast.isValid() ? DecodeJpeg(c.data, c.atLeast, &fault) : DecodeJpeg(c.data, &fault);
        EXPECT_EQ(fault, c.fault) << c.what;
        // A picture comes back exactly when no fault is reported. For 20000 x 20000 asked at 133 x
        // 142, 1/8 gives 2500 x 2500, which fits, so the fault is NoPicture once the small file's
        // data ends.
        EXPECT_EQ(img.isNull(), c.fault != JpegFault::None) << c.what;
    }
}
