/*
 * Hands out short-lived memory by atomically bumping an offset in the current block, and takes it
 * back by counting the block's live allocations down to zero. The fast paths run without a lock;
 * m_Mutex guards switching the current block. A header before each pointer records where the
 * memory came from, so Deallocate can release the right block or return the memory to the overflow
 * label. When no block can be made current the index becomes -1, and requests overflow until a
 * block empties. PerFrameUpkeep advances a ring of frame counters that reveals allocations held
 * too long.
 */
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// Sits directly before the returned pointer. From the low end, tag packs 8 bits of block index,
// the overflow bit, 23 bits of distance back to the raw memory, 28 bits of magic and 4 bits of
// frame index.
struct JobHeader
{
    uint64_t size;
    uint64_t tag;
};
static_assert(sizeof(JobHeader) == 16, "the header is the 16 bytes before each allocation");

inline JobHeader* JobHeaderOf(const void* p)
{
    return reinterpret_cast<JobHeader*>(const_cast<char*>(static_cast<const char*>(p))) - 1;
}

// The block index has 8 bits in the tag.
constexpr int kMaxJobBlocks = 255;
// The distance from the raw memory has 23 bits in the tag.
constexpr size_t kMaxJobAlignment = 1u << 22;
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name,
                                                     LabelledMemoryManager* manager)
    : BaseAllocator(name), m_BlockSize(blockSize > 0 ? blockSize : 0),
      m_MaxBlocks(maxBlocks < 0 ? 0 : (maxBlocks > kMaxJobBlocks ? kMaxJobBlocks : maxBlocks)),
      m_Manager(manager)
{
    m_Blocks =
        static_cast<Block*>(LowLevelAllocator::Malloc(sizeof(Block) * (m_MaxBlocks > 0 ? m_MaxBlocks : 1)));
    if (m_Blocks == nullptr)
    {
        // With no blocks the current index stays -1, so requests go to the overflow label.
        m_MaxBlocks = 0;
        return;
    }
    for (int i = 0; i < m_MaxBlocks; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}, {0}};
    Mutex::AutoLock lock(m_Mutex);
    MakeNewCurrentBlock(-1);
}

LabelledMemoryManager& ThreadsafeLinearAllocator::OverflowManager() const
{
    return m_Manager != nullptr ? *m_Manager : GetMemoryManager();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    const int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
        LowLevelAllocator::Free(m_Blocks[i].memory);
    LowLevelAllocator::Free(m_Blocks);
    m_Blocks = nullptr;
}

// Picks the first block with no live allocations other than fullBlock, or else allocates one more
// up to m_MaxBlocks. On false the current index is left as it was, and the caller decides what to
// do with it.
bool ThreadsafeLinearAllocator::MakeNewCurrentBlock(int fullBlock)
{
    // Called under m_Mutex; every change of the current index happens under it.
    const int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
    {
        if (i == fullBlock || m_Blocks[i].liveCount.load() != 0)
            continue;
        m_Blocks[i].used.store(0);
        m_CurrentBlock.store(i);
        return true;
    }
    if (count >= m_MaxBlocks || m_BlockSize == 0)
        return false;
    char* memory = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
    if (memory == nullptr)
        return false;
    // The entry is filled in before m_BlockCount rises, because Owns and GetUsedBytes read entries
    // below the count without the lock.
    m_Blocks[count].memory = memory;
    m_Blocks[count].used.store(0);
    m_Blocks[count].liveCount.store(0);
    m_BlockCount.store(count + 1);
    m_CurrentBlock.store(count);
    return true;
}

void ThreadsafeLinearAllocator::ReleaseFromBlock(int blockIndex)
{
    Block& block = m_Blocks[blockIndex];
    // fetch_sub returns the old count, so 1 means this call released the last allocation.
    if (block.liveCount.fetch_sub(1) != 1 || m_CurrentBlock.load() != -1)
        return;
    // With no current block, the block that just became empty takes over; without this, a full set
    // of blocks would send every later request to the overflow label for good.
    Mutex::AutoLock lock(m_Mutex);
    // Both conditions are tested again because another thread may have installed a block, or
    // reused this one, before the lock was taken.
    if (m_CurrentBlock.load() == -1 && block.liveCount.load() == 0)
    {
        block.used.store(0);
        m_CurrentBlock.store(blockIndex);
    }
}

// Places the header and the aligned pointer inside raw. Adding 15 + alignment before rounding down
// leaves at least 16 bytes for the header: raw 0x1008 with alignment 16 gives 0x1020, a distance
// of 24. The distance is at most alignment + 15, the slack that Allocate adds to the size, so the
// payload still ends within the reserved bytes.
void* ThreadsafeLinearAllocator::FinishAllocation(char* raw, size_t size, size_t alignment, uint64_t source)
{
    const uintptr_t aligned =
        (reinterpret_cast<uintptr_t>(raw) + 15 + alignment) & ~static_cast<uintptr_t>(alignment - 1);
    char* p = reinterpret_cast<char*>(aligned);
    const uint64_t distance = static_cast<uint64_t>(p - raw);
    const uint64_t frame = static_cast<uint64_t>(m_FrameIndex.load(std::memory_order_relaxed));
    JobHeader* header = JobHeaderOf(p);
    header->size = size;
    header->tag =
        source | (distance << kDistanceShift) | (kLiveMagic << kMagicShift) | (frame << kFrameShift);
    m_FrameCounters[frame].fetch_add(1);
    return p;
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t size, size_t total, size_t alignment)
{
    // Raised before the memory exists, so Owns already consults the overflow allocator by the time
    // the caller has the pointer.
    m_OverflowCount.fetch_add(1);
    char* raw = static_cast<char*>(
        OverflowManager().Allocate(total, 16, kMemTempOverflow, kAllocateOptionsNone, "", 0));
    if (raw == nullptr)
    {
        m_OverflowCount.fetch_sub(1);
        return nullptr;
    }
    return FinishAllocation(raw, size, alignment, kOverflowBit);
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    if (alignment > kMaxJobAlignment)
        return nullptr;
    const size_t total = size + alignment + 15;
    if (size >= static_cast<size_t>(m_BlockSize) || total >= static_cast<size_t>(m_BlockSize))
        return AllocateOverflow(size, total, alignment);

    const int intTotal = static_cast<int>(total);
    for (;;)
    {
        const int index = m_CurrentBlock.load();
        if (index < 0)
            return AllocateOverflow(size, total, alignment);
        Block& block = m_Blocks[index];
        // The count goes up before the index is checked again. From then on MakeNewCurrentBlock
        // sees the block as occupied and will not reset it under this thread.
        block.liveCount.fetch_add(1);
        // The block may have been retired (and then reset) since the index was read; only a block
        // that is still current may be bumped.
        if (m_CurrentBlock.load() != index)
        {
            ReleaseFromBlock(index);
            continue;
        }
        // Each thread gets its own range from the add. With a block size of 1024 and 1000 used, a
        // total of 131 gives 1131 and fails; the counter stays past the end, so later bumps fail
        // too until the block is reset.
        const int newUsed = block.used.fetch_add(intTotal) + intTotal;
        if (newUsed <= m_BlockSize)
            return FinishAllocation(block.memory + (newUsed - intTotal), size, alignment,
                                    static_cast<uint64_t>(index));

        // Nothing was placed in the block, so the reference taken above is given back.
        ReleaseFromBlock(index);
        bool overflow = false;
        {
            Mutex::AutoLock lock(m_Mutex);
            // Another thread may have switched blocks while this one waited for the lock. In that
            // case the loop simply retries with the new current block.
            if (m_CurrentBlock.load() == index && !MakeNewCurrentBlock(index))
            {
                int expected = index;
                overflow = m_CurrentBlock.compare_exchange_strong(expected, -1);
            }
        }
        if (overflow)
            return AllocateOverflow(size, total, alignment);
    }
}

void ThreadsafeLinearAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    JobHeader* header = JobHeaderOf(p);
    const uint64_t tag = header->tag;
    // A pointer already freed carries kFreedMagic until its header is overwritten, so a repeated
    // free in that time is reported and changes no counter.
    if (((tag >> kMagicShift) & kMagicMask) != kLiveMagic)
    {
        LogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, "", 0,
                   kLogModeError, 0);
        return;
    }
    // The tag is rewritten before the block is released, since afterwards another thread may reset
    // the block and write over this header.
    header->tag = (tag & ~(kMagicMask << kMagicShift)) | (kFreedMagic << kMagicShift);
    // The frame comes from the tag, not from m_FrameIndex, so a free in a later frame lowers the
    // counter its allocation raised.
    m_FrameCounters[tag >> kFrameShift].fetch_sub(1);
    if ((tag & kOverflowBit) != 0)
    {
        const uint64_t distance = (tag >> kDistanceShift) & kDistanceMask;
        OverflowManager().Deallocate(static_cast<char*>(p) - distance, kMemTempOverflow);
        m_OverflowCount.fetch_sub(1);
        return;
    }
    ReleaseFromBlock(static_cast<int>(tag & kBlockIndexMask));
}

bool ThreadsafeLinearAllocator::DeallocateIfOwned(void* p)
{
    Deallocate(p);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (alignment < 16)
        alignment = 16;
    const size_t oldSize = JobHeaderOf(p)->size;
    // Shrinking in place keeps the old size in the header: a block of 100 cut to 40 still reports
    // 100 and can grow back to 80 without moving.
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0)
        return p;
    return MoveToNewBlock(p, oldSize, size, alignment);
}

bool ThreadsafeLinearAllocator::Owns(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    const int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
        if (c >= m_Blocks[i].memory && c < m_Blocks[i].memory + m_BlockSize)
            return true;
    if (m_OverflowCount.load() > 0)
    {
        const BaseAllocator* overflow = OverflowManager().GetAllocator(kMemTempOverflow);
        return overflow != nullptr && overflow->Owns(p);
    }
    return false;
}

size_t ThreadsafeLinearAllocator::GetBlockSize(const void* p) const
{
    return JobHeaderOf(p)->size;
}

// Counts the bumped bytes of blocks with live allocations, including headers, padding and
// neighbours already freed. Overflow memory is not included.
uint64_t ThreadsafeLinearAllocator::GetUsedBytes() const
{
    uint64_t used = 0;
    const int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveCount.load() <= 0)
            continue;
        // Failed bumps leave a full block's counter past its end.
        const int blockUsed = m_Blocks[i].used.load();
        used += static_cast<uint64_t>(blockUsed < m_BlockSize ? blockUsed : m_BlockSize);
    }
    return used;
}

uint64_t ThreadsafeLinearAllocator::GetReservedBytes() const
{
    return static_cast<uint64_t>(m_BlockCount.load()) * static_cast<uint64_t>(m_BlockSize);
}

void ThreadsafeLinearAllocator::PerFrameUpkeep(bool cleanup)
{
    const int next = (m_FrameIndex.load(std::memory_order_relaxed) + 1) % kFrameCount;
    // The slot about to be reused still counts what was allocated when it was last current: moving
    // from index 3 to 0 checks the allocations of four advances ago. It is read and cleared before
    // the index moves, so that new allocations are not mistaken for old ones.
    if (m_FrameCounters[next].exchange(0) > 0)
        LogMessage(
            "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed "
            "and likely a leak",
            0, "", 0, kLogModeWarning, 0);
    m_FrameIndex.store(next, std::memory_order_relaxed);

    if (!cleanup)
        return;
    const int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveCount.load() != 0)
        {
            LogMessage(
                "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                "impact performance",
                0, "", 0, kLogModeWarning, 0);
            // One block with live allocations is enough for the warning, so it is logged at most
            // once per call.
            return;
        }
    }
}
