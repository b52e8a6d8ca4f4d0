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
