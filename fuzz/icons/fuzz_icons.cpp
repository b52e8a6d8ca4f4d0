// One fuzz target per icon reader; ICON_READER picks which (ico, pe, ne,
// any). Every reader must answer without crashing, hanging or allocating
// much, whatever the bytes.
#include "icofile.h"
#include "iconfile.h"
#include "neicons.h"
#include "peicons.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <class Count, class Read>
void Exercise(plat::IconSource& src, Count count, Read read) {
    const int n = count(src);
    // Past the end and resource numbers too; a few indexes are enough.
    for (int k = -2; k <= (n < 4 ? n : 4); ++k) (void)read(src, k);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::MemoryIconSource src(std::string_view(reinterpret_cast<const char*>(data), size));
#if defined(ICON_READER_ICO)
    Exercise(src, plat::IcoIconCount, plat::IcoReadIcon);
    (void)plat::DecodeIconImage(std::string_view(reinterpret_cast<const char*>(data), size));
#elif defined(ICON_READER_PE)
    Exercise(src, plat::PeIconCount, plat::PeReadIcon);
#elif defined(ICON_READER_NE)
    Exercise(src, plat::NeIconCount, plat::NeReadIcon);
#else
    Exercise(src, plat::IconCount, plat::ReadIcon);
#endif
    return 0;
}
