/*
 * Counts a heap's live bytes and blocks in per-thread cells and adds them up on demand. A heap
 * claims one slot, and that slot indexes its cell in every thread's ThreadCells. Threads find or
 * create their cells on first use, link new ones into a global list and give them up for reuse at
 * exit. Readers walk that list and add the cells to the heap's totals, while Fold moves a drifting
 * cell into those totals. Heaps without a slot, and threads past their exit handler, use the
 * atomic totals directly.
 */
#include "Runtime/Core/Memory/ThreadLocalHeapStats.h"

#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <pthread.h>

constinit thread_local ThreadLocalHeapStats::ThreadCells* t_HeapStatCells = nullptr;

namespace
{
using ThreadCells = ThreadLocalHeapStats::ThreadCells;

// Every thread's cells, newest first. Cells are never freed: a thread's exit hands them to the next
// new thread, whose counts carry on from where they stand, so the sums stay right.
std::atomic<ThreadCells*> s_AllCells{nullptr};
std::atomic<bool> s_SlotTaken[ThreadLocalHeapStats::kSlots];
pthread_key_t s_CellsExitKey;
pthread_once_t s_CellsExitKeyOnce = PTHREAD_ONCE_INIT;

// The inline paths send pointer values of 0 and 1 to Change, which tells them apart: null may
// still get cells, this marker goes to the shared totals.
ThreadCells* const kReleasedCells = reinterpret_cast<ThreadCells*>(uintptr_t(1));

void ReleaseThreadCells(void* cells)
{
    t_HeapStatCells = kReleasedCells;
    // The release store pairs with the acquire exchange in CurrentThreadCells, so the next owner
    // starts from this thread's last relaxed stores.
    static_cast<ThreadCells*>(cells)->inUse.store(false, std::memory_order_release);
}

void CreateCellsExitKey()
{
    pthread_key_create(&s_CellsExitKey, &ReleaseThreadCells);
}

template <typename Visit>
void ForEachThreadCells(Visit visit)
{
    for (ThreadCells* cells = s_AllCells.load(std::memory_order_acquire); cells != nullptr; cells = cells->next)
        visit(*cells);
}

void RaiseTo(std::atomic<int64_t>& peak, int64_t value)
{
    int64_t current = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop also ends when another thread has already
    // stored a peak at least as high.
    while (value > current && !peak.compare_exchange_weak(current, value, std::memory_order_relaxed))
    {
    }
}
} // namespace

ThreadLocalHeapStats::ThreadCells* ThreadLocalHeapStats::CurrentThreadCells()
{
    ThreadCells* cells = t_HeapStatCells;
    if (cells != nullptr)
        return cells;
    ForEachThreadCells([&cells](ThreadCells& candidate) {
        bool idle = false;
        // The visit runs on to the end of the list after a match; the null test keeps the thread
        // from claiming a second set.
        if (cells == nullptr && candidate.inUse.compare_exchange_strong(idle, true, std::memory_order_acquire))
            cells = &candidate;
    });
    if (cells == nullptr)
    {
        cells = static_cast<ThreadCells*>(LowLevelAllocator::Calloc(1, sizeof(ThreadCells)));
        if (cells == nullptr)
            return nullptr;
        cells->inUse.store(true, std::memory_order_relaxed);
        ThreadCells* head = s_AllCells.load(std::memory_order_relaxed);
        // next is set before the release exchange publishes the cells, because readers follow it
        // without a lock. A failed exchange refreshes head for the next try.
        do
            cells->next = head;
        while (!s_AllCells.compare_exchange_weak(head, cells, std::memory_order_release, std::memory_order_relaxed));
    }
    pthread_once(&s_CellsExitKeyOnce, &CreateCellsExitKey);
    // pthread runs a key's destructor only for threads whose value is not null, so this is what
    // arms the release at exit.
    pthread_setspecific(s_CellsExitKey, cells);
    t_HeapStatCells = cells;
    return cells;
}

ThreadLocalHeapStats::ThreadLocalHeapStats() : m_Slot(-1)
{
    for (int slot = 0; slot < kSlots; ++slot)
    {
        bool free = false;
        if (s_SlotTaken[slot].compare_exchange_strong(free, true, std::memory_order_acq_rel))
        {
            m_Slot = slot;
            break;
        }
    }
    if (m_Slot < 0)
        return;
    // The slot's cells may hold what an earlier heap left; nobody counts into a free slot.
    ForEachThreadCells([this](ThreadCells& cells) {
        Cell& cell = cells.cells[m_Slot];
        cell.used.store(0, std::memory_order_relaxed);
        cell.high.store(0, std::memory_order_relaxed);
        cell.count.store(0, std::memory_order_relaxed);
    });
}

ThreadLocalHeapStats::~ThreadLocalHeapStats()
{
    if (m_Slot >= 0)
        s_SlotTaken[m_Slot].store(false, std::memory_order_release);
}

void ThreadLocalHeapStats::Change(int64_t bytes, int64_t count)
{
    ThreadCells* cells = t_HeapStatCells;
    if (cells == nullptr && m_Slot >= 0)
        cells = CurrentThreadCells();
    if (cells == nullptr || cells == kReleasedCells || m_Slot < 0)
    {
        ChangeShared(bytes, count);
        return;
    }
    if (bytes >= 0)
        AddBlock(static_cast<uint64_t>(bytes));
    else
        RemoveBlock(static_cast<uint64_t>(-bytes));
}

void ThreadLocalHeapStats::ChangeShared(int64_t bytes, int64_t count)
{
    m_Count.fetch_add(count, std::memory_order_relaxed);
    // fetch_add returns the total before the change, so bytes is added again to get the level this
    // change reached.
    const int64_t used = m_Used.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    RaiseTo(m_Peak, used);
}

// Moves a cell into the totals and raises the peak to the total before the fold plus the cell's
// high. With a total of 1000 and a cell at used 200 and high 300, the peak rises to 1300 and the
// total becomes 1200. Only the owning thread may do this: the separate loads and stores would lose
// a change made by another writer.
void ThreadLocalHeapStats::Fold(Cell& cell)
{
    const int64_t used = cell.used.load(std::memory_order_relaxed);
    const int64_t high = cell.high.load(std::memory_order_relaxed);
    const int64_t before = m_Used.fetch_add(used, std::memory_order_relaxed);
    m_Count.fetch_add(cell.count.load(std::memory_order_relaxed), std::memory_order_relaxed);
    RaiseTo(m_Peak, before + high);
    cell.used.store(0, std::memory_order_relaxed);
    cell.high.store(0, std::memory_order_relaxed);
    cell.count.store(0, std::memory_order_relaxed);
}

uint64_t ThreadLocalHeapStats::GetUsedBytes() const
{
    int64_t used = m_Used.load(std::memory_order_relaxed);
    if (m_Slot >= 0)
        ForEachThreadCells(
            [&](ThreadCells& cells) { used += cells.cells[m_Slot].used.load(std::memory_order_relaxed); });
    // A cell is negative when its thread frees more than it allocated, so a sum read while other
    // threads are counting can dip below zero.
    return used > 0 ? static_cast<uint64_t>(used) : 0;
}

uint64_t ThreadLocalHeapStats::GetPeakBytes() const
{
    int64_t peak = m_Peak.load(std::memory_order_relaxed);
    if (m_Slot < 0)
        return static_cast<uint64_t>(peak);
    // Each thread's highest point since it last folded, on top of what all threads hold now.
    int64_t used = m_Used.load(std::memory_order_relaxed);
    int64_t excursion = 0;
    // Adds only the largest single excursion, as the threads' high points need not have coincided.
    // With a total of 1000 and cells at used 100, high 150 and used 50, high 120, the result is
    // 1150 + 70 = 1220.
    ForEachThreadCells([&](ThreadCells& cells) {
        const Cell& cell = cells.cells[m_Slot];
        const int64_t cellUsed = cell.used.load(std::memory_order_relaxed);
        const int64_t cellHigh = cell.high.load(std::memory_order_relaxed);
        used += cellUsed;
        if (cellHigh - cellUsed > excursion)
            excursion = cellHigh - cellUsed;
    });
    if (used + excursion > peak)
        peak = used + excursion;
    return peak > 0 ? static_cast<uint64_t>(peak) : 0;
}

int64_t ThreadLocalHeapStats::GetBlockCount() const
{
    int64_t count = m_Count.load(std::memory_order_relaxed);
    if (m_Slot >= 0)
        ForEachThreadCells(
            [&](ThreadCells& cells) { count += cells.cells[m_Slot].count.load(std::memory_order_relaxed); });
    return count;
}
