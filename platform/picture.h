#pragma once
// Picture files as the forms load them: JPEG data kept as it is, every
// other kind read by Qt's image readers. Picture files come from outside:
// reads are bounded in size and never wait on a pipe or a device.
#include "cp1250.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace plat {

// A picture file larger than this is refused.
constexpr qint64 kPictureFileLimit = qint64(256) << 20;

// The bytes of a picture file. Raises EFOpenError when it is not a regular
// file that can be read, EInvalidGraphic when it passes the limit.
Bytes ReadPictureFile(const QString& path);

struct Picture {
    // ".jpg" or ".jpeg": data holds the file unchanged and image the
    // picture decoded at the size asked for; any other kind: image holds
    // the whole picture and data is empty.
    bool jpeg = false;
    Bytes data;
    QImage image;
};

// The kind follows the file name's extension. Raises EFOpenError, or
// EInvalidGraphic for data that is no picture of that kind or too large.
Picture LoadPicture(const QString& path, QSize display);
// The same for data already read; path only names the file in errors.
Picture PictureFromData(Bytes data, bool jpeg, QSize display, const QString& path);

// A small picture for a preview, in proportion inside box; null for a
// file that is no picture.
QImage PicturePreview(const QString& path, QSize box);

} // namespace plat
