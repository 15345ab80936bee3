/*
 * Collects text in separately allocated blocks and turns them into one string on demand. Append
 * fills the last block and opens another when it is full, Join copies the used part of each block
 * in order, and the destructor frees the blocks.
 */
#include "Runtime/Core/Strings/ChunkedStringBuilder.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

// A block size of 0 becomes 1, since a block without capacity would never take a byte and Append
// would not end.
ChunkedStringBuilder::ChunkedStringBuilder(size_t blockSize, MemLabelIdentifier label)
    : m_BlockSize(blockSize != 0 ? blockSize : 1), m_Blocks(label)
{
}

ChunkedStringBuilder::~ChunkedStringBuilder()
{
    for (Block& block : m_Blocks)
        FreeWithLabel(block.data, m_Blocks.get_memory_label());
}

void ChunkedStringBuilder::Append(const char* text)
{
    Append(text, std::strlen(text));
}

void ChunkedStringBuilder::Append(const char* bytes, size_t length)
{
    while (length != 0)
    {
        // With blocks of 4, appending six bytes to an empty builder puts 4 in the first block and
        // 2 in a second; m_CompletedLength is then 4 and GetLength gives 4 + 2.
        if (m_Blocks.empty() || m_Blocks.back().used == m_Blocks.back().capacity)
        {
            // A block is counted here once, when it stops being the last; GetLength adds the last
            // block's bytes itself.
            if (!m_Blocks.empty())
                m_CompletedLength += m_Blocks.back().used;
            char* data = static_cast<char*>(AllocateWithLabel(m_BlockSize, 16, m_Blocks.get_memory_label()));
            m_Blocks.push_back(Block{data, 0, m_BlockSize});
        }
        Block& block = m_Blocks.back();
        const size_t step = length < block.capacity - block.used ? length : block.capacity - block.used;
        std::memcpy(block.data + block.used, bytes, step);
        block.used += step;
        bytes += step;
        length -= step;
    }
}

size_t ChunkedStringBuilder::GetLength() const
{
    return m_Blocks.empty() ? 0 : static_cast<size_t>(m_CompletedLength) + m_Blocks.back().used;
}

core::string ChunkedStringBuilder::Join() const
{
    core::string text(m_Blocks.get_memory_label());
    text.reserve(GetLength());
    for (const Block& block : m_Blocks)
        text.append(block.data, block.used);
    return text;
}
