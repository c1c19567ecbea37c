#include "engine/core/block_pool.h"

#include <array>
#include <cstdint>
#include <vector>

namespace eng::detail {

#ifdef HA_POOL_OFF

void* PoolAllocate(std::size_t size) { return ::operator new(size); }
void PoolFree(void* block, std::size_t) noexcept { ::operator delete(block); }
std::size_t PoolIdleBytes() noexcept { return 0; }

#else

namespace {

constexpr std::size_t kGrain = 16;          // the ordinary heap's alignment
constexpr std::size_t kLargest = 1024;      // bigger blocks go to the ordinary heap
constexpr std::size_t kSlab = 64 * 1024;    // carved into blocks of one size class
constexpr std::size_t kClasses = kLargest / kGrain;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::array<FreeBlock*, kClasses> free{};
    std::vector<void*> slabs;  // never given back: the next scene reuses them
};

// Never destroyed: a block may be freed by a static's destructor at exit.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

}  // namespace

void* PoolAllocate(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    Pool& pool = ThePool();
    const std::size_t c = ClassOf(size);
    if (FreeBlock* block = pool.free[c]) {
        pool.free[c] = block->next;
        return block;
    }
    const std::size_t blockSize = (c + 1) * kGrain;
    auto* slab = static_cast<unsigned char*>(::operator new(kSlab));
    pool.slabs.push_back(slab);
    // The first block is handed out, the rest go on the free list in address order.
    const std::size_t count = kSlab / blockSize;
    FreeBlock* head = pool.free[c];
    for (std::size_t i = count; i-- > 1;) {
        auto* block = reinterpret_cast<FreeBlock*>(slab + i * blockSize);
        block->next = head;
        head = block;
    }
    pool.free[c] = head;
    return slab;
}

void PoolFree(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0 || size > kLargest) {
        ::operator delete(block);
        return;
    }
    Pool& pool = ThePool();
    const std::size_t c = ClassOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.free[c];
    pool.free[c] = freed;
}

std::size_t PoolIdleBytes() noexcept {
    const Pool& pool = ThePool();
    std::size_t bytes = 0;
    for (std::size_t c = 0; c < kClasses; ++c)
        for (const FreeBlock* block = pool.free[c]; block; block = block->next) bytes += (c + 1) * kGrain;
    return bytes;
}

#endif

}  // namespace eng::detail
