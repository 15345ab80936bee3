#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/BlockOwnershipMarks.h"

// The system heap as an engine allocator, serving global new/delete. The C library cannot tell its
// own blocks from foreign pointers safely, so each block starts with a small prefix holding an
// ownership mark (BlockOwnershipMarks): the test stays exact and takes no lock. Keeps no statistics.
// With the thread cache, small freed blocks wait in the freeing thread's block cache; without it
// every block goes straight back to the C library, as the sanitizer builds need.
class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name, bool threadCache = false);
    ~IphoneNewLabelAllocator() override = default;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool DeallocateIfOwned(void* p) override;
    bool Owns(const void* p) const override;
    size_t GetBlockSize(const void* p) const override;

private:
    void Release(void* p);

    // The prefix: the mark, then a word with the prefix's length.
    static constexpr size_t kMarkDistance = 16;
    BlockOwnershipMarks<kMarkDistance> m_Marks;
    bool m_ThreadCache;
};
