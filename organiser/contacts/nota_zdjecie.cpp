/*
 * Reads a contact's photo file for display and writes a chosen picture as that file. Reading turns
 * every failure into a null image with a debug log line. Writing reports failures as exceptions,
 * so the caller can keep the contact's state.
 */
#include "nota_zdjecie.h"

#include "exceptions.h"
#include "files.h"
#include "jpeg.h"
#include "shell/kestrovalog.h"

#include <QDir>

namespace nota {

QImage WczytajZdjecie(const QString& path) {
    if (path.isEmpty() || !plat::FileExists(path)) return {};
    try {
        QImage obraz = plat::DecodeJpeg(plat::ReadPictureFile(path), RozmiarZdjecia);
        if (obraz.isNull()) qCDebug(lcKestrovaData) << "photo" << path << "not shown: not a whole JPEG picture";
        return obraz;
    } catch (const std::exception& e) {
        // Shown as no photo.
        qCDebug(lcKestrovaData) << "photo" << path << "not shown:" << e.what();
        return {};
    }
}

void ZapiszZdjecie(const plat::Picture& obraz, const QString& path) {
    // A picture that is already JPEG keeps its own bytes, so it goes through no re-encoding.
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
