#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>

// Serves every block from its own mapping, placed so the block ends just below a protected guard
// page: a write past the end faults at once. Addresses only grow, so freed addresses are not handed
// out again soon and stale pointers fault too.
class DebugAllocator : public BaseAllocator
{
public:
    enum GuardMode
    {
        kGuardNone = 0,
        kGuardReadOnly = 1,
        kGuardInaccessible = 2,
    };

    explicit DebugAllocator(const char* name);
    ~DebugAllocator() override = default;

    void SetGuardMode(int mode) { m_GuardMode = mode; }
    int GetGuardMode() const { return m_GuardMode; }

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool Owns(const void* p) const override;
    size_t GetBlockSize(const void* p) const override;

private:
    static constexpr uint32_t kTag = 0xD09F00D;
    static constexpr int kReserveAttempts = 33;

    void* ReserveRegion(size_t length);

    size_t m_PageSize;
    size_t m_Granule;
    int m_GuardMode = kGuardInaccessible;
    Mutex m_Mutex;
    std::atomic<uintptr_t> m_NextAddress;
    // Span of every mapping handed out, so ownership tests read only memory this allocator mapped.
    std::atomic<uintptr_t> m_LowestAddress;
    std::atomic<uintptr_t> m_HighestAddress;
};
