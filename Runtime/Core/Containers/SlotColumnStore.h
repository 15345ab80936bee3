#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// An index allocator that keeps columns sized to its capacity: bit columns (with a count of set bits)
// and data columns of fixed-size elements, so per-slot state is stored as a structure of arrays. The
// columns register the address of their storage pointer, which the store moves when it grows. Column
// storage comes from the "Default" label, aligned to 16.
class SlotColumnStore
{
public:
    static const uint32_t kInvalidIndex = 0xFFFFFFFF;

    SlotColumnStore();
    ~SlotColumnStore();

    SlotColumnStore(const SlotColumnStore&) = delete;
    SlotColumnStore& operator=(const SlotColumnStore&) = delete;

    // counter null: the column counts in the store's shared counter.
    bool AddBitColumn(uint32_t** words, int32_t* counter, bool defaultBit);
    void RemoveBitColumn(uint32_t** words);
    // newValue and releasedValue point at elementSize bytes that outlive the registration.
    bool AddDataColumn(uint32_t elementSize, void** data, const void* newValue, const void* releasedValue);
    void RemoveDataColumn(void** data);

    // A released index first (last released, first reused), else a new one; kInvalidIndex when the
    // columns cannot grow.
    uint32_t Allocate();
    void Release(uint32_t index);

    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetCount() const { return m_Count; }
    int32_t GetSharedCounter() const { return m_SharedCounter; }

private:
    struct BitColumn
    {
        uint32_t** words;
        int32_t* counter;
        bool defaultBit;
    };
    struct DataColumn
    {
        uint32_t elementSize;
        void** data;
        const void* newValue;
        const void* releasedValue;
    };

    bool Grow();
    void InitializeSlot(uint32_t index);

    int32_t m_Capacity;
    int32_t m_Count;
    int32_t m_SharedCounter;
    dynamic_array<uint32_t> m_FreeIndices;
    dynamic_array<BitColumn> m_BitColumns;
    dynamic_array<DataColumn> m_DataColumns;
};

// A bit column that registers itself; counts in its own counter or in the store's shared one.
class SlotBitColumn
{
public:
    SlotBitColumn(SlotColumnStore& store, bool defaultBit, bool ownCounter)
        : m_Store(&store), m_Words(nullptr), m_Count(0)
    {
        store.AddBitColumn(&m_Words, ownCounter ? &m_Count : nullptr, defaultBit);
    }
    ~SlotBitColumn() { m_Store->RemoveBitColumn(&m_Words); }
    SlotBitColumn(const SlotBitColumn&) = delete;
    SlotBitColumn& operator=(const SlotBitColumn&) = delete;

    bool Get(uint32_t index) const { return (m_Words[index >> 5] >> (index & 31)) & 1; }
    int32_t GetOwnCount() const { return m_Count; }

private:
    SlotColumnStore* m_Store;
    uint32_t* m_Words;
    int32_t m_Count;
};

template <typename T>
class SlotDataColumn
{
public:
    SlotDataColumn(SlotColumnStore& store, const T& newValue, const T& releasedValue)
        : m_Store(&store), m_Data(nullptr), m_NewValue(newValue), m_ReleasedValue(releasedValue)
    {
        store.AddDataColumn(sizeof(T), reinterpret_cast<void**>(&m_Data), &m_NewValue, &m_ReleasedValue);
    }
    ~SlotDataColumn() { m_Store->RemoveDataColumn(reinterpret_cast<void**>(&m_Data)); }
    SlotDataColumn(const SlotDataColumn&) = delete;
    SlotDataColumn& operator=(const SlotDataColumn&) = delete;

    T& operator[](uint32_t index) { return m_Data[index]; }
    const T& operator[](uint32_t index) const { return m_Data[index]; }

private:
    SlotColumnStore* m_Store;
    T* m_Data;
    T m_NewValue;
    T m_ReleasedValue;
};

// Sets count 32-bit entries to all bits set.
void FillIndicesWithInvalid(uint32_t* indices, size_t count);
