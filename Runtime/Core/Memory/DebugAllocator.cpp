/*
 * Gives each block a mapping of its own and places it against the last page, which the guard mode
 * can close so that an overrun faults at once. ReserveRegion takes addresses from an atomic
 * counter that moves upwards, and Deallocate unmaps the pages without lowering it. A 16-byte
 * header before the block lets the other methods recover its size and mapping. The mutex guards
 * the statistics only; the address range is kept in atomics.
 */
#include "Runtime/Core/Memory/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MAP_FIXED_NOREPLACE
// For system headers that lack the flag. A kernel that does not know it treats the address as a
// hint, which ReserveRegion checks for.
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace
{
struct DebugBlockHeader
{
    uint64_t size;
    uint16_t distance; // from the start of the mapping to the caller's pointer
    uint16_t overhead; // mapping length - size
    uint32_t tag;
};
static_assert(sizeof(DebugBlockHeader) == 16, "the header fills the 16 bytes before the block");

// Start well below the mapping area: the kernel places new mappings top-down, so growing upwards
// from the area itself would collide with existing mappings at once.
constexpr uintptr_t kHintDistanceBelowMappings = uintptr_t(1) << 40;

DebugBlockHeader* HeaderOf(const void* p)
{
    return reinterpret_cast<DebugBlockHeader*>(
        const_cast<unsigned char*>(static_cast<const unsigned char*>(p)) - 16);
}

// A failed exchange reloads current, so the loop also ends once another thread has stored a value
// at least as low.
void AtomicMin(std::atomic<uintptr_t>& value, uintptr_t candidate)
{
    uintptr_t current = value.load();
    while (candidate < current && !value.compare_exchange_weak(current, candidate))
    {
    }
}

void AtomicMax(std::atomic<uintptr_t>& value, uintptr_t candidate)
{
    uintptr_t current = value.load();
    while (candidate > current && !value.compare_exchange_weak(current, candidate))
    {
    }
}
} // namespace

DebugAllocator::DebugAllocator(const char* name)
    : BaseAllocator(name), m_PageSize(static_cast<size_t>(getpagesize())), m_Granule(m_PageSize),
      m_NextAddress(0), m_LowestAddress(UINTPTR_MAX), m_HighestAddress(0)
{
    // A throwaway mapping shows where the kernel is placing new ones at the moment.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_ANONYMOUS | MAP_PRIVATE, -1, 0);
    uintptr_t hint = 0;
    if (probe != MAP_FAILED)
    {
        hint = reinterpret_cast<uintptr_t>(probe) + m_PageSize;
        munmap(probe, m_PageSize);
        // Steps down only when the result stays above the distance itself, which also rules out
        // wrapping below zero.
        if (hint > kHintDistanceBelowMappings * 2)
            hint -= kHintDistanceBelowMappings;
    }
    m_NextAddress = hint;
}

void* DebugAllocator::ReserveRegion(size_t length)
{
    for (int attempt = 0; attempt < kReserveAttempts; ++attempt)
    {
        // Each retry skips further to get past occupied ranges. With 4096-byte pages and a length
        // of 8192, the steps are 8192, 12288, 20480 and 36864.
        size_t step = length + ((size_t(1) << attempt) - 1) * m_PageSize;
        step = (step + m_Granule - 1) / m_Granule * m_Granule;
        // The atomic add gives each thread a separate range without a lock.
        const uintptr_t wanted = m_NextAddress.fetch_add(step);
        void* mapping = mmap(reinterpret_cast<void*>(wanted), length, PROT_READ | PROT_WRITE,
                             MAP_ANONYMOUS | MAP_PRIVATE | MAP_FIXED_NOREPLACE, -1, 0);
        if (mapping == MAP_FAILED)
            continue;
        const uintptr_t address = reinterpret_cast<uintptr_t>(mapping);
        if (address + m_Granule < wanted)
        {
            // A kernel without the no-replace flag took the address only as a hint and put the
            // mapping below the growing range.
            munmap(mapping, length);
            continue;
        }
        unsigned char* guard = static_cast<unsigned char*>(mapping) + length - m_PageSize;
        if (m_GuardMode == kGuardInaccessible)
        {
            mprotect(guard, m_PageSize, PROT_NONE);
            // The guard page can no longer be accessed, so any memory behind it is given back.
            madvise(guard, m_PageSize, MADV_DONTNEED);
        }
        else if (m_GuardMode == kGuardReadOnly)
            mprotect(guard, m_PageSize, PROT_READ);
        // The bounds only ever widen; freeing a block does not pull them in.
        AtomicMin(m_LowestAddress, address);
        AtomicMax(m_HighestAddress, address + length);
        return mapping;
    }
    return nullptr;
}

void* DebugAllocator::Allocate(size_t size, size_t alignment)
{
    // Leaves room before the guard page for the size, up to alignment - 1 bytes of rounding and
    // the header. A request of 100 bytes at alignment 16 with 4096-byte pages gives 8323 / 4096 =
    // 2 pages.
    const size_t length = (size + alignment + 15 + 2 * m_PageSize) / m_PageSize * m_PageSize;
    unsigned char* mapping = static_cast<unsigned char*>(ReserveRegion(length));
    if (mapping == nullptr)
        return nullptr;
    const uintptr_t lastPage =
        (reinterpret_cast<uintptr_t>(mapping) + length) / m_PageSize * m_PageSize - m_PageSize;
    // Rounds down so that the block ends at or just before the guard. In the same example the
    // guard is at offset 4096 and 3996 rounds to 3984, so the block ends 12 bytes short of it and
    // smaller overruns go unnoticed.
    const uintptr_t pointer = (lastPage - size) / alignment * alignment;
    unsigned char* p = reinterpret_cast<unsigned char*>(pointer);

    DebugBlockHeader* header = HeaderOf(p);
    header->size = size;
    header->distance = static_cast<uint16_t>(p - mapping);
    header->overhead = static_cast<uint16_t>(length - size);
    header->tag = kTag;

    Mutex::AutoLock lock(m_Mutex);
    m_ReservedBytes += length;
    RegisterAllocationStats(size, length - size);
    return p;
}

// Moves the block even when it shrinks, so that its end lies next to a guard page again.
void* DebugAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    return MoveToNewBlock(p, HeaderOf(p)->size, size, alignment);
}

void DebugAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    // Copied out because the header lies in the mapping that is about to be unmapped.
    const DebugBlockHeader header = *HeaderOf(p);
    const size_t length = header.size + header.overhead;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_ReservedBytes -= length;
        RegisterDeallocationStats(header.size, header.overhead);
    }
    munmap(static_cast<unsigned char*>(p) - header.distance, length);
}

// The range test comes first, as the header is read from memory before p; the 16 keeps that read
// from starting below the lowest mapping. Until the first block exists the highest address is 0,
// so every pointer is turned down.
bool DebugAllocator::Owns(const void* p) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (p == nullptr || address < m_LowestAddress.load() + 16 || address >= m_HighestAddress.load())
        return false;
    return HeaderOf(p)->tag == kTag;
}

size_t DebugAllocator::GetBlockSize(const void* p) const
{
    return p == nullptr ? 0 : HeaderOf(p)->size;
}
