#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

// 32-bit values pushed into a chain of blocks that double in size (the first holds 4096 bytes), so growth
// never copies; Flatten makes one contiguous copy at the end.
class BlockArray
{
public:
    explicit BlockArray(MemLabelIdentifier label);
    ~BlockArray();
    BlockArray(const BlockArray&) = delete;
    BlockArray& operator=(const BlockArray&) = delete;

    void Push(uint32_t value);
    uint32_t GetCount() const { return m_Count; }
    // The values in one buffer that lives until the next Flatten or the destructor; null when empty.
    const uint32_t* Flatten();

private:
    struct Block
    {
        Block* next;
        uint32_t capacity;
        uint32_t used;
        // The values follow the header.
        uint32_t* Values() { return reinterpret_cast<uint32_t*>(this + 1); }
    };

    Block* m_First;
    Block* m_Last;
    uint32_t m_Count;
    uint32_t* m_Flattened;
    MemLabelIdentifier m_Label;
};
