#include "Runtime/Core/Memory/ThreadBlockCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <malloc.h>
#include <thread>
#include <vector>

namespace
{
struct Block
{
    void* memory;
    size_t length;
};

Block Take(size_t bytes)
{
    Block block;
    block.memory = ThreadBlockCache::Allocate(bytes, &block.length);
    return block;
}
} // namespace

TEST(ThreadBlockCache, AFreedBlockServesOnlyRequestsItCanHold)
{
    // Every request size up to the largest cached block, freed and asked for again in another order:
    // each block handed out must hold the whole request (the sanitizer build sees any overrun).
    std::vector<Block> blocks;
    for (size_t bytes = 17; bytes <= ThreadBlockCache::kLargestBlock; bytes += 23)
        blocks.push_back(Take(bytes));
    for (const Block& block : blocks)
    {
        EXPECT_GE(malloc_usable_size(block.memory), block.length);
        ThreadBlockCache::Free(block.memory, block.length);
    }
    for (size_t bytes = ThreadBlockCache::kLargestBlock; bytes >= 17 + 19; bytes -= 19)
    {
        const Block block = Take(bytes);
        ASSERT_NE(block.memory, nullptr);
        EXPECT_GE(block.length, bytes);
        std::memset(block.memory, 0x5A, bytes);
        ThreadBlockCache::Free(block.memory, block.length);
    }
}

TEST(ThreadBlockCache, TheNextRequestOfAClassOnTheSameThreadGetsTheFreedBlock)
{
    const Block first = Take(100);
    ThreadBlockCache::Free(first.memory, first.length);
    const Block again = Take(97);
    EXPECT_EQ(again.memory, first.memory);

    // Another thread has a cache of its own.
    ThreadBlockCache::Free(again.memory, again.length);
    void* elsewhere = nullptr;
    std::thread([&elsewhere] {
        const Block block = Take(100);
        elsewhere = block.memory;
        ThreadBlockCache::Free(block.memory, block.length);
    }).join();
    EXPECT_NE(elsewhere, first.memory) << "it is still kept by this thread";
}
