/*
 * Makes the per-heap key and handles the blocks whose mark lies on the page before them. Such a
 * block goes into a free list entry or, when all 16 are taken, into the locked registry; removal
 * and look-up search in the same order.
 */
#include "Runtime/Core/Memory/BlockOwnershipMarks.h"

namespace
{
// The key: the marks' own address scrambled with this run's address-space layout. Bit 0 is set,
// and blocks are 16-aligned, so no mark is ever the cleared value 0.
uint64_t MakeKey(const void* owner)
{
    static const int s_LayoutAnchor = 0;
    uint64_t x = reinterpret_cast<uintptr_t>(owner) ^ (reinterpret_cast<uintptr_t>(&s_LayoutAnchor) << 17);
    // Each shift-xor and each odd multiplication is reversible, so different inputs stay different
    // until bit 0 is forced.
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x | 1;
}
} // namespace

template <size_t Distance>
BlockOwnershipMarks<Distance>::BlockOwnershipMarks() : m_Key(MakeKey(this))
{
}

template <size_t Distance>
void BlockOwnershipMarks<Distance>::UpdateRegistry(void* p, bool add)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (add)
    {
        for (std::atomic<uintptr_t>& entry : m_ListedBlocks)
        {
            // Reset for each entry, because a failed exchange overwrites it with the value found.
            // A failure means another thread took the entry first, and the search moves on.
            uintptr_t expected = 0;
            if (entry.load(std::memory_order_relaxed) == 0 &&
                entry.compare_exchange_strong(expected, address, std::memory_order_release))
                return;
        }
        HeapLock::AutoLock lock(m_Lock);
        // Only blocks the registry accepted are counted, to match the decrement after a successful
        // Remove.
        if (m_Registry.Add(p))
            m_RegisteredBlocks.fetch_add(1, std::memory_order_release);
        return;
    }
    for (std::atomic<uintptr_t>& entry : m_ListedBlocks)
    {
        if (entry.load(std::memory_order_relaxed) == address)
        {
            entry.store(0, std::memory_order_release);
            return;
        }
    }
    // Reached when no list entry held the block, so it can only be in the registry.
    HeapLock::AutoLock lock(m_Lock);
    if (m_Registry.Remove(p))
        m_RegisteredBlocks.fetch_sub(1, std::memory_order_release);
}

template <size_t Distance>
bool BlockOwnershipMarks<Distance>::IsInRegistry(const void* p) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    for (const std::atomic<uintptr_t>& entry : m_ListedBlocks)
        if (entry.load(std::memory_order_acquire) == address)
            return true;
    // Spares the lock while the registry is empty.
    if (m_RegisteredBlocks.load(std::memory_order_acquire) == 0)
        return false;
    HeapLock::AutoLock lock(m_Lock);
    return m_Registry.Contains(p);
}

template <size_t Distance>
size_t BlockOwnershipMarks<Distance>::GetRegistryBytes() const
{
    HeapLock::AutoLock lock(m_Lock);
    return m_Registry.GetOverheadBytes();
}

// The default heap's mark sits before its aligned header; the system heap's starts its prefix.
template class BlockOwnershipMarks<16>;
template class BlockOwnershipMarks<24>;
