#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>

// Temporary memory handed to jobs and freed by them within a few frames, from any thread. Blocks are
// filled linearly with atomic adds; a block is reused once everything in it has been freed. What does
// not fit goes to the overflow label. Allocations are expected back within 4 frames.
class LabelledMemoryManager;

class ThreadsafeLinearAllocator final : public BaseAllocator
{
public:
    static constexpr int kFrameCount = 4;

    // Overflow goes to the given manager's label 3; the process-wide one by default.
    ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name,
                              LabelledMemoryManager* manager = nullptr);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool DeallocateIfOwned(void* p) override;
    bool Owns(const void* p) const override;
    size_t GetBlockSize(const void* p) const override;
    uint64_t GetUsedBytes() const override;
    uint64_t GetReservedBytes() const override;
    void PerFrameUpkeep(bool cleanup) override;

    int GetBlockCount() const { return m_BlockCount.load(); }
    int GetCurrentBlockIndex() const { return m_CurrentBlock.load(); }
    int GetOverflowCount() const { return m_OverflowCount.load(); }
    int GetFrameIndex() const { return m_FrameIndex.load(std::memory_order_relaxed); }

    // The tag word stored 8 bytes before each pointer handed out.
    static constexpr uint64_t kBlockIndexMask = 0xFF;
    static constexpr uint64_t kOverflowBit = 1ull << 8;
    static constexpr int kDistanceShift = 9;
    static constexpr uint64_t kDistanceMask = 0x7FFFFF;
    static constexpr int kMagicShift = 32;
    static constexpr uint64_t kMagicMask = 0xFFFFFFF;
    static constexpr uint64_t kLiveMagic = 0xD06F00D;
    static constexpr uint64_t kFreedMagic = 0xDCDCDCD;
    static constexpr int kFrameShift = 60;
    static uint64_t GetTag(const void* p) { return static_cast<const uint64_t*>(p)[-1]; }

private:
    LabelledMemoryManager& OverflowManager() const;
    struct Block
    {
        char* memory;
        std::atomic<int> used;
        std::atomic<int> liveCount;
    };

    bool MakeNewCurrentBlock(int fullBlock);
    void ReleaseFromBlock(int blockIndex);
    void* AllocateOverflow(size_t size, size_t total, size_t alignment);
    void* FinishAllocation(char* raw, size_t size, size_t alignment, uint64_t source);

    Block* m_Blocks;
    std::atomic<int> m_CurrentBlock{-1};
    std::atomic<int> m_BlockCount{0};
    std::atomic<int> m_OverflowCount{0};
    int m_BlockSize;
    int m_MaxBlocks;
    Mutex m_Mutex;
    LabelledMemoryManager* m_Manager;
    std::atomic<int> m_FrameIndex{0};
    std::atomic<int> m_FrameCounters[kFrameCount] = {};
};
