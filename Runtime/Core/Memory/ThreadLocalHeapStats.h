#pragma once

#include <atomic>
#include <cstdint>

// Live-block statistics of one heap, counted by each thread in a cell of its own and summed when
// read, so that allocating and freeing take no lock and no atomic read-modify-write. A thread folds
// its cell into the heap's totals when the cell drifts far, which also keeps the peak: exact while
// one thread allocates, within a few hundred KiB per thread when several do.
class ThreadLocalHeapStats
{
public:
    static constexpr int kSlots = 64;

    ThreadLocalHeapStats();
    ~ThreadLocalHeapStats();

    ThreadLocalHeapStats(const ThreadLocalHeapStats&) = delete;
    ThreadLocalHeapStats& operator=(const ThreadLocalHeapStats&) = delete;

    inline void AddBlock(uint64_t bytes);
    inline void RemoveBlock(uint64_t bytes);

    uint64_t GetUsedBytes() const;
    uint64_t GetPeakBytes() const;
    int64_t GetBlockCount() const;

    struct Cell
    {
        // Changes since the cell was last folded into the totals, and the highest used change since.
        std::atomic<int64_t> used;
        std::atomic<int64_t> high;
        std::atomic<int64_t> count;
        int64_t unused;
    };

    struct ThreadCells
    {
        Cell cells[kSlots];
        ThreadCells* next;
        std::atomic<bool> inUse;
    };

private:
    // How far a cell may drift before it is folded in.
    static constexpr int64_t kFoldThreshold = 256 * 1024;

    static ThreadCells* CurrentThreadCells();
    void Change(int64_t bytes, int64_t count);
    void Fold(Cell& cell);
    void ChangeShared(int64_t bytes, int64_t count);

    // -1 when every slot was taken: the heap then counts in its totals with atomic operations.
    int m_Slot;
    std::atomic<int64_t> m_Used{0};
    std::atomic<int64_t> m_Count{0};
    std::atomic<int64_t> m_Peak{0};
};

// Null until the thread first counts; 1 once its exit released the cells.
extern constinit thread_local ThreadLocalHeapStats::ThreadCells* t_HeapStatCells;

inline void ThreadLocalHeapStats::AddBlock(uint64_t bytes)
{
    ThreadCells* cells = t_HeapStatCells;
    if (__builtin_expect(reinterpret_cast<uintptr_t>(cells) <= 1 || m_Slot < 0, 0))
    {
        Change(static_cast<int64_t>(bytes), 1);
        return;
    }
    Cell& cell = cells->cells[m_Slot];
    const int64_t used = cell.used.load(std::memory_order_relaxed) + static_cast<int64_t>(bytes);
    cell.used.store(used, std::memory_order_relaxed);
    cell.count.store(cell.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (used > cell.high.load(std::memory_order_relaxed))
    {
        cell.high.store(used, std::memory_order_relaxed);
        if (used > kFoldThreshold)
            Fold(cell);
    }
}

inline void ThreadLocalHeapStats::RemoveBlock(uint64_t bytes)
{
    ThreadCells* cells = t_HeapStatCells;
    if (__builtin_expect(reinterpret_cast<uintptr_t>(cells) <= 1 || m_Slot < 0, 0))
    {
        Change(-static_cast<int64_t>(bytes), -1);
        return;
    }
    Cell& cell = cells->cells[m_Slot];
    const int64_t used = cell.used.load(std::memory_order_relaxed) - static_cast<int64_t>(bytes);
    cell.used.store(used, std::memory_order_relaxed);
    cell.count.store(cell.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    if (used < -kFoldThreshold)
        Fold(cell);
}
