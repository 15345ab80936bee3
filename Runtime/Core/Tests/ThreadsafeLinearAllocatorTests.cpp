/*
 * Exercises ThreadsafeLinearAllocator with one fresh allocator per test or table case, checking
 * pointers, counters and logged messages. The helpers decode the tag stored for an allocation,
 * which tells whether it is live or freed, which block and frame it came from, and whether it went
 * to the overflow label. Tests drive blocks through filling, switching, emptying and reuse, and
 * advance frames by calling PerFrameUpkeep. A LogCapture is created before the calls whose
 * messages are counted. The last test runs several threads against one allocator and checks the
 * totals after joining them.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Testing/StressSize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using TLA = ThreadsafeLinearAllocator;

constexpr int kJobBlockSize = 262144;
// The log checks look these texts up, so a reworded allocator message must be changed here too.
// Otherwise the checks that expect a count of zero would pass without testing anything.
const char kInvalidPointer[] =
    "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";
const char kFramesOld[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is "
                          "not allowed and likely a leak";
const char kRemaining[] = "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, "
                          "and will impact performance";

uint64_t Magic(const void* p)
{
    return (TLA::GetTag(p) >> TLA::kMagicShift) & TLA::kMagicMask;
}
int BlockIndex(const void* p)
{
    return static_cast<int>(TLA::GetTag(p) & TLA::kBlockIndexMask);
}
bool IsOverflow(const void* p)
{
    return (TLA::GetTag(p) & TLA::kOverflowBit) != 0;
}
// No mask is applied after the shift, so this relies on the frame being the topmost field of the
// tag.
int FrameOf(const void* p)
{
    return static_cast<int>(TLA::GetTag(p) >> TLA::kFrameShift);
}
} // namespace

TEST(ThreadsafeLinearAllocator, AllocationsCarryTheirSizeAndTagAndHonourAlignment)
{
    TLA allocator(kJobBlockSize, 64, "ALLOC_TEMP_JOB");
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    EXPECT_EQ(allocator.GetReservedBytes(), uint64_t(kJobBlockSize));
    // Each round frees its allocation before the next, so even the 4096-aligned request is
    // expected in block 0.
    for (size_t alignment : {16, 32, 64, 256, 4096})
    {
        void* p = allocator.Allocate(24, alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
        EXPECT_TRUE(allocator.Owns(p));
        EXPECT_EQ(allocator.GetBlockSize(p), 24u);
        EXPECT_EQ(Magic(p), TLA::kLiveMagic);
        EXPECT_EQ(BlockIndex(p), 0);
        EXPECT_FALSE(IsOverflow(p));
        // The bounds follow the alignment: 16 to 31 for alignment 16, and 16 to 4111 for alignment
        // 4096.
        const uint64_t distance = (TLA::GetTag(p) >> TLA::kDistanceShift) & TLA::kDistanceMask;
        EXPECT_GE(distance, 16u);
        EXPECT_LE(distance, alignment + 15);
        allocator.Deallocate(p);
        // The tag is read after the free, so Deallocate has to leave a readable tag with the freed
        // mark behind.
        EXPECT_EQ(Magic(p), TLA::kFreedMagic);
    }
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    int local = 0;
    EXPECT_FALSE(allocator.Owns(&local));
}

TEST(ThreadsafeLinearAllocator, RequestsReachingTheBlockSizeGoToTheOverflowLabel)
{
    // A request stays in a block only while size + alignment + 15 is strictly below the block
    // size; reaching it exactly already overflows.
    const struct
    {
        size_t size;
        bool overflow;
    } cases[] = {
        {kJobBlockSize - 32, false}, // size + 16 + 15 = 262,143
        {kJobBlockSize - 31, true},  // reaches 262,144
        {kJobBlockSize, true},
        {10 * size_t(kJobBlockSize), true},
    };
    for (const auto& c : cases)
    {
        TLA allocator(kJobBlockSize, 64, "ALLOC_TEMP_JOB");
        char* p = static_cast<char*>(allocator.Allocate(c.size, 16));
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(IsOverflow(p), c.overflow) << c.size;
        EXPECT_EQ(allocator.GetOverflowCount(), c.overflow ? 1 : 0);
        EXPECT_EQ(allocator.GetBlockSize(p), c.size);
        p[0] = 1;
        // Touches the last requested byte, so the full size has to be usable on both paths, not
        // just recorded.
        p[c.size - 1] = 2;
        allocator.Deallocate(p);
        EXPECT_EQ(allocator.GetOverflowCount(), 0);
    }
}

TEST(ThreadsafeLinearAllocator, FreeingTwiceLogsTheInvalidPointerMessageTheSecondTime)
{
    TLA allocator(kJobBlockSize, 64, "ALLOC_TEMP_JOB");
    void* p = allocator.Allocate(100, 16);
    // Stays live so that the block is not emptied by the first free. Used bytes must then remain
    // above zero after the second free of p.
    void* keep = allocator.Allocate(100, 16);
    LogCapture log;
    allocator.Deallocate(p);
    EXPECT_EQ(log.Count(kInvalidPointer), 0);
    allocator.Deallocate(p);
    EXPECT_TRUE(log.Contains(kInvalidPointer, kLogModeError));
    EXPECT_EQ(log.Count(kInvalidPointer), 1);
    // The second free changed nothing: the block still holds the other allocation.
    EXPECT_GT(allocator.GetUsedBytes(), 0u);
    allocator.Deallocate(keep);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(log.Count(kInvalidPointer), 1);
}

TEST(ThreadsafeLinearAllocator, AnAllocationAliveWhenItsFrameComesBackWarnsOnce)
{
    TLA allocator(kJobBlockSize, 64, "ALLOC_TEMP_JOB");
    LogCapture log;
    // Allocated in frame 0 and held across the wrap. The three upkeeps in the loop move to frames
    // 1, 2 and 3, and the fourth returns to 0 while this is still alive, which triggers the
    // warning.
    void* old = allocator.Allocate(64, 16);
    EXPECT_EQ(FrameOf(old), 0);
    // Allocations freed in time never warn.
    for (int frame = 0; frame < 3; ++frame)
    {
        allocator.PerFrameUpkeep(false);
        void* shortLived = allocator.Allocate(32, 16);
        EXPECT_EQ(FrameOf(shortLived), allocator.GetFrameIndex());
        allocator.Deallocate(shortLived);
    }
    EXPECT_EQ(log.Count(kFramesOld), 0);
    allocator.PerFrameUpkeep(false);
    EXPECT_EQ(allocator.GetFrameIndex(), 0);
    EXPECT_TRUE(log.Contains(kFramesOld, kLogModeWarning));
    // Eight more upkeeps bring frame 0 round twice more with the same allocation alive, and the
    // count must stay at one.
    for (int frame = 0; frame < 8; ++frame)
        allocator.PerFrameUpkeep(false);
    EXPECT_EQ(log.Count(kFramesOld), 1);
    allocator.Deallocate(old);
}

TEST(ThreadsafeLinearAllocator, CleanupReportsLiveAllocationsOnce)
{
    TLA allocator(4096, 4, "ALLOC_TEMP_JOB");
    LogCapture log;
    allocator.PerFrameUpkeep(true);
    EXPECT_EQ(log.Count(kRemaining), 0);

    // Live allocations in two blocks still give one report.
    std::vector<void*> live;
    // With 1000 + 16 + 15 = 1031 bytes each, three requests take 3093 of 4096 bytes and the fourth
    // would need 4124, so it opens the second block.
    while (allocator.GetBlockCount() < 2)
        live.push_back(allocator.Allocate(1000, 16));
    allocator.PerFrameUpkeep(true);
    EXPECT_TRUE(log.Contains(kRemaining, kLogModeWarning));
    EXPECT_EQ(log.Count(kRemaining), 1);
    for (void* p : live)
        allocator.Deallocate(p);
    // Drops the earlier report, so the final count covers only the upkeep that runs after the
    // frees.
    log.Clear();
    allocator.PerFrameUpkeep(true);
    EXPECT_EQ(log.Count(kRemaining), 0);
}

TEST(ThreadsafeLinearAllocator, FullBlocksSwitchThenOverflowAndAnEmptiedBlockComesBack)
{
    // At most two blocks, so the ninth request of this size has nowhere to go but overflow.
    TLA allocator(4096, 2, "ALLOC_TEMP_JOB");
    std::vector<void*> first, second;
    // 990 + 16 + 15 bytes each: four fit in a block.
    for (int i = 0; i < 4; ++i)
        first.push_back(allocator.Allocate(990, 16));
    for (void* p : first)
        EXPECT_EQ(BlockIndex(p), 0);
    for (int i = 0; i < 4; ++i)
        second.push_back(allocator.Allocate(990, 16));
    for (void* p : second)
        EXPECT_EQ(BlockIndex(p), 1);
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    EXPECT_EQ(allocator.GetReservedBytes(), 8192u);

    // Both blocks hold live data and no third may be made.
    void* spill = allocator.Allocate(990, 16);
    EXPECT_TRUE(IsOverflow(spill));
    // With no block able to take requests the current index is -1, yet Owns must still recognise
    // pointers from the full blocks.
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), -1);
    EXPECT_TRUE(allocator.Owns(first[0]));

    // Freeing the last of the four empties block 0, which becomes current again without waiting
    // for another Allocate. Its space restarts from the beginning, so the next request gets the
    // address of first[0].
    for (void* p : first)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), 0);
    void* reused = allocator.Allocate(990, 16);
    EXPECT_EQ(BlockIndex(reused), 0);
    EXPECT_EQ(reused, first[0]);

    // A block that fills while another is idle switches to the idle one.
    for (void* p : second)
        allocator.Deallocate(p);
    std::vector<void*> more;
    // The reused allocation already takes one of the four places in block 0, so three of these fit
    // there and the fourth moves to the idle block 1.
    for (int i = 0; i < 4; ++i)
        more.push_back(allocator.Allocate(990, 16));
    EXPECT_EQ(BlockIndex(more.back()), 1);
    EXPECT_EQ(allocator.GetBlockCount(), 2);

    allocator.Deallocate(spill);
    allocator.Deallocate(reused);
    for (void* p : more)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}

TEST(ThreadsafeLinearAllocator, ReallocateKeepsAlignedShrinksAndCopiesOnGrowth)
{
    TLA allocator(kJobBlockSize, 64, "ALLOC_TEMP_JOB");
    char* p = static_cast<char*>(allocator.Reallocate(nullptr, 64, 16));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<char>(i);
    // A smaller size at a suitable alignment returns the same pointer and moves nothing.
    EXPECT_EQ(allocator.Reallocate(p, 32, 16), p);
    EXPECT_EQ(allocator.GetBlockSize(p), 64u); // the header keeps the old size
    // 300,000 bytes exceed the block size, so growth goes to overflow. The copy covers the 64
    // bytes recorded in the header, not the 32 last asked for, which is why all 64 are compared
    // below.
    char* grown = static_cast<char*>(allocator.Reallocate(p, 300000, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(IsOverflow(grown));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(grown[i], static_cast<char>(i));
    EXPECT_EQ(Magic(p), TLA::kFreedMagic);
    allocator.Deallocate(grown);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
}

TEST(ThreadsafeLinearAllocator, ConcurrentJobsNeverShareBytes)
{
    // Small blocks so that threads keep switching, reviving and overflowing blocks.
    TLA allocator(8192, 3, "ALLOC_TEMP_JOB");
    constexpr int kThreads = 4;
    constexpr int kRounds = StressSize(4000);
    // Worker threads only count corruption here; the expectation runs on the main thread after the
    // joins.
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop changes it while earlier threads run; the rest
        // is shared by reference and outlives the threads, which are joined below.
        threads.emplace_back(
            [&, t]
            {
                void* held[3] = {};
                for (int round = 0; round < kRounds; ++round)
                {
                    // Sizes run from 64 to 1563 bytes and differ by thread: in round 0, thread 0
                    // asks for 64 and thread 1 for 165.
                    const size_t size = 64 + static_cast<size_t>((round * 37 + t * 101) % 1500);
                    const int slot = round % 3;
                    // A slot is checked and freed three rounds after it was filled, so a thread
                    // holds up to three allocations while the others allocate and free around
                    // them.
                    if (held[slot] != nullptr)
                    {
                        unsigned char* bytes = static_cast<unsigned char*>(held[slot]);
                        const size_t heldSize = allocator.GetBlockSize(bytes);
                        for (size_t i = 0; i < heldSize; ++i)
                            if (bytes[i] != static_cast<unsigned char>(t + slot))
                            {
                                corrupted.fetch_add(1);
                                // Stops at the first wrong byte, so a damaged allocation counts
                                // once.
                                break;
                            }
                        allocator.Deallocate(held[slot]);
                    }
                    held[slot] = allocator.Allocate(size, 16);
                    std::memset(held[slot], t + slot, size);
                }
                for (void* p : held)
                    allocator.Deallocate(p);
            });
    }
    // The counters are read only after the joins, when the threads have freed what they held, so
    // zero overflow and zero used bytes are exact expectations.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_LE(allocator.GetBlockCount(), 3);
}
