#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/BlockOwnershipMarks.h"
#include "Runtime/Core/Memory/ThreadLocalHeapStats.h"

// The engine's general heap: system blocks with an aligned header. Ownership is exact for any
// pointer: each block carries an ownership mark just before its header (BlockOwnershipMarks). Small freed
// system blocks wait in the freeing thread's block cache for its next request of their size.
template <typename LLAllocator>
class PlimoDefaultAllocator final : public BaseAllocator
{
public:
    explicit PlimoDefaultAllocator(const char* name);
    ~PlimoDefaultAllocator() override = default;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool DeallocateIfOwned(void* p) override;
    bool Owns(const void* p) const override;
    size_t GetBlockSize(const void* p) const override;

    uint64_t GetUsedBytes() const override;
    uint64_t GetReservedBytes() const override;
    uint64_t GetPeakBytes() const override;
    uint64_t GetOverheadBytes() const override;
    int GetAllocationCount() const override;

private:
    // Per-block bookkeeping beyond the requested size: the header and the worst-case alignment slack.
    static constexpr uint64_t kBlockOverhead = 23;
    // Room before the aligned layout for the ownership mark, which sits this far before the block.
    static constexpr size_t kMarkPrefix = 16;
    static constexpr size_t kMarkDistance = 24;

    static unsigned char* SystemBlockOf(void* p);
    static void SetSystemLength(unsigned char* systemBlock, uint64_t length);
    static uint64_t SystemLength(const unsigned char* systemBlock);

    BlockOwnershipMarks<kMarkDistance> m_Marks;
    ThreadLocalHeapStats m_Stats;
};
