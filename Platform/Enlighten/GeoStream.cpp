/*
 * Implements position arithmetic common to input streams, and a memory stream that either reads a
 * caller's bytes in place or owns a buffer that grows on writing. m_Owned tells the two apart: it
 * stays null over foreign bytes, and only what it points to is freed. Reads and writes share one
 * position, and a failure recorded in m_Ok stays, as nothing here sets it back.
 */
#include "Platform/Enlighten/GeoStream.h"

#include "Platform/Enlighten/GeoCore.h"

#include <cstring>

namespace Geo
{
bool IGeoInputStream::Skip(uint64_t bytes)
{
    const uint64_t position = GetPosition();
    if (position + bytes < position)
        return false;
    return SetPosition(position + bytes);
}

bool HasBytesAhead(IGeoInputStream& stream, uint64_t bytes)
{
    if (bytes == 0)
        return true;
    const uint64_t position = stream.GetPosition();
    if (position + bytes < position)
        return false;
    uint8_t last = 0;
    // A seek alone proves nothing, since GeoMemoryStream accepts a position past its end; reading
    // the last byte does. For 24 bytes at position 48, byte 71 is read.
    const bool there = stream.SetPosition(position + bytes - 1) && stream.Read(&last, 1, 1) == 1;
    stream.SetPosition(position);
    return there;
}

GeoMemoryStream::GeoMemoryStream(const void* bytes, size_t size)
    : m_Data(static_cast<const uint8_t*>(bytes)), m_Size(size), m_Capacity(size)
{
}

GeoMemoryStream::~GeoMemoryStream()
{
    GEO_FREE(m_Owned, "GeoMemoryStream");
}

size_t GeoMemoryStream::Read(void* destination, size_t elementSize, size_t count)
{
    const size_t total = elementSize * count;
    // Division undoes the product, so a product that wrapped is refused rather than read short.
    if (total == 0 || (elementSize != 0 && total / elementSize != count))
        return 0;
    if (m_Position > m_Size || m_Size - m_Position < total)
    {
        m_Ok = false;
        return 0;
    }
    std::memcpy(destination, m_Data + m_Position, total);
    m_Position += total;
    return count;
}

bool GeoMemoryStream::SetPosition(uint64_t position)
{
    m_Position = position;
    return true;
}

size_t GeoMemoryStream::Write(const void* source, size_t elementSize, size_t count)
{
    const size_t total = elementSize * count;
    if (total == 0)
        return 0;
    if ((m_Data != nullptr && m_Owned == nullptr) || total / elementSize != count)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t end = m_Position + total;
    if (end > m_Capacity)
    {
        size_t capacity = m_Capacity == 0 ? 256 : m_Capacity;
        // Doubling from 256: a first write of 300 bytes gets 512.
        while (capacity < end)
            capacity *= 2;
        uint8_t* grown = static_cast<uint8_t*>(GEO_ALLOC(capacity, 16, "GeoMemoryStream"));
        if (grown == nullptr)
        {
            m_Ok = false;
            return 0;
        }
        if (m_Size != 0)
            std::memcpy(grown, m_Owned, m_Size);
        GEO_FREE(m_Owned, "GeoMemoryStream");
        m_Owned = grown;
        // Growth moves the bytes, so a pointer taken from GetData before is then stale.
        m_Data = grown;
        m_Capacity = capacity;
    }
    // A position past the end leaves zero bytes in the gap.
    if (m_Position > m_Size)
        std::memset(m_Owned + m_Size, 0, m_Position - m_Size);
    std::memcpy(m_Owned + m_Position, source, total);
    m_Position = end;
    if (end > m_Size)
        m_Size = end;
    return count;
}
} // namespace Geo
