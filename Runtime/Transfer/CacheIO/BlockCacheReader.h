#pragma once

#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <cstdint>
#include <cstring>

// The reading cursor embedded in the reading visitors: values inside the locked block are copied
// inline; values that cross its end, or lie outside the stream range, take the slow path. After an
// out-of-range access every read gives zeros. The cursor never passes the block end.
class BlockCacheReader
{
public:
    void InitRead(CacheReaderBase& cacher, uint64_t start, uint64_t size);
    // Unlocks the block; gives the final absolute position.
    uint64_t EndReading();

    inline void Read(void* destination, uint64_t size)
    {
        if (size <= static_cast<uint64_t>(m_End - m_Cursor)) [[likely]]
        {
            std::memcpy(destination, m_Cursor, size);
            m_Cursor += size;
            return;
        }
        ReadRun(destination, size);
    }

    template <typename T>
    inline void ReadValue(T& value)
    {
        if (sizeof(T) <= static_cast<uint64_t>(m_End - m_Cursor)) [[likely]]
        {
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
            return;
        }
        ReadAcrossBlocks(&value, sizeof(T));
    }

    // True when the next size bytes lie inside the locked block: they are then inside the stream and
    // the cacher's data, with nothing more to check.
    bool FitsInBlock(uint64_t size) const { return size <= static_cast<uint64_t>(m_End - m_Cursor); }

    // A stored string (4-byte length, its bytes, padding to 4) taken where it sits when all of it lies
    // in the locked block: chars stay valid until the next read. False, with nothing consumed, else.
    bool ReadStringInPlace(bool swapLength, const char*& chars, uint32_t& length)
    {
        if (!FitsInBlock(4))
            return false;
        uint32_t count;
        std::memcpy(&count, m_Cursor, 4);
        if (swapLength)
            count = __builtin_bswap32(count);
        const uint64_t offset = static_cast<uint64_t>(m_Cursor - m_Begin);
        const uint64_t padded = ((offset + 4 + uint64_t(count) + 3) & ~uint64_t(3)) - offset;
        if (!FitsInBlock(padded))
            return false;
        chars = reinterpret_cast<const char*>(m_Cursor + 4);
        length = count;
        m_Cursor += padded;
        return true;
    }

    // n at most one block.
    void ReadAcrossBlocks(void* destination, uint64_t size);
    void Skip(uint64_t size);
    void Align();
    void SetPosition(uint64_t position);
    // Sets the cursor to position, then reads.
    void ReadAt(void* destination, uint64_t size, uint64_t position)
    {
        // Inside the locked block, which ends at the stream end at the latest: nothing to check again.
        const uint64_t blockStart = static_cast<uint64_t>(m_Block) * m_BlockSize;
        if (!m_Error && m_Block >= 0 && position >= blockStart && position >= m_StreamStart &&
            position - blockStart <= static_cast<uint64_t>(m_End - m_Begin) &&
            size <= static_cast<uint64_t>(m_End - m_Begin) - (position - blockStart)) [[likely]]
        {
            m_Cursor = m_Begin + (position - blockStart);
            std::memcpy(destination, m_Cursor, size);
            m_Cursor += size;
            return;
        }
        SetPosition(position);
        Read(destination, size);
    }

    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Cursor - m_Begin) + static_cast<uint64_t>(m_Block) * m_BlockSize;
    }
    uint64_t GetStreamStart() const { return m_StreamStart; }
    uint64_t GetStreamEnd() const { return m_StreamEnd; }
    // Bytes left between the cursor and the stream end (0 once the reader has failed).
    uint64_t GetBytesLeft() const;
    bool HasError() const { return m_Error; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    // False (with the corruption message per failing test and the error flag) when [position,
    // position + size) is not inside both the stream range and the cacher's data.
    bool CheckBounds(uint64_t position, uint64_t size);

private:
    void ReadRun(void* destination, uint64_t size);
    void LockBlock(int64_t block);
    void Fail();

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    int64_t m_Block = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_StreamStart = 0;
    uint64_t m_StreamEnd = 0;
    bool m_Error = false;
};
