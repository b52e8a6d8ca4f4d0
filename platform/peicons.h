#pragma once
// Icons of 32- and 64-bit Windows program files and libraries: the icon
// group resources in the order of the resource directory, each drawn from
// its icon resources.
#include "iconimage.h"
#include "iconsource.h"

namespace plat {

// Number of icon groups; 0 for a file that is not such a program file.
int PeIconCount(IconSource& src);
// Icon index (0-based in directory order), or for a negative index the
// group whose resource number is -index.
std::optional<IconImage> PeReadIcon(IconSource& src, int index);

} // namespace plat
