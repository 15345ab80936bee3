/*
 * Backs an output stream with a byte array that grows as blocks are locked and is cut to the final
 * size at the end.
 */
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

#include "Runtime/Core/Logging/LogMessage.h"

void* CacheWriterBase::GetAddressOfMemory()
{
    LogReport(kLogModeError, 0, "GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

bool MemoryCacheWriter::CompleteWriting(uint64_t finalSize)
{
    m_Data->resize_uninitialized(finalSize, true);
    m_Data->shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end)
{
    // Block 2 needs 768 bytes, so a capacity of 512 is raised to 1024. Growth may move the array,
    // so pointers from an earlier lock must not be used after this call.
    const uint64_t needed = static_cast<uint64_t>(block) * kBlockSize + kBlockSize;
    if (m_Data->size() < needed)
    {
        // At least doubling keeps a long stream of small writes linear.
        if (m_Data->capacity() < needed)
            m_Data->reserve(needed > m_Data->capacity() * 2 ? needed : m_Data->capacity() * 2);
        m_Data->resize_uninitialized(needed);
    }
    *begin = m_Data->data() + static_cast<uint64_t>(block) * kBlockSize;
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

void MemoryCacheWriter::UnlockCacheBlock(int64_t)
{
    --m_LockCount;
}

core::string MemoryCacheWriter::GetPathName() const
{
    return core::string("MemoryStream");
}
