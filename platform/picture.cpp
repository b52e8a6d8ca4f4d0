#include "picture.h"

#include "exceptions.h"
#include "jpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cerrno>
#include <optional>
#include <string_view>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

QString nazwa(const QString& path) { return QDir::toNativeSeparators(path); }

QString powod(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool jestJpeg(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
}

EInvalidGraphic nieObraz(const QString& path) {
    return EInvalidGraphic(QStringLiteral("Plik %1 nie zawiera obrazu, który można odczytać").arg(nazwa(path)));
}

EInvalidGraphic zaDuzy(const QString& path) {
    return EInvalidGraphic(QStringLiteral("Obraz w pliku %1 jest za duży").arg(nazwa(path)));
}

// A JPEG picture, whole or at the smallest scale that fills box.
QImage jpegObraz(const Bytes& data, QSize box, const QString& path) {
    JpegFault fault = JpegFault::None;
    const QImage img = box.isValid() ? DecodeJpeg(data, box, &fault) : DecodeJpeg(data, &fault);
    // Too large for the limits, or no whole picture.
    if (img.isNull()) throw fault == JpegFault::TooLarge ? zaDuzy(path) : nieObraz(path);
    return img;
}

// Qt's reader for the data, with its size checked before any pixel is read.
void sprawdzRozmiar(QImageReader& reader, const QString& path) {
    const QSize size = reader.size();
    if (!size.isValid()) throw nieObraz(path);
    if (qint64(size.width()) * size.height() * 4 > qint64(kJpegPixelLimit)) throw zaDuzy(path);
    reader.setAllocationLimit(static_cast<int>(kJpegPixelLimit >> 20) + 1);
}

// The kinds Qt's readers may read for a photo; JPEG data, whatever the
// file is called, goes through our own decoder.
bool rodzajDozwolony(const QByteArray& format) {
    for (const char* f : {"bmp", "png", "gif", "pbm", "pgm", "ppm"})
        if (format == f) return true;
    return false;
}

quint32 be32(std::string_view d, size_t i) {
    return quint32(static_cast<unsigned char>(d[i])) << 24 | quint32(static_cast<unsigned char>(d[i + 1])) << 16 |
           quint32(static_cast<unsigned char>(d[i + 2])) << 8 | quint32(static_cast<unsigned char>(d[i + 3]));
}

// Of a PNG only the chunks that make the picture go to the reader, each
// whole within the data: libpng takes the length a text or profile chunk
// claims (up to 2 GB) as memory to allocate and fill. nullopt: not a PNG.
std::optional<Bytes> obrazPng(std::string_view d, const QString& path) {
    static constexpr std::string_view sygnatura("\x89PNG\r\n\x1a\n", 8);
    if (d.substr(0, 8) != sygnatura) return std::nullopt;
    Bytes out(sygnatura);
    size_t i = 8;
    while (i + 12 <= d.size()) {
        const quint32 len = be32(d, i);
        if (len > d.size() - i - 12) throw nieObraz(path);
        const std::string_view typ = d.substr(i + 4, 4);
        if (typ == "IHDR" || typ == "PLTE" || typ == "tRNS" || typ == "IDAT" || typ == "IEND")
            out.append(d.substr(i, 12 + len));
        i += 12 + size_t(len);
        if (typ == "IEND") break;
    }
    return out;
}

// A picture of another kind, whole or scaled to fit inside box.
QImage czytajObraz(const Bytes& data, const QString& path, QSize box) {
    const std::optional<Bytes> png = obrazPng(data, path);
    const Bytes& dane = png ? *png : data;
    QByteArray bytes = QByteArray::fromRawData(dane.data(), static_cast<qsizetype>(dane.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format == "jpeg") return jpegObraz(data, box, path);
    if (!rodzajDozwolony(format)) throw nieObraz(path);
    sprawdzRozmiar(reader, path);
    const QSize size = reader.size();
    if (box.isValid() && (size.width() > box.width() || size.height() > box.height()))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) throw nieObraz(path);
    return image;
}

} // namespace

Bytes ReadPictureFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Without waiting: a pipe or a device opened for reading would hold the
    // window until someone writes to it.
    Fd f{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) throw EFOpenError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(nazwa(path), powod(errno)));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        throw EFOpenError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(nazwa(path), powod(errno)));
    if (!S_ISREG(st.st_mode)) throw EFOpenError(QStringLiteral("%1 nie jest plikiem z obrazem").arg(nazwa(path)));
    if (st.st_size > kPictureFileLimit) throw zaDuzy(path);
    Bytes data;
    data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(f.fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFOpenError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(nazwa(path), powod(errno)));
        if (n == 0) break; // cut short meanwhile
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    return data;
}

Picture LoadPicture(const QString& path, QSize display) {
    return PictureFromData(ReadPictureFile(path), jestJpeg(path), display, path);
}

Picture PictureFromData(Bytes data, bool jpeg, QSize display, const QString& path) {
    Picture p;
    p.data = std::move(data);
    if (jpeg) {
        p.jpeg = true;
        p.image = jpegObraz(p.data, display, path);
        return p;
    }
    p.image = czytajObraz(p.data, path, QSize());
    p.data.clear();
    return p;
}

QImage PicturePreview(const QString& path, QSize box) {
    QImage image;
    try {
        const Bytes data = ReadPictureFile(path);
        image = jestJpeg(path) ? DecodeJpeg(data, box) : czytajObraz(data, path, box);
    } catch (const std::exception&) {
        return {};
    }
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace plat
