/*
 * Passes requests on to the engine's memory manager, giving the same stored label when a block is
 * taken and when it is freed.
 */
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace kinevra
{
namespace memory
{
void* KinevraAllocator::Allocate(size_t size, size_t align)
{
    return AllocateWithLabel(size, align, m_Label, kAllocateOptionsNone, __FILE__, __LINE__);
}

void KinevraAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, m_Label);
}
} // namespace memory
} // namespace kinevra
