/*
 * Hands out contiguous blocks from a power-of-two ring and takes the bytes back in the same order.
 * Allocate moves the write position and Release the read position; m_Wrapped tells both whether
 * the writer has gone back to the start, and m_WrapEnd marks where the data before the wrap stops.
 * A block is not split across the end: it goes to the tail, or to the start when the tail is too
 * short.
 */
#include "Runtime/Textures/Upload/UploadRingBuffer.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>

namespace
{
uint32_t Load(const uint32_t& value)
{
    return __atomic_load_n(&value, __ATOMIC_SEQ_CST);
}

void Store(uint32_t& value, uint32_t newValue)
{
    uint32_t expected = Load(value);
    while (
        !__atomic_compare_exchange_n(&value, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
    }
}

// The cast is modulo 2^32, so -1 becomes 0xFFFFFFFF and adding it lowers the value by one.
void Add(uint32_t& value, int64_t amount)
{
    __atomic_fetch_add(&value, static_cast<uint32_t>(amount), __ATOMIC_SEQ_CST);
}
} // namespace

UploadRingBuffer* UploadRingBuffer::Create(uint32_t minimumSize)
{
    uint32_t capacity = 1;
    // The bound of 2^31 ends the loop where one more shift would give 0. A minimum of 1000 gives
    // 1024, and 0 gives 1.
    while (capacity < minimumSize && capacity < (1u << 31))
        capacity <<= 1;
    UploadRingBuffer* buffer = PLIMO_NEW(UploadRingBuffer, kMemGfxDevice)();
    buffer->m_Label = kMemGfxDevice;
    buffer->m_Capacity = capacity;
    buffer->m_OwnsData = true;
    buffer->m_Data = static_cast<uint8_t*>(AllocateWithLabel(capacity, 16, kMemGfxDevice));
    return buffer;
}

void UploadRingBuffer::Destroy(UploadRingBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->m_OwnsData)
        FreeWithLabel(buffer->m_Data, static_cast<MemLabelIdentifier>(buffer->m_Label));
    PLIMO_DELETE(buffer, kMemGfxDevice);
}

uint8_t* UploadRingBuffer::Allocate(uint32_t n)
{
    const uint32_t read = Load(m_Read);
    const uint32_t write = Load(m_Write);
    uint32_t start = write;
    uint32_t space = 0;
    if (Load(m_Wrapped) != 0)
        space = read > write ? read - write - 1 : 0;
    else if (read <= write)
    {
        const uint32_t tail = m_Capacity - write;
        const uint32_t head = read < write ? read : m_Capacity;
        // With capacity 16, read 6 and write 12, five bytes miss the tail of 4 but fit the head of
        // 6, so they start at 0.
        if (tail >= n || head < n)
            space = tail;
        else
        {
            start = 0;
            space = head;
        }
    }
    if (space < n)
        return nullptr;
    if (start == 0 && write != 0)
    {
        // The wrap end is stored before m_Wrapped rises, since Release reads it once it sees the
        // count.
        Store(m_WrapEnd, write);
        Store(m_Write, 0);
        Add(m_Wrapped, 1);
    }
    Add(m_Write, n);
    return m_Data + start;
}

void UploadRingBuffer::Release(uint32_t n)
{
    uint32_t amount = 0;
    if (Load(m_Wrapped) != 0)
    {
        const uint32_t read = Load(m_Read);
        const uint32_t wrapEnd = Load(m_WrapEnd);
        const uint32_t used = wrapEnd > read ? wrapEnd - read : 0;
        const uint32_t write = Load(m_Write);
        if (write != 0 && used == 0)
        {
            // The reader reached the wrap point: it follows the writer back to the start.
            amount = std::min(n, write);
            Store(m_Read, 0);
            Add(m_Wrapped, -1);
        }
        else
            amount = std::min(n, used);
    }
    else
    {
        const uint32_t read = Load(m_Read);
        const uint32_t write = Load(m_Write);
        amount = std::min(n, write > read ? write - read : 0);
    }
    Add(m_Read, amount);
}
