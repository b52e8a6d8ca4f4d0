#include "bigbuffer.h"

#include <sys/mman.h>

namespace qvn {
namespace {

std::size_t roundUp(std::size_t bytes) { return (bytes + kBigPage - 1) & ~(kBigPage - 1); }

} // namespace

void* MapBigBuffer(std::size_t bytes) {
    if (bytes > std::size_t(-1) - 2 * kBigPage) return nullptr;
    const std::size_t size = roundUp(bytes);
    // One big page more than needed, then the ends cut off to the boundary.
    void* raw = ::mmap(nullptr, size + kBigPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kBigPage - 1) & ~std::uintptr_t(kBigPage - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + size + kBigPage;
    if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    // Only advice: without huge pages the buffer works the same.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void UnmapBigBuffer(void* p, std::size_t bytes) {
    if (p) ::munmap(p, roundUp(bytes));
}

} // namespace qvn
