#pragma once

#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

#include <cstddef>

// Passes allocations on and adds up the bytes the records take laid end to end, as one blob of them
// would: the stored size of an animation constant the data writer builds.
class MeasuringAllocator final : public kinevra::memory::Allocator
{
public:
    explicit MeasuringAllocator(kinevra::memory::Allocator& inner) : m_Inner(inner) {}
    void* Allocate(size_t size, size_t align) override
    {
        m_Size = (m_Size + align - 1) / align * align + size;
        return m_Inner.Allocate(size, align);
    }
    void Deallocate(void* pointer) override { m_Inner.Deallocate(pointer); }
    size_t Size() const { return m_Size; }

private:
    kinevra::memory::Allocator& m_Inner;
    size_t m_Size = 0;
};
