#pragma once
// A contact's photo file: always JPEG. A chosen JPEG file is stored with
// its own bytes; any other picture is stored as a baseline 24-bit JPEG of
// quality 85.
#include "picture.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace nota {

// The photo area of the contacts window; photos are decoded for it.
constexpr QSize RozmiarZdjecia(133, 142);
constexpr int JakoscZdjecia = 85;

// The photo file decoded for the photo area; null when there is none or it
// cannot be decoded (the contact then shows without a photo).
QImage WczytajZdjecie(const QString& path);

// Writes the chosen picture to the photo path, replacing any file there
// atomically. Raises EFCreateError when the file cannot be written and
// EInvalidGraphic when the picture cannot be encoded.
void ZapiszZdjecie(const plat::Picture& obraz, const QString& path);

} // namespace nota
