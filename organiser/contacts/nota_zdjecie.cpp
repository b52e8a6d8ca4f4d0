#include "nota_zdjecie.h"

#include "exceptions.h"
#include "files.h"
#include "jpeg.h"

#include <QDir>

namespace nota {

QImage WczytajZdjecie(const QString& path) {
    if (path.isEmpty() || !plat::FileExists(path)) return {};
    try {
        return plat::DecodeJpeg(plat::ReadPictureFile(path), RozmiarZdjecia);
    } catch (const std::exception&) {
        return {};
    }
}

void ZapiszZdjecie(const plat::Picture& obraz, const QString& path) {
    if (obraz.jpeg) {
        plat::SaveBytesAtomic(path, obraz.data);
        return;
    }
    const plat::Bytes jpeg = plat::EncodeJpeg(obraz.image, JakoscZdjecia);
    if (jpeg.empty())
        throw plat::EInvalidGraphic(
            QStringLiteral("Nie można zapisać obrazu jako JPEG w pliku %1").arg(QDir::toNativeSeparators(path)));
    plat::SaveBytesAtomic(path, jpeg);
}

} // namespace nota
