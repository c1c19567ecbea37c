#include <gtest/gtest.h>

#include <vector>

#include "engine/core/block_pool.h"

namespace eng::detail {
namespace {

// What a heap count leaves out: blocks freed to the pool wait on its lists
// until taken again; big blocks never go through it.
TEST(BlockPool, FreedBlocksCountAsIdleUntilTakenAgain) {
    constexpr std::size_t kSize = 40;  // a 48-byte class
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) blocks.push_back(PoolAllocate(kSize));
    const std::size_t held = PoolIdleBytes();
    for (void* b : blocks) PoolFree(b, kSize);
#ifdef HA_POOL_OFF
    EXPECT_EQ(PoolIdleBytes(), 0u);
#else
    EXPECT_EQ(PoolIdleBytes(), held + 10 * 48);
#endif
    for (void*& b : blocks) b = PoolAllocate(kSize);
    EXPECT_EQ(PoolIdleBytes(), held);
    void* big = PoolAllocate(4096);
    PoolFree(big, 4096);
    EXPECT_EQ(PoolIdleBytes(), held);
    for (void* b : blocks) PoolFree(b, kSize);
}

}  // namespace
}  // namespace eng::detail
