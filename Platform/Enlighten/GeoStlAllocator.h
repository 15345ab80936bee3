/*
 * Hands raw, uninitialized storage from the kit's allocator to standard containers, and ends the
 * program when there is none.
 */
#pragma once

#include "Platform/Enlighten/GeoCore.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace Geo
{
// Standard containers of the kit take their memory from the kit's allocator.
template <class T>
struct GeoStlAllocator
{
    typedef T value_type;
    GeoStlAllocator() = default;
    template <class U>
    GeoStlAllocator(const GeoStlAllocator<U>&)
    {
    }
    T* allocate(size_t n)
    {
        void* p = GEO_ALLOC(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), "GeoStlAllocator");
        // A container uses the returned pointer without a null test, so failure cannot come back
        // as null.
        if (p == nullptr)
            std::abort();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { GEO_FREE(p, "GeoStlAllocator"); }
    template <class U>
    bool operator==(const GeoStlAllocator<U>&) const
    {
        // There is no state: memory taken by one instance may be freed by another.
        return true;
    }
    template <class U>
    bool operator!=(const GeoStlAllocator<U>&) const
    {
        return false;
    }
};
} // namespace Geo
