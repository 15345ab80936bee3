/*
 * Reads numbers, raw bytes and strings in sequence from a byte source through a 512-byte buffer.
 * Each read goes through Fill, which makes sure the buffer covers m_Position and loads a new piece
 * there if not. m_Position never passes m_End, which Remaining relies on for its unsigned
 * subtraction.
 */
#include "Runtime/FileSystem/Archive/ArchiveCursor.h"

#include "Runtime/FileSystem/Archive/ArchiveByteSource.h"

#include <cstring>

ArchiveCursor::ArchiveCursor(ArchiveByteSource& source, uint64_t position, uint64_t end)
    : m_Source(source), m_Position(position), m_End(end), m_BufferStart(0), m_BufferLength(0)
{
}

// The end itself is a valid target. The buffer is kept, so a jump inside it costs no new read.
bool ArchiveCursor::Seek(uint64_t position)
{
    if (position > m_End)
        return false;
    m_Position = position;
    return true;
}

bool ArchiveCursor::Fill()
{
    if (m_Position >= m_BufferStart && m_Position < m_BufferStart + m_BufferLength)
        return true;
    if (m_Position >= m_End)
        return false;
    // Reads stop at m_End: at position 1000 with end 1300, 300 bytes are asked for instead of 512.
    const uint64_t want = m_End - m_Position < sizeof(m_Buffer) ? m_End - m_Position : sizeof(m_Buffer);
    uint64_t got = 0;
    if (!m_Source.ReadAt(m_Position, want, m_Buffer, &got) || got == 0)
        return false;
    m_BufferStart = m_Position;
    m_BufferLength = static_cast<uint32_t>(got);
    return true;
}

// A size beyond the end fails before anything is consumed; a source failure part way leaves the
// position advanced.
bool ArchiveCursor::ReadBytes(void* out, uint64_t size)
{
    if (size > Remaining())
        return false;
    uint8_t* target = static_cast<uint8_t*>(out);
    while (size > 0)
    {
        if (!Fill())
            return false;
        const uint64_t offset = m_Position - m_BufferStart;
        const uint64_t available = m_BufferLength - offset;
        const uint64_t n = size < available ? size : available;
        memcpy(target, m_Buffer + offset, static_cast<size_t>(n));
        target += n;
        size -= n;
        m_Position += n;
    }
    return true;
}

bool ArchiveCursor::ReadU16(uint16_t& value)
{
    uint8_t b[2];
    if (!ReadBytes(b, 2))
        return false;
    // The bytes 0x12 0x34 give 0x1234.
    value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return true;
}

bool ArchiveCursor::ReadU32(uint32_t& value)
{
    uint8_t b[4];
    if (!ReadBytes(b, 4))
        return false;
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, does not
    // fit when shifted by 24.
    value = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
            static_cast<uint32_t>(b[2]) << 8 | b[3];
    return true;
}

bool ArchiveCursor::ReadU64(uint64_t& value)
{
    uint32_t high, low;
    if (!ReadU32(high) || !ReadU32(low))
        return false;
    value = static_cast<uint64_t>(high) << 32 | low;
    return true;
}

bool ArchiveCursor::ReadString(core::string& value)
{
    // On failure value keeps the text read so far.
    value.clear();
    while (Fill())
    {
        const uint64_t offset = m_Position - m_BufferStart;
        const uint8_t* start = m_Buffer + offset;
        const size_t available = static_cast<size_t>(m_BufferLength - offset);
        const void* nul = memchr(start, 0, available);
        const size_t n =
            nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : available;
        // A string may span several buffers: each round appends its part, and the search for the
        // NUL goes on in the next piece.
        value.append(reinterpret_cast<const char*>(start), n);
        m_Position += n;
        if (nul != nullptr)
        {
            ++m_Position;
            return true;
        }
    }
    return false;
}
