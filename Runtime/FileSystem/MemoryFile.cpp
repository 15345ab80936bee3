#include "Runtime/FileSystem/MemoryFile.h"

#include "Runtime/FileSystem/IFileAdapter.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

void MemoryFileData::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemLabelIdentifier label = m_Label;
    DeleteWithLabel(this, label);
}

// ---- MultiBlocksMemoryFileData ----

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelIdentifier label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize != 0 ? blockSize : kDefaultBlockSize), m_Blocks(label),
      m_Size(0)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        if (block != nullptr)
            FreeWithLabel(block, m_Label);
}

uint8_t* MultiBlocksMemoryFileData::AllocateBlock()
{
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(m_BlockSize, 16, m_Label));
    // Parts of a block not yet written must read as zeros, like blocks never written.
    std::memset(block, 0, m_BlockSize);
    return block;
}

bool MultiBlocksMemoryFileData::EnsureTableLength(size_t length)
{
    if (m_Blocks.size() >= length)
        return true;
    if (m_Blocks.capacity() < length && !m_Blocks.reserve(std::max(m_Blocks.capacity() * 2, length)))
        return false;
    return m_Blocks.resize_initialized(length, nullptr);
}

bool MultiBlocksMemoryFileData::LockData(void** data)
{
    m_Mutex.Lock();
    *data = nullptr;
    if (m_Size == 0)
        return true;
    if (m_Size <= m_BlockSize)
    {
        if (m_Blocks[0] == nullptr)
            m_Blocks[0] = AllocateBlock();
        *data = m_Blocks[0];
        return true;
    }
    void* copy = AllocateWithLabel(m_Size, 16, m_Label, kAllocateOptionMayFail);
    if (copy == nullptr)
        return false;
    ReadData(0, m_Size, copy);
    *data = copy;
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* data)
{
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        FreeWithLabel(data, m_Label);
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::ReadData(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = std::min(size, m_Size - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t at = position + done;
        const size_t index = static_cast<size_t>(at / m_BlockSize);
        const uint64_t offset = at % m_BlockSize;
        const uint64_t piece = std::min(m_BlockSize - offset, count - done);
        const uint8_t* block = index < m_Blocks.size() ? m_Blocks[index] : nullptr;
        if (block != nullptr)
            std::memcpy(out + done, block + offset, piece);
        else
            std::memset(out + done, 0, piece);
        done += piece;
    }
    return count;
}

uint64_t MultiBlocksMemoryFileData::WriteData(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size == 0 || size > UINT64_MAX - position)
        return 0;
    const uint64_t end = position + size;
    if (!EnsureTableLength(static_cast<size_t>(end / m_BlockSize) + 1))
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t at = position + done;
        const size_t index = static_cast<size_t>(at / m_BlockSize);
        const uint64_t offset = at % m_BlockSize;
        const uint64_t piece = std::min(m_BlockSize - offset, size - done);
        if (m_Blocks[index] == nullptr)
            m_Blocks[index] = AllocateBlock();
        std::memcpy(m_Blocks[index] + offset, in + done, piece);
        done += piece;
    }
    m_Size = std::max(m_Size, end);
    return done;
}

void MultiBlocksMemoryFileData::SetDataSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    const size_t length = static_cast<size_t>(size / m_BlockSize) + 1;
    for (size_t i = length; i < m_Blocks.size(); ++i)
        if (m_Blocks[i] != nullptr)
            FreeWithLabel(m_Blocks[i], m_Label);
    if (length <= m_Blocks.size())
        m_Blocks.resize_initialized(length, nullptr);
    else if (!EnsureTableLength(length))
        return;
    // Bytes cut off must not come back when the file grows again.
    if (size < m_Size)
    {
        uint8_t* last = m_Blocks[length - 1];
        const uint64_t offset = size % m_BlockSize;
        if (last != nullptr)
            std::memset(last + offset, 0, m_BlockSize - offset);
    }
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetDataSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* clone = PLIMO_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, m_BlockSize);
    clone->EnsureTableLength(m_Blocks.size());
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        if (m_Blocks[i] != nullptr)
        {
            clone->m_Blocks[i] = static_cast<uint8_t*>(AllocateWithLabel(m_BlockSize, 16, kMemFile));
            std::memcpy(clone->m_Blocks[i], m_Blocks[i], m_BlockSize);
        }
    clone->m_Size = m_Size;
    return clone;
}

size_t MultiBlocksMemoryFileData::GetBlockTableLength()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.size();
}

bool MultiBlocksMemoryFileData::IsBlockAllocated(size_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    return index < m_Blocks.size() && m_Blocks[index] != nullptr;
}

// ---- SingleBlockMemoryFileData ----

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelIdentifier label, void* buffer, uint64_t length,
                                                     bool takeOwnership)
    : MemoryFileData(label), m_Data(nullptr), m_Size(0), m_Capacity(0), m_Owned(false)
{
    if (buffer != nullptr)
    {
        m_Data = static_cast<uint8_t*>(buffer);
        m_Size = length;
        m_Capacity = length;
        m_Owned = takeOwnership;
    }
    else if (length != 0)
        Reserve(length);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
}

bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    uint8_t* storage = static_cast<uint8_t*>(
        AllocateWithLabel(static_cast<size_t>(capacity), 16, m_Label, kAllocateOptionMayFail));
    if (storage == nullptr)
        return false;
    if (m_Size != 0)
        std::memcpy(storage, m_Data, static_cast<size_t>(m_Size));
    if (m_Owned && m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
    m_Data = storage;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

bool SingleBlockMemoryFileData::LockData(void** data)
{
    m_Mutex.Lock();
    *data = m_Size != 0 ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::ReadData(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = std::min(size, m_Size - position);
    std::memcpy(destination, m_Data + position, static_cast<size_t>(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::WriteData(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    const bool callersBuffer = !m_Owned && m_Data != nullptr;
    if (callersBuffer)
    {
        if (position >= m_Capacity)
            return 0;
        size = std::min(size, m_Capacity - position);
    }
    if (size == 0 || size > UINT64_MAX - position)
        return 0;
    const uint64_t end = position + size;
    if (end > m_Capacity && !Reserve(std::max(m_Capacity * 2, end)))
        return 0;
    // A write past the end leaves zeros in the gap, not whatever the storage held.
    if (position > m_Size)
        std::memset(m_Data + m_Size, 0, static_cast<size_t>(position - m_Size));
    std::memcpy(m_Data + position, source, static_cast<size_t>(size));
    m_Size = std::max(m_Size, end);
    return size;
}

void SingleBlockMemoryFileData::SetDataSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Capacity < size && !Reserve(size))
        return;
    if (size > m_Size)
        std::memset(m_Data + m_Size, 0, static_cast<size_t>(size - m_Size));
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetDataSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    SingleBlockMemoryFileData* clone =
        PLIMO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, m_Size, false);
    if (m_Size != 0)
        clone->WriteData(0, m_Size, m_Data);
    return clone;
}

// ---- MemoryFile ----

MemoryFile::MemoryFile(MemLabelIdentifier label, MemoryFileData* contents, uint32_t mode)
    : m_Contents(contents), m_Mode(mode), m_Label(label), m_Position(0)
{
    if (m_Contents != nullptr)
        m_Contents->Retain();
    else
        m_Contents = PLIMO_NEW(MultiBlocksMemoryFileData, label)(label);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Contents != nullptr)
        m_Contents->Release();
    m_Contents = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Contents == nullptr || m_Mode == kFileModeWrite || m_Mode == kFileModeAppend)
        return false;
    *bytesRead = 0;
    if (position >= m_Contents->GetDataSize())
        return true;
    *bytesRead = m_Contents->ReadData(position, size, buffer);
    m_Position = position + *bytesRead;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (m_Contents == nullptr || m_Mode == kFileModeRead)
        return false;
    *bytesWritten = m_Contents->WriteData(position, size, data);
    m_Position = position + *bytesWritten;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, uint32_t origin)
{
    if (m_Contents == nullptr)
        return false;
    const uint64_t size = m_Contents->GetDataSize();
    __int128 target;
    if (origin == kFileSeekEnd)
        target = static_cast<__int128>(size) - offset;
    else if (origin == kFileSeekCurrent)
        target = static_cast<__int128>(m_Position) + offset;
    else
        target = offset;
    if (target < 0 || target > static_cast<__int128>(size))
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Contents == nullptr || m_Mode == kFileModeRead)
        return false;
    m_Contents->SetDataSize(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Contents != nullptr ? m_Contents->GetDataSize() : 0;
}

// ---- Files over a caller's buffer ----

FilePathRecord CreateFileOverMemory(MemLabelIdentifier label, uint32_t mode, void* buffer, uint64_t length,
                                    bool takeOwnership)
{
    MemoryFileData* contents =
        PLIMO_NEW(SingleBlockMemoryFileData, label)(label, buffer, length, takeOwnership);
    MemoryFile* file = PLIMO_NEW(MemoryFile, label)(label, contents, mode);
    contents->Release();
    FilePathRecord record;
    record.accessorHandler = PLIMO_NEW(IFileAdapter, label)(label, file, true);
    return record;
}
