/*
 * Tests the helpers that hand out or release raw memory: a page pool with a fixed limit, a buffer
 * that draws pages from it, a layout that packs several arrays into one block, and a scope guard
 * that frees a block. The layout tests follow its two phases: arrays are added first to fix
 * offsets, then Commit allocates and fills in the pointers. LogCapture is used where a refusal has
 * to be reported as well as returned.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/AutoFreeMemory.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/CombinedAllocation.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/PageAllocator.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{
// The alignment must be a power of two, since the mask is alignment - 1: for 64 it is 0x3F, and an
// address ending in 0x30 fails.
bool IsPageAligned(const void* p, size_t alignment)
{
    return (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
}
} // namespace

TEST(PageAllocator, PagesPastTheLimitAreRefusedWithTheMaximumInTheMessage)
{
    auto pool = std::make_unique<PageAllocator>("RenderNodeQueue", kMemTempJobAlloc);
    LogCapture log;
    for (int i = 0; i < PageAllocator::kMaxPages; ++i)
    {
        void* page = pool->AllocatePage(32);
        ASSERT_NE(page, nullptr) << i;
        ASSERT_TRUE(IsPageAligned(page, 64));
    }
    // Filling the pool exactly to its limit must raise no report; only the request after it does.
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(pool->AllocatePage(32), nullptr);
    EXPECT_TRUE(log.Contains("RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 256.0 MB",
                             kLogModeInternalError));
    // A refused request still counts; releasing frees every recorded page and starts over.
    EXPECT_EQ(pool->GetPageCount(), PageAllocator::kMaxPages + 1);
    pool->ReleaseAll();
    EXPECT_EQ(pool->GetPageCount(), 0);
    EXPECT_NE(pool->AllocatePage(32), nullptr);
    EXPECT_EQ(pool->GetPageCount(), 1);
}

TEST(PagedBuffer, TakesPagesFromItsPoolAndClearsToNothing)
{
    auto pool = std::make_unique<PageAllocator>("ScriptableRenderContext", kMemTempJobAlloc);
    PagedBuffer buffer;
    buffer.Initialize(*pool);
    ASSERT_NE(buffer.GetPage(), nullptr);
    EXPECT_EQ(buffer.GetUsed(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 32768u);
    EXPECT_EQ(pool->GetPageCount(), 1);
    // Touches the last byte of the stated capacity, so the page has to be that long.
    buffer.GetPage()[32767] = 1;

    // A nonzero used count makes the reset by AcquireNewPage visible.
    buffer.SetUsed(100);
    char* first = buffer.GetPage();
    buffer.AcquireNewPage(1000);
    EXPECT_NE(buffer.GetPage(), first);
    EXPECT_EQ(buffer.GetUsed(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 1000u);
    EXPECT_EQ(pool->GetPageCount(), 2);

    buffer.Clear();
    EXPECT_EQ(buffer.GetPage(), nullptr);
    EXPECT_EQ(buffer.GetUsed(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    // Clear forgets the pool too, not only the page.
    EXPECT_EQ(buffer.GetAllocator(), nullptr);
}

TEST(CombinedAllocation, ArraysArePlacedAtAlignedOffsetsInOneBlock)
{
    struct Item
    {
        float x, y, z;
    };
    struct alignas(16) Vector
    {
        float v[4];
    };
    Item* items = nullptr;
    Vector* vectors = nullptr;
    CombinedAllocation<4> layout;
    // Add returns the index of the entry, which GetEntry and child arrays use later.
    EXPECT_EQ(layout.Add(&items, 3), 0);
    EXPECT_EQ(layout.Add(&vectors, 5), 1);
    EXPECT_EQ(layout.GetEntry(0).offset, 0u);
    // Three Items of 12 bytes end at 36, which rounds up to 48 for the 16-byte alignment of
    // Vector. Five Vectors add 80, giving 128 in total.
    EXPECT_EQ(layout.GetEntry(1).offset, 48u);
    EXPECT_EQ(layout.GetTotalSize(), 128u);
    EXPECT_EQ(layout.GetBlockAlignment(), 16u);
    EXPECT_EQ(layout.GetEntryCount(), 2u);

    void* block = layout.Commit(kMemDefault);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsPageAligned(block, 16));
    // The pointers registered by address were null until Commit, so those variables must outlive
    // the layout phase.
    EXPECT_EQ(static_cast<void*>(items), block);
    EXPECT_EQ(reinterpret_cast<char*>(vectors), static_cast<char*>(block) + 48);
    // Both arrays live in this block, so one free releases them.
    FreeWithLabel(block, kMemDefault);
}

TEST(CombinedAllocation, ChildArraysAreLinkedIntoTheirParentAndAlignTo64RoundsTheBlock)
{
    struct Node
    {
        int count;
        int* values;
    };
    Node* nodes = nullptr;
    CombinedAllocation<3> layout;
    const int parent = layout.Add(&nodes, 2);
    const int childOfFirst = layout.AddChild<int>(parent, offsetof(Node, values), 5);
    // A child's pointer slot is a byte offset into the whole parent array, so the second node's
    // slot lies one sizeof(Node) further on.
    const int childOfSecond = layout.AddChild<int>(parent, sizeof(Node) + offsetof(Node, values), 3);
    ASSERT_EQ(childOfSecond, 2);
    layout.AlignTo64();
    EXPECT_EQ(layout.GetTotalSize() % 64, 0u);
    EXPECT_EQ(layout.GetBlockAlignment(), 64u);

    char* block = static_cast<char*>(layout.Commit(kMemDefault));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsPageAligned(block, 64));
    EXPECT_EQ(reinterpret_cast<char*>(nodes), block);
    EXPECT_EQ(reinterpret_cast<char*>(nodes[0].values), block + layout.GetEntry(childOfFirst).offset);
    EXPECT_EQ(reinterpret_cast<char*>(nodes[1].values), block + layout.GetEntry(childOfSecond).offset);
    // Writes the last of the three ints through the linked pointer.
    nodes[1].values[2] = 7;
    FreeWithLabel(block, kMemDefault);
}

TEST(CombinedAllocation, MalformedOrExcessArraysAreRefusedAndTheLayoutDoesNotCommit)
{
    struct Case
    {
        const char* what;
        int parent;
        // For a top-level array (parent -1) this is the address of the pointer to fill; for a
        // child it is the offset within the parent.
        uintptr_t slot;
        size_t count;
        size_t alignment;
    };
    int* head = nullptr;
    // With 8-byte pointers, a slot at offset 4 would cover bytes 4 to 12 of an 8-byte parent. In
    // the last row the count times sizeof(int) no longer fits in size_t.
    const Case cases[] = {
        {"non power of two alignment", -1, reinterpret_cast<uintptr_t>(&head), 1, 12},
        {"unknown parent", 5, 0, 1, 4},
        {"pointer outside its parent", 0, 4, 1, 4},
        {"size overflow", -1, reinterpret_cast<uintptr_t>(&head), SIZE_MAX / 2, 4},
    };
    for (const Case& c : cases)
    {
        // Room for two entries, so the second Add is refused for its arguments and not for lack of
        // space.
        CombinedAllocation<2> layout;
        ASSERT_EQ(layout.Add(&head, 2), 0); // 8 bytes
        LogCapture log;
        EXPECT_EQ(layout.Add(c.slot, c.parent, c.count, sizeof(int), c.alignment), -1) << c.what;
        // Read before Commit, so the single report belongs to the refused Add.
        EXPECT_EQ(log.Entries().size(), 1u) << c.what;
        // One refusal spoils the whole layout, even though its first array was valid.
        EXPECT_EQ(layout.Commit(kMemDefault), nullptr) << c.what;
    }
    CombinedAllocation<1> full;
    full.Add(&head, 1);
    LogCapture log;
    EXPECT_EQ(full.Add(&head, 1), -1);
    EXPECT_EQ(full.Commit(kMemDefault), nullptr);
}

TEST(AutoFreeMemory, FreesTheBlockWithItsLabelAtScopeEnd)
{
    const BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemDefault);
    const int before = heap->GetAllocationCount();
    void* p = AllocateWithLabel(64, 16, kMemDefault);
    ASSERT_NE(p, nullptr);
    const int during = heap->GetAllocationCount();
    {
        // The guard's destructor does the freeing at the closing brace, so the test must not free
        // p itself.
        AutoFreeMemory guard(p, kMemDefault);
        EXPECT_EQ(guard.Get(), p);
    }
    // The system heap keeps no count; the leak checker covers it there.
    if (during != before)
    {
        EXPECT_EQ(during, before + 1);
    }
    // Holds on a counting heap only if the guard freed the block.
    EXPECT_EQ(heap->GetAllocationCount(), before);
}
