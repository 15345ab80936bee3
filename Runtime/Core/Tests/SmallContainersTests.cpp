/*
 * Checks small storage classes: a pool of fixed-size bubbles, versioned slot handles, columns that
 * grow along with a shared slot store, a UTF-16 string that owns or borrows its text, and a
 * reference-counted base class. Most tests follow one pattern: allocate, release, allocate again,
 * then check what is reused and what has become invalid. Each test builds its own objects, so no
 * state passes between them.
 */
#include "Runtime/Core/Containers/SlotColumnStore.h"
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Containers/VersionedSlotAllocator.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Memory/WeakPtrSharedData.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

TEST(MemoryPool, SizesAreRoundedToBubbleMinimumAndPages)
{
    // A bubble of 4 bytes is raised to 8 and a block of 5000 to two pages of 4096. That makes 8192
    // / 8 = 1024 bubbles per block.
    MemoryPool pool(kMemDefault, false, "Test", 4, 5000);
    EXPECT_EQ(pool.GetBubbleSize(), 8);
    EXPECT_EQ(pool.GetBlockSize(), 8192);
    EXPECT_EQ(pool.GetBubblesPerBlock(), 1024);

    // The bubble is larger than the requested block, yet a block must still hold at least one.
    MemoryPool big(kMemDefault, false, "Big", 6000, 4096);
    EXPECT_GE(big.GetBubblesPerBlock(), 1);
    EXPECT_NE(big.Allocate(), nullptr);
}

TEST(MemoryPool, HandsOutDistinctBubblesAcrossBlocksAndReusesFreedOnes)
{
    MemoryPool pool(kMemDefault, false, "Test", 32, 4096);
    std::set<void*> seen;
    std::vector<void*> bubbles;
    for (int i = 0; i < 300; ++i)
    {
        void* p = pool.Allocate();
        ASSERT_NE(p, nullptr);
        // insert reports false for an address already in the set, which would mean one bubble had
        // been handed out twice.
        EXPECT_TRUE(seen.insert(p).second);
        // Overwrites the whole bubble, so the pool cannot rely on anything stored in a bubble that
        // is in use.
        memset(p, 0xCD, 32);
        bubbles.push_back(p);
    }
    // Two blocks hold 256 bubbles, so 300 need a third.
    EXPECT_EQ(pool.GetAllocatedBlockCount(), 3u); // 128 bubbles per block
    // The first block's bubbles come in address order.
    EXPECT_EQ(static_cast<char*>(bubbles[1]) - static_cast<char*>(bubbles[0]), 32);

    pool.Deallocate(bubbles[5]);
    pool.Deallocate(nullptr);
    // The freed bubble is used again before an untouched one.
    EXPECT_EQ(pool.Allocate(), bubbles[5]);

    pool.DeallocateAll();
    // All blocks are given up, so the earlier pointers are no longer valid, but the pool can still
    // allocate.
    EXPECT_EQ(pool.GetAllocatedBlockCount(), 0u);
    EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(MemoryPool, LargerRequestIsRefusedWithBothSizes)
{
    LogCapture log;
    MemoryPool pool(kMemDefault, false, "Test", 16, 4096);
    // One byte over the bubble size is enough for a null result and a logged error; exactly 16
    // still succeeds.
    EXPECT_EQ(pool.Allocate(17), nullptr);
    EXPECT_TRUE(
        log.Contains("requested larger amount than block size! requested: 17, blocksize: 16", kLogModeError));
    EXPECT_NE(pool.Allocate(16), nullptr);
}

TEST(VersionedSlotAllocator, FreedHandlesBecomeStale)
{
    VersionedSlotAllocator slots(kMemDefault);
    const uint32_t first = slots.AllocateHandle();
    // The low 24 bits hold the slot index and the high 8 bits its version. Index 1 comes first
    // because slot 0 is reserved.
    EXPECT_EQ(first, 1u | 1u << 24);
    EXPECT_TRUE(slots.IsValid(first));
    slots.Free(first);
    EXPECT_FALSE(slots.IsValid(first));
    const uint32_t again = slots.AllocateHandle();
    // The same slot returns with version 2, so the old handle 0x01000001 no longer matches the new
    // 0x02000001.
    EXPECT_EQ(again, 1u | 2u << 24);
    EXPECT_FALSE(slots.IsValid(first));
    EXPECT_TRUE(slots.IsValid(again));

    // Plain indices come from the same slots as handles, so the next one is 2.
    EXPECT_EQ(slots.AllocateIndex(), 2u);
    EXPECT_FALSE(slots.IsValid(0));
    EXPECT_FALSE(slots.IsValid(0xFFFFFF));
    EXPECT_FALSE(slots.IsValid(77 | 1u << 24));
}

TEST(VersionedSlotAllocator, DoubleFreeAndFreeAllKeepTheListSound)
{
    VersionedSlotAllocator slots(kMemDefault);
    uint32_t handles[4];
    for (uint32_t& h : handles)
        h = slots.AllocateHandle();
    slots.Free(handles[1]);
    slots.Free(handles[1]); // ignored: the slot is already free
    slots.Free(0);          // the reserved slot is never freed
    const uint32_t a = slots.AllocateHandle();
    const uint32_t b = slots.AllocateHandle();
    // If the second Free had put slot 2 on the free list again, both calls would have received it.
    EXPECT_NE(a & 0xFFFFFF, b & 0xFFFFFF);

    slots.FreeAll();
    for (uint32_t h : {handles[0], handles[2], handles[3], a, b})
        EXPECT_FALSE(slots.IsValid(h));
    std::set<uint32_t> indices;
    for (int i = 0; i < 5; ++i)
        indices.insert(slots.AllocateIndex());
    EXPECT_EQ(indices.size(), 5u);
    EXPECT_EQ(indices.count(0), 0u);

    slots.Destroy();
    EXPECT_EQ(slots.GetSlotCount(), 0u);
    // After Destroy the allocator can be used again and starts from index 1.
    EXPECT_EQ(slots.AllocateHandle() & 0xFFFFFF, 1u);
}

TEST(SlotColumnStore, CapacityDoublesAndReleasedIndicesComeBackFirst)
{
    SlotColumnStore store;
    SlotBitColumn visible(store, true, false);
    SlotBitColumn dirty(store, false, true);
    // A slot reads 1.5 once allocated and -1 after its release.
    SlotDataColumn<float> depth(store, 1.5f, -1.0f);

    const int expectedCapacity[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (uint32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(store.Allocate(), i);
        EXPECT_EQ(store.GetCapacity(), expectedCapacity[i]) << i;
        EXPECT_TRUE(visible.Get(i));
        EXPECT_FALSE(dirty.Get(i));
        EXPECT_EQ(depth[i], 1.5f);
    }
    EXPECT_EQ(store.GetSharedCounter(), 9);
    EXPECT_EQ(dirty.GetOwnCount(), 0);

    store.Release(3);
    store.Release(6);
    EXPECT_EQ(store.GetSharedCounter(), 7);
    EXPECT_FALSE(visible.Get(3));
    EXPECT_EQ(depth[6], -1.0f);
    // The index released last comes back first: 6, then 3. Only then does the store hand out the
    // new index 9.
    EXPECT_EQ(store.Allocate(), 6u);
    EXPECT_EQ(store.Allocate(), 3u);
    EXPECT_EQ(store.Allocate(), 9u);
    EXPECT_EQ(store.GetSharedCounter(), 10);
    // Reuse restores the initial value, so nothing of the released state remains.
    EXPECT_EQ(depth[3], 1.5f);
}

TEST(SlotColumnStore, ColumnsAddedLaterAndRemovedKeepTheOthers)
{
    SlotColumnStore store;
    SlotDataColumn<int> a(store, 10, 0);
    for (int i = 0; i < 5; ++i)
        store.Allocate();
    store.Release(2);
    {
        SlotBitColumn late(store, true, true);
        // Five allocations less one release leave four slots in use. A column added late must skip
        // the released slot 2, both in its count and in its bits.
        EXPECT_EQ(late.GetOwnCount(), 4);
        EXPECT_FALSE(late.Get(2));
        SlotDataColumn<double> lateData(store, 2.0, 3.0);
        EXPECT_EQ(lateData[4], 2.0);
        EXPECT_EQ(lateData[2], 3.0);
    }
    // The remaining column still grows with the store.
    for (int i = 0; i < 20; ++i)
        store.Allocate();
    // The first of the 20 allocations takes the free slot 2 and the others run from 5 to 23. Slot
    // 20 is therefore in use, and lies beyond the old capacity of 8.
    EXPECT_EQ(a[20], 10);

    uint32_t indices[3] = {1, 2, 3};
    FillIndicesWithInvalid(indices, 3);
    for (uint32_t i : indices)
        EXPECT_EQ(i, 0xFFFFFFFFu);
}

TEST(UTF16String, ConvertsCopiesAndBorrows)
{
    UTF16String empty("", kMemUTF16String);
    // Empty text gets no buffer, so text is null and there is nothing to own.
    EXPECT_EQ(empty.text, nullptr);
    EXPECT_EQ(empty.length, 0);
    EXPECT_FALSE(empty.owned);

    UTF16String text("h\xC3\xA9llo", kMemUTF16String); // "héllo": 6 bytes, 5 units
    ASSERT_NE(text.text, nullptr);
    EXPECT_TRUE(text.owned);
    ASSERT_EQ(text.length, 5);
    EXPECT_EQ(text.text[1], 0xE9);

    UTF16String copy(text, kMemUTF16String);
    EXPECT_TRUE(copy.owned);
    EXPECT_NE(copy.text, text.text);
    // Five units of two bytes each make 10 bytes.
    EXPECT_EQ(memcmp(copy.text, text.text, 10), 0);

    UTF16String emptyCopy(empty, kMemUTF16String);
    EXPECT_EQ(emptyCopy.text, nullptr);
    EXPECT_FALSE(emptyCopy.owned);

    const uint16_t managed[] = {'a', 'b'};
    // Only the pointer is stored, so the array must outlive its use by copy, and owned becomes
    // false.
    copy.AssignManaged(managed, 2);
    EXPECT_EQ(copy.text, managed);
    EXPECT_FALSE(copy.owned);
    copy.AssignManaged(nullptr, 0);
    EXPECT_EQ(copy.text, nullptr);
    EXPECT_EQ(copy.length, 0);
}

namespace
{
// Keeps a plain pointer to the target and does not own it.
struct IntSharedData : WeakPtrSharedData
{
    explicit IntSharedData(int* t) : WeakPtrSharedData(kMemAudio), target(t) {}
    void* GetTarget() const override { return target; }
    int* target;
};
} // namespace

TEST(WeakPtrSharedData, CountsOwnersFromOne)
{
    int value = 3;
    IntSharedData data(&value);
    EXPECT_EQ(data.GetRefCount(), 1);
    EXPECT_EQ(data.GetMemoryLabel(), kMemAudio);
    data.AddRef();
    // Two owners exist after AddRef, so the first Release returns false and only the last returns
    // true. Release does not destroy the object itself, which is why one on the stack works and
    // can still be read afterwards.
    EXPECT_FALSE(data.Release());
    EXPECT_TRUE(data.Release());
    EXPECT_EQ(data.GetTarget(), &value);
}
