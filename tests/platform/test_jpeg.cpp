#include "jpeg.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace plat;

TEST(Jpeg, EncodedPicturesDecodeAndGarbageDoesNot) {
    QImage img(40, 24, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    QPainter(&img).fillRect(0, 0, 20, 24, QColor(20, 200, 40));
    const Bytes jpg = EncodeJpeg(img, 85);
    ASSERT_GT(jpg.size(), 100u);
    EXPECT_EQ(static_cast<unsigned char>(jpg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpg[1]), 0xD8);
    const QImage back = DecodeJpeg(jpg);
    ASSERT_EQ(back.size(), img.size());
    const QColor left = back.pixelColor(5, 12), right = back.pixelColor(35, 12);
    EXPECT_NEAR(left.green(), 200, 12);
    EXPECT_NEAR(right.red(), 200, 12);
    EXPECT_TRUE(DecodeJpeg("not a picture").isNull());
    EXPECT_TRUE(DecodeJpeg(jpg.substr(0, 20)).isNull());
    EXPECT_TRUE(DecodeJpeg(Bytes()).isNull());
}

namespace {

QImage pasy(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    QPainter(&img).fillRect(0, 0, w / 2, h, QColor(20, 200, 40));
    return img;
}

// The picture claiming other dimensions in its frame header.
Bytes wymiary(Bytes jpg, int width, int height) {
    for (size_t i = 2; i + 9 < jpg.size(); ++i) {
        if (static_cast<unsigned char>(jpg[i]) == 0xFF && static_cast<unsigned char>(jpg[i + 1]) == 0xC0) {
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
    for (const auto& c : cases) {
        const Bytes jpg = EncodeJpeg(pasy(c.picture.width(), c.picture.height()), 85);
        const QImage img = DecodeJpeg(jpg, QSize(133, 142));
        EXPECT_EQ(img.size(), c.expected) << c.picture.width() << "x" << c.picture.height();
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
    EXPECT_TRUE(DecodeJpeg(wymiary(jpg, 0, 48)).isNull());
    // An end marker in the middle of the picture's coded data.
    const size_t sos = jpg.find("\xFF\xDA");
    ASSERT_NE(sos, Bytes::npos);
    const size_t data =
        sos + 2 + (static_cast<unsigned char>(jpg[sos + 2]) << 8 | static_cast<unsigned char>(jpg[sos + 3]));
    Bytes bledne = jpg;
    const size_t mid = data + (jpg.size() - data) / 2;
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
    EXPECT_EQ(DecodeJpeg(jpg, QSize(133, 142)).size(), QSize(625, 625));
}
