/*
 * Implements the kit's stream with one buffer that serves as a window onto the file, described by
 * its start offset and fill. Small transfers are copied through the window, while larger ones loop
 * over the file directly. I/O failures clear the good flag, which is never set again, and make the
 * call return 0.
 */
#include "Runtime/GI/Enlighten/PlimoGeoStream.h"

#include "Runtime/FileSystem/FileAccessor.h"

#include <algorithm>
#include <cstring>

size_t PlimoGeoStream::Read(void* destination, size_t elementSize, size_t count)
{
    const uint64_t total = uint64_t(elementSize) * count;
    // Dividing back detects overflow of the product. The zero test comes first and also prevents a
    // division by an element size of zero. Neither case clears the good flag.
    if (total == 0 || total / elementSize != count)
        return 0;
    if (!InBuffer(m_Position, total))
    {
        const uint64_t page = m_Position & ~(kPageSize - 1);
        // Only a range inside one page is worth loading. At position 5000, 100 bytes end at 5100,
        // within the page from 4096 to 8192; 10 bytes at 8190 cross its end and are read directly.
        if (m_Position + total <= page + kPageSize)
        {
            uint64_t read = 0;
            if (!m_File->ReadAt(page, kPageSize, m_Buffer, &read))
            {
                m_BufferFill = 0;
                m_Good = false;
                return 0;
            }
            m_BufferStart = page;
            m_BufferFill = read;
        }
    }
    // Tested again because a page at the end of the file may have come back short. A range beyond
    // its fill goes on to the direct read, which fails once the file yields nothing more.
    if (InBuffer(m_Position, total))
    {
        std::memcpy(destination, m_Buffer + (m_Position - m_BufferStart), total);
        m_Position += total;
        return count;
    }
    uint8_t* to = static_cast<uint8_t*>(destination);
    for (uint64_t left = total; left != 0;)
    {
        const uint64_t chunk = std::min(left, kDirectChunk);
        uint64_t read = 0;
        if (!m_File->ReadAt(m_Position, chunk, to, &read) || read == 0)
        {
            m_Good = false;
            return 0;
        }
        // The file may deliver less than was asked for, so everything advances by the amount
        // actually read.
        m_Position += read;
        to += read;
        left -= std::min(read, left);
    }
    m_DirectRead = true;
    return count;
}

bool PlimoGeoStream::FlushBuffer()
{
    uint64_t written = 0;
    if (m_BufferFill != 0 && (!m_File->WriteAt(m_BufferStart, m_BufferFill, m_Buffer, &written) || written != m_BufferFill))
    {
        m_Good = false;
        return false;
    }
    m_BufferFill = 0;
    return true;
}

size_t PlimoGeoStream::Write(const void* source, size_t elementSize, size_t count)
{
    const uint64_t total = uint64_t(elementSize) * count;
    if (total == 0 || total / elementSize != count)
        return 0;
    // The window must be flushed when the data starts before it, ends beyond it, or would leave a
    // gap of unwritten bytes after the current fill.
    if (m_Position < m_BufferStart || m_Position + total > m_BufferStart + kPageSize ||
        m_Position > m_BufferStart + m_BufferFill)
    {
        if (!FlushBuffer())
            return 0;
        // The window restarts at the write position, so consecutive small writes gather up to 4096
        // bytes before the next flush.
        m_BufferStart = m_Position;
    }
    if (m_Position + total <= m_BufferStart + kPageSize && m_Position <= m_BufferStart + m_BufferFill)
    {
        std::memcpy(m_Buffer + (m_Position - m_BufferStart), source, total);
        // Overwriting earlier bytes must not shrink the fill, or the data behind them would never
        // be flushed.
        m_BufferFill = std::max(m_BufferFill, m_Position + total - m_BufferStart);
        m_Position += total;
        return count;
    }
    const uint8_t* from = static_cast<const uint8_t*>(source);
    for (uint64_t left = total; left != 0;)
    {
        const uint64_t chunk = std::min(left, kDirectChunk);
        uint64_t written = 0;
        if (!m_File->WriteAt(m_Position, chunk, from, &written) || written == 0)
        {
            m_Good = false;
            return 0;
        }
        m_Position += written;
        from += written;
        left -= std::min(written, left);
    }
    return count;
}
