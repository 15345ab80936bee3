#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Indices with an 8-bit version in the handle's top byte, so that a handle kept after its slot was
// freed and reused is recognised as stale. A slot holds its own index while allocated and the next free
// index while free; slot 0 is reserved and never handed out, so handle 0 is never valid.
class VersionedSlotAllocator
{
public:
    enum : uint32_t
    {
        kIndexMask = 0x00FFFFFF,
        kVersionShift = 24,
        kInvalidHandle = 0,
    };

    explicit VersionedSlotAllocator(MemLabelIdentifier label);

    // kInvalidHandle once all 2^24 - 1 indices are in use.
    uint32_t AllocateHandle();
    uint32_t AllocateIndex() { return AllocateHandle() & kIndexMask; }
    // Takes a handle or a bare index; a slot that is not allocated is left alone.
    void Free(uint32_t handleOrIndex);
    bool IsValid(uint32_t handle) const;
    void FreeAll();
    void Destroy();

    size_t GetSlotCount() const { return m_Slots.size(); }

private:
    void Reset();

    dynamic_array<uint32_t> m_Slots;
    int32_t m_FreeHead;
};
