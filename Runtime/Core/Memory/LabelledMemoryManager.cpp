/*
 * Routes each labelled request to an allocator and finds the owner again when a block comes back.
 * Before CreateAllocators finishes, and after the set-up thread's ReleaseForThread, m_Active is
 * false and new blocks come from the fallback heap. In between, m_Labels selects the allocator,
 * while temporary and custom labels take the out-of-line paths here. A free under a regular label
 * tries that label's allocator first and then searches for the owner. The inline paths read
 * m_Labels unchecked while m_Active is set, so the table must be complete before the flag goes up
 * and must not name destroyed allocators.
 */
#include "Runtime/Core/Memory/LabelledMemoryManager.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/DebugAllocator.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/PlimoDefaultAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <malloc.h>
#include <pthread.h>

namespace
{
#if !PLIMO_SYSTEM_HEAP
constexpr uint32_t kFallbackPoolSize = 1024 * 1024;
#endif
constexpr int kJobTempBlockSize = 256 * 1024;
constexpr int kJobTempMaxBlocks = 64;
constexpr size_t kReportBufferSize = 32768;
// Used when the large report buffer cannot be had; the report then holds the heading only, without
// the allocator overview.
constexpr size_t kReportStackBufferSize = 512;
// An allocator's line longer than this is left out of the report whole, not cut short.
constexpr int kReportMaxLineLength = 255;

bool IsCustomLabel(MemLabelIdentifier label)
{
    return label >= kMemFirstCustomLabel;
}

} // namespace

// Bump allocation from m_Arena: space is handed out in order and not reused, so whoever constructs
// an object here must also run its destructor by hand. The arena is aligned to 64, which bounds
// the alignment T may ask for.
template <typename T, typename... Args>
T* LabelledMemoryManager::Construct(Args&&... args)
{
    // Rounds up to T's alignment, a power of two: with 100 bytes used and an alignment of 16, (100
    // + 15) & ~15 gives 112.
    const size_t start = (m_ArenaUsed + alignof(T) - 1) & ~(alignof(T) - 1);
    // There is no heap to fall back on while the heaps themselves are being built, so a full arena
    // stops the process.
    if (start + sizeof(T) > kArenaSize)
        __builtin_trap();
    m_ArenaUsed = start + sizeof(T);
    return new (m_Arena + start) T(std::forward<Args>(args)...);
}

LabelledMemoryManager::LabelledMemoryManager()
{
    // Chains all slots into a free list: slot 0 holds 1, slot 1 holds 2, and slot 511 holds 512,
    // which is no slot and so ends the list. Values up to 512 are therefore links, and larger ones
    // are allocator pointers.
    for (int slot = 0; slot < kCustomLabelSlots; ++slot)
        m_CustomLabelSlots[slot] = static_cast<uintptr_t>(slot + 1);
    m_CustomLabelFreeHead = 0;
#if PLIMO_SYSTEM_HEAP
    m_FallbackHeap = Construct<IphoneNewLabelAllocator>("ALLOC_FALLBACK");
#else
    m_FallbackHeap =
        Construct<DynamicHeapAllocator<LowLevelAllocator>>(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
#endif
    SetAllLabels(m_FallbackHeap);
}

// Needs to run on the set-up thread if the manager is still active, because ReleaseForThread tears
// the allocators down only there. The fallback heap goes last, since it serves requests made
// during that teardown.
LabelledMemoryManager::~LabelledMemoryManager()
{
    if (m_Active)
        ReleaseForThread();
    m_FallbackHeap->~BaseAllocator();
}

// Also resets every alternative label to 0, which GetAlternativeLabel reads as "none".
void LabelledMemoryManager::SetAllLabels(BaseAllocator* allocator)
{
    for (LabelEntry& entry : m_Labels)
        entry = {allocator, 0};
}

void LabelledMemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount == kMaxAllocators)
        __builtin_trap();
    m_Allocators[m_AllocatorCount++] = allocator;
}

// Runs once per manager. m_Active stays false until the end, so anything the allocators'
// constructors request from this manager is served by the fallback heap.
void LabelledMemoryManager::CreateAllocators()
{
    // Remembered because this thread gets a different stack overflow label and is the one allowed
    // to tear the manager down.
    m_SetUpThread = pthread_self();
    m_Mode = m_RequestedMode;
    switch (m_Mode)
    {
    case MemoryManagerMode::kDebugAllocator:
    {
        DebugAllocator* debug = Construct<DebugAllocator>("ALLOC_DEBUG");
        debug->SetGuardMode(m_DebugGuardMode);
        RegisterAllocator(debug);
        SetAllLabels(debug);
        break;
    }
    case MemoryManagerMode::kSystemHeap:
    {
        BaseAllocator* system = Construct<IphoneNewLabelAllocator>("ALLOC_SYSTEM_HEAP");
        RegisterAllocator(system);
        SetAllLabels(system);
        break;
    }
    case MemoryManagerMode::kStandard:
    {
        BaseAllocator* main = Construct<PlimoDefaultAllocator<LowLevelAllocator>>("ALLOC_DEFAULT");
        RegisterAllocator(main);
        // Fills the whole table first; the specific labels below override single entries, so this
        // call has to stay ahead of them.
        SetAllLabels(main);

        BaseAllocator* jobTemp = Construct<ThreadsafeLinearAllocator>(kJobTempBlockSize, kJobTempMaxBlocks,
                                                                      "ALLOC_TEMP_JOB", this);
        RegisterAllocator(jobTemp);
        m_Labels[kMemTempJobAlloc].allocator = jobTemp;

        BaseAllocator* newDelete = Construct<IphoneNewLabelAllocator>("IOS new_delete", true);
        RegisterAllocator(newDelete);
        m_Labels[kMemNewDelete].allocator = newDelete;

        BaseAllocator* gameObject = Construct<PlimoDefaultAllocator<LowLevelAllocator>>("ALLOC_GAMEOBJECT");
        RegisterAllocator(gameObject);
        m_Labels[kMemBaseObject].allocator = gameObject;

        BaseAllocator* gfx = Construct<PlimoDefaultAllocator<LowLevelAllocator>>("ALLOC_GFX");
        RegisterAllocator(gfx);
        for (MemLabelIdentifier label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry,
                                         kMemGeometry, kMemBatchedGeometry, kMemTexture})
            m_Labels[label].allocator = gfx;

        BaseAllocator* profiler = Construct<PlimoDefaultAllocator<LowLevelAllocator>>("ALLOC_PROFILER");
        RegisterAllocator(profiler);
        for (MemLabelIdentifier label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
            m_Labels[label].allocator = profiler;

        // Bootstrap blocks stay on the fallback heap, which outlives the allocators destroyed in
        // ReleaseForThread.
        m_Labels[kMemBootstrap].allocator = m_FallbackHeap;
        break;
    }
    }
    // In the single-allocator modes the front has no per-thread stacks and passes label 1 on to 3.
    m_ThreadTempAllocator = Construct<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    RegisterAllocator(m_ThreadTempAllocator);
    // This is the one entry with an alternative label: GetAlternativeLabel turns kMemTempAlloc
    // into kMemTempJobAlloc and gives other labels back unchanged.
    m_Labels[kMemTempAlloc] = {m_ThreadTempAllocator, kMemTempJobAlloc};
    m_SetUp = true;
    // Raised last, for from here on the inline paths use the table directly.
    m_Active = true;
}

void LabelledMemoryManager::PrepareForThread(size_t tempBlockSize)
{
    // m_SetUp stays true after teardown, so a late call does not build the allocators again; it
    // leaves at the next test because m_ThreadTempAllocator is null.
    if (!m_SetUp)
        CreateAllocators();
    if (m_Mode != MemoryManagerMode::kStandard || m_ThreadTempAllocator == nullptr)
        return;
    // The main thread's stack overflows into the job allocator, whose blocks outlive a frame's
    // scratch work; other threads' stacks overflow into the default heap.
    const MemLabelIdentifier overflowLabel =
        pthread_equal(pthread_self(), m_SetUpThread) ? kMemTempJobAlloc : kMemTempOverflow;
    // The front frees the record through the global entry when the thread ends, so it comes from there.
    void* record = AllocateWithLabel(sizeof(StackAllocator), 16, kMemManager);
    // Without a record the thread simply has no stack of its own.
    if (record == nullptr)
        return;
    StackAllocator* stack =
        new (record) StackAllocator(tempBlockSize, overflowLabel, "ALLOC_TEMP_THREAD", this);
    // Hands the new stack to the front, which from now on is responsible for the record.
    m_ThreadTempAllocator->PrepareForThread(stack);
}

// On an ordinary thread this only lets each allocator drop its state for that thread. On the
// set-up thread it goes on to destroy the allocators, so other engine threads should have finished
// with them by then.
void LabelledMemoryManager::ReleaseForThread()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->ReleaseForThread();
    if (!m_Active || !pthread_equal(pthread_self(), m_SetUpThread))
        return;

    m_ThreadTempAllocator = nullptr;
    // Cleared before the destructors run, so that an allocation made by one of them goes to the
    // fallback heap and not to an allocator already destroyed.
    m_Active = false;
    // Reverse order of registration, so an allocator is destroyed before those created ahead of
    // it.
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
        m_Allocators[i]->~BaseAllocator();
    // With the count at 0 and the table reset, neither FindOwner nor a label look-up can reach a
    // destroyed allocator. The fallback heap is not in m_Allocators and lives on.
    m_AllocatorCount = 0;
    SetAllLabels(m_FallbackHeap);
}

void LabelledMemoryManager::PerFrameUpkeep(bool cleanup)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->PerFrameUpkeep(cleanup);
}

// Touches only the temporary allocator, unlike PerFrameUpkeep, which visits every registered one.
// The pointer is null before set-up and after teardown.
void LabelledMemoryManager::ThreadPerFrameUpkeep()
{
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->PerFrameUpkeep(false);
}

BaseAllocator* LabelledMemoryManager::GetCustomAllocator(MemLabelIdentifier label) const
{
    // Custom labels number the slots from kMemFirstCustomLabel, so kMemFirstCustomLabel + 5 reads
    // slot 5. A slot holding 512 or less is a free-list link, not a pointer, and gives null.
    const int slot = label - kMemFirstCustomLabel;
    if (slot >= kCustomLabelSlots || m_CustomLabelSlots[slot] <= static_cast<uintptr_t>(kCustomLabelSlots))
        return nullptr;
    return reinterpret_cast<BaseAllocator*>(m_CustomLabelSlots[slot]);
}

MemLabelIdentifier LabelledMemoryManager::GetAlternativeLabel(MemLabelIdentifier label) const
{
    if (IsCustomLabel(label))
        return label;
    const MemLabelIdentifier alternative = m_Labels[label].alternativeLabel;
    return alternative != 0 ? alternative : label;
}

// Logs a warning if the caller accepts failure and an internal error otherwise; the result is null
// in both cases.
void* LabelledMemoryManager::RefuseOverflow(int options)
{
    LogMessage("Overflow in memory allocator.", 0, "", 0,
               (options & kAllocateOptionMayFail) ? kLogModeWarning : kLogModeInternalError, 0);
    return nullptr;
}

// Common end of a failed request. kAllocateOptionMayFail suppresses the report, which
// ReportOutOfMemory relies on for its own buffer.
void* LabelledMemoryManager::AllocateFailed(size_t size, size_t alignment, MemLabelIdentifier label,
                                            int options, const char* file, int line)
{
    if ((options & kAllocateOptionMayFail) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
}

// Takes what the inline Allocate does not serve: requests while inactive, the temporary labels and
// custom labels. Size and alignment arrive already adjusted and checked for overflow there.
void* LabelledMemoryManager::AllocateRouted(size_t size, size_t alignment, MemLabelIdentifier label,
                                            int options, const char* file, int line)
{
    // A failure here returns null without a report.
    if (!m_Active)
        return m_FallbackHeap->Allocate(size, alignment);

    if (label == kMemTempAlloc)
    {
        if (m_ThreadTempAllocator != nullptr)
        {
            if (void* p = m_ThreadTempAllocator->Allocate(size, alignment))
                return p;
        }
        // Recurses once at most, as kMemTempOverflow does not enter this branch again. If that
        // fails too, the report names kMemTempOverflow and not the caller's label.
        return AllocateRouted(size, alignment, kMemTempOverflow, options, file, line);
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr) // a custom label nobody registered
        allocator = m_Labels[kMemDefault].allocator;
    if (void* p = allocator->Allocate(size, alignment))
        return p;
    return AllocateFailed(size, alignment, label, options, file, line);
}

void LabelledMemoryManager::DeallocateUnrouted(void* p, MemLabelIdentifier label)
{
    // The label says nothing about the owner while the manager is inactive, so the pointer alone
    // decides.
    if (!m_Active)
    {
        DeallocateByOwner(p);
        return;
    }
    if (label == kMemTempAlloc)
    {
        // A temporary block that did not fit the thread's allocator was made under
        // kMemTempOverflow, so a pointer the front does not own is freed under that label.
        if (m_ThreadTempAllocator == nullptr || !m_ThreadTempAllocator->DeallocateIfOwned(p))
            Deallocate(p, kMemTempOverflow);
        return;
    }
    BaseAllocator* allocator = GetAllocator(label);
    // The low labels skip the ownership test, so their blocks must be freed under the label that
    // made them; the owner search does not step in here.
    if (label <= kMemTempOverflow && allocator != nullptr)
    {
        allocator->Deallocate(p);
        return;
    }
    // Blocks of regular labels may be freed under another label; the owner search finds them.
    if (allocator == nullptr || !allocator->DeallocateIfOwned(p))
        DeallocateByOwner(p);
}

// On failure of a move between allocators the old block stays valid and still belongs to the
// caller.
void* LabelledMemoryManager::Reallocate(void* p, size_t size, size_t alignment, MemLabelIdentifier label,
                                        int options, const char* file, int line)
{
    if (p == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    // Size 0 frees the block and gives null, whereas Allocate turns a size of 0 into 1.
    if (size == 0)
    {
        Deallocate(p, label);
        return nullptr;
    }
    alignment = RoundAlignment(alignment);
    if (SizeOverflows(size, alignment))
        return RefuseOverflow(options);
    if (!m_Active)
        return m_FallbackHeap->Reallocate(p, size, alignment);

    if (label == kMemTempAlloc || label == kMemTempJobAlloc)
    {
        BaseAllocator* allocator = label == kMemTempAlloc ? m_ThreadTempAllocator : GetAllocator(label);
        if (allocator != nullptr)
        {
            // When the temporary allocator cannot resize the block, the request goes on under
            // kMemTempOverflow, and the ownership test below then moves the block to that label's
            // allocator.
            if (void* q = allocator->Reallocate(p, size, alignment))
                return q;
        }
        label = kMemTempOverflow;
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr)
        allocator = m_Labels[kMemDefault].allocator;
    // A block that another allocator owns moves to this label's allocator.
    if (!allocator->Owns(p))
        return ReallocateAcrossAllocators(p, size, alignment, label, options, file, line);
    if (void* q = allocator->Reallocate(p, size, alignment))
        return q;
    return AllocateFailed(size, alignment, label, options, file, line);
}

void* LabelledMemoryManager::ReallocateAcrossAllocators(void* p, size_t size, size_t alignment,
                                                        MemLabelIdentifier label, int options,
                                                        const char* file, int line)
{
    // The new block is taken before the old one is released, so a failure leaves p untouched.
    void* q = Allocate(size, alignment, label, options, file, line);
    if (q == nullptr)
        return nullptr;
    BaseAllocator* owner = FindOwner(p);
    // A block no allocator owns came from the C library heap outside the manager.
    const size_t oldSize = owner != nullptr ? owner->GetBlockSize(p) : malloc_usable_size(p);
    // Copies the smaller of the two sizes: growing from 40 to 100 bytes copies 40, shrinking from
    // 100 to 40 also copies 40.
    std::memcpy(q, p, oldSize < size ? oldSize : size);
    // Freed by owner, because the label names the block's new home and not its old one.
    DeallocateByOwner(p);
    return q;
}

// Asks the registered allocators, then the fallback heap, then the custom ones, which are not in
// m_Allocators. Null means that none of them claims the block.
BaseAllocator* LabelledMemoryManager::FindOwner(const void* p)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        // IsUsableOnThread is asked first, so Owns is not called on an allocator that the current
        // thread cannot use.
        if (allocator->IsUsableOnThread() && allocator->Owns(p))
            return allocator;
    }
    if (m_FallbackHeap->Owns(p))
        return m_FallbackHeap;
    {
        Mutex::AutoLock lock(m_CustomLabelMutex);
        for (uintptr_t slot : m_CustomLabelSlots)
        {
            // Small values link free slots together and must not be treated as pointers.
            if (slot <= static_cast<uintptr_t>(kCustomLabelSlots))
                continue;
            BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(slot);
            if (allocator->Owns(p))
                return allocator;
        }
    }
    // The front is registered as well, so this matters only if the loop above skipped it for this
    // thread.
    if (m_ThreadTempAllocator != nullptr && m_ThreadTempAllocator->Owns(p))
        return m_ThreadTempAllocator;
    return nullptr;
}

// While the manager is active, an unowned block is taken to come from the C library heap and goes
// to free. While inactive it is left alone, since it may belong to an allocator that has been torn
// down.
void LabelledMemoryManager::DeallocateByOwner(void* p)
{
    if (p == nullptr)
        return;
    if (BaseAllocator* owner = FindOwner(p))
        owner->Deallocate(p);
    else if (m_Active)
        std::free(p);
}

// Must not depend on memory being available: the buffer request may fail quietly, because
// reporting that failure would call this method again without end.
void LabelledMemoryManager::ReportOutOfMemory(size_t size, size_t alignment, MemLabelIdentifier label,
                                              int line, const char* file)
{
    char stackBuffer[kReportStackBufferSize];
    char* buffer =
        static_cast<char*>(Allocate(kReportBufferSize, 16, kMemTempAlloc, kAllocateOptionMayFail, "", 0));
    const size_t capacity = buffer != nullptr ? kReportBufferSize : kReportStackBufferSize;
    char* text = buffer != nullptr ? buffer : stackBuffer;

    const int headLength =
        std::snprintf(text, capacity,
                      "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB "
                      "with %zu alignment. MemoryLabel: %s\nAllocation happend at: Line:%d in %s\n",
                      size, alignment, GetMemLabelName(label), line, file != nullptr ? file : "");
    // snprintf returns the length the full text needs, so a value at or above capacity means it
    // was cut, for instance by a long file path in the 512-byte buffer. A fixed short text is
    // logged instead.
    if (headLength < 0 || static_cast<size_t>(headLength) >= capacity)
    {
        const char* shortText = "Could not allocate memory: System out of memory!\n";
        ConsolePrintf("%s", shortText);
        LogMessage(shortText, 0, "", 0, kLogModeFatal, 0);
    }
    else
    {
        size_t length = static_cast<size_t>(headLength);
        const char* overviewTitle = "Memory overview\n\n";
        if (buffer != nullptr && capacity - length >= 18)
        {
            // Copies 17 characters and the terminator but advances by 17, so the first allocator
            // line overwrites the terminator.
            std::memcpy(text + length, overviewTitle, 18);
            length += 17;
            // Covers registered allocators only; the fallback heap does not appear.
            for (int i = 0; i < m_AllocatorCount; ++i)
            {
                const BaseAllocator* allocator = m_Allocators[i];
                char lineText[kReportMaxLineLength + 1];
                const int lineLength = std::snprintf(
                    lineText, sizeof(lineText), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                    allocator->GetName(), static_cast<size_t>(allocator->GetUsedBytes()),
                    static_cast<size_t>(allocator->GetPeakBytes()),
                    static_cast<size_t>(allocator->GetReservedBytes()));
                if (lineLength < 0 || lineLength > kReportMaxLineLength)
                    continue;
                // Keeps room for the terminator: at length 32700 a line of 67 characters just fits
                // the 32768 bytes, while one of 68 ends the overview.
                if (length + static_cast<size_t>(lineLength) >= capacity)
                    break;
                std::memcpy(text + length, lineText, static_cast<size_t>(lineLength) + 1);
                length += static_cast<size_t>(lineLength);
            }
        }
        ConsolePrintf("%s", text);
        LogMessage(text, 0, "", 0, kLogModeFatal, 0);
    }
    if (buffer != nullptr)
        Deallocate(buffer, kMemTempAlloc);
}
