/*
 * Serves stream blocks from memory, either one byte array or a list of separate blocks, and copies
 * ranges through a cacher's lock calls. Both memory readers hand out pointers straight into the
 * caller's data, so that data must stay in place while a block is in use. A block past the end
 * gives a null, empty range.
 */
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <algorithm>
#include <cstring>

void* CacheReaderBase::GetAddressOfMemory()
{
    LogReport(kLogModeError, 0, "GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void ReadCacherRange(CacheReaderBase& cacher, void* destination, uint64_t position, uint64_t size)
{
    // An empty range has no last byte, and position + size - 1 would wrap at position 0.
    if (size == 0)
        return;
    const uint64_t blockSize = cacher.GetCacheSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint64_t block = position / blockSize; block <= (position + size - 1) / blockSize; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        cacher.LockCacheBlock(static_cast<int64_t>(block), &begin, &end);
        const uint64_t blockStart = block * blockSize;
        const uint64_t from = std::max(position, blockStart);
        // Reading 10 bytes at 250 with 256-byte blocks copies 250 to 256 from block 0 and 256 to
        // 260 from block 1.
        const uint64_t to = std::min(position + size, blockStart + static_cast<uint64_t>(end - begin));
        if (begin != nullptr && from < to)
            std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
        cacher.UnlockCacheBlock(static_cast<int64_t>(block));
    }
}

void MemoryCacheReader::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    // The range must lie inside the array; ReadRun checks this before it calls.
    if (size != 0)
        std::memcpy(destination, m_Data->data() + position, size);
}

void MemoryCacheReader::LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end)
{
    const uint64_t start = static_cast<uint64_t>(block) * kBlockSize;
    if (start < m_Data->size())
    {
        *begin = m_Data->data() + start;
        *end = *begin + std::min<uint64_t>(kBlockSize, m_Data->size() - start);
    }
    else
    {
        *begin = nullptr;
        *end = nullptr;
    }
    // Counted for an empty block too, so that its unlock balances.
    ++m_LockCount;
}

void MemoryCacheReader::UnlockCacheBlock(int64_t)
{
    --m_LockCount;
}

core::string MemoryCacheReader::GetPathName() const
{
    return core::string("MemoryStream");
}

void MemoryCacherReadBlocks::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    // The blocks need not be adjacent in memory, so one memcpy cannot cover the range.
    ReadCacherRange(*this, destination, position, size);
}

void MemoryCacherReadBlocks::LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end)
{
    const uint64_t start = static_cast<uint64_t>(block) * m_BlockSize;
    // Tested before m_Blocks is indexed, so a block past the length never reads the list.
    if (start >= m_Length)
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + std::min(m_BlockSize, m_Length - start);
}

core::string MemoryCacherReadBlocks::GetPathName() const
{
    return core::string("none");
}
