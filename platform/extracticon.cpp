/*
 * Finds the file that holds an icon and turns one of its icons into a QImage. IconFilePath
 * resolves the name, writing the stock shell library into the system folder on demand.
 * ExtractIconCount and ExtractIconA read the resolved file through the icon-file reader.
 * IconImageToQImage converts the decoded image, PNG or raw ARGB, into an ARGB32 picture.
 */
#include "extracticon.h"

#include "iconfile.h"
#include "logging.h"
#include "stockicons.h"
#include "winfolders.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace plat {

QString IconFilePath(const QString& file) {
    if (file.isEmpty()) return {};
    if (QFileInfo(file).isFile()) return file;
    QString found = FindInSystemFolder(file);
    // The stock library is written only when the name matches it, ignoring case, and the system
    // folder lookup found nothing. The second lookup then looks again after the write.
    if (found.isEmpty() && file.compare(StockShellLibraryName(), Qt::CaseInsensitive) == 0) {
        // Written once; a library the user put there is never replaced.
        const QString path = SystemFolder() + QLatin1Char('/') + StockShellLibraryName();
        if (QDir().mkpath(SystemFolder())) WriteStockShellLibrary(path);
        else qCDebug(lcIcons) << "stock icon library not written: no system folder" << SystemFolder();
        found = FindInSystemFolder(file);
    }
    return found;
}

int ExtractIconCount(const QString& file) {
    const QString path = IconFilePath(file);
    return path.isEmpty() ? 0 : IconCountOfFile(path);
}

QImage ExtractIconA(const QString& file, int index) {
    const QString path = IconFilePath(file);
    if (path.isEmpty()) return {};
    const std::optional<IconImage> icon = ReadIconOfFile(path, index);
    return icon ? IconImageToQImage(*icon) : QImage();
}

QImage IconImageToQImage(const IconImage& image) {
    if (image.IsPng()) {
        QByteArray data(image.png.data(), static_cast<qsizetype>(image.png.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAllocationLimit(64); // megabytes; the header's size is far below it
        // The size is read from the PNG header before decoding, so a PNG whose header states
        // another size than the image record is refused without reading its pixels.
        if (reader.size() != QSize(image.width, image.height)) return {};
        QImage out = reader.read();
        if (out.isNull() || out.size() != QSize(image.width, image.height)) return {};
        // Both branches return ARGB32, whatever format the PNG decodes to.
        return out.convertToFormat(QImage::Format_ARGB32);
    }
    // The raw branch needs exactly width*height pixels: a 16x16 icon needs 256 values.
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return {};
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Pixels are stored row by row, and each row is written through scanLine, which follows
        // the image's own line stride.
        for (int x = 0; x < image.width; ++x) line[x] = image.argb[static_cast<std::size_t>(y) * image.width + x];
    }
    return out;
}

} // namespace plat
