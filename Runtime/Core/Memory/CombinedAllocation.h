#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

// Lays out several arrays inside one block, so that one allocation and one free serve a whole
// structure. Add the arrays, then Commit: it allocates the block and fills in every array pointer,
// either a pointer variable or a pointer field inside an earlier array of the same block.
class CombinedAllocationLayout
{
public:
    struct Entry
    {
        int parent;
        uint64_t offset;
        uint64_t byteSize;
        // Parent -1: the address of the pointer variable; else the pointer's offset in the parent.
        uintptr_t slot;
    };

    // Returns the entry's index, or -1 when the layout is full or the request is malformed (the
    // layout then refuses to commit). The alignment is a power of two.
    int Add(uintptr_t slot, int parent, size_t count, size_t elementSize, size_t alignment);

    template <typename T>
    int Add(T** pointer, size_t count, size_t alignment = alignof(T))
    {
        return Add(reinterpret_cast<uintptr_t>(pointer), -1, count, sizeof(T), alignment);
    }

    // An array whose address goes into a pointer field at offsetInParent inside entry parent.
    template <typename T>
    int AddChild(int parent, size_t offsetInParent, size_t count, size_t alignment = alignof(T))
    {
        return Add(static_cast<uintptr_t>(offsetInParent), parent, count, sizeof(T), alignment);
    }

    void AlignTo64();

    // One block of the total size with the combined alignment; the caller frees it with the same
    // label. Null when the allocation fails or an Add was refused.
    void* Commit(MemLabelIdentifier label);

    uint64_t GetTotalSize() const { return m_TotalSize; }
    uint64_t GetEntryCount() const { return m_EntryCount; }
    uint64_t GetBlockAlignment() const { return m_BlockAlignment; }
    const Entry& GetEntry(int index) const { return m_Entries[index]; }

protected:
    CombinedAllocationLayout(Entry* entries, size_t capacity) : m_Entries(entries), m_Capacity(capacity) {}
    CombinedAllocationLayout(const CombinedAllocationLayout&) = delete;
    CombinedAllocationLayout& operator=(const CombinedAllocationLayout&) = delete;

private:
    uint64_t m_TotalSize = 0;
    uint64_t m_EntryCount = 0;
    uint64_t m_BlockAlignment = 4;
    Entry* m_Entries;
    size_t m_Capacity;
    bool m_Refused = false;
};

// The layout with room for kMaxEntries arrays.
template <size_t kMaxEntries>
class CombinedAllocation : public CombinedAllocationLayout
{
public:
    CombinedAllocation() : CombinedAllocationLayout(m_Storage, kMaxEntries) {}

private:
    Entry m_Storage[kMaxEntries];
};
