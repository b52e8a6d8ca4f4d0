#pragma once
// A Windows icon library of our own: a 32-bit resource-only library whose
// icon k (in directory order) is the k-th image given, each kept as one
// 32-bit image with its alpha channel. Used for the stock library in the
// system folder.
#include "iconimage.h"

#include <string>
#include <vector>

namespace plat {

// Every image must hold pixels (no PNG) and be at most MaxIconSide square.
std::string BuildIconLibrary(const std::vector<IconImage>& icons);

} // namespace plat
