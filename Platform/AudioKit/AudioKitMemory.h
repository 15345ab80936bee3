#pragma once

#include <cstddef>
#include <new>

// Every allocation of the kit goes through the callbacks the engine installed with Memory_Initialize.
namespace audiokit
{
void* KitAlloc(size_t size, unsigned type);
void* KitRealloc(void* pointer, size_t size, unsigned type);
void KitFree(void* pointer, unsigned type);

template <class T, class... Arguments>
T* KitNew(unsigned type, Arguments&&... arguments)
{
    void* memory = KitAlloc(sizeof(T), type);
    return memory != nullptr ? new (memory) T(static_cast<Arguments&&>(arguments)...) : nullptr;
}
template <class T>
void KitDelete(T* object, unsigned type)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object, type);
}
} // namespace audiokit
