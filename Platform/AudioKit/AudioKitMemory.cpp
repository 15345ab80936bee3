/*
 * Sends the kit's memory requests through one shared table of three callbacks, which starts out on
 * malloc, realloc and free. Memory_Initialize replaces the table; the Kit functions screen sizes
 * and null pointers, then call through it. The table has no lock, and a block must be freed by the
 * set that made it, so callbacks belong in place before the first allocation.
 */
#include "Platform/AudioKit/AudioKitMemory.h"
#include "Platform/AudioKit/AudioKit.h"

#include <atomic>
#include <cstdlib>

namespace audiokit
{
namespace
{
void* HeapAlloc(unsigned size, unsigned)
{
    return std::malloc(size);
}
void* HeapRealloc(void* pointer, unsigned size, unsigned)
{
    return std::realloc(pointer, size);
}
void HeapFree(void* pointer, unsigned)
{
    std::free(pointer);
}

struct MemoryCallbacks
{
    MemoryAllocCallback alloc = &HeapAlloc;
    MemoryReallocCallback realloc = &HeapRealloc;
    MemoryFreeCallback free = &HeapFree;
};
MemoryCallbacks s_Memory;
} // namespace

Result Memory_Initialize(void* pool, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free)
{
    if (pool != nullptr || poolLength != 0)
        return kErrInvalidParam;
    // The callbacks come as a full set or not at all, since a block from one allocator cannot go
    // to another's free.
    if ((alloc == nullptr) != (free == nullptr) || (alloc == nullptr) != (realloc == nullptr))
        return kErrInvalidParam;
    s_Memory.alloc = alloc != nullptr ? alloc : &HeapAlloc;
    s_Memory.realloc = realloc != nullptr ? realloc : &HeapRealloc;
    s_Memory.free = free != nullptr ? free : &HeapFree;
    return kOK;
}

void* KitAlloc(size_t size, unsigned type)
{
    // The callbacks take 32-bit sizes: 0x100000010 would otherwise shrink to a request for 16
    // bytes.
    if (size == 0 || size > 0xFFFFFFFFu)
        return nullptr;
    return s_Memory.alloc(static_cast<unsigned>(size), type);
}

void* KitRealloc(void* pointer, size_t size, unsigned type)
{
    if (size == 0 || size > 0xFFFFFFFFu)
        return nullptr;
    if (pointer == nullptr)
        return s_Memory.alloc(static_cast<unsigned>(size), type);
    return s_Memory.realloc(pointer, static_cast<unsigned>(size), type);
}

void KitFree(void* pointer, unsigned type)
{
    if (pointer != nullptr)
        s_Memory.free(pointer, type);
}
} // namespace audiokit
