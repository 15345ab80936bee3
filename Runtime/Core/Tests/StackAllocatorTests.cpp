/*
 * Tests a stack allocator for temporary memory and the front that gives each thread its own such
 * stack. The stack serves requests from one fixed block, reclaims space only from the top, and
 * passes what does not fit to an overflow label. The front finds the calling thread's stack, which
 * that thread has to register with PrepareForThread and give up with ReleaseForThread. The last
 * test goes through the memory manager, where a thread without a stack is served by the overflow
 * label.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

namespace
{
constexpr size_t kStackBlockSize = 1024;

// Alignment must be a power of two: only then does alignment - 1 mask exactly the low bits that
// have to be zero.
bool IsStackAligned(const void* p, size_t alignment)
{
    return (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
}

class StackAllocatorTest : public testing::Test
{
protected:
    StackAllocator stack{kStackBlockSize, kMemTempOverflow, "TestStack"};

    // Bytes left after the top allocation, as the stack counts them for a 16-aligned request.
    size_t FreeBytesAfter(const void* top, size_t size) const
    {
        const uintptr_t end = (reinterpret_cast<uintptr_t>(top) + size + 15) & ~uintptr_t(15);
        const uintptr_t blockEnd =
            reinterpret_cast<uintptr_t>(top) - 16 + kStackBlockSize; // first allocation only
        return blockEnd - end;
    }
};
} // namespace

TEST_F(StackAllocatorTest, FreeingBelowTheTopIsReclaimedWithTheTop)
{
    void* a = stack.Allocate(40, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(8, 16);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(stack.IsInBlock(a) && stack.IsInBlock(b) && stack.IsInBlock(c));
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(stack.GetAllocationCount(), 3);
    // Used bytes are the requested sizes, 40 + 100 + 8, without rounding. The bookkeeping is
    // counted apart, 16 bytes for each of the three.
    EXPECT_EQ(stack.GetUsedBytes(), 148u);
    EXPECT_EQ(stack.GetOverheadBytes(), 48u);

    stack.Deallocate(b);
    // The count drops at once even though the space cannot be handed out again yet.
    EXPECT_EQ(stack.GetUsedBytes(), 48u);
    EXPECT_EQ(stack.GetAllocationCount(), 2);
    // b's space is still held by c above it.
    void* d = stack.Allocate(100, 16);
    EXPECT_GT(d, c);
    stack.Deallocate(d);

    // With c gone, b below it is already free, so the top falls past both and lands on a.
    stack.Deallocate(c);
    EXPECT_EQ(stack.GetUsedBytes(), 40u);
    EXPECT_EQ(stack.GetAllocationCount(), 1);
    // The peak keeps the highest used count. Allocating d brought the total to 48 + 100, which
    // only equals the earlier 148.
    EXPECT_EQ(stack.GetPeakBytes(), 148u);
    // The top is back at a, so the next request takes b's place.
    EXPECT_EQ(stack.Allocate(100, 16), b);
}

TEST_F(StackAllocatorTest, AllocationsHonourAlignmentAndRecordTheRequestedSize)
{
    const struct
    {
        size_t size;
        size_t alignment;
    } cases[] = {{1, 16}, {3, 64}, {0, 16}, {17, 32}, {5, 256}, {9, 4}};
    // The blocks are kept, so later cases start from an uneven top and the alignment has to be
    // worked out anew.
    for (const auto& c : cases)
    {
        void* p = stack.Allocate(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(stack.IsInBlock(p));
        // 16 is the least alignment given, so the request for 4 is held to 16. The request for 0
        // bytes must also give a real block, with a recorded size of 0.
        EXPECT_TRUE(IsStackAligned(p, c.alignment < 16 ? 16 : c.alignment)) << c.alignment;
        EXPECT_EQ(stack.GetBlockSize(p), c.size);
    }
    EXPECT_EQ(stack.GetReservedBytes(), kStackBlockSize);
}

TEST_F(StackAllocatorTest, GrowingTheTopStaysInPlaceWhileSizePlusFreeSpaceExceedsTheNewSize)
{
    void* a = stack.Allocate(100, 16);
    ASSERT_NE(a, nullptr);
    std::memset(a, 0x5A, 100);
    // 896 here, so 995 bytes is the largest size that still grows in place and 996 is the first
    // that moves.
    const size_t free = FreeBytesAfter(a, 100);

    EXPECT_EQ(stack.Reallocate(a, 100 + free - 1, 16), a);
    EXPECT_EQ(stack.GetBlockSize(a), 100 + free - 1);
    EXPECT_EQ(stack.GetUsedBytes(), 100 + free - 1);
    // Back to 100 bytes, so that the next growth starts from the size that free was computed for.
    EXPECT_EQ(stack.Reallocate(a, 100, 16), a);
    EXPECT_EQ(stack.GetUsedBytes(), 100u);

    // Equality is not enough: the block moves, here out of the stack to the overflow label.
    void* moved = stack.Reallocate(a, 100 + free, 16);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    EXPECT_FALSE(stack.IsInBlock(moved));
    // The move has to carry over the old contents, which are 100 bytes and not the new size.
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(moved)[i], 0x5A);
    // The move also released the old block, and overflow memory does not count towards this stack.
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetUsedBytes(), 0u);
    stack.Deallocate(moved);
}

TEST_F(StackAllocatorTest, ReallocatingBelowTheTopShrinksInPlaceAndMovesToGrow)
{
    char* a = static_cast<char*>(stack.Allocate(64, 16));
    void* b = stack.Allocate(16, 16);
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 64; ++i)
        a[i] = static_cast<char>(i);

    // Shrinking under another block only changes the recorded size; b stays where it is.
    EXPECT_EQ(stack.Reallocate(a, 32, 16), a);
    EXPECT_EQ(stack.GetBlockSize(a), 32u);

    // Although a once had 64 bytes, a block below the top is not extended. The new one goes above
    // b and receives the 32 bytes that were still recorded.
    char* grown = static_cast<char*>(stack.Reallocate(a, 80, 16));
    ASSERT_NE(grown, a);
    EXPECT_TRUE(stack.IsInBlock(grown));
    EXPECT_GT(static_cast<void*>(grown), b);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(grown[i], static_cast<char>(i));
    // The old place of a is released by the move, so b and grown are the two that count.
    EXPECT_EQ(stack.GetAllocationCount(), 2);
    // A stricter alignment moves the block when it is not already on it.
    char* realigned = static_cast<char*>(stack.Reallocate(grown, 80, 64));
    ASSERT_NE(realigned, nullptr);
    EXPECT_TRUE(IsStackAligned(realigned, 64));
    EXPECT_TRUE(stack.IsInBlock(realigned));
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(realigned[i], static_cast<char>(i));
    stack.Deallocate(realigned);
    stack.Deallocate(b);
    // Freeing b uncovers the released place of a beneath it, so the stack unwinds completely.
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, RequestsThatDoNotFitGoToTheOverflowLabel)
{
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    ASSERT_NE(overflow, nullptr);
    void* small = stack.Allocate(16, 16);
    // A request for the whole block size can never fit, because the bookkeeping needs room as
    // well.
    void* big = stack.Allocate(kStackBlockSize, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.IsInBlock(big));
    EXPECT_TRUE(overflow->Owns(big));
    // The stack also answers for blocks it passed on, so a caller can free or resize them without
    // knowing where they live. Its own allocation count leaves them out.
    EXPECT_TRUE(stack.Owns(big));
    EXPECT_EQ(stack.GetBlockSize(big), kStackBlockSize);
    EXPECT_EQ(stack.GetAllocationCount(), 1);

    // Overflow blocks reallocate and free through their own allocator.
    big = stack.Reallocate(big, 2 * kStackBlockSize, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(overflow->Owns(big));
    stack.Deallocate(big);
    stack.Deallocate(small);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, OwnershipOfBlockAddressesNeedsALiveStack)
{
    void* a = stack.Allocate(32, 16);
    void* b = stack.Allocate(32, 16);
    EXPECT_TRUE(stack.Owns(a));
    EXPECT_TRUE(stack.Owns(b));
    // Inside the block but past the top still counts while the stack holds something.
    EXPECT_TRUE(stack.Owns(static_cast<char*>(b) + 200));
    stack.Deallocate(b);
    stack.Deallocate(a);
    ASSERT_TRUE(stack.IsEmpty());
    // With the stack empty the overflow label's allocator answers, and it does not own our block.
    EXPECT_FALSE(stack.Owns(a));
    int local = 0;
    EXPECT_FALSE(stack.Owns(&local));
}

namespace
{
using TempFront = TLSAllocator<StackAllocator>;
const char kOnlyOneInstance[] =
    "Only one instance of the TLS allocator is allowed because of TLS implementation";

// Builds the stack in place in labelled memory, so a plain delete must not be used on it. The
// tests hand the result straight to PrepareForThread.
StackAllocator* NewStack(size_t blockSize, MemLabelIdentifier overflowLabel = kMemTempOverflow)
{
    void* record = AllocateWithLabel(sizeof(StackAllocator), 16, kMemManager);
    return new (record) StackAllocator(blockSize, overflowLabel, "ALLOC_TEMP_THREAD");
}

// Runs body on a new thread that has its own stack registered with the front for its lifetime.
template <typename Body>
void RunOnThreadWithStack(TempFront& front, Body body)
{
    std::thread thread(
        [&]
        {
            front.PrepareForThread(NewStack(kStackBlockSize));
            body();
            front.ReleaseForThread();
        });
    thread.join();
}
} // namespace

TEST(TLSAllocator, ASecondInstanceLogsAnErrorAndStillServesItsThreads)
{
    TempFront first("ALLOC_TEMP_THREAD");
    LogCapture log;
    TempFront second("ALLOC_TEMP_THREAD");
    EXPECT_TRUE(log.Contains(kOnlyOneInstance, kLogModeError));

    // The two fronts keep separate per-thread stacks.
    first.PrepareForThread(NewStack(kStackBlockSize));
    second.PrepareForThread(NewStack(kStackBlockSize));
    void* a = first.Allocate(64, 16);
    void* b = second.Allocate(64, 16);
    EXPECT_TRUE(first.GetThreadAllocator()->IsInBlock(a));
    EXPECT_TRUE(second.GetThreadAllocator()->IsInBlock(b));
    // Only the first front's 64 bytes, not 128: the other front's block is not included.
    EXPECT_EQ(first.GetUsedBytes(), 64u);
    first.Deallocate(a);
    second.Deallocate(b);
    first.ReleaseForThread();
    second.ReleaseForThread();
    EXPECT_FALSE(first.IsUsableOnThread());
}

// Refusal means null for requests and false for frees and ownership, without a fallback inside the
// front itself.
TEST(TLSAllocator, AThreadWithoutAStackIsRefusedSoTheManagerCanOverflow)
{
    TempFront front("ALLOC_TEMP_THREAD");
    int local = 0;
    EXPECT_FALSE(front.IsUsableOnThread());
    EXPECT_EQ(front.Allocate(16, 16), nullptr);
    EXPECT_EQ(front.Reallocate(nullptr, 16, 16), nullptr);
    EXPECT_FALSE(front.DeallocateIfOwned(&local));
    EXPECT_FALSE(front.Owns(&local));
}

TEST(TLSAllocator, EachThreadIsServedFromItsOwnStackAndStatisticsSumOverThem)
{
    TempFront front("ALLOC_TEMP_THREAD");
    front.PrepareForThread(NewStack(2 * kStackBlockSize));
    void* mainBlock = front.Allocate(100, 16);
    ASSERT_TRUE(front.GetThreadAllocator()->IsInBlock(mainBlock));

    RunOnThreadWithStack(front,
                         [&]
                         {
                             void* p = front.Allocate(50, 16);
                             EXPECT_TRUE(front.GetThreadAllocator()->IsInBlock(p));
                             // Ownership is asked of the calling thread's stack only, while the
                             // statistics below also include the main thread's stack.
                             EXPECT_FALSE(front.Owns(mainBlock));
                             // 100 on the main thread plus 50 here. Reserved is 2048 + 1024, and
                             // the overhead is 16 for each of the two blocks.
                             EXPECT_EQ(front.GetUsedBytes(), 150u);
                             EXPECT_EQ(front.GetReservedBytes(), 3 * kStackBlockSize);
                             EXPECT_EQ(front.GetOverheadBytes(), 32u);
                             void* grown = front.Reallocate(p, 60, 16);
                             // p is the top of this thread's stack, so it grows in place.
                             EXPECT_EQ(grown, p);
                             front.Deallocate(grown);
                         });

    // The other thread's 1024 bytes left the sum when it released its stack.
    EXPECT_EQ(front.GetReservedBytes(), 2 * kStackBlockSize);
    EXPECT_EQ(front.GetBlockSize(mainBlock), 100u);
    EXPECT_TRUE(front.DeallocateIfOwned(mainBlock));
    EXPECT_EQ(front.GetUsedBytes(), 0u);
    front.ReleaseForThread();
}

TEST(TLSAllocator, FreeingAnotherThreadsTemporaryBlockIsReportedAndLeavesItsStackAlone)
{
    TempFront front("ALLOC_TEMP_THREAD");
    front.PrepareForThread(NewStack(kStackBlockSize));
    StackAllocator* mainStack = front.GetThreadAllocator();
    char* p = static_cast<char*>(front.Allocate(48, 16));
    std::memset(p, 0x33, 48);
    const uint64_t usedBefore = mainStack->GetUsedBytes();

    LogCapture log;
    void* copy = nullptr;
    RunOnThreadWithStack(front,
                         [&]
                         {
                             // True means the block has been dealt with, not that it was freed.
                             // With false the caller would go on and offer it to another
                             // allocator.
                             EXPECT_TRUE(front.DeallocateIfOwned(p));
                             front.Deallocate(p);
                             // A reallocation gets a copy in this thread's stack; the original stays where it
                             // was.
                             copy = front.Reallocate(p, 64, 16);
                             EXPECT_TRUE(front.GetThreadAllocator()->IsInBlock(copy));
                             // Only 48 bytes are compared, the size of the original; the rest of
                             // the 64 is not set. The main thread is waiting in the join, so p
                             // does not change meanwhile.
                             EXPECT_EQ(std::memcmp(copy, p, 48), 0);
                             front.Deallocate(copy);
                         });
    // A thread with no stack at all must not hand the block to the heap either.
    std::thread bare([&] { EXPECT_TRUE(front.DeallocateIfOwned(p)); });
    bare.join();

    int reports = 0;
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.mode == kLogModeError)
            ++reports;
    // DeallocateIfOwned, Deallocate and Reallocate on the second thread make three, and the bare
    // thread adds the fourth. Freeing the copy on its own thread adds none.
    EXPECT_EQ(reports, 4);
    EXPECT_EQ(mainStack->GetUsedBytes(), usedBefore);
    EXPECT_EQ(mainStack->GetAllocationCount(), 1);
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(p[i], 0x33);
    // The owning thread still frees it normally.
    front.Deallocate(p);
    EXPECT_TRUE(mainStack->IsEmpty());
    front.ReleaseForThread();
}

TEST(TLSAllocator, TemporaryLabelIsServedByTheCallingThreadsStack)
{
    LabelledMemoryManager& manager = GetMemoryManager();
    BaseAllocator* front = manager.GetThreadTempAllocator();
    // Without per-thread stacks there is nothing to check, so the test is skipped and does not
    // fail.
    if (front == nullptr || manager.GetMode() != MemoryManagerMode::kStandard)
        GTEST_SKIP() << "the manager keeps no per-thread stacks in this mode";
    ASSERT_EQ(manager.GetAllocator(kMemTempAlloc), front);
    ASSERT_TRUE(front->IsUsableOnThread());

    void* a = AllocateWithLabel(32, 16, kMemTempAlloc);
    void* b = AllocateWithLabel(32, 16, kMemTempAlloc);
    EXPECT_TRUE(front->Owns(a));
    // Freed in reverse order, so that each free takes the top.
    FreeWithLabel(b, kMemTempAlloc);
    FreeWithLabel(a, kMemTempAlloc);
    // The stack is back where it was, so the same place is handed out again.
    void* again = AllocateWithLabel(32, 16, kMemTempAlloc);
    EXPECT_EQ(again, a);
    FreeWithLabel(again, kMemTempAlloc);

    // A thread the engine did not start has no stack: its temporaries come from the overflow label.
    std::thread foreign(
        [&]
        {
            EXPECT_FALSE(front->IsUsableOnThread());
            void* p = AllocateWithLabel(32, 16, kMemTempAlloc);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(manager.GetAllocator(kMemTempOverflow)->Owns(p));
            // The free uses the temporary label, as the allocation did, although the block came
            // from the overflow allocator.
            FreeWithLabel(p, kMemTempAlloc);
        });
    foreign.join();
}
