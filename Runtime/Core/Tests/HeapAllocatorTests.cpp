/*
 * Exercises the address registry and the heaps built for different uses: default, system, pooled
 * and debug. A typical test allocates, checks alignment, ownership, contents and counters, frees
 * the block, and expects the counters to return to zero. Ownership must be exact, because it
 * decides whether a heap may free a pointer. Tests build their own heap, so exact byte counts hold
 * only as long as nothing else is allocated from it first. Requests of kImpossibleSize stand for
 * memory the system refuses.
 */
#include "Runtime/Core/Memory/AddressRegistry.h"
#include "Runtime/Core/Memory/DebugAllocator.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/PlimoDefaultAllocator.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Tests/ImpossibleSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
// Works for any alignment other than zero, not just powers of two.
bool IsAligned(const void* p, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

} // namespace

// --- Address registry -----------------------------------------------------------------------------

TEST(AddressRegistry, RecordsBlocksInAnyNumberOfAddressWindows)
{
    // Addresses spread over far more 4 GiB windows than a fixed window table could hold: each must
    // be recorded exactly, or a block would later be treated as foreign and freed the wrong way.
    AddressRegistry registry;
    // These are made-up numbers, not real blocks: the registry may use them as keys but must not
    // read through them.
    std::vector<uintptr_t> addresses;
    // The shift puts each address into a 4 GiB window of its own, and the multiple of 0x12340
    // varies the place inside the window while keeping the address a multiple of 16.
    for (uintptr_t window = 1; window <= 40; ++window)
        addresses.push_back((window << 32) + window * 0x12340);
    for (uintptr_t address : addresses)
        ASSERT_TRUE(registry.Add(reinterpret_cast<void*>(address)));
    for (uintptr_t address : addresses)
    {
        EXPECT_TRUE(registry.Contains(reinterpret_cast<void*>(address)));
        // Address + 16 is the next 16-byte granule. Address + 8 lies in the same granule as the
        // recorded one, so the lookup must also reject addresses that are not multiples of 16.
        EXPECT_FALSE(registry.Contains(reinterpret_cast<void*>(address + 16)));
        EXPECT_FALSE(registry.Contains(reinterpret_cast<void*>(address + 8)));
    }
    for (uintptr_t address : addresses)
        registry.Remove(reinterpret_cast<void*>(address));
    for (uintptr_t address : addresses)
        EXPECT_FALSE(registry.Contains(reinterpret_cast<void*>(address)));
    // Removing the last address has to release the tables as well, not just clear their marks.
    EXPECT_EQ(registry.GetOverheadBytes(), 0u);
}

TEST(AddressRegistry, NeighbouringGranulesAreIndependent)
{
    AddressRegistry registry;
    const uintptr_t base = 0x7f0012340000;
    registry.Add(reinterpret_cast<void*>(base));
    registry.Add(reinterpret_cast<void*>(base + 16));
    // Both addresses are close enough to share tables, so removal must clear a single mark and
    // keep the tables while the other address is recorded.
    registry.Remove(reinterpret_cast<void*>(base));
    EXPECT_FALSE(registry.Contains(reinterpret_cast<void*>(base)));
    EXPECT_TRUE(registry.Contains(reinterpret_cast<void*>(base + 16)));
    EXPECT_GT(registry.GetOverheadBytes(), 0u);
    registry.Remove(reinterpret_cast<void*>(base + 16));
    EXPECT_EQ(registry.GetOverheadBytes(), 0u);
}

// --- Default heap ---------------------------------------------------------------------------------

using DefaultHeap = PlimoDefaultAllocator<LowLevelAllocator>;

TEST(DefaultHeap, OneByteBlockHasAnEightByteGapFilledAndMeasured)
{
    DefaultHeap heap("test");
    unsigned char* p = static_cast<unsigned char*>(heap.Allocate(1, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 16));
    // The 64-bit word just below the block holds the size shifted left by one, with the lowest bit
    // set when there is an alignment gap. Size 1 with a gap gives 2 | 1 = 3.
    uint64_t header;
    std::memcpy(&header, p - 8, sizeof(header));
    EXPECT_EQ(header, (uint64_t(1) << 1) | 1) << "size 1 with the gap bit";
    // With the gap bit set, the four bytes below the header give the gap's length.
    uint32_t gap;
    std::memcpy(&gap, p - 12, sizeof(gap));
    EXPECT_EQ(gap, 8u);
    // The 8-byte gap runs from p - 16 to p - 9. Its upper four bytes hold the length, so only p -
    // 16 to p - 13 carry the fill byte.
    for (int i = 16; i > 12; --i)
        EXPECT_EQ(p[-i], 0xAA);
    EXPECT_EQ(heap.GetBlockSize(p), 1u);
    heap.Deallocate(p);
}

TEST(DefaultHeap, OwnsOnlyTheStartOfLiveBlocks)
{
    DefaultHeap heap("test");
    char* p = static_cast<char*>(heap.Allocate(256, 16));
    EXPECT_TRUE(heap.Owns(p));
    // Both inner addresses are multiples of 16, so alignment cannot give them away; only the
    // record of exact starts can.
    EXPECT_FALSE(heap.Owns(p + 16));
    EXPECT_FALSE(heap.Owns(p + 128));
    int onStack = 0;
    EXPECT_FALSE(heap.Owns(&onStack));
    // A live block from the C library that this heap never recorded must not be claimed.
    void* foreign = std::malloc(64);
    EXPECT_FALSE(heap.Owns(foreign));
    std::free(foreign);
    heap.Deallocate(p);
    EXPECT_FALSE(heap.Owns(p));
}

TEST(DefaultHeap, FreeingTheLastBlockReturnsEveryRegistryTable)
{
    DefaultHeap heap("test");
    void* p = heap.Allocate(100, 16);
    // 23 is the 8-byte header plus 16 - 1 bytes of room for alignment, which also explains the 123
    // reserved bytes for a request of 100. The overhead is larger still because it includes the
    // registry tables.
    EXPECT_GT(heap.GetOverheadBytes(), 23u) << "header bytes plus the registry tables";
    EXPECT_EQ(heap.GetUsedBytes(), 100u);
    EXPECT_EQ(heap.GetReservedBytes(), 123u);
    EXPECT_EQ(heap.GetAllocationCount(), 1);
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetOverheadBytes(), 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    // The peak is a high-water mark and stays after the block is gone.
    EXPECT_EQ(heap.GetPeakBytes(), 100u);
}

TEST(DefaultHeap, HonoursEveryAlignmentAndKeepsContentsThroughReallocation)
{
    DefaultHeap heap("test");
    // One heap serves all the alignments, so a block or table left over from any round shows in
    // the counters at the end.
    for (size_t alignment : {16u, 32u, 64u, 256u, 4096u})
    {
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(40, alignment));
        ASSERT_TRUE(IsAligned(p, alignment)) << alignment;
        for (int i = 0; i < 40; ++i)
            p[i] = static_cast<unsigned char>(i);
        // Growing changes the system block and usually the alignment gap; the bytes must follow.
        p = static_cast<unsigned char*>(heap.Reallocate(p, 100000, alignment));
        ASSERT_TRUE(IsAligned(p, alignment)) << alignment;
        EXPECT_TRUE(heap.Owns(p));
        EXPECT_EQ(heap.GetBlockSize(p), 100000u);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(p[i], i) << "alignment " << alignment;
        // Shrinking keeps just the first 8 bytes, so no more than those may be compared.
        p = static_cast<unsigned char*>(heap.Reallocate(p, 8, alignment));
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(p[i], i);
        heap.Deallocate(p);
    }
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetOverheadBytes(), 0u);
}

TEST(DefaultHeap, ReallocationToASmallerAlignmentKeepsTheContents)
{
    // The block's bytes sit after a wide alignment gap, beyond what a system block sized for the
    // new, smaller alignment would hold.
    DefaultHeap heap("test");
    // The gap depends on where the system places the block, so several attempts are made. Adding
    // the attempt number to each byte keeps leftovers of an earlier round from passing as the
    // right contents.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(40, 256));
        for (int i = 0; i < 40; ++i)
            p[i] = static_cast<unsigned char>(i + attempt);
        // The size stays 40 and only the alignment drops, so the bytes must be found by the old
        // gap and placed by the new one.
        p = static_cast<unsigned char*>(heap.Reallocate(p, 40, 16));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, 16));
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(p[i], i + attempt);
        heap.Deallocate(p);
    }
    EXPECT_EQ(heap.GetAllocationCount(), 0);
}

TEST(DefaultHeap, RefusedRequestsLeaveTheHeapUnchanged)
{
    DefaultHeap heap("test");
    EXPECT_EQ(heap.Allocate(kImpossibleSize, 16), nullptr);
    void* p = heap.Allocate(32, 16);
    std::memset(p, 0x5C, 32);
    // The result is not assigned to p: after a failure the old block is still live and the caller
    // still has to free it.
    EXPECT_EQ(heap.Reallocate(p, kImpossibleSize, 16), nullptr);
    EXPECT_TRUE(heap.Owns(p)) << "a failed reallocation keeps the old block";
    EXPECT_EQ(static_cast<unsigned char*>(p)[31], 0x5C);
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
}

// --- System heap ----------------------------------------------------------------------------------

TEST(SystemHeap, AlignsAndReportsTheUsableSize)
{
    IphoneNewLabelAllocator heap("test");
    void* p = heap.Allocate(100, 64);
    EXPECT_TRUE(IsAligned(p, 64));
    // The system may round a block up, so the usable size can exceed the 100 bytes asked for.
    EXPECT_GE(heap.GetBlockSize(p), 100u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u) << "the system heap keeps no statistics";
    heap.Deallocate(p);
}

TEST(SystemHeap, OwnershipIsExact)
{
    IphoneNewLabelAllocator heap("test");
    void* mine = heap.Allocate(48, 16);
    void* foreign = std::malloc(48);
    int onStack = 0;
    EXPECT_TRUE(heap.Owns(mine));
    EXPECT_FALSE(heap.Owns(foreign));
    EXPECT_FALSE(heap.Owns(&onStack));
    EXPECT_FALSE(heap.Owns(nullptr));
    // A refusal leaves the block untouched, which is why std::free can still release it below.
    EXPECT_FALSE(heap.DeallocateIfOwned(foreign));
    EXPECT_TRUE(heap.DeallocateIfOwned(mine));
    // The block is gone; only the address value is looked up.
    EXPECT_FALSE(heap.Owns(mine));
    std::free(foreign);
}

TEST(SystemHeap, ReallocationCopiesKnownBlocksAndLeavesForeignOnesAlone)
{
    IphoneNewLabelAllocator heap("test");
    char* p = static_cast<char*>(heap.Allocate(16, 16));
    std::strcpy(p, "system heap");
    // Size and alignment both rise, and the text has to follow into the new block.
    p = static_cast<char*>(heap.Reallocate(p, 4096, 64));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 64));
    EXPECT_STREQ(p, "system heap");
    EXPECT_TRUE(heap.Owns(p));

    char* foreign = static_cast<char*>(std::malloc(16));
    std::strcpy(foreign, "untouched");
    // For an unknown pointer the call acts as a plain allocation. The new block q belongs to the
    // heap and is freed at the end, while the old one stays with its owner.
    void* q = heap.Reallocate(foreign, 32, 16);
    EXPECT_STREQ(foreign, "untouched") << "a pointer the heap does not know is neither copied nor freed";
    std::free(foreign);

    // A failed call must leave p valid, since it is read and freed afterwards.
    EXPECT_EQ(heap.Reallocate(p, kImpossibleSize, 16), nullptr);
    EXPECT_STREQ(p, "system heap");
    heap.Deallocate(p);
    heap.Deallocate(q);
}

// --- Pooled heap ----------------------------------------------------------------------------------

using PooledHeap = DynamicHeapAllocator<LowLevelAllocator>;
constexpr uint32_t kPoolSize = 1024 * 1024;

TEST(PooledHeap, RoundsRequestsToTheirSizeClass)
{
    const struct
    {
        // The rounding widens with the size: 33 goes up by 15 to 48, 5000 by 120 to 5120, and
        // 70000 by 1680 to 71680. Even a single byte takes 16.
        size_t request, used;
    } cases[] = {{1, 16}, {32, 32}, {33, 48}, {100, 112}, {1000, 1008}, {5000, 5120}, {70000, 71680}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PooledHeap::RoundToSizeClass(c.request, 16), c.used) << c.request;
        // A new heap for each case keeps the reserved size at exactly one pool.
        PooledHeap heap(kPoolSize, 0, true, "test");
        void* p = heap.Allocate(c.request, 16);
        EXPECT_TRUE(IsAligned(p, 16));
        EXPECT_EQ(heap.GetUsedBytes(), c.used) << c.request;
        EXPECT_EQ(heap.GetReservedBytes(), kPoolSize) << "one pool";
        heap.Deallocate(p);
    }
}

TEST(PooledHeap, FreeingThePoolsLastBlockReleasesThePool)
{
    PooledHeap heap(kPoolSize, 0, true, "test");
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(200, 16);
    EXPECT_TRUE(heap.Owns(a));
    EXPECT_TRUE(heap.Owns(b));
    heap.Deallocate(a);
    // Reserved bytes count whole pools, so the figure does not move while b is still live.
    EXPECT_EQ(heap.GetReservedBytes(), kPoolSize);
    heap.Deallocate(b);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_FALSE(heap.Owns(a));
}

// A just-freed small block is kept back and is the next block of its size, while the heap counts it as
// free; it is not handed out for a stricter alignment; and a pool whose other blocks are all freed is
// returned with the blocks kept back from it.
TEST(PooledHeap, JustFreedBlocksComeBackFirstAndEmptiedPoolsStillGo)
{
    PooledHeap heap(kPoolSize, 0, true, "test");
    // Keeps the pool from emptying while the smaller blocks come and go.
    void* keep = heap.Allocate(500, 16);
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(100, 16);
    const size_t used = heap.GetUsedBytes();
    heap.Deallocate(a);
    // The count falls by the class size, 112 for a request of 100, even though the block is held
    // back for reuse.
    EXPECT_EQ(heap.GetUsedBytes(), used - heap.RoundToSizeClass(100, 16));
    EXPECT_EQ(heap.GetAllocationCount(), 2);
    // 97 and 100 both round to 112, so the block just freed fits.
    EXPECT_EQ(heap.Allocate(97, 16), a) << "same size class";
    EXPECT_EQ(heap.GetUsedBytes(), used);

    // Kept back again, then asked for at 256-byte alignment: a block that does not meet it stays.
    heap.Deallocate(a);
    void* aligned = heap.Allocate(100, 256);
    EXPECT_TRUE(IsAligned(aligned, 256));
    // a may happen to lie on a 256-byte boundary, and then returning it would be correct.
    if ((reinterpret_cast<uintptr_t>(a) & 255) != 0)
        EXPECT_NE(aligned, a);
    heap.Deallocate(aligned);

    // Both freed blocks are now candidates, and the test does not depend on which one comes first.
    void* other = heap.Allocate(100, 16);
    EXPECT_TRUE(other == a || other == aligned) << "one of the kept-back blocks";
    heap.Deallocate(other);

    EXPECT_TRUE(heap.VerifyHeap());
    heap.Deallocate(b);
    EXPECT_EQ(heap.GetReservedBytes(), kPoolSize);
    // Blocks held back must not count as live, or the pool would never be seen as empty and
    // released.
    heap.Deallocate(keep);
    EXPECT_EQ(heap.GetReservedBytes(), 0u) << "the kept-back blocks went with the pool";
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_FALSE(heap.Owns(a));
}

TEST(PooledHeap, LargeRequestsBypassThePools)
{
    PooledHeap heap(kPoolSize, 0, true, "test");
    // Half a pool is already enough to bypass the pools. The counters then show exactly the
    // requested size, with no rounding.
    const size_t size = kPoolSize / 2;
    void* p = heap.Allocate(size, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetReservedBytes(), size) << "a direct block, no pool";
    EXPECT_EQ(heap.GetUsedBytes(), size);
    EXPECT_TRUE(heap.Owns(p));
    EXPECT_EQ(heap.GetBlockSize(p), size);
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_FALSE(heap.Owns(p));
}

TEST(PooledHeap, SplitThresholdSeparatesSmallAndLargePools)
{
    // With the threshold at 1024, the requests for 100 and 4000 bytes fall on different sides and
    // each opens its own pool.
    PooledHeap heap(kPoolSize, 1024, false, "test");
    void* small = heap.Allocate(100, 16);
    void* large = heap.Allocate(4000, 16);
    EXPECT_EQ(heap.GetReservedBytes(), 2u * kPoolSize) << "one pool per list";
    heap.Deallocate(small);
    heap.Deallocate(large);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}

TEST(PooledHeap, ReallocationKeepsContentsAcrossPoolsAndDirectBlocks)
{
    PooledHeap heap(kPoolSize, 0, true, "test");
    unsigned char* p = static_cast<unsigned char*>(heap.Allocate(64, 16));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<unsigned char>(i * 3);
    // The sizes move the block within the pools, out to a direct block at 600000 (more than half
    // of the 1048576-byte pool) and back at 2000. 24 has to come last: it cuts the original 64
    // bytes, and a larger size after it could not get them back.
    for (size_t size : {128u, 4000u, 600000u, 2000u, 24u})
    {
        p = static_cast<unsigned char*>(heap.Reallocate(p, size, 16));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(heap.Owns(p));
        for (size_t i = 0; i < (size < 64 ? size : 64); ++i)
            ASSERT_EQ(p[i], static_cast<unsigned char>(i * 3)) << "size " << size;
    }
    EXPECT_TRUE(heap.VerifyHeap());
    // Reallocating to size 0 frees the block and returns null, so p must not be freed again.
    EXPECT_EQ(heap.Reallocate(p, 0, 16), nullptr);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}

TEST(PooledHeap, RefusedMemoryIsProbedAndReported)
{
    PooledHeap heap(kPoolSize, 0, true, "test");
    // These messages are read from standard output, not from the log, so LogCapture is not used
    // here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(heap.Allocate(kImpossibleSize, 16), nullptr);
    const std::string output = testing::internal::GetCapturedStdout();
    // The number in the text is 2^62, so it has to change together with kImpossibleSize.
    EXPECT_NE(output.find("DynamicHeapAllocator allocation probe 1 failed - Could not get memory for large "
                          "allocation 4611686018427387904.\n"),
              std::string::npos);
    EXPECT_NE(output.find("DynamicHeapAllocator allocation probe 4 failed"), std::string::npos);
    EXPECT_NE(output.find("DynamicHeapAllocator out of memory - Could not get memory for large allocation "
                          "4611686018427387904!\n"),
              std::string::npos);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
}

TEST(PooledHeap, SizeClassOverflowIsLogged)
{
    PooledHeap heap(kPoolSize, 0, true, "test");
    LogCapture log;
    // Rounding SIZE_MAX - 8 up to a multiple of 16 would pass the top of size_t and wrap to 0, so
    // the request must be refused before a tiny block is handed out for it.
    EXPECT_EQ(heap.Allocate(SIZE_MAX - 8, 16), nullptr);
    EXPECT_TRUE(log.Contains("Size overflow in allocator.", 0x11));
}

TEST(PooledHeap, ManyPoolsStayConsistent)
{
    PooledHeap heap(64 * 1024, 0, true, "test");
    std::vector<void*> blocks;
    // Sizes run from 16 to 4015 bytes and add up to about 4 MB, far more than one 64 KiB pool can
    // hold.
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(heap.Allocate(16 + (i * 37) % 4000, 16));
    EXPECT_GT(heap.GetReservedBytes(), 64u * 1024u) << "several pools";
    // Freeing every second block leaves holes between live neighbours, and the heap is verified in
    // that state before the rest is freed.
    for (size_t i = 0; i < blocks.size(); i += 2)
        heap.Deallocate(blocks[i]);
    EXPECT_TRUE(heap.VerifyHeap());
    for (size_t i = 1; i < blocks.size(); i += 2)
        heap.Deallocate(blocks[i]);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

// --- Debug allocator ------------------------------------------------------------------------------

TEST(DebugAllocator, BlocksEndJustBelowTheGuardPage)
{
    DebugAllocator heap("test");
    const size_t page = static_cast<size_t>(getpagesize());
    for (size_t size : {1u, 16u, 100u, 5000u})
    {
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(size, 16));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, 16));
        const uintptr_t end = reinterpret_cast<uintptr_t>(p) + size;
        // Rounds the end up to the next page boundary; an end already on a boundary stays there.
        const uintptr_t guard = (end + page - 1) / page * page;
        // The start must be a multiple of 16, so the end can miss the guard by up to 15 bytes:
        // size 1 leaves 15, size 100 leaves 12, and size 16 leaves none.
        EXPECT_LT(guard - end, 16u) << "size " << size;
        EXPECT_TRUE(heap.Owns(p));
        EXPECT_EQ(heap.GetBlockSize(p), size);
        // Touches every byte, so a guard page placed too low would fault here.
        std::memset(p, 0x11, size);
        heap.Deallocate(p);
    }
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}

TEST(DebugAllocator, AddressesGrowAndReallocationCopies)
{
    DebugAllocator heap("test");
    char* a = static_cast<char*>(heap.Allocate(32, 16));
    std::strcpy(a, "guarded");
    char* b = static_cast<char*>(heap.Reallocate(a, 64, 16));
    ASSERT_NE(b, nullptr);
    // a is already freed, so only its address is compared.
    EXPECT_GT(b, a) << "freed addresses are not handed out again soon";
    EXPECT_STREQ(b, "guarded");
    int onStack = 0;
    EXPECT_FALSE(heap.Owns(&onStack));
    EXPECT_FALSE(heap.Owns(nullptr));
    EXPECT_EQ(heap.GetBlockSize(nullptr), 0u);
    heap.Deallocate(b);
}

TEST(DebugAllocatorDeathTest, WritingPastTheEndFaults)
{
    // The threadsafe style starts the test program afresh for the child and runs this test up to
    // the death statement, instead of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DebugAllocator heap("test");
    // volatile keeps the compiler from dropping stores that nothing reads.
    volatile unsigned char* p = static_cast<unsigned char*>(heap.Allocate(4096, 16));
    // The last byte must be writable. As 4096 is a multiple of 16, the block ends right at the
    // guard page, and the write 15 bytes further on lands inside it.
    p[4095] = 1;
    EXPECT_DEATH(p[4096 + 15] = 1, "");
    // The fault happened in the child process, so the parent's block is still live and has to be
    // freed.
    heap.Deallocate(const_cast<unsigned char*>(p));
}
