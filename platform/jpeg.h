#pragma once
// JPEG pictures through libjpeg's version 6 interface.
#include "cp1250.h"

#include <QImage>

namespace plat {

// A null image when the data is not a JPEG picture.
QImage DecodeJpeg(const Bytes& data);
// Baseline 24-bit JPEG of the given quality.
Bytes EncodeJpeg(const QImage& image, int quality);

} // namespace plat
