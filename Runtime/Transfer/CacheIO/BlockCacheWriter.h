#pragma once

#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

#include <cstdint>
#include <cstring>

// The writing cursor embedded in the writing visitor: values that fit the locked block are stored
// inline, others go block by block.
class BlockCacheWriter
{
public:
    void InitWrite(CacheWriterBase& cacher);
    // Unlocks the block and ends the stream at the current position.
    bool CompleteWriting();

    inline void Write(const void* source, uint64_t size)
    {
        if (size < static_cast<uint64_t>(m_End - m_Cursor)) [[likely]]
        {
            std::memcpy(m_Cursor, source, size);
            m_Cursor += size;
            return;
        }
        WriteRun(source, size);
    }

    template <typename T>
    inline void WriteValue(const T& value)
    {
        if (sizeof(T) < static_cast<uint64_t>(m_End - m_Cursor)) [[likely]]
        {
            std::memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
            return;
        }
        WriteAcrossBlocks(&value, sizeof(T));
    }

    // n at most one block.
    void WriteAcrossBlocks(const void* source, uint64_t size);
    void Align();
    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Cursor - m_Begin) + static_cast<uint64_t>(m_Block) * m_BlockSize;
    }
    void SetPosition(uint64_t position);

private:
    void WriteRun(const void* source, uint64_t size);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    int64_t m_Block = -1;
    uint64_t m_BlockSize = 0;
    CacheWriterBase* m_Cacher = nullptr;
};
