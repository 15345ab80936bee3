/*
 * Hands out versioned handles from one array that also stores its own free list, linked through
 * the low 24 bits of the free slots. m_FreeHead is the next slot to use: when it equals the array
 * size the array grows, and the -1 left by Destroy makes the next allocation start over through
 * Reset.
 */
#include "Runtime/Core/Containers/VersionedSlotAllocator.h"

VersionedSlotAllocator::VersionedSlotAllocator(MemLabelIdentifier label) : m_Slots(label), m_FreeHead(1)
{
    Reset();
}

void VersionedSlotAllocator::Reset()
{
    m_Slots.clear();
    m_Slots.push_back(kIndexMask);
    m_FreeHead = 1;
}

uint32_t VersionedSlotAllocator::AllocateHandle()
{
    if (m_FreeHead < 0)
        Reset();
    const uint32_t head = static_cast<uint32_t>(m_FreeHead);
    if (head == m_Slots.size())
    {
        if (head >= kIndexMask)
            return kInvalidHandle;
        // The new slot links to the index after it, so taking it moves the head to the new end of
        // the array.
        m_Slots.push_back(head + 1);
    }
    const uint32_t slot = m_Slots[head];
    m_FreeHead = static_cast<int32_t>(slot & kIndexMask);
    // Slot 1 first gives 0x01000001; freed and taken again, it gives 0x02000001. The version wraps
    // from 255 to 0.
    const uint32_t version = ((slot >> kVersionShift) + 1) & 0xFF;
    const uint32_t handle = head | (version << kVersionShift);
    m_Slots[head] = handle;
    return handle;
}

void VersionedSlotAllocator::Free(uint32_t handleOrIndex)
{
    const uint32_t index = handleOrIndex & kIndexMask;
    // An allocated slot holds its own index and a free one never does, so a second free cannot
    // link a slot into the list twice.
    if (index == 0 || index >= m_Slots.size() || (m_Slots[index] & kIndexMask) != index)
        return;
    m_Slots[index] = static_cast<uint32_t>(m_FreeHead) | (m_Slots[index] & ~kIndexMask);
    m_FreeHead = static_cast<int32_t>(index);
}

bool VersionedSlotAllocator::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index != 0 && index < m_Slots.size() && m_Slots[index] == handle;
}

void VersionedSlotAllocator::FreeAll()
{
    for (uint32_t index = 1; index < m_Slots.size(); ++index)
        Free(index);
}

void VersionedSlotAllocator::Destroy()
{
    m_Slots.clear_dealloc();
    m_FreeHead = -1;
}
