/*
 * Checks how the labelled memory manager picks an allocator for a request, finds the owner of a
 * block again, and behaves when a request cannot be met. Most tests drive a private manager
 * through its whole life: fallback heap first, then SetMode and PrepareForThread, after which
 * labels route to their own allocators. Blocks are traced by asking the manager for their owner
 * and reading its name or counters. The command line test changes process-wide state and restores
 * it, and the last tests use the process-wide manager that also serves global new and delete.
 */
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Tests/ImpossibleSize.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// A manager of the test's own, set up in the given mode, so routing can be checked whatever mode the
// process-wide manager runs in.
class ManagerFixture : public testing::Test
{
protected:
    // The mode is chosen before the thread is prepared, and the manager becomes active once both
    // are done. A test that calls neither this nor creates the manager itself has a null
    // m_Manager.
    void SetUpManager(MemoryManagerMode mode, int guardMode = 2)
    {
        m_Manager = std::make_unique<LabelledMemoryManager>();
        m_Manager->SetMode(mode, guardMode);
        m_Manager->PrepareForThread(LabelledMemoryManager::kMainThreadTempBlockSize);
    }

    LabelledMemoryManager& Manager() { return *m_Manager; }

    // The file name and line are fixed on purpose: the out-of-memory test expects exactly these
    // two in its report.
    void* Allocate(size_t size, MemLabelIdentifier label, size_t alignment = 16, int options = 0)
    {
        return m_Manager->Allocate(size, alignment, label, options, "ManagerTests.cpp", 42);
    }

    // Gives a readable name even without an owner, so a lost block fails as a string mismatch
    // instead of a null dereference.
    std::string OwnerName(const void* p)
    {
        BaseAllocator* owner = m_Manager->FindOwner(p);
        return owner != nullptr ? owner->GetName() : "none";
    }

    std::unique_ptr<LabelledMemoryManager> m_Manager;
};

class StandardManager : public ManagerFixture
{
protected:
    // Runs before each test body, so every test starts with a new manager whose allocation counts
    // are zero.
    void SetUp() override { SetUpManager(MemoryManagerMode::kStandard); }
};
} // namespace

TEST_F(StandardManager, RoutesLabelsToTheirAllocators)
{
    const struct
    {
        MemLabelIdentifier label;
        const char* allocator;
    } cases[] = {
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB"},
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemString, "ALLOC_DEFAULT"},
        {kMemParticles, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},
        {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemBootstrap, "ALLOC_FALLBACK"},
    };
    for (const auto& c : cases)
    {
        void* p = Allocate(24, c.label);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(OwnerName(p), c.allocator) << "label " << c.label;
        // Converting one side to std::string compares the text; two C strings would be compared by
        // address.
        EXPECT_EQ(Manager().GetAllocator(c.label)->GetName(), std::string(c.allocator));
        Manager().Deallocate(p, c.label);
    }
}

TEST_F(StandardManager, TheMainThreadsFullStackOverflowsIntoTheJobAllocator)
{
    // Leaves at most 4096 bytes of the thread's block, enough for the 1000 that follow but not for
    // 100000.
    void* filler = Allocate(LabelledMemoryManager::kMainThreadTempBlockSize - 4096, kMemTempAlloc);
    void* fits = Allocate(1000, kMemTempAlloc);
    void* overflows = Allocate(100000, kMemTempAlloc);
    EXPECT_EQ(OwnerName(filler), "ALLOC_TEMP_THREAD");
    EXPECT_EQ(OwnerName(fits), "ALLOC_TEMP_THREAD");
    EXPECT_EQ(OwnerName(overflows), "ALLOC_TEMP_JOB");
    BaseAllocator* jobTemp = Manager().GetAllocator(kMemTempJobAlloc);
    EXPECT_GE(jobTemp->GetUsedBytes(), 100000u);
    // The blocks go back newest first, all under the temp label, though one of them lives in the
    // job allocator. The two zero counters below show that each went back to its real owner.
    for (void* p : {overflows, fits, filler})
        Manager().Deallocate(p, kMemTempAlloc);
    EXPECT_EQ(jobTemp->GetUsedBytes(), 0u);
    EXPECT_EQ(Manager().GetThreadTempAllocator()->GetUsedBytes(), 0u);
}

TEST_F(StandardManager, FrameUpkeepReachesEveryAllocator)
{
    // The job allocator ages its allocations by frame and checks for leaks at shutdown; both are
    // driven only through the manager's upkeep.
    LogCapture log;
    void* p = Allocate(64, kMemTempJobAlloc);
    // The block is deliberately kept live. Four upkeep calls must produce the age warning once,
    // not once per frame.
    for (int frame = 0; frame < 4; ++frame)
        Manager().PerFrameUpkeep(false);
    EXPECT_EQ(
        log.Count("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not "
                  "allowed and likely a leak"),
        1);
    // Passing true asks for the shutdown check, so the block may be freed only after this call, or
    // there would be no leak to report.
    Manager().PerFrameUpkeep(true);
    EXPECT_TRUE(
        log.Contains("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and "
                     "will impact performance",
                     0x200));
    Manager().Deallocate(p, kMemTempJobAlloc);
    Manager().ThreadPerFrameUpkeep();
}

TEST_F(StandardManager, NormalisesSizeAndAlignment)
{
    // Both empty blocks stay live until the end; an address could otherwise be reused and the
    // comparison would prove nothing. A size of 0 is stored as 1.
    void* a = Allocate(0, kMemDefault);
    void* b = Allocate(0, kMemDefault);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "size 0 gives distinct blocks";
    EXPECT_EQ(Manager().FindOwner(a)->GetBlockSize(a), 1u);
    const struct
    {
        // Alignments below 16 are raised to 16, and one that is no power of two is rounded up: 24
        // gives 32.
        size_t requested, guaranteed;
    } alignments[] = {{1, 16}, {8, 16}, {24, 32}, {64, 64}, {256, 256}};
    for (const auto& c : alignments)
    {
        void* p = Allocate(10, kMemDefault, c.requested);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.guaranteed, 0u) << c.requested;
        Manager().Deallocate(p, kMemDefault);
    }
    Manager().Deallocate(a, kMemDefault);
    Manager().Deallocate(b, kMemDefault);
}

TEST_F(StandardManager, ReallocateHandlesNullAndZeroSize)
{
    // Reallocating null acts as a plain allocation.
    void* p = Manager().Reallocate(nullptr, 40, 16, kMemDefault, 0, "", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Manager().FindOwner(p)->GetBlockSize(p), 40u);
    BaseAllocator* heap = Manager().GetAllocator(kMemDefault);
    // The count is taken while p is live, so one less after the call shows that size 0 freed the
    // block. The null result therefore means success here, and p must not be freed again.
    const int liveBefore = heap->GetAllocationCount();
    EXPECT_EQ(Manager().Reallocate(p, 0, 16, kMemDefault, 0, "", 0), nullptr);
    EXPECT_EQ(heap->GetAllocationCount(), liveBefore - 1);
    // Freeing null must do nothing under any of these labels, including 700, which has no
    // registered allocator. Getting through the loop is the check.
    for (MemLabelIdentifier label : {0, 1, 2, 3, 5, 8, 50, 700})
        Manager().Deallocate(nullptr, label);
}

TEST_F(StandardManager, BlocksCanBeFreedUnderAnotherRegularLabel)
{
    // The two labels have different allocators, so freeing through the passed label's allocator
    // alone would miss the block.
    BaseAllocator* gameObjects = Manager().GetAllocator(kMemBaseObject);
    void* p = Allocate(64, kMemBaseObject);
    EXPECT_EQ(gameObjects->GetAllocationCount(), 1);
    Manager().Deallocate(p, kMemDefault);
    EXPECT_EQ(gameObjects->GetAllocationCount(), 0) << "the owner search found and freed it";
}

TEST_F(StandardManager, ReallocationUnderAnotherLabelMovesTheBlockWithItsContents)
{
    // One size shrinks the 32-byte block and one grows it, since the copy must cover the smaller
    // of the old and new sizes: 8 bytes, then 32.
    for (size_t newSize : {8u, 100u})
    {
        char* p = static_cast<char*>(Allocate(32, kMemDefault));
        // The text has 31 characters, so the terminating zero makes up exactly 32 bytes.
        std::memcpy(p, "0123456789abcdefghijklmnopqrstu", 32);
        char* q = static_cast<char*>(Manager().Reallocate(p, newSize, 16, kMemBaseObject, 0, "", 0));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(OwnerName(q), "ALLOC_GAMEOBJECT");
        EXPECT_EQ(std::memcmp(q, "0123456789abcdefghijklmnopqrstu", newSize < 32 ? newSize : 32), 0);
        // The old block must be gone from the default heap, as a move across allocators is an
        // allocation, a copy and a free.
        EXPECT_EQ(Manager().GetAllocator(kMemDefault)->GetAllocationCount(), 0);
        Manager().Deallocate(q, kMemBaseObject);
    }
}

TEST_F(StandardManager, SizeOverflowIsRefusedAndLogged)
{
    // Adding 65,536 to this size wraps round to 0, so without a check a small block could be
    // handed out for a huge request.
    const size_t overflowing = SIZE_MAX - 65535; // 2^64 - 65,536
    LogCapture log;
    EXPECT_EQ(Allocate(overflowing, kMemDefault), nullptr);
    EXPECT_TRUE(log.Contains("Overflow in memory allocator.", 0x11));
    // Cleared so that the entry from the first call cannot satisfy the next check.
    log.Clear();
    // The option changes the mode of the log entry; the message and the null result stay the same.
    EXPECT_EQ(Allocate(overflowing, kMemDefault, 16, kAllocateOptionMayFail), nullptr);
    EXPECT_TRUE(log.Contains("Overflow in memory allocator.", 0x200)) << "a warning with the may-fail option";

    void* p = Allocate(16, kMemDefault);
    // A null result with a non-zero size means failure, and the caller still owns the old block
    // and must free it.
    EXPECT_EQ(Manager().Reallocate(p, overflowing, 16, kMemDefault, 0, "", 0), nullptr);
    EXPECT_TRUE(Manager().GetAllocator(kMemDefault)->Owns(p)) << "the block is left as it was";
    Manager().Deallocate(p, kMemDefault);
}

TEST_F(StandardManager, OutOfMemoryIsReportedWithAnOverview)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Allocate(kImpossibleSize, kMemTexture), nullptr);
    // Capture ends before the ASSERT below, which would leave the test early and keep standard
    // output redirected.
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(log.Entries().size(), 1u);
    const LogCapture::Entry report = log.Entries()[0];
    EXPECT_EQ(report.mode, 0x8011);
    // The size is 2^62 bytes. The label is printed by its report name, and the place comes from
    // the fixed values in Allocate. Only the head is compared exactly, since the figures after it
    // depend on the allocators.
    const std::string head =
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: 4611686018427387904B with 16 alignment. MemoryLabel: Texture\n"
        "Allocation happend at: Line:42 in ManagerTests.cpp\n"
        "Memory overview\n\n";
    EXPECT_EQ(report.message.substr(0, head.size()), head);
    for (const char* name :
         {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"})
        EXPECT_NE(report.message.find(std::string("[ ") + name + " ] used: "), std::string::npos) << name;
    EXPECT_NE(report.message.find(" | peak: "), std::string::npos);
    EXPECT_NE(console.find(head), std::string::npos) << "the report is also printed";
}

TEST_F(StandardManager, MayFailRequestsReturnNullQuietly)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Allocate(kImpossibleSize, kMemDefault, 16, kAllocateOptionMayFail), nullptr);
    void* p = Allocate(16, kMemDefault);
    // The failed reallocation leaves p alive, which is why it is freed at the end. Unlike a size
    // overflow, which logs a warning even with this option, running out of memory must leave no
    // trace in the log or on the console.
    EXPECT_EQ(Manager().Reallocate(p, kImpossibleSize, 16, kMemDefault, kAllocateOptionMayFail, "", 0),
              nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(log.Entries().empty());
    Manager().Deallocate(p, kMemDefault);
}

TEST_F(StandardManager, AlternativeLabels)
{
    // The thread's temp label falls back to the job label, matching the overflow route above. The
    // other labels tried, even the unregistered 700, come back unchanged.
    EXPECT_EQ(Manager().GetAlternativeLabel(kMemTempAlloc), kMemTempJobAlloc);
    EXPECT_EQ(Manager().GetAlternativeLabel(kMemDefault), kMemDefault);
    EXPECT_EQ(Manager().GetAlternativeLabel(kMemTexture), kMemTexture);
    EXPECT_EQ(Manager().GetAlternativeLabel(700), 700);
}

TEST_F(StandardManager, UnregisteredCustomLabelsHaveNoAllocator)
{
    // A null allocator does not mean that allocation fails under the label, so code that uses this
    // pointer directly has to check it first.
    EXPECT_EQ(Manager().GetAllocator(kMemFirstCustomLabel), nullptr);
    void* p = Allocate(16, kMemFirstCustomLabel + 3);
    ASSERT_NE(p, nullptr) << "served by the default heap rather than lost";
    Manager().Deallocate(p, kMemFirstCustomLabel + 3);
}

TEST_F(ManagerFixture, AllocationsBeforeSetUpComeFromTheFallbackHeap)
{
    // Built without SetUpManager, so the manager has no mode or thread block yet.
    m_Manager = std::make_unique<LabelledMemoryManager>();
    EXPECT_FALSE(Manager().IsActive());
    void* early = Allocate(100, kMemString);
    EXPECT_EQ(OwnerName(early), "ALLOC_FALLBACK");
    // This second early block is kept to be reallocated after set-up, while the first is simply
    // freed.
    void* moved = Allocate(100, kMemString);

    Manager().SetMode(MemoryManagerMode::kStandard);
    Manager().PrepareForThread(LabelledMemoryManager::kMainThreadTempBlockSize);
    ASSERT_TRUE(Manager().IsActive());
    void* late = Allocate(100, kMemString);
    EXPECT_EQ(OwnerName(late), "ALLOC_DEFAULT");

    // Early blocks stay with the fallback heap and are freed, or moved, under their label.
    moved = Manager().Reallocate(moved, 200, 16, kMemString, 0, "", 0);
    EXPECT_EQ(OwnerName(moved), "ALLOC_DEFAULT");
    Manager().Deallocate(early, kMemString);
    // Zero shows that the early block was freed and that the old copy of the moved one was
    // released as well.
    EXPECT_EQ(Manager().GetFallbackHeap()->GetAllocationCount(), 0);
    Manager().Deallocate(late, kMemString);
    Manager().Deallocate(moved, kMemString);
}

TEST_F(ManagerFixture, ReleaseReturnsEveryLabelToTheFallbackHeap)
{
    SetUpManager(MemoryManagerMode::kStandard);
    // Release drops the registered allocators, but the manager object stays usable: the request
    // below is served and freed by the fallback heap.
    Manager().ReleaseForThread();
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_EQ(Manager().GetAllocatorCount(), 0);
    void* p = Allocate(64, kMemBaseObject);
    EXPECT_EQ(OwnerName(p), "ALLOC_FALLBACK");
    Manager().Deallocate(p, kMemBaseObject);
    EXPECT_EQ(Manager().GetFallbackHeap()->GetAllocationCount(), 0);
}

TEST_F(ManagerFixture, DebugModeServesEveryLabelFromTheGuardPageAllocator)
{
    SetUpManager(MemoryManagerMode::kDebugAllocator);
    // Includes the temp and bootstrap labels, which standard mode sends to special allocators.
    for (MemLabelIdentifier label : {kMemTempAlloc, kMemTempJobAlloc, kMemDefault, kMemNewDelete,
                                     kMemBaseObject, kMemTexture, kMemBootstrap})
    {
        void* p = Allocate(48, label);
        EXPECT_EQ(OwnerName(p), "ALLOC_DEBUG") << "label " << label;
        // Growing from 48 to 4000 bytes must not let the block slip out to another allocator.
        p = Manager().Reallocate(p, 4000, 16, label, 0, "", 0);
        EXPECT_EQ(OwnerName(p), "ALLOC_DEBUG") << "label " << label;
        Manager().Deallocate(p, label);
    }
    EXPECT_EQ(Manager().GetRegisteredAllocator(0)->GetAllocationCount(), 0);
}

TEST(MemoryManagerCommandLine, DebugAllocatorOptionSelectsTheModeAndGuard)
{
    const struct
    {
        // The option is matched without regard to case, and the number after it may be left out.
        // With no option the expected mode is read from the process-wide manager, because it can
        // differ between runs.
        std::vector<const char*> arguments;
        MemoryManagerMode mode;
    } cases[] = {
        {{"player"}, GetMemoryManager().GetMode()},
        {{"player", "-debugallocator"}, MemoryManagerMode::kDebugAllocator},
        {{"player", "-DebugAllocator", "0"}, MemoryManagerMode::kDebugAllocator},
        {{"player", "-debugallocator", "1"}, MemoryManagerMode::kDebugAllocator},
    };
    for (const auto& c : cases)
    {
        // The configure call takes no arguments of its own and reads the parsed command line, so
        // parsing has to come first. The mode must then be set before the thread is prepared.
        ParseCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data());
        LabelledMemoryManager manager;
        ConfigureMemoryManagerFromCommandLine(manager);
        manager.PrepareForThread(LabelledMemoryManager::kMainThreadTempBlockSize);
        EXPECT_EQ(manager.GetMode(), c.mode) << c.arguments.size();
        if (c.mode == MemoryManagerMode::kDebugAllocator)
        {
            void* p = manager.Allocate(16, 16, kMemDefault, 0, "", 0);
            EXPECT_STREQ(manager.FindOwner(p)->GetName(), "ALLOC_DEBUG");
            manager.Deallocate(p, kMemDefault);
        }
    }
    // Puts a plain command line back, since the last case would otherwise leave the debug option
    // set for later tests. The array is static so that it outlives this function.
    static const char* const kNoArguments[] = {"PlimoCoreTests"};
    ParseCommandLine(1, kNoArguments);
}

TEST(GlobalMemoryManager, GlobalNewAndDeleteUseTheNewDeleteLabel)
{
    LabelledMemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsActive());
    auto* single = new int(7);
    auto* array = new char[0x30];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(single) % 16, 0u);
    // Comparing owners with the label's allocator, rather than with a fixed name, keeps the test
    // valid in whichever mode the process runs.
    EXPECT_EQ(manager.FindOwner(single), manager.GetAllocator(kMemNewDelete));
    EXPECT_EQ(manager.FindOwner(array), manager.GetAllocator(kMemNewDelete));
    delete single;
    delete[] array;
    EXPECT_FALSE(manager.GetAllocator(kMemNewDelete)->Owns(single));
}

TEST(GlobalMemoryManager, LabelledObjectsAreConstructedAndDestroyed)
{
    // The counter lives outside the object, so it can still be read after the object is destroyed:
    // 1 after construction, 0 after the destructor has run.
    struct Tracked
    {
        explicit Tracked(int* counter) : counter(counter) { ++*counter; }
        ~Tracked() { --*counter; }
        int* counter;
    };
    int alive = 0;
    // The macro takes the type and label first; the second pair of parentheses holds the
    // constructor arguments. The deletion names the same label.
    Tracked* object = PLIMO_NEW(Tracked, kMemBaseObject)(&alive);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(GetMemoryManager().FindOwner(object), GetMemoryManager().GetAllocator(kMemBaseObject));
    PLIMO_DELETE(object, kMemBaseObject);
    EXPECT_EQ(alive, 0);
}
