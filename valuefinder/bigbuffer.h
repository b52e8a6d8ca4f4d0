#pragma once
// The passes' read and write buffers, a megabyte or more each. On some
// machines (virtual ones above all) the first touch of every fresh 4 KiB
// page is a trap of its own, a dozen microseconds: a pass's few buffers
// alone cost 20 ms. These are mapped on 2 MiB boundaries and offered to the
// kernel for huge pages, one trap per 2 MiB where it has them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace qvn {

inline constexpr std::size_t kBigPage = std::size_t(2) << 20;

// A mapping of at least `bytes` on a 2 MiB boundary, or nullptr.
void* MapBigBuffer(std::size_t bytes);
void UnmapBigBuffer(void* p, std::size_t bytes);

// Allocations of half a big page or more are mapped; smaller ones come from
// the heap. The size alone decides, so deallocate knows which it was.
template <class T>
struct BigBufferAllocator {
    using value_type = T;
    BigBufferAllocator() = default;
    template <class U>
    BigBufferAllocator(const BigBufferAllocator<U>&) {}

    static bool mapped(std::size_t n) { return n * sizeof(T) >= kBigPage / 2; }
    T* allocate(std::size_t n) {
        if (!mapped(n)) return std::allocator<T>().allocate(n);
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = MapBigBuffer(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        if (mapped(n)) UnmapBigBuffer(p, n * sizeof(T));
        else std::allocator<T>().deallocate(p, n);
    }
    friend bool operator==(const BigBufferAllocator&, const BigBufferAllocator&) { return true; }
};

using BigBuffer = std::vector<char, BigBufferAllocator<char>>;
using BigByteBuffer = std::vector<std::uint8_t, BigBufferAllocator<std::uint8_t>>;

} // namespace qvn
