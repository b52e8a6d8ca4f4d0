/*
 * Sorts a file into .ico, PE or NE by its first bytes and hands counting and reading to that
 * kind's reader. The ...OfFile functions open a new FileIconSource on each call, and KindOf runs
 * again for each count or read.
 */
#include "iconfile.h"

#include "icofile.h"
#include "neicons.h"
#include "peicons.h"

namespace plat {

namespace {

enum class Kind { None, Ico, Pe, Ne };

Kind KindOf(IconSource& src) {
    std::uint16_t mz = 0;
    if (!src.U16(0, mz)) return Kind::None;
    if (mz == 0x5A4D) {
        std::uint32_t at = 0;
        std::uint16_t sig = 0;
        // The 32-bit value at 0x3C locates a second signature that tells Pe from Ne; an offset
        // past the end makes U16 fail, giving None.
        if (!src.U32(0x3C, at) || !src.U16(at, sig)) return Kind::None;
        if (sig == 0x4550) return Kind::Pe;
        if (sig == 0x454E) return Kind::Ne;
        return Kind::None;
    }
    // A leading zero word is taken as the reserved field of an .ico header; Directory checks the
    // rest of that header.
    return mz == 0 ? Kind::Ico : Kind::None;
}

} // namespace

int IconCount(IconSource& src) {
    switch (KindOf(src)) {
    case Kind::Ico: return IcoIconCount(src);
    case Kind::Pe: return PeIconCount(src);
    case Kind::Ne: return NeIconCount(src);
    case Kind::None: break;
    }
    return 0;
}

std::optional<IconImage> ReadIcon(IconSource& src, int index) {
    switch (KindOf(src)) {
    case Kind::Ico: return IcoReadIcon(src, index);
    case Kind::Pe: return PeReadIcon(src, index);
    case Kind::Ne: return NeReadIcon(src, index);
    case Kind::None: break;
    }
    return std::nullopt;
}

int IconCountOfFile(const QString& path) {
    FileIconSource src(path);
    return src.IsOpen() ? IconCount(src) : 0;
}

std::optional<IconImage> ReadIconOfFile(const QString& path, int index) {
    FileIconSource src(path);
    if (!src.IsOpen()) return std::nullopt;
    return ReadIcon(src, index);
}

} // namespace plat
