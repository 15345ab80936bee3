#pragma once

#include <cstddef>
#include <cstdint>

// The interface every engine allocator implements. The memory manager routes each memory label to
// one of them; each keeps its own statistics, which the out-of-memory report prints.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Alignment arrives already rounded by the memory manager to a multiple of 16.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* p, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* p) = 0;
    virtual bool DeallocateIfOwned(void* p);
    virtual bool Owns(const void* p) const = 0;
    // The size the block was requested with.
    virtual size_t GetBlockSize(const void* p) const = 0;

    virtual bool IsUsableOnThread() const { return true; }
    virtual bool VerifyHeap() { return true; }

    virtual uint64_t GetUsedBytes() const { return m_UsedBytes; }
    virtual uint64_t GetReservedBytes() const { return m_ReservedBytes; }
    virtual uint64_t GetPeakBytes() const { return m_PeakUsedBytes; }
    virtual uint64_t GetOverheadBytes() const { return m_OverheadBytes; }
    virtual int GetAllocationCount() const { return m_LiveBlockCount; }

    // Per-thread set-up and tear-down; only the thread-local temporary allocator uses them.
    virtual void PrepareForThread(BaseAllocator* perThreadAllocator) { (void)perThreadAllocator; }
    virtual void ReleaseForThread() {}
    virtual void PerFrameUpkeep(bool cleanup) { (void)cleanup; }

    const char* GetName() const { return m_Name; }
    int GetSerialNumber() const { return m_SerialNumber; }

protected:
    // Reallocation by moving: a new block from this allocator, the smaller of the two sizes copied and
    // the old block freed. When no new block can be had, null is returned and the old block stays.
    void* MoveToNewBlock(void* p, size_t oldSize, size_t size, size_t alignment);

    // Statistics helpers; callers hold whatever lock guards the allocator's statistics.
    void RegisterAllocationStats(uint64_t usedBytes, uint64_t overheadBytes)
    {
        m_UsedBytes += usedBytes;
        m_OverheadBytes += overheadBytes;
        m_LiveBlockCount++;
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
    }
    void RegisterDeallocationStats(uint64_t usedBytes, uint64_t overheadBytes)
    {
        m_UsedBytes -= usedBytes;
        m_OverheadBytes -= overheadBytes;
        m_LiveBlockCount--;
    }
    void UpdatePeak()
    {
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
    }

    const char* m_Name;
    int m_SerialNumber;
    int m_LiveBlockCount = 0;
    uint64_t m_UsedBytes = 0;
    uint64_t m_ReservedBytes = 0;
    uint64_t m_PeakUsedBytes = 0;
    uint64_t m_OverheadBytes = 0;
};
