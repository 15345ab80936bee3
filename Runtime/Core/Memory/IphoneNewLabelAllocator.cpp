#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include "Runtime/Core/Memory/ThreadBlockCache.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// The prefix before each block: the mark, then a word with the prefix's own length (low half) and,
// for a block from the thread's block cache, the length it was given (high half). The prefix is 16
// bytes, or the alignment when that is larger, so the block keeps its alignment.
constexpr size_t kMarkPrefix = 16;
constexpr size_t kPrefixWordDistance = 8;

uint64_t PrefixWord(const void* p)
{
    uint64_t word;
    std::memcpy(&word, static_cast<const unsigned char*>(p) - kPrefixWordDistance, sizeof(word));
    return word;
}

void SetPrefixWord(void* p, uint64_t prefix, uint64_t cachedLength)
{
    const uint64_t word = prefix | (cachedLength << 32);
    std::memcpy(static_cast<unsigned char*>(p) - kPrefixWordDistance, &word, sizeof(word));
}

size_t PrefixLength(size_t alignment)
{
    return alignment <= kMarkPrefix ? kMarkPrefix : alignment;
}

size_t PrefixOf(const void* p)
{
    return static_cast<size_t>(PrefixWord(p) & 0xFFFFFFFFu);
}

unsigned char* SystemBlockOf(void* p)
{
    return static_cast<unsigned char*>(p) - PrefixOf(p);
}

// cachedLength receives the length of a block from the thread's block cache, 0 for any other.
void* SystemAllocate(size_t size, size_t alignment, bool threadCache, size_t* cachedLength)
{
    *cachedLength = 0;
    const size_t prefix = PrefixLength(alignment);
    if (size > SIZE_MAX - prefix)
        return nullptr;
    // malloc already gives the alignment of max_align_t; posix_memalign only for stricter ones.
    void* block = nullptr;
    if (alignment > alignof(std::max_align_t))
    {
        if (posix_memalign(&block, alignment, size + prefix) != 0)
            block = nullptr;
    }
    else if (threadCache && size + prefix <= ThreadBlockCache::kLargestBlock)
    {
        block = ThreadBlockCache::Allocate(size + prefix, cachedLength);
    }
    else
    {
        block = std::malloc(size + prefix);
    }
    return block;
}
} // namespace

bool IphoneNewLabelAllocator::Owns(const void* p) const
{
    return m_Marks.IsMarked(p);
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name, bool threadCache)
    : BaseAllocator(name), m_ThreadCache(threadCache)
{
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    size_t cachedLength;
    unsigned char* block = static_cast<unsigned char*>(SystemAllocate(size, alignment, m_ThreadCache, &cachedLength));
    if (block == nullptr)
        return nullptr;
    const size_t prefix = PrefixLength(alignment);
    unsigned char* p = block + prefix;
    SetPrefixWord(p, prefix, cachedLength);
    m_Marks.Mark(p);
    return p;
}

// The mark goes first: once the memory is back, the system may hand the address to another thread.
void IphoneNewLabelAllocator::Release(void* p)
{
    const uint64_t word = PrefixWord(p);
    unsigned char* block = static_cast<unsigned char*>(p) - (word & 0xFFFFFFFFu);
    m_Marks.Unmark(p);
    if (const size_t cachedLength = static_cast<size_t>(word >> 32))
        ThreadBlockCache::Free(block, cachedLength);
    else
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
    const bool known = p != nullptr && m_Marks.IsMarked(p);
    if (alignment > 8 || !known || PrefixOf(p) != kMarkPrefix)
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
    m_Marks.Unmark(p);
    unsigned char* block = static_cast<unsigned char*>(
        size <= SIZE_MAX - kMarkPrefix ? std::realloc(SystemBlockOf(p), size + kMarkPrefix) : nullptr);
    if (block == nullptr)
    {
        m_Marks.Mark(p);
        return nullptr;
    }
    unsigned char* q = block + kMarkPrefix;
    SetPrefixWord(q, kMarkPrefix, 0);
    m_Marks.Mark(q);
    return q;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    if (m_Marks.IsMarked(p))
        Release(p);
    else
        std::free(p);
}

bool IphoneNewLabelAllocator::DeallocateIfOwned(void* p)
{
    if (!m_Marks.IsMarked(p))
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
