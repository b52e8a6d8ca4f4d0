#pragma once
// Icons of 16-bit Windows program files and icon libraries (.icl): the
// icon group resources of the resource table, in table order.
#include "iconimage.h"
#include "iconsource.h"

namespace plat {

int NeIconCount(IconSource& src);
// Icon index (0-based in table order), or for a negative index the group
// whose resource number is -index.
std::optional<IconImage> NeReadIcon(IconSource& src, int index);

} // namespace plat
