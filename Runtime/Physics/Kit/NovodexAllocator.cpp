/*
 * Serves the kit's allocations from the engine's memory manager; blocks are freed under the same
 * label they were allocated with.
 */
#include "Runtime/Physics/Kit/NovodexAllocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void* NovodexAllocator::allocate(size_t size, const char*, const char* file, int line)
{
    return AllocateWithLabel(size, 16, kMemPhysics, kAllocateOptionsNone, file, line);
}

void NovodexAllocator::deallocate(void* ptr)
{
    FreeWithLabel(ptr, kMemPhysics);
}

NovodexAllocator& GetNovodexAllocator()
{
    static NovodexAllocator allocator;
    return allocator;
}
