/*
 * Copies values into locked blocks of an output stream and moves the lock along with the cursor.
 * The inline writes send a value here even when it exactly fills the block, so the next block is
 * locked at once and the cursor does not rest on a block's end. CompleteWriting ends the stream at
 * the cursor, so a caller that seeks back must return to the end first.
 */
#include "Runtime/Transfer/CacheIO/BlockCacheWriter.h"

#include <algorithm>

void BlockCacheWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetCacheSize();
    m_Block = 0;
    m_Cacher->LockCacheBlock(0, &m_Begin, &m_End);
    m_Cursor = m_Begin;
}

bool BlockCacheWriter::CompleteWriting()
{
    const uint64_t position = GetPosition();
    m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_Cursor = m_Begin = m_End = nullptr;
    return m_Cacher->CompleteWriting(position);
}

void BlockCacheWriter::SetPosition(uint64_t position)
{
    const int64_t block = static_cast<int64_t>(position / m_BlockSize);
    if (block != m_Block)
    {
        m_Cacher->UnlockCacheBlock(m_Block);
        m_Block = block;
        m_Cacher->LockCacheBlock(block, &m_Begin, &m_End);
    }
    m_Cursor = m_Begin + (position - static_cast<uint64_t>(block) * m_BlockSize);
}

void BlockCacheWriter::WriteAcrossBlocks(const void* source, uint64_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint64_t first = std::min<uint64_t>(size, static_cast<uint64_t>(m_End - m_Cursor));
    if (first != 0)
        std::memcpy(m_Cursor, in, first);
    // With 6 bytes left, a 10-byte value puts 6 in the old block; this locks the next one with the
    // cursor at 4, just after the remaining 4 bytes.
    SetPosition(GetPosition() + size);
    if (first != size)
        std::memcpy(m_Begin, in + first, size - first);
}

void BlockCacheWriter::WriteRun(const void* source, uint64_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (size > 0)
    {
        const uint64_t chunk = std::min(size, m_BlockSize);
        WriteAcrossBlocks(in, chunk);
        in += chunk;
        size -= chunk;
    }
}

void BlockCacheWriter::Align()
{
    const uint8_t zero = 0;
    while ((static_cast<uint64_t>(m_Cursor - m_Begin) & 3) != 0)
        WriteValue(zero);
}
