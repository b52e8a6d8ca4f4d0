#include "picture.h"

#include "exceptions.h"
#include "jpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cerrno>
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

// Qt's reader for the data, with its size checked before any pixel is read.
void sprawdzRozmiar(QImageReader& reader, const QString& path) {
    const QSize size = reader.size();
    if (!size.isValid()) throw nieObraz(path);
    if (qint64(size.width()) * size.height() * 4 > qint64(kJpegPixelLimit)) throw zaDuzy(path);
    reader.setAllocationLimit(static_cast<int>(kJpegPixelLimit >> 20) + 1);
}

} // namespace

Bytes ReadPictureFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Without waiting: a pipe or a device opened for reading would hold the
    // window until someone writes to it.
    Fd f{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) throw EFOpenError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(nazwa(path), powod(errno)));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) throw EFOpenError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(nazwa(path), powod(errno)));
    if (!S_ISREG(st.st_mode)) throw EFOpenError(QStringLiteral("%1 nie jest plikiem z obrazem").arg(nazwa(path)));
    if (st.st_size > kPictureFileLimit) throw zaDuzy(path);
    Bytes data;
    data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(f.fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFOpenError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(nazwa(path), powod(errno)));
        if (n == 0) break;   // cut short meanwhile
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
        p.image = DecodeJpeg(p.data, display);
        if (p.image.isNull()) throw nieObraz(path);
        return p;
    }
    QByteArray bytes = QByteArray::fromRawData(p.data.data(), static_cast<qsizetype>(p.data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    sprawdzRozmiar(reader, path);
    QImage image = reader.read();
    if (image.isNull()) throw nieObraz(path);
    p.image = std::move(image);
    p.data.clear();
    return p;
}

QImage PicturePreview(const QString& path, QSize box) {
    QImage image;
    try {
        const Bytes data = ReadPictureFile(path);
        if (jestJpeg(path)) {
            image = DecodeJpeg(data, box);
        } else {
            QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            sprawdzRozmiar(reader, path);
            const QSize size = reader.size();
            if (size.width() > box.width() || size.height() > box.height())
                reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
            image = reader.read();
        }
    } catch (const std::exception&) {
        return {};
    }
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace plat
