#pragma once
// What an icon file holds, whatever its kind: .ico files, 32- and 64-bit
// Windows program files and libraries, 16-bit ones and icon libraries.
// Any other file holds no icon. Plain data: no pictures, no windows.
#include "iconimage.h"
#include "iconsource.h"

#include <QString>

namespace plat {

int IconCount(IconSource& src);
// Icon index of the file (a negative index: the icon resource of that number).
std::optional<IconImage> ReadIcon(IconSource& src, int index);

// The same for a file on disk, as named (relative to the current folder).
int IconCountOfFile(const QString& path);
std::optional<IconImage> ReadIconOfFile(const QString& path, int index);

} // namespace plat
