#pragma once
// Blocks for scene objects and components. A scene's teardown frees tens of
// thousands of them at once and the next load makes as many of the same sizes
// again: kept on a free list per size class, a freed block costs a push and
// a new one a pop, and the general heap never has to merge and re-sort them.
// The pool keeps what it took at its peak. Under AddressSanitizer blocks come
// from the ordinary heap, so that a use after free is still caught.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

// Set under AddressSanitizer: pools of this engine then hand out blocks from
// the ordinary heap.
#if defined(__SANITIZE_ADDRESS__)
#define HA_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HA_POOL_OFF 1
#endif
#endif

namespace eng::detail {

void* PoolAllocate(std::size_t size);
void PoolFree(void* block, std::size_t size) noexcept;
// Bytes of the pool's blocks waiting on its free lists (0 with the pool off):
// held from the general heap though nothing uses them, so that a heap count
// can tell the pool's peak from memory still in use. Walks every list.
std::size_t PoolIdleBytes() noexcept;

// For std::allocate_shared: the small shared blocks that subscriptions and
// connections are made of come and go by the thousand with a scene's objects.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= 16, "pool blocks are aligned to 16 bytes");
        return static_cast<T*>(PoolAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T, class... A>
std::shared_ptr<T> MakePooledShared(A&&... args) {
    return std::allocate_shared<T>(PoolAllocator<T>{}, std::forward<A>(args)...);
}

}  // namespace eng::detail

// Class-specific allocation through the pool, inherited by derived classes
// (a virtual destructor passes the dynamic type's size); over-aligned classes
// keep to the ordinary heap.
#define HA_POOLED_BLOCKS                                                                              \
    static void* operator new(std::size_t size) { return ::eng::detail::PoolAllocate(size); }          \
    static void operator delete(void* block, std::size_t size) noexcept {                              \
        ::eng::detail::PoolFree(block, size);                                                          \
    }                                                                                                  \
    static void* operator new(std::size_t size, std::align_val_t align) {                              \
        return ::operator new(size, align);                                                            \
    }                                                                                                  \
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {           \
        ::operator delete(block, align);                                                               \
    }
