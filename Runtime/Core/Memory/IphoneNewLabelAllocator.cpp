#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include "Runtime/Core/Memory/HeapBlockTag.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// The prefix before each block: the mark, then the prefix's own length. It is 16 bytes, or the
// alignment when that is larger, so the block keeps its alignment.
constexpr size_t kMarkDistance = 16;
constexpr size_t kPrefixLengthDistance = 8;
constexpr uintptr_t kLowestBlockAddress = 4096;

size_t PrefixLength(size_t alignment)
{
    return alignment <= kMarkDistance ? kMarkDistance : alignment;
}

size_t PrefixOf(const void* p)
{
    uint64_t length;
    std::memcpy(&length, static_cast<const unsigned char*>(p) - kPrefixLengthDistance, sizeof(length));
    return static_cast<size_t>(length);
}

unsigned char* SystemBlockOf(void* p)
{
    return static_cast<unsigned char*>(p) - PrefixOf(p);
}

void* SystemAllocate(size_t size, size_t alignment)
{
    const size_t prefix = PrefixLength(alignment);
    if (size > SIZE_MAX - prefix)
        return nullptr;
    // malloc already gives the alignment of max_align_t; posix_memalign only for stricter ones.
    void* block = nullptr;
    if (alignment <= alignof(std::max_align_t))
        block = std::malloc(size + prefix);
    else if (posix_memalign(&block, alignment, size + prefix) != 0)
        block = nullptr;
    return block;
}
} // namespace

inline bool IphoneNewLabelAllocator::IsMarked(const void* p) const
{
    // Every block is 16-aligned and has the prefix before it.
    if ((reinterpret_cast<uintptr_t>(p) & 15) != 0 || reinterpret_cast<uintptr_t>(p) < kLowestBlockAddress)
        return false;
    return HeapBlockTag::Matches(p, kMarkDistance, m_MarkKey);
}

bool IphoneNewLabelAllocator::Owns(const void* p) const
{
    return IsMarked(p);
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name), m_MarkKey(HeapBlockTag::MakeKey(this))
{
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    unsigned char* block = static_cast<unsigned char*>(SystemAllocate(size, alignment));
    if (block == nullptr)
        return nullptr;
    const uint64_t prefix = PrefixLength(alignment);
    unsigned char* p = block + prefix;
    std::memcpy(p - kPrefixLengthDistance, &prefix, sizeof(prefix));
    HeapBlockTag::Write(p, kMarkDistance, m_MarkKey);
    return p;
}

// The mark goes first: once the memory is back, the system may hand the address to another thread.
void IphoneNewLabelAllocator::Release(void* p)
{
    unsigned char* block = SystemBlockOf(p);
    HeapBlockTag::Clear(p, kMarkDistance);
    std::free(block);
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    // A pointer the system heap does not know is neither copied nor freed.
    const bool known = p != nullptr && IsMarked(p);
    if (alignment > 8 || !known || PrefixOf(p) != kMarkDistance)
    {
        void* q = Allocate(size, alignment);
        if (q == nullptr)
            return nullptr;
        if (known)
        {
            const size_t oldSize = GetBlockSize(p);
            std::memcpy(q, p, oldSize < size ? oldSize : size);
            Release(p);
        }
        return q;
    }

    // A block with the 16-byte prefix moves whole with realloc.
    HeapBlockTag::Clear(p, kMarkDistance);
    unsigned char* block = static_cast<unsigned char*>(
        size <= SIZE_MAX - kMarkDistance ? std::realloc(SystemBlockOf(p), size + kMarkDistance) : nullptr);
    if (block == nullptr)
    {
        HeapBlockTag::Write(p, kMarkDistance, m_MarkKey);
        return nullptr;
    }
    unsigned char* q = block + kMarkDistance;
    HeapBlockTag::Write(q, kMarkDistance, m_MarkKey);
    return q;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    if (IsMarked(p))
        Release(p);
    else
        std::free(p);
}

bool IphoneNewLabelAllocator::DeallocateIfOwned(void* p)
{
    if (!IsMarked(p))
        return false;
    Release(p);
    return true;
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* p) const
{
    if (p == nullptr)
        return 0;
    unsigned char* block = SystemBlockOf(const_cast<void*>(p));
    return malloc_usable_size(block) - PrefixOf(p);
}
