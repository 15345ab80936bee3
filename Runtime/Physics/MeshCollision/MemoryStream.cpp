/*
 * Implements a growing byte buffer that serves as both sink and source: write appends at the end,
 * read copies from a separate position that starts at the front. Growing moves the bytes to a new
 * block, so a pointer from GetData holds only until the next write.
 */
#include "Runtime/Physics/MeshCollision/MemoryStream.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

MemoryStream::MemoryStream(MemLabelIdentifier label)
    : m_OwnsBuffer(true), m_Label(label), m_ReadPosition(0), m_Written(0), m_Capacity(0), m_Buffer(nullptr)
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        FreeWithLabel(m_Buffer, m_Label);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    // Leaving early keeps an empty write from allocating a block.
    if (count == 0)
        return 0;
    // The first non-empty write lands here because the capacity is 0. The sum is taken in 64 bits
    // so that it cannot wrap.
    if (uint64_t(m_Written) + count >= m_Capacity)
    {
        // Growth is at least count, so the new block fits the write. With 100 bytes in a 4096-byte
        // block, a write of 5000 grows it by 10000 to 14096.
        const uint64_t growth = count <= 4096 ? 4096 : 2ull * count;
        const uint64_t capacity = m_Capacity + growth;
        if (capacity > UINT32_MAX)
            return 0;
        uint8_t* buffer = static_cast<uint8_t*>(AllocateWithLabel(size_t(capacity), 16, m_Label, kAllocateOptionMayFail, __FILE__, __LINE__));
        // No member has changed yet, so a failed write leaves the earlier bytes readable.
        if (buffer == nullptr)
            return 0;
        if (m_Written > 0)
            std::memcpy(buffer, m_Buffer, m_Written);
        if (m_Buffer != nullptr)
            FreeWithLabel(m_Buffer, m_Label);
        m_Buffer = buffer;
        m_Capacity = uint32_t(capacity);
    }
    std::memcpy(m_Buffer + m_Written, source, count);
    m_Written += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // The read position stays at or below the written size, so this unsigned difference cannot
    // wrap; at the end n is 0 and the copy is skipped.
    const uint32_t n = std::min(count, m_Written - m_ReadPosition);
    if (n > 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}
