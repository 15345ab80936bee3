#pragma once

#include <cstdint>

// The staging memory of streamed texture uploads: one ring whose allocations are released in the order
// they were made. While the write position has wrapped, one byte stays free so that a full ring differs
// from an empty one. Positions change with full-barrier atomics: the loading side reads them while the
// uploading side releases.
class UploadRingBuffer
{
public:
    // Capacity is the smallest power of two not below minimumSize, 16-byte aligned, device label.
    static UploadRingBuffer* Create(uint32_t minimumSize);
    static void Destroy(UploadRingBuffer* buffer);

    // Null when n bytes do not fit.
    uint8_t* Allocate(uint32_t n);
    void Release(uint32_t n);

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return __atomic_load_n(&m_Read, __ATOMIC_SEQ_CST); }
    uint32_t GetWritePosition() const { return __atomic_load_n(&m_Write, __ATOMIC_SEQ_CST); }
    uint32_t GetWrappedCount() const { return __atomic_load_n(&m_Wrapped, __ATOMIC_SEQ_CST); }
    const uint8_t* GetData() const { return m_Data; }

private:
    UploadRingBuffer() = default;

    uint8_t* m_Data = nullptr;
    bool m_OwnsData = false;
    int32_t m_Label = 0;
    uint32_t m_Capacity = 0;
    uint32_t m_Read = 0;
    uint32_t m_Write = 0;
    uint32_t m_Wrapped = 0;
    uint32_t m_WrapEnd = 0;
};
