#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

// An owned block of bytes, 64-byte aligned, of which the first size bytes are meaningful. Copies are
// deep: a copy owns a block of the same capacity holding the same size bytes.
class AlignedByteBuffer
{
public:
    static constexpr size_t kAlignment = 64;

    AlignedByteBuffer() = default;
    AlignedByteBuffer(size_t capacity, MemLabelIdentifier label);
    AlignedByteBuffer(const AlignedByteBuffer& other);
    AlignedByteBuffer& operator=(const AlignedByteBuffer& other);
    ~AlignedByteBuffer();

    uint8_t* data() { return m_Data; }
    const uint8_t* data() const { return m_Data; }
    size_t capacity() const { return m_Capacity; }
    size_t size() const { return m_Size; }
    // Clamped to the capacity.
    void set_size(size_t size) { m_Size = size < m_Capacity ? size : m_Capacity; }
    MemLabelIdentifier label() const { return m_Label; }

    // A word the owner keeps with the bytes; copies carry it along.
    uint64_t GetUserWord() const { return m_UserWord; }
    void SetUserWord(uint64_t word) { m_UserWord = word; }

private:
    void CopyFrom(const AlignedByteBuffer& other);
    void Release();

    MemLabelIdentifier m_Label = kMemDefault;
    uint8_t* m_Data = nullptr;
    uint64_t m_Capacity = 0;
    uint64_t m_Size = 0;
    uint64_t m_UserWord = 0;
};
