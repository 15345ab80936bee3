#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstddef>
#include <new>
#include <utility>

// The engine's allocation entries. Every engine allocation names a memory label, which selects the
// allocator that serves it (see LabelledMemoryManager.h for the routing).

enum AllocateOptions : int
{
    kAllocateOptionsNone = 0,
    // A request that cannot be met gives null without the out-of-memory report.
    kAllocateOptionMayFail = 1 << 0,
};

void* AllocateWithLabel(size_t size, size_t alignment, MemLabelIdentifier label,
                        int options = kAllocateOptionsNone, const char* file = "", int line = 0);
void* ReallocateWithLabel(void* p, size_t size, size_t alignment, MemLabelIdentifier label,
                          int options = kAllocateOptionsNone, const char* file = "", int line = 0);
void FreeWithLabel(void* p, MemLabelIdentifier label);

// Early start-up on the main thread: creates the standard allocators and starts routing by label.
void InitializeMemoryManager();
// Last step of shutdown on the main thread: tears the allocators down; later requests use the
// fallback heap.
void ReleaseMemoryManager();

// Labelled object allocation, used before constructing engine objects.
void* operator new(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line);
void operator delete(void* p, MemLabelIdentifier label, size_t alignment, const char* file,
                     int line) noexcept;

#define PLIMO_NEW(Type, label) new (label, alignof(Type), "", 0) Type

template <typename T>
void DeleteWithLabel(T* object, MemLabelIdentifier label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(const_cast<void*>(static_cast<const void*>(object)), label);
}

#define PLIMO_DELETE(object, label) DeleteWithLabel(object, label)
