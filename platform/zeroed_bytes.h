#pragma once
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// Takes its memory from calloc, so a fresh allocation reads as zero without
// a pass over it where the system hands the memory out zeroed already (every
// block large enough to be mapped on its own). Elements made without a value
// are left as the allocation holds them: zero in a fresh vector, but a vector
// that grows back into capacity it shrank from keeps the old bytes there.
// One made with `zeroed` false takes its memory from malloc instead, for
// bytes that are all written before anything reads them: reused memory is
// then not cleared first. Every allocator frees with free, so vectors of
// either kind hand their memory to each other; a vector moved into another
// takes its allocator along, which then tells how the memory was made.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;

    ZeroedAllocator() = default;
    explicit ZeroedAllocator(bool zeroed) noexcept : zeroed(zeroed) {}
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>& other) noexcept : zeroed(other.zeroed) {}

    T* allocate(std::size_t n) {
        void* p = zeroed ? std::calloc(n, sizeof(T)) : std::malloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }

    bool zeroed = true;
};

// Pixel and file bytes sized once while fresh: they read as zero until
// written.
using ZeroedBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// `size` bytes that are not cleared first: the caller writes every one.
inline ZeroedBytes UnclearedBytes(std::size_t size) { return ZeroedBytes(size, ZeroedAllocator<uint8_t>(false)); }

}  // namespace platform
