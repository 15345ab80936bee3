/*
 * Appends 32-bit values to a linked chain of blocks and, on request, copies them in push order
 * into one array. Flatten leaves the blocks in place, so pushing can go on, but an array already
 * returned does not pick up later values.
 */
#include "Runtime/Meshes/Strips/BlockArray.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

namespace
{
const uint32_t kFirstBlockBytes = 4096;
}

BlockArray::BlockArray(MemLabelIdentifier label)
    : m_First(nullptr), m_Last(nullptr), m_Count(0), m_Flattened(nullptr), m_Label(label)
{
}

BlockArray::~BlockArray()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        FreeWithLabel(block, m_Label);
        block = next;
    }
    if (m_Flattened != nullptr)
        FreeWithLabel(m_Flattened, m_Label);
}

void BlockArray::Push(uint32_t value)
{
    if (m_Last == nullptr || m_Last->used == m_Last->capacity)
    {
        // Capacity counts values, not bytes: the first block holds 1024, so the next gets 1024 * 4
        // * 2 = 8192 bytes and holds 2048.
        const uint32_t bytes = m_Last == nullptr ? kFirstBlockBytes : m_Last->capacity * 4 * 2;
        Block* block = static_cast<Block*>(AllocateWithLabel(sizeof(Block) + bytes, alignof(Block), m_Label));
        block->next = nullptr;
        block->capacity = bytes / 4;
        block->used = 0;
        if (m_Last == nullptr)
            m_First = block;
        else
            m_Last->next = block;
        m_Last = block;
    }
    m_Last->Values()[m_Last->used++] = value;
    ++m_Count;
}

const uint32_t* BlockArray::Flatten()
{
    if (m_Flattened != nullptr)
        FreeWithLabel(m_Flattened, m_Label);
    m_Flattened = nullptr;
    if (m_Count == 0)
        return nullptr;
    m_Flattened = static_cast<uint32_t*>(AllocateWithLabel(size_t(m_Count) * 4, alignof(uint32_t), m_Label));
    uint32_t* out = m_Flattened;
    for (Block* block = m_First; block != nullptr; block = block->next)
    {
        // Only the last block can be partly filled, so the copy goes by used and not by capacity.
        std::memcpy(out, block->Values(), size_t(block->used) * 4);
        out += block->used;
    }
    return m_Flattened;
}
