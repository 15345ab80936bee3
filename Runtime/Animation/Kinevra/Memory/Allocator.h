#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

namespace kinevra
{
namespace memory
{
// Where the animation core's records come from: code that builds a record gets one of these and never
// knows which heap or block serves it.
class Allocator
{
public:
    virtual void* Allocate(size_t size, size_t align) = 0;
    // Null is allowed.
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~Allocator() = default;
};

// Engine memory under one label; owns nothing, so copies are free.
class KinevraAllocator final : public Allocator
{
public:
    explicit KinevraAllocator(MemLabelIdentifier label) : m_Label(label) {}
    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void* pointer) override;
    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
};

// Bump allocation inside a block its creator owns; pieces come back only when that block is freed.
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* base, size_t size)
        : m_Cursor(reinterpret_cast<uintptr_t>(base)), m_Base(reinterpret_cast<uintptr_t>(base)), m_Size(size)
    {
    }
    void* Allocate(size_t size, size_t align) override
    {
        const uintptr_t aligned = (m_Cursor + align - 1) & ~static_cast<uintptr_t>(align - 1);
        // Compare lengths, not end addresses: a huge size must not wrap around.
        const uintptr_t end = m_Base + m_Size;
        if (aligned < m_Cursor || aligned > end || size > end - aligned)
            return nullptr;
        m_Cursor = aligned + size;
        return reinterpret_cast<void*>(aligned);
    }
    void Deallocate(void*) override {}
    uintptr_t GetCursor() const { return m_Cursor; }

private:
    uintptr_t m_Cursor;
    uintptr_t m_Base;
    size_t m_Size;
};
} // namespace memory
} // namespace kinevra
