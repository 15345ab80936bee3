/*
 * Hands out slot indices and keeps the registered columns in step with them. Allocate takes a
 * released index or a new one, growing the columns by doubling when needed, then writes each
 * column's starting value into the slot; Release writes the released values and queues the index
 * for reuse. Columns live behind their owners' pointers, which Grow may change, so element
 * addresses must not be kept across an Allocate that can grow.
 */
#include "Runtime/Core/Containers/SlotColumnStore.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

namespace
{
const size_t kColumnAlignment = 16;
// Keeps element size x capacity and the bit words well inside 32-bit signed counts.
const int32_t kMaxCapacity = 1 << 30;

size_t WordCount(int32_t bits)
{
    // Rounds up: 33 bits need two words, 32 need one.
    return (static_cast<size_t>(bits) + 31) / 32;
}

bool Resize(void** storage, size_t bytes)
{
    // The caller's pointer is replaced only on success, so a failed reallocation leaves the old
    // block in use.
    void* grown = ReallocateWithLabel(*storage, bytes, kColumnAlignment, kMemDefault, kAllocateOptionMayFail);
    if (grown == nullptr)
        return false;
    *storage = grown;
    return true;
}
} // namespace

SlotColumnStore::SlotColumnStore()
    : m_Capacity(0), m_Count(0), m_SharedCounter(0), m_FreeIndices(kMemDynamicArray),
      m_BitColumns(kMemDynamicArray), m_DataColumns(kMemDynamicArray)
{
}

SlotColumnStore::~SlotColumnStore()
{
}

bool SlotColumnStore::AddBitColumn(uint32_t** words, int32_t* counter, bool defaultBit)
{
    BitColumn column = {words, counter != nullptr ? counter : &m_SharedCounter, defaultBit};
    *words = nullptr;
    // With no capacity yet the pointer stays null and the first Grow provides the storage.
    if (m_Capacity > 0)
    {
        void* storage = nullptr;
        if (!Resize(&storage, WordCount(m_Capacity) * sizeof(uint32_t)))
            return false;
        memset(storage, 0, WordCount(m_Capacity) * sizeof(uint32_t));
        *words = static_cast<uint32_t*>(storage);
    }
    m_BitColumns.push_back(column);
    // Slots handed out before the column existed start with its default.
    if (defaultBit)
    {
        // The free list is unordered, so it is turned into one flag per index; released slots must
        // keep a clear bit and stay out of the counter.
        dynamic_array<bool> released(static_cast<size_t>(m_Count), false, kMemTempAlloc);
        for (uint32_t index : m_FreeIndices)
            released[index] = true;
        for (int32_t i = 0; i < m_Count; ++i)
        {
            if (released[i])
                continue;
            (*words)[i >> 5] |= 1u << (i & 31);
            ++*column.counter;
        }
    }
    return true;
}

void SlotColumnStore::RemoveBitColumn(uint32_t** words)
{
    for (size_t i = 0; i < m_BitColumns.size(); ++i)
    {
        if (m_BitColumns[i].words != words)
            continue;
        FreeWithLabel(*words, kMemDefault);
        *words = nullptr;
        // The last column fills the gap, so column order is not kept; columns are identified by
        // the address of their pointer.
        m_BitColumns[i] = m_BitColumns.back();
        m_BitColumns.pop_back();
        return;
    }
}

bool SlotColumnStore::AddDataColumn(uint32_t elementSize, void** data, const void* newValue,
                                    const void* releasedValue)
{
    DataColumn column = {elementSize, data, newValue, releasedValue};
    *data = nullptr;
    if (m_Capacity > 0)
    {
        if (!Resize(data, static_cast<size_t>(elementSize) * m_Capacity))
            return false;
        // Every index handed out gets the new value first, then the released ones are overwritten
        // from the free list.
        for (int32_t i = 0; i < m_Count; ++i)
            memcpy(static_cast<char*>(*data) + static_cast<size_t>(i) * elementSize, newValue, elementSize);
        for (uint32_t index : m_FreeIndices)
            memcpy(static_cast<char*>(*data) + static_cast<size_t>(index) * elementSize, releasedValue,
                   elementSize);
    }
    m_DataColumns.push_back(column);
    return true;
}

void SlotColumnStore::RemoveDataColumn(void** data)
{
    for (size_t i = 0; i < m_DataColumns.size(); ++i)
    {
        if (m_DataColumns[i].data != data)
            continue;
        FreeWithLabel(*data, kMemDefault);
        *data = nullptr;
        m_DataColumns[i] = m_DataColumns.back();
        m_DataColumns.pop_back();
        return;
    }
}

bool SlotColumnStore::Grow()
{
    if (m_Capacity >= kMaxCapacity)
        return false;
    // Capacities run 1, 2, 4 and so on, and the check above stops the doubling at 1 << 30, before
    // it could overflow.
    const int32_t capacity = m_Capacity <= 0 ? 1 : m_Capacity * 2;
    for (BitColumn& column : m_BitColumns)
    {
        const size_t oldWords = m_Capacity > 0 ? WordCount(m_Capacity) : 0;
        const size_t newWords = WordCount(capacity);
        // Going from 1 up to 32 slots stays within one word; going from 32 to 64 adds a second.
        if (newWords == oldWords)
            continue;
        void* storage = *column.words;
        if (!Resize(&storage, newWords * sizeof(uint32_t)))
            return false;
        // Only the added words are cleared, as the existing ones hold live bits.
        memset(static_cast<uint32_t*>(storage) + oldWords, 0, (newWords - oldWords) * sizeof(uint32_t));
        *column.words = static_cast<uint32_t*>(storage);
    }
    for (DataColumn& column : m_DataColumns)
    {
        if (!Resize(column.data, static_cast<size_t>(column.elementSize) * capacity))
            return false;
    }
    // Set only once every column has grown. After a failure part-way, some columns are larger than
    // the old capacity needs, which does no harm, and a later call resizes them again.
    m_Capacity = capacity;
    return true;
}

void SlotColumnStore::InitializeSlot(uint32_t index)
{
    for (BitColumn& column : m_BitColumns)
    {
        uint32_t& word = (*column.words)[index >> 5];
        const uint32_t bit = 1u << (index & 31);
        if (column.defaultBit)
        {
            // The counter rises only when the bit changes from clear to set, so it keeps matching
            // the set bits.
            if ((word & bit) == 0)
                ++*column.counter;
            word |= bit;
        }
        else
        {
            word &= ~bit;
        }
    }
    for (DataColumn& column : m_DataColumns)
        memcpy(static_cast<char*>(*column.data) + static_cast<size_t>(index) * column.elementSize,
               column.newValue, column.elementSize);
}

uint32_t SlotColumnStore::Allocate()
{
    uint32_t index;
    if (!m_FreeIndices.empty())
    {
        index = m_FreeIndices.back();
        m_FreeIndices.pop_back();
    }
    else
    {
        // m_Count is the next index never handed out, so growth is needed only when the free list
        // is empty and m_Count has reached the capacity.
        if (m_Count >= m_Capacity && !Grow())
            return kInvalidIndex;
        index = static_cast<uint32_t>(m_Count++);
    }
    InitializeSlot(index);
    return index;
}

void SlotColumnStore::Release(uint32_t index)
{
    if (index >= static_cast<uint32_t>(m_Count))
        return;
    for (BitColumn& column : m_BitColumns)
    {
        uint32_t& word = (*column.words)[index >> 5];
        const uint32_t bit = 1u << (index & 31);
        // A bit that is already clear was not counted, so only a set one lowers the counter.
        if (word & bit)
            --*column.counter;
        word &= ~bit;
    }
    for (DataColumn& column : m_DataColumns)
        memcpy(static_cast<char*>(*column.data) + static_cast<size_t>(index) * column.elementSize,
               column.releasedValue, column.elementSize);
    // m_Count is not lowered: it includes released indices, which remain valid positions in the
    // columns.
    m_FreeIndices.push_back(index);
}

void FillIndicesWithInvalid(uint32_t* indices, size_t count)
{
    // Four 0xFF bytes make 0xFFFFFFFF, the value of kInvalidIndex, so a bytewise fill is enough.
    memset(indices, 0xFF, count * sizeof(uint32_t));
}
