#include "Runtime/Core/Memory/BlockOwnershipMarks.h"

namespace
{
// The key: the marks' own address scrambled with this run's address-space layout. Bit 0 is set,
// and blocks are 16-aligned, so no mark is ever the cleared value 0.
uint64_t MakeKey(const void* owner)
{
    static const int s_LayoutAnchor = 0;
    uint64_t x = reinterpret_cast<uintptr_t>(owner) ^ (reinterpret_cast<uintptr_t>(&s_LayoutAnchor) << 17);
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
    HeapLock::AutoLock lock(m_Lock);
    if (add)
        m_Registry.Add(p);
    else
        m_Registry.Remove(p);
}

template <size_t Distance>
bool BlockOwnershipMarks<Distance>::IsInRegistry(const void* p) const
{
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
