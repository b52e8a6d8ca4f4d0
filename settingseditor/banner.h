#pragma once
// The about page's banner, a JPEG picture built into the program.
#include "cp1250.h"

namespace vardel2_banner {
plat::Bytes Jpeg();
}
