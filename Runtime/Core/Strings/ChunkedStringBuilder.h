#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstddef>
#include <cstdint>

// Builds a long text by appending into fixed-size blocks that never move, and joins them once at the
// end: no text is copied while it grows.
class ChunkedStringBuilder
{
public:
    struct Block
    {
        char* data;
        size_t used;
        size_t capacity;
    };

    ChunkedStringBuilder(size_t blockSize, MemLabelIdentifier label);
    ~ChunkedStringBuilder();
    ChunkedStringBuilder(const ChunkedStringBuilder&) = delete;
    ChunkedStringBuilder& operator=(const ChunkedStringBuilder&) = delete;

    void Append(const char* text);
    void Append(const char* bytes, size_t length);

    size_t GetLength() const;
    core::string Join() const;

    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    uint64_t m_CompletedLength = 0;
    size_t m_BlockSize;
    dynamic_array<Block> m_Blocks;
};
