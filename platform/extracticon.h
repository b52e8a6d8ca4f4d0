#pragma once
// Icons of files as pictures, the way the programs ask the system for
// them: the number of icons in a file, and icon k as an image. A bare name
// that is not found as written is looked up in the system folder, where
// the stock shell library is written when it is missing.
#include "iconimage.h"

#include <QImage>
#include <QString>

namespace plat {

// The file an icon location's file part names: as written when it exists
// (relative names in the current folder), else a bare name in the system
// folder; empty when neither exists.
QString IconFilePath(const QString& file);
// The number of icons in the file; 0 for an empty name, a missing file or
// one without icons.
int ExtractIconCount(const QString& file);
// Icon index of the file; a null image when there is none.
QImage ExtractIconA(const QString& file, int index);
// A decoded image as a picture; PNG data decoded within the size the
// image's header stated. A null image when it does not decode.
QImage IconImageToQImage(const IconImage& image);

} // namespace plat
