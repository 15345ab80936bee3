/*
 * Moves a read cursor through a stream one locked block at a time and handles what the inline
 * reads cannot. A value or run that does not fit the rest of the block goes to ReadAcrossBlocks or
 * ReadRun, which check the range and relock through SetPosition. InitRead must come first and
 * EndReading last, since the cursor holds a block lock between them.
 */
#include "Runtime/Transfer/CacheIO/BlockCacheReader.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <algorithm>

void BlockCacheReader::LockBlock(int64_t block)
{
    m_Block = block;
    m_Cacher->LockCacheBlock(block, &m_Begin, &m_End);
    // The object's range ends the block too, so the fast path cannot read a neighbour's bytes.
    const uint64_t blockStart = static_cast<uint64_t>(block) * m_BlockSize;
    // With 256-byte blocks and a stream ending at 700, block 2 starts at 512 and keeps 188
    // readable bytes; a block past the stream end keeps none.
    const uint64_t available = m_StreamEnd > blockStart ? m_StreamEnd - blockStart : 0;
    if (static_cast<uint64_t>(m_End - m_Begin) > available)
        m_End = m_Begin + available;
}

void BlockCacheReader::InitRead(CacheReaderBase& cacher, uint64_t start, uint64_t size)
{
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetCacheSize();
    m_StreamStart = start;
    m_StreamEnd = start + size;
    m_Error = false;
    LockBlock(static_cast<int64_t>(start / m_BlockSize));
    // The cursor must point into the new block before SetPosition runs, because a failed bounds
    // check there sets m_End from it.
    m_Cursor = m_Begin;
    SetPosition(start);
}

uint64_t BlockCacheReader::EndReading()
{
    // Taken first, as it is computed from the block index and pointers that are reset below.
    const uint64_t position = GetPosition();
    CheckBounds(position, 0);
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_Cursor = m_Begin = m_End = nullptr;
    return position;
}

void BlockCacheReader::Fail()
{
    m_Error = true;
    // With no bytes left in the block, inline reads of one byte or more fall through to the slow
    // path, which tests m_Error; the fast path then needs no error test of its own.
    m_End = m_Cursor;
}

bool BlockCacheReader::CheckBounds(uint64_t position, uint64_t size)
{
    if (m_Error)
        return false;
    static const char* const kSuffix =
        "' is corrupted! Remove it and launch plimo again!\n[Position out of bounds!]";
    // Position is compared before the subtraction, so the unsigned difference cannot wrap. An
    // empty range exactly at the end passes.
    const bool pastFile = position > m_Cacher->GetFileLength() || m_Cacher->GetFileLength() - position < size;
    const bool pastStream = position > m_StreamEnd || m_StreamEnd - position < size;
    const bool beforeStream = position < m_StreamStart;
    for (bool failed : {pastFile, pastStream, beforeStream})
    {
        if (!failed)
            continue;
        core::string message("The file '");
        message += m_Cacher->GetPathName();
        message += kSuffix;
        LogReport(kLogModeFatal, 0, "%s", message.c_str());
    }
    if (pastFile || pastStream || beforeStream)
    {
        Fail();
        return false;
    }
    return true;
}

uint64_t BlockCacheReader::GetBytesLeft() const
{
    const uint64_t position = GetPosition();
    return m_Error || position >= m_StreamEnd ? 0 : m_StreamEnd - position;
}

void BlockCacheReader::SetPosition(uint64_t position)
{
    if (!CheckBounds(position, 0))
        return;
    const int64_t block = static_cast<int64_t>(position / m_BlockSize);
    if (block != m_Block)
    {
        if (m_Block != -1)
            m_Cacher->UnlockCacheBlock(m_Block);
        LockBlock(block);
    }
    m_Cursor = m_Begin + (position - static_cast<uint64_t>(block) * m_BlockSize);
}

void BlockCacheReader::ReadAcrossBlocks(void* destination, uint64_t size)
{
    const uint64_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(destination, 0, size);
        return;
    }
    // A cursor resting at the end of a full block moves to the start of the next one here.
    SetPosition(position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t first = std::min<uint64_t>(size, static_cast<uint64_t>(m_End - m_Cursor));
    if (first != 0)
        std::memcpy(out, m_Cursor, first);
    if (first == size)
    {
        m_Cursor += size;
        return;
    }
    SetPosition(position + first);
    // The bounds check above guarantees the rest lies inside the next block.
    const uint64_t rest = std::min<uint64_t>(size - first, static_cast<uint64_t>(m_End - m_Cursor));
    if (rest != 0)
        std::memcpy(out + first, m_Cursor, rest);
    // Still incomplete means the cacher delivered fewer bytes than its file length promised.
    if (first + rest != size)
    {
        std::memset(out + first + rest, 0, size - first - rest);
        Fail();
        return;
    }
    m_Cursor += rest;
}

void BlockCacheReader::ReadRun(void* destination, uint64_t size)
{
    uint64_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(destination, 0, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    // With 256-byte blocks, position 200 and size 700, the head takes 56 bytes to reach 256,
    // DirectRead takes two blocks up to 768, and the last 132 bytes go through the cache.
    if (position % m_BlockSize != 0)
    {
        const uint64_t head = std::min(size, m_BlockSize - position % m_BlockSize);
        ReadAcrossBlocks(out, head);
        out += head;
        size -= head;
        position += head;
    }
    const uint64_t fileLength = m_Cacher->GetFileLength();
    const uint64_t wholeBlocks =
        std::min(size, fileLength > position ? fileLength - position : 0) / m_BlockSize;
    if (wholeBlocks > 0)
    {
        const uint64_t bytes = wholeBlocks * m_BlockSize;
        m_Cacher->DirectRead(out, position, bytes);
        out += bytes;
        size -= bytes;
        position += bytes;
        // DirectRead does not move the cursor, so it has to be placed after the copied bytes
        // before the tail is read.
        SetPosition(position);
    }
    while (size > 0)
    {
        const uint64_t chunk = std::min(size, m_BlockSize);
        ReadAcrossBlocks(out, chunk);
        out += chunk;
        size -= chunk;
    }
}

void BlockCacheReader::Skip(uint64_t size)
{
    if (size <= static_cast<uint64_t>(m_End - m_Cursor))
        m_Cursor += size;
    else
        SetPosition(GetPosition() + size);
}

void BlockCacheReader::Align()
{
    // Block sizes are multiples of 4, so aligning inside the block aligns the absolute position.
    const uint64_t offset = static_cast<uint64_t>(m_Cursor - m_Begin);
    // Offset 5 gives 8 - 5 = 3 bytes of padding; a multiple of 4 gives 0.
    const uint64_t padding = ((offset + 3) & ~uint64_t(3)) - offset;
    if (padding <= static_cast<uint64_t>(m_End - m_Cursor))
        m_Cursor += padding;
    else
        SetPosition(GetPosition() + padding);
}
