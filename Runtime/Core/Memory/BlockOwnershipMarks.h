#pragma once

#include "Runtime/Core/Memory/AddressRegistry.h"
#include "Runtime/Core/Memory/HeapLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Exact ownership of a heap's blocks without a lock on the common path. Each block carries a mark
// at a fixed distance before it: its own address mixed with the heap's key, so a copy of another
// block's mark never matches, and the heap clears the mark before the memory goes back. Pointers are
// only read on the page they point into: the few blocks whose mark would lie on the page before
// them are kept in a short lock-free list here and, once that is full, in an address registry under
// the lock. The list spares a heap whose page-start block is freed and made again (the thread block
// cache hands the same block back) the lock and the making and freeing of registry tables on every
// pair; the registry still holds nothing once its blocks are gone. A block is marked once and
// unmarked once (reallocation unmarks before it marks again), and only the thread freeing a block
// clears its entry. Distance: how far before a block its mark sits.
template <size_t Distance>
class BlockOwnershipMarks
{
public:
    BlockOwnershipMarks();

    BlockOwnershipMarks(const BlockOwnershipMarks&) = delete;
    BlockOwnershipMarks& operator=(const BlockOwnershipMarks&) = delete;

    void Mark(void* p)
    {
        Store(p, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) ^ m_Key);
        if (__builtin_expect(MarkIsOnPageBefore(p), 0))
            UpdateRegistry(p, true);
    }

    void Unmark(void* p)
    {
        Store(p, 0);
        if (__builtin_expect(MarkIsOnPageBefore(p), 0))
            UpdateRegistry(p, false);
    }

    bool IsMarked(const void* p) const
    {
        // Blocks are 16-aligned; anything else is inside some block, never its start.
        if ((reinterpret_cast<uintptr_t>(p) & 15) != 0 || reinterpret_cast<uintptr_t>(p) < kPageSize)
            return false;
        if (__builtin_expect(MarkIsOnPageBefore(p), 0))
            return IsInRegistry(p);
        return Load(p) == (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) ^ m_Key);
    }

    // Bytes held by the registry's tables.
    size_t GetRegistryBytes() const;

private:
    // The smallest page the system uses: a mark on the same 4 KiB as its block is always readable.
    static constexpr uintptr_t kPageSize = 4096;

    bool MarkIsOnPageBefore(const void* p) const
    {
        return (reinterpret_cast<uintptr_t>(p) & (kPageSize - 1)) < Distance;
    }

    void Store(void* p, uint64_t mark) const
    {
        std::memcpy(static_cast<unsigned char*>(p) - Distance, &mark, sizeof(mark));
    }

    // Reading before a foreign block is the point, so the sanitizers leave this load alone; it is a
    // plain load because memcpy would be an instrumented call.
    __attribute__((no_sanitize("address", "thread"))) uint64_t Load(const void* p) const
    {
        typedef uint64_t __attribute__((may_alias)) Word;
        return *reinterpret_cast<const Word*>(static_cast<const unsigned char*>(p) - Distance);
    }

    void UpdateRegistry(void* p, bool add);
    bool IsInRegistry(const void* p) const;

    static constexpr int kListedBlocks = 16;

    uint64_t m_Key;
    // Page-start blocks recorded without the registry; 0 marks a free entry (no block starts at 0).
    std::atomic<uintptr_t> m_ListedBlocks[kListedBlocks] = {};
    // Blocks in the registry: while none are, a look-up ends with the list.
    std::atomic<int> m_RegisteredBlocks{0};
    mutable HeapLock m_Lock;
    AddressRegistry m_Registry;
};
