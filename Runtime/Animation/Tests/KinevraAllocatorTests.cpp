/*
 * Checks three allocators by comparing addresses as integers and by counting blocks. One hands out
 * a caller's buffer from a moving cursor, one allocates under a memory label, and one opens
 * further blocks when the current one cannot serve a request. The expected addresses depend on the
 * order of the calls, because a piece starts where the one before it ended, plus any padding for
 * alignment.
 */
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace kinevra::memory;

namespace
{
uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
} // namespace

TEST(KinevraInPlaceAllocator, ServesTheBlockOnceThenReportsExhaustion)
{
    alignas(8) uint8_t block[32];
    InPlaceAllocator allocator(block, sizeof(block));
    EXPECT_EQ(allocator.Allocate(32, 8), block);
    const uintptr_t cursor = allocator.GetCursor();
    // All 32 bytes are handed out, so even one more fails, and the failed call must not move the
    // cursor.
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
    EXPECT_EQ(allocator.GetCursor(), cursor);
    // A size that would wrap the address space is refused, not wrapped into the block.
    InPlaceAllocator fresh(block, sizeof(block));
    // Added to the start address, SIZE_MAX wraps to one byte before it, which a plain comparison
    // with the block's end would accept.
    EXPECT_EQ(fresh.Allocate(SIZE_MAX, 1), nullptr);
    EXPECT_EQ(fresh.GetCursor(), Address(block));
}

TEST(KinevraInPlaceAllocator, AlignsTheCursorUpAndDeallocateKeepsIt)
{
    alignas(16) uint8_t block[64];
    // The memory starts at offset 1, so a request aligned to 8 skips to offset 8 and ends at 16.
    InPlaceAllocator allocator(block + 1, sizeof(block) - 1);
    void* piece = allocator.Allocate(8, 8);
    EXPECT_EQ(Address(piece), Address(block) + 8);
    EXPECT_EQ(allocator.GetCursor(), Address(block) + 16);
    allocator.Deallocate(piece);
    EXPECT_EQ(allocator.GetCursor(), Address(block) + 16);
    // Size 0 succeeds at the aligned cursor.
    EXPECT_EQ(Address(allocator.Allocate(0, 16)), Address(block) + 16);
}

TEST(KinevraAllocatorLabel, AllocatesAlignedAndFreesNull)
{
    KinevraAllocator allocator(kMemAnimation);
    void* p = allocator.Allocate(100, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Address(p) % 64, 0u);
    allocator.Deallocate(p);
    allocator.Deallocate(nullptr);
}

TEST(KinevraChainedAllocator, SmallPiecesShareOneBlock)
{
    ChainedAllocator allocator(kMemAnimation);
    void* a = allocator.Allocate(8, 4);
    void* b = allocator.Allocate(8, 4);
    // A distance of exactly 8 leaves no room for a header between pieces.
    EXPECT_EQ(Address(b) - Address(a), 8u);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    // Deallocate gives nothing back: the next piece follows on.
    allocator.Deallocate(b);
    EXPECT_EQ(Address(allocator.Allocate(4, 4)), Address(b) + 8);
    void* aligned = allocator.Allocate(1, 64);
    EXPECT_EQ(Address(aligned) % 64, 0u);
}

TEST(KinevraChainedAllocator, LargeRequestGetsItsOwnBlockAndTheNextOpensAnother)
{
    ChainedAllocator allocator(kMemAnimation);
    uint8_t* large = static_cast<uint8_t*>(allocator.Allocate(5000, 16));
    ASSERT_NE(large, nullptr);
    large[4999] = 1; // the whole capacity is usable
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    void* small = allocator.Allocate(8, 8);
    // Not even 8 bytes are left behind the 5000, so the small piece needs a second block.
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_FALSE(Address(small) >= Address(large) && Address(small) < Address(large) + 5000);
}

TEST(KinevraChainedAllocator, FailedBlockLeavesTheChainAsItWas)
{
    ChainedAllocator allocator(kMemAnimation);
    void* first = allocator.Allocate(8, 8);
    // Adding 16 for alignment to this size would wrap to 7, and a tiny block would pass for a huge
    // one.
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 8, 16), nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(Address(allocator.Allocate(8, 8)), Address(first) + 8);
}

TEST(KinevraChainedAllocator, ResetAndReserve)
{
    ChainedAllocator allocator(kMemAnimation);
    allocator.Reset(); // empty: harmless
    allocator.Reserve(0);
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    void* a = allocator.Allocate(16, 16);
    // A reserved block takes the next pieces even though the current one has room left.
    allocator.Reserve(10000);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    // The reserved block holds the full 10000 bytes at this alignment, so no third block is
    // opened.
    uint8_t* blob = static_cast<uint8_t*>(allocator.Allocate(10000, 16));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_NE(Address(blob), Address(a) + 16);
    allocator.Reset();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    // Reset dropped the blocks behind a and blob, but the allocator stays usable and starts again
    // from one block.
    EXPECT_NE(allocator.Allocate(8, 8), nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
}
