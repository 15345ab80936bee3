#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>

namespace stl_allocator_detail
{
// A standard container cannot take a null block, so a request whose byte size cannot be represented
// ends the process with a logged message.
[[noreturn]] void ReportSizeOverflow(size_t count, size_t elementSize, MemLabelIdentifier label);
} // namespace stl_allocator_detail

// The allocator of the engine's standard containers: every block comes from the memory manager under a
// fixed label and alignment.
template <typename T, MemLabelIdentifier Label = kMemSTL, size_t Align = 16>
class stl_allocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    static constexpr MemLabelIdentifier kLabel = Label;
    static constexpr size_t kAlignment = Align < alignof(T) ? alignof(T) : Align;

    // Spelled out: the label and alignment are not type parameters the standard rebind can carry.
    template <typename U>
    struct rebind
    {
        typedef stl_allocator<U, Label, Align> other;
    };

    stl_allocator() noexcept = default;
    template <typename U>
    stl_allocator(const stl_allocator<U, Label, Align>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > max_size())
            stl_allocator_detail::ReportSizeOverflow(count, sizeof(T), Label);
        return static_cast<T*>(AllocateWithLabel(count * sizeof(T), kAlignment, Label, kAllocateOptionsNone));
    }
    void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, Label); }

    size_t max_size() const noexcept { return (SIZE_MAX >> 1) / sizeof(T); }

    template <typename U>
    bool operator==(const stl_allocator<U, Label, Align>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const stl_allocator<U, Label, Align>&) const noexcept
    {
        return false;
    }
};
