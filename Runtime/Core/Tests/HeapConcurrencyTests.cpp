#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/PlimoDefaultAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The heaps as several threads see them: statistics counted per thread must add up across threads
// that free each other's blocks and threads that have ended; ownership marks must stay exact while
// other threads reuse the same memory; the pooled heap's lock must keep its pools whole.

namespace
{
using DefaultHeap = PlimoDefaultAllocator<LowLevelAllocator>;
using PooledHeap = DynamicHeapAllocator<LowLevelAllocator>;
constexpr int kThreads = 4;

template <typename Body>
void RunOnThreads(Body body)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(body, t);
    for (std::thread& thread : threads)
        thread.join();
}
} // namespace

TEST(HeapsAcrossThreads, DefaultHeapStatisticsAddUpAcrossThreads)
{
    constexpr int kBlocks = 400;
    constexpr size_t kSize = 96;
    DefaultHeap heap("test");
    std::vector<std::vector<void*>> blocks(kThreads);
    // Each thread allocates its share and ends; what it counted must outlive it.
    RunOnThreads([&](int t) {
        for (int i = 0; i < kBlocks; ++i)
            blocks[t].push_back(heap.Allocate(kSize, 16));
    });
    const uint64_t live = uint64_t(kThreads) * kBlocks;
    EXPECT_EQ(heap.GetAllocationCount(), static_cast<int>(live));
    EXPECT_EQ(heap.GetUsedBytes(), live * kSize);
    EXPECT_EQ(heap.GetReservedBytes(), live * (kSize + 23));
    EXPECT_GE(heap.GetPeakBytes(), live * kSize);

    // New threads free the blocks another thread made: their own counts go below zero.
    RunOnThreads([&](int t) {
        for (void* p : blocks[(t + 1) % kThreads])
            EXPECT_TRUE(heap.DeallocateIfOwned(p));
    });
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetOverheadBytes(), 0u);
    // Across threads the peak is an estimate from each thread's own high point: at least what one
    // thread held (the exact single-thread peak is tested with the default heap's own tests).
    EXPECT_GE(heap.GetPeakBytes(), uint64_t(kBlocks) * kSize);
}

TEST(HeapsAcrossThreads, OwnershipStaysExactWhileThreadsReuseMemory)
{
    // Two heaps of each kind take turns over the same system memory; a block must only ever be
    // claimed by the heap that made it, whatever was at its address before.
    DefaultHeap defaultA("a"), defaultB("b");
    IphoneNewLabelAllocator systemA("a", true), systemB("b");
    std::atomic<int> wrongAnswers{0};
    RunOnThreads([&](int t) {
        BaseAllocator* heaps[] = {&defaultA, &defaultB, &systemA, &systemB};
        for (int i = 0; i < 3000; ++i)
        {
            BaseAllocator& mine = *heaps[(i + t) % 4];
            BaseAllocator& other = *heaps[(i + t + 1) % 4];
            const size_t alignment = i % 97 == 0 ? 4096 : 16;
            char* p = static_cast<char*>(mine.Allocate(16 + (i * 37) % 300, alignment));
            p[0] = static_cast<char>(i);
            if (!mine.Owns(p) || other.Owns(p) || other.DeallocateIfOwned(p) || mine.Owns(p + 16))
                wrongAnswers++;
            if (!mine.DeallocateIfOwned(p))
                wrongAnswers++;
        }
    });
    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_EQ(defaultA.GetAllocationCount() + defaultB.GetAllocationCount(), 0);
}

TEST(HeapsAcrossThreads, PageStartBlocksStayExactWhenFreedAndMadeAgain)
{
    // Blocks starting at a page start (here: page-aligned ones) are recorded apart from their marks:
    // first in a short list, past it in the registry. Threads free and remake them at once, so
    // entries move between both while other threads look theirs up; every answer must stay exact
    // and nothing be left over.
    constexpr int kBlocksPerThread = 12;
    DefaultHeap heap("a"), other("b");
    std::atomic<int> wrongAnswers{0};
    std::vector<std::vector<void*>> madeBlocks(kThreads);
    RunOnThreads([&](int t) {
        std::vector<void*> kept;
        for (int i = 0; i < kBlocksPerThread; ++i)
            kept.push_back(heap.Allocate(48, 4096));
        for (int round = 0; round < 200; ++round)
        {
            for (void*& p : kept)
            {
                if (!heap.Owns(p) || other.Owns(p) || heap.Owns(static_cast<char*>(p) + 16))
                    wrongAnswers++;
                madeBlocks[t].push_back(p);
                heap.Deallocate(p);
                p = heap.Allocate(48, 4096);
            }
        }
        for (void* p : kept)
            if (!heap.DeallocateIfOwned(p))
                wrongAnswers++;
    });
    EXPECT_EQ(wrongAnswers.load(), 0);
    // With every block gone, no entry may be left behind to claim a freed address.
    for (const std::vector<void*>& blocks : madeBlocks)
        for (void* p : blocks)
            if (heap.Owns(p))
                wrongAnswers++;
    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetOverheadBytes(), 0u) << "every registry table went back";
}

TEST(HeapsAcrossThreads, PooledHeapKeepsItsPoolsWholeUnderConcurrentUse)
{
    PooledHeap heap(64 * 1024, 0, true, "test");
    std::atomic<int> damaged{0};
    RunOnThreads([&](int t) {
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 2000; ++i)
        {
            const size_t size = 16 + (i * 53 + t * 11) % 3000;
            unsigned char* p = static_cast<unsigned char*>(heap.Allocate(size, 16));
            std::memset(p, t + 1, 16);
            blocks.push_back(p);
            if (i % 3 == 0)
            {
                // Growing past the pool size moves the block to a direct block and back.
                unsigned char*& grown = blocks[blocks.size() / 2];
                grown = static_cast<unsigned char*>(heap.Reallocate(grown, i % 2 ? 40000 : 24, 16));
            }
            if (i % 2 == 1)
            {
                unsigned char* freed = blocks.front();
                blocks.erase(blocks.begin());
                for (int b = 0; b < 16; ++b)
                    if (freed[b] != t + 1)
                        damaged++;
                heap.Deallocate(freed);
            }
        }
        for (unsigned char* p : blocks)
            heap.Deallocate(p);
    });
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_TRUE(heap.VerifyHeap());
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetReservedBytes(), 0u) << "every pool went back once empty";
}

TEST(DefaultHeap, PeakIsExactAcrossFoldsOfTheThreadsCounts)
{
    // Far more than a thread counts on its own before folding into the heap's totals.
    DefaultHeap heap("test");
    std::vector<void*> blocks;
    for (int i = 0; i < 600; ++i)
        blocks.push_back(heap.Allocate(1000, 16));
    EXPECT_EQ(heap.GetUsedBytes(), 600000u);
    for (void* p : blocks)
        heap.Deallocate(p);
    void* small = heap.Allocate(10, 16);
    EXPECT_EQ(heap.GetPeakBytes(), 600000u);
    EXPECT_EQ(heap.GetUsedBytes(), 10u);
    heap.Deallocate(small);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
}

TEST(HeapsAcrossThreads, OwnershipTestsReadNothingBeforeAPageStart)
{
    // A pointer at the start of a page whose previous page is not mapped, as some allocators (the
    // sanitizers' among them) hand out: a mark before it would lie on that page.
    const size_t page = static_cast<size_t>(getpagesize());
    void* mapping = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    ASSERT_EQ(mprotect(mapping, page, PROT_NONE), 0);
    unsigned char* pageStart = static_cast<unsigned char*>(mapping) + page;
    DefaultHeap defaultHeap("test");
    IphoneNewLabelAllocator systemHeap("test");
    for (BaseAllocator* heap : {static_cast<BaseAllocator*>(&defaultHeap), static_cast<BaseAllocator*>(&systemHeap)})
    {
        EXPECT_FALSE(heap->Owns(pageStart)) << heap->GetName();
        EXPECT_FALSE(heap->Owns(pageStart + 16));
        EXPECT_FALSE(heap->DeallocateIfOwned(pageStart));
    }
    munmap(mapping, 2 * page);
}
