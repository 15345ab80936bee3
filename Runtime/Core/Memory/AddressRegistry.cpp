/*
 * Keeps an exact set of 16-byte-aligned addresses as bitmaps at the bottom of a sparse tree. Add,
 * Remove and Contains split an address the same way, find its window by linear search and walk
 * down from the root. Add creates the tables it misses, while Remove frees the ones it empties
 * from the leaf upwards. The counts in the tables drive that clean-up, so they must change
 * together with the entries and bits they count.
 */
#include "Runtime/Core/Memory/AddressRegistry.h"

#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <cstring>

// Table levels inside a window: root by address bits 25-31, second by 18-24, third by 13-17, and a
// leaf bitmap whose word is picked by bits 9-12 and bit by bits 4-8.
struct LeafTable
{
    // 16 words of 32 bits at 16 bytes a bit, so one leaf covers 8 KiB of addresses.
    uint32_t words[16];
    // The number of set bits; Remove frees the leaf when it reaches 0.
    uint64_t count;
};

struct ThirdTable
{
    LeafTable* entries[32];
    uint64_t count;
};

struct SecondTable
{
    ThirdTable* entries[128];
    uint64_t count;
};

struct RootTable
{
    SecondTable* entries[128];
    uint64_t count;
};

namespace
{
struct AddressPath
{
    uint32_t upper;
    unsigned root, second, third, word, bit;
};

// Drops the low four bits, so all addresses within a granule give the same path. For example,
// 0x100002030 gives upper 1, root 0, second 0, third 1, word 0 and bit 3.
AddressPath Decompose(const void* p)
{
    const uint64_t a = reinterpret_cast<uintptr_t>(p);
    return {static_cast<uint32_t>(a >> 32),         static_cast<unsigned>((a >> 25) & 127),
            static_cast<unsigned>((a >> 18) & 127), static_cast<unsigned>((a >> 13) & 31),
            static_cast<unsigned>((a >> 9) & 15),   static_cast<unsigned>((a >> 4) & 31)};
}
} // namespace

// Frees children before their parent, because the parent's entries hold the only pointers to them.
AddressRegistry::~AddressRegistry()
{
    for (int w = 0; w < m_WindowCount; ++w)
    {
        RootTable* root = m_Windows[w].root;
        for (SecondTable* second : root->entries)
        {
            if (second == nullptr)
                continue;
            for (ThirdTable* third : second->entries)
            {
                if (third == nullptr)
                    continue;
                for (LeafTable* leaf : third->entries)
                    LowLevelAllocator::Free(leaf);
                LowLevelAllocator::Free(third);
            }
            LowLevelAllocator::Free(second);
        }
        LowLevelAllocator::Free(root);
    }
    LowLevelAllocator::Free(m_Windows);
}

// Tables must start zeroed: null entries and a zero count are what mark them as empty.
void* AddressRegistry::AllocateTable(size_t bytes)
{
    void* table = LowLevelAllocator::Calloc(1, bytes);
    if (table != nullptr)
        m_OverheadBytes += bytes;
    return table;
}

// The size must equal the one passed to AllocateTable, or the overhead total drifts.
void AddressRegistry::FreeTable(void* table, size_t bytes)
{
    LowLevelAllocator::Free(table);
    m_OverheadBytes -= bytes;
}

AddressRegistry::Window* AddressRegistry::FindWindow(uint32_t upperBits) const
{
    for (int w = 0; w < m_WindowCount; ++w)
        if (m_Windows[w].upperBits == upperBits)
            return &m_Windows[w];
    return nullptr;
}

// May move the window list, so a Window pointer obtained earlier is not valid after this call.
AddressRegistry::Window* AddressRegistry::AddWindow(uint32_t upperBits)
{
    if (m_WindowCount == m_WindowCapacity)
    {
        // Capacity runs 8, 16, 32 and so on; the overhead grows by the difference only, as the old
        // list is freed.
        const int capacity = m_WindowCapacity == 0 ? 8 : m_WindowCapacity * 2;
        Window* windows = static_cast<Window*>(LowLevelAllocator::Malloc(capacity * sizeof(Window)));
        if (windows == nullptr)
            return nullptr;
        if (m_WindowCount > 0)
            std::memcpy(windows, m_Windows, m_WindowCount * sizeof(Window));
        LowLevelAllocator::Free(m_Windows);
        m_OverheadBytes += (capacity - m_WindowCapacity) * sizeof(Window);
        m_Windows = windows;
        m_WindowCapacity = capacity;
    }
    RootTable* root = static_cast<RootTable*>(AllocateTable(sizeof(RootTable)));
    if (root == nullptr)
        return nullptr;
    // The window is counted only now that it has a root, so the other methods can use root without
    // a null test.
    m_Windows[m_WindowCount] = {upperBits, root};
    return &m_Windows[m_WindowCount++];
}

// Fills the hole with the last window, so the order of the list is not kept and pointers to either
// entry must not be used afterwards. The list itself is freed with its last window.
void AddressRegistry::RemoveWindow(Window* window)
{
    FreeTable(window->root, sizeof(RootTable));
    *window = m_Windows[--m_WindowCount];
    if (m_WindowCount == 0)
    {
        LowLevelAllocator::Free(m_Windows);
        m_OverheadBytes -= m_WindowCapacity * sizeof(Window);
        m_Windows = nullptr;
        m_WindowCapacity = 0;
    }
}

bool AddressRegistry::Add(const void* p)
{
    const AddressPath path = Decompose(p);
    Window* window = FindWindow(path.upper);
    if (window == nullptr && (window = AddWindow(path.upper)) == nullptr)
        return false;

    RootTable* root = window->root;
    // A reference to the slot itself, so assigning the new table also links it into its parent;
    // the levels below do the same.
    SecondTable*& second = root->entries[path.root];
    if (second == nullptr)
    {
        if ((second = static_cast<SecondTable*>(AllocateTable(sizeof(SecondTable)))) == nullptr)
            return false;
        root->count++;
    }
    ThirdTable*& third = second->entries[path.second];
    if (third == nullptr)
    {
        if ((third = static_cast<ThirdTable*>(AllocateTable(sizeof(ThirdTable)))) == nullptr)
            return false;
        second->count++;
    }
    LeafTable*& leaf = third->entries[path.third];
    if (leaf == nullptr)
    {
        if ((leaf = static_cast<LeafTable*>(AllocateTable(sizeof(LeafTable)))) == nullptr)
            return false;
        third->count++;
    }
    const uint32_t mask = 1u << path.bit;
    // Adding a recorded address again changes nothing, which keeps the count equal to the set
    // bits; a single Remove then clears it.
    if ((leaf->words[path.word] & mask) == 0)
    {
        leaf->words[path.word] |= mask;
        leaf->count++;
    }
    return true;
}

bool AddressRegistry::Remove(const void* p)
{
    // Without this test 0x1008 would clear the record of a block at 0x1000, as both take the same
    // path.
    if ((reinterpret_cast<uintptr_t>(p) & 15) != 0)
        return false;
    const AddressPath path = Decompose(p);
    Window* window = FindWindow(path.upper);
    if (window == nullptr)
        return false;
    RootTable* root = window->root;
    SecondTable* second = root->entries[path.root];
    if (second == nullptr)
        return false;
    ThirdTable* third = second->entries[path.second];
    if (third == nullptr)
        return false;
    LeafTable* leaf = third->entries[path.third];
    const uint32_t mask = 1u << path.bit;
    if (leaf == nullptr || (leaf->words[path.word] & mask) == 0)
        return false;

    leaf->words[path.word] &= ~mask;
    // From here the walk goes back up and stops at the first table that still holds something.
    // Each emptied table is freed and its slot in the parent cleared, so later walks see null
    // there and not a dangling pointer.
    if (--leaf->count != 0)
        return true;
    FreeTable(leaf, sizeof(LeafTable));
    third->entries[path.third] = nullptr;
    if (--third->count != 0)
        return true;
    FreeTable(third, sizeof(ThirdTable));
    second->entries[path.second] = nullptr;
    if (--second->count != 0)
        return true;
    FreeTable(second, sizeof(SecondTable));
    root->entries[path.root] = nullptr;
    if (--root->count != 0)
        return true;
    // The root has no entries left, so its window goes too.
    RemoveWindow(window);
    return true;
}

// Creates nothing on the way down: a null at any level means that the whole span below it holds no
// block, 8 KiB for a missing leaf and 256 KiB for a missing third table.
bool AddressRegistry::Contains(const void* p) const
{
    // Blocks start on the granule; anything else is inside some block, never its start.
    if ((reinterpret_cast<uintptr_t>(p) & 15) != 0)
        return false;
    const AddressPath path = Decompose(p);
    const Window* window = FindWindow(path.upper);
    if (window == nullptr)
        return false;
    const SecondTable* second = window->root->entries[path.root];
    if (second == nullptr)
        return false;
    const ThirdTable* third = second->entries[path.second];
    if (third == nullptr)
        return false;
    const LeafTable* leaf = third->entries[path.third];
    return leaf != nullptr && (leaf->words[path.word] & (1u << path.bit)) != 0;
}
