#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <pthread.h>

// How the manager serves labels once it is set up.
enum class MemoryManagerMode
{
    // Labels are routed to the standard allocators.
    kStandard,
    // Every label is served by the guard-page allocator ("debugallocator" on the command line).
    kDebugAllocator,
    // Every label is served by the system heap, so that sanitizers see each block.
    kSystemHeap,
};

// The process-wide memory manager. It exists from the first allocation of the process, serves
// everything from the fallback heap until it is set up, then routes each label to its allocator.
// The allocators live in the manager's own arena and are never returned to the system.
class LabelledMemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr int kCustomLabelSlots = 512;
    static constexpr size_t kArenaSize = 15360;
    static constexpr size_t kMainThreadTempBlockSize = 1024 * 1024;
    static constexpr size_t kDefaultThreadTempBlockSize = 64 * 1024;

    LabelledMemoryManager();
    ~LabelledMemoryManager();

    LabelledMemoryManager(const LabelledMemoryManager&) = delete;
    LabelledMemoryManager& operator=(const LabelledMemoryManager&) = delete;

    // The routed paths of a regular label are inline: a table look-up and one virtual call.
    inline void* Allocate(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                          const char* file, int line);
    void* Reallocate(void* p, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                     const char* file, int line);
    inline void Deallocate(void* p, MemLabelIdentifier label);

    inline BaseAllocator* GetAllocator(MemLabelIdentifier label) const;
    MemLabelIdentifier GetAlternativeLabel(MemLabelIdentifier label) const;
    BaseAllocator* FindOwner(const void* p);
    void DeallocateByOwner(void* p);

    // Called by each engine thread as it starts; on the main thread the first call also creates the
    // allocators, in the manager's configured mode.
    void PrepareForThread(size_t tempBlockSize);
    void ReleaseForThread();

    void PerFrameUpkeep(bool cleanup);
    void ThreadPerFrameUpkeep();

    // The mode the main thread's first PrepareForThread sets up. The global manager takes it from the
    // command line and the build; tests set it on managers of their own.
    void SetMode(MemoryManagerMode mode, int debugGuardMode = 2)
    {
        m_RequestedMode = mode;
        m_DebugGuardMode = debugGuardMode;
    }

    bool IsSetUp() const { return m_SetUp; }
    bool IsActive() const { return m_Active; }
    MemoryManagerMode GetMode() const { return m_Mode; }
    int GetAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetRegisteredAllocator(int index) const { return m_Allocators[index]; }
    BaseAllocator* GetFallbackHeap() const { return m_FallbackHeap; }
    BaseAllocator* GetThreadTempAllocator() const { return m_ThreadTempAllocator; }

    // Writes the out-of-memory report with the overview of every registered allocator.
    void ReportOutOfMemory(size_t size, size_t alignment, MemLabelIdentifier label, int line,
                           const char* file);

private:
    struct LabelEntry
    {
        BaseAllocator* allocator;
        MemLabelIdentifier alternativeLabel;
    };

    template <typename T, typename... Args>
    T* Construct(Args&&... args);
    void RegisterAllocator(BaseAllocator* allocator);
    void CreateAllocators();
    void SetAllLabels(BaseAllocator* allocator);
    static size_t RoundAlignment(size_t alignment)
    {
        return alignment <= 16 ? 16 : (alignment + 15) & ~size_t(15);
    }
    // Headroom kept below 2^64 so that no allocator's own rounding can wrap.
    static bool SizeOverflows(size_t size, size_t alignment)
    {
        return size >= SIZE_MAX - alignment - 65536;
    }
    // The routed path takes a regular label while the manager is active; the rest goes here.
    static bool IsRegularRoutedLabel(MemLabelIdentifier label)
    {
        return label > kMemTempOverflow && label < kMemFirstCustomLabel;
    }
    BaseAllocator* GetCustomAllocator(MemLabelIdentifier label) const;
    void* RefuseOverflow(int options);
    void* AllocateFailed(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                         const char* file, int line);
    void* AllocateRouted(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                         const char* file, int line);
    void DeallocateUnrouted(void* p, MemLabelIdentifier label);
    void* ReallocateAcrossAllocators(void* p, size_t size, size_t alignment, MemLabelIdentifier label,
                                     int options, const char* file, int line);

    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    int m_AllocatorCount = 0;
    bool m_SetUp = false;
    bool m_Active = false;
    MemoryManagerMode m_Mode = MemoryManagerMode::kStandard;
    MemoryManagerMode m_RequestedMode = MemoryManagerMode::kStandard;
    int m_DebugGuardMode = 2;
    BaseAllocator* m_ThreadTempAllocator = nullptr;
    // The thread that set the manager up; only it tears the manager down.
    pthread_t m_SetUpThread{};
    BaseAllocator* m_FallbackHeap = nullptr;
    Mutex m_CustomLabelMutex;
    // A slot holds an allocator pointer, or (as a small integer) the next free slot.
    uintptr_t m_CustomLabelSlots[kCustomLabelSlots];
    int m_CustomLabelFreeHead = 0;
    LabelEntry m_Labels[kMemLabelCount];

    alignas(64) unsigned char m_Arena[kArenaSize];
    size_t m_ArenaUsed = 0;
};

inline BaseAllocator* LabelledMemoryManager::GetAllocator(MemLabelIdentifier label) const
{
    if (__builtin_expect(label >= kMemFirstCustomLabel, 0))
        return GetCustomAllocator(label);
    return m_Labels[label].allocator;
}

inline void* LabelledMemoryManager::Allocate(size_t size, size_t alignment, MemLabelIdentifier label,
                                             int options, const char* file, int line)
{
    if (size == 0)
        size = 1;
    alignment = RoundAlignment(alignment);
    if (__builtin_expect(SizeOverflows(size, alignment), 0))
        return RefuseOverflow(options);
    if (__builtin_expect(!m_Active || !IsRegularRoutedLabel(label), 0))
        return AllocateRouted(size, alignment, label, options, file, line);
    if (void* p = m_Labels[label].allocator->Allocate(size, alignment))
        return p;
    return AllocateFailed(size, alignment, label, options, file, line);
}

inline void LabelledMemoryManager::Deallocate(void* p, MemLabelIdentifier label)
{
    if (p == nullptr)
        return;
    if (__builtin_expect(!m_Active || !IsRegularRoutedLabel(label), 0))
    {
        DeallocateUnrouted(p, label);
        return;
    }
    // Blocks of regular labels may be freed under another label; the owner search finds them.
    if (!m_Labels[label].allocator->DeallocateIfOwned(p))
        DeallocateByOwner(p);
}

LabelledMemoryManager& GetMemoryManager();

// Picks the manager's mode: the guard-page allocator when "debugallocator" is on the command line
// (its value "0" or "1" selects the guard protection), else the build's default.
void ConfigureMemoryManagerFromCommandLine(LabelledMemoryManager& manager);

void ReportOutOfMemory(size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file);

// Called by the collector of unreferenced assets around its walk of the managed heap.
void MemoryManagerBeforeGarbageCollection();
void MemoryManagerAfterGarbageCollection();
