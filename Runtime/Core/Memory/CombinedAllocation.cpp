/*
 * Turns array requests into offsets within one block, then allocates it and writes the array
 * addresses. Add and AlignTo64 only advance the running size, so no address exists before Commit.
 * One refused request makes Commit return null.
 */
#include "Runtime/Core/Memory/CombinedAllocation.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

namespace
{
// Needs a power of two: 13 rounded to 8 is 20 with its low three bits cleared, 16.
inline uint64_t RoundUpLayout(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

int CombinedAllocationLayout::Add(uintptr_t slot, int parent, size_t count, size_t elementSize,
                                  size_t alignment)
{
    uint64_t byteSize = 0;
    // A parent must be an entry added earlier, and the whole pointer field must fit inside its
    // array.
    const bool malformed = alignment == 0 || (alignment & (alignment - 1)) != 0 ||
                           __builtin_mul_overflow(count, elementSize, &byteSize) ||
                           (parent >= 0 && (static_cast<uint64_t>(parent) >= m_EntryCount ||
                                            slot + sizeof(void*) > m_Entries[parent].byteSize)) ||
                           parent < -1;
    if (malformed || m_EntryCount >= m_Capacity)
    {
        LogMessage(malformed ? "CombinedAllocation: invalid array request"
                             : "CombinedAllocation: too many arrays",
                   0, "", 0, kLogModeError, 0);
        m_Refused = true;
        return -1;
    }
    const uint64_t offset = RoundUpLayout(m_TotalSize, alignment);
    m_Entries[m_EntryCount] = {parent, offset, byteSize, slot};
    m_TotalSize = offset + byteSize;
    // Yields the larger of two powers of two: 4 and 16 give (3 | 15) + 1 = 16.
    m_BlockAlignment = ((m_BlockAlignment - 1) | (alignment - 1)) + 1;
    return static_cast<int>(m_EntryCount++);
}

// Pads the end, so the next array starts on a 64-byte offset, or the block's size becomes a
// multiple of 64.
void CombinedAllocationLayout::AlignTo64()
{
    m_TotalSize = RoundUpLayout(m_TotalSize, 64);
    if (m_BlockAlignment < 64)
        m_BlockAlignment = 64;
}

void* CombinedAllocationLayout::Commit(MemLabelIdentifier label)
{
    if (m_Refused)
        return nullptr;
    char* block =
        static_cast<char*>(AllocateWithLabel(m_TotalSize, m_BlockAlignment, label, kAllocateOptionsNone));
    if (block == nullptr)
        return nullptr;
    for (uint64_t i = 0; i < m_EntryCount; ++i)
    {
        const Entry& entry = m_Entries[i];
        char* address = block + entry.offset;
        // With no parent, the slot is the address of the caller's variable, which must still exist
        // at this point.
        void* target = entry.parent < 0 ? reinterpret_cast<void*>(entry.slot)
                                        : block + m_Entries[entry.parent].offset + entry.slot;
        std::memcpy(target, &address, sizeof(address));
    }
    return block;
}
