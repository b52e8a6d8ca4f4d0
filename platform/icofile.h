#pragma once
// Icon files (.ico): one icon made of one or more images.
#include "iconimage.h"
#include "iconsource.h"

namespace plat {

// 1 for a file with an icon directory, else 0.
int IcoIconCount(IconSource& src);
// Icon 0: its best 32 x 32 image. Nothing for another index or bad data.
std::optional<IconImage> IcoReadIcon(IconSource& src, int index);

} // namespace plat
