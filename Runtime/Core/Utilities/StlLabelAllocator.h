#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstddef>

// Standard-library allocator that serves a container from one memory label.
template <typename T, MemLabelIdentifier Label>
class StlLabelAllocator
{
public:
    typedef T value_type;

    template <typename U>
    struct rebind
    {
        typedef StlLabelAllocator<U, Label> other;
    };

    StlLabelAllocator() noexcept = default;
    template <typename U>
    StlLabelAllocator(const StlLabelAllocator<U, Label>&) noexcept
    {
    }

    T* allocate(size_t n) { return static_cast<T*>(AllocateWithLabel(n * sizeof(T), alignof(T), Label)); }
    void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, Label); }

    template <typename U>
    bool operator==(const StlLabelAllocator<U, Label>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const StlLabelAllocator<U, Label>&) const noexcept
    {
        return false;
    }
};
