#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// Walks the 4x4 blocks of a block image row by row and writes each decoded block into an RGBA32
// destination of dstWidth x dstHeight pixels, clipped at its right and bottom edges. Blocks past the
// end of the source data are not decoded: their pixels keep what the destination held.
// decodeBlock(const uint8_t* block, uint8_t out[64]) fills 4 rows of 4 RGBA pixels.
template <class DecodeBlock>
void WalkBlocks4x4(const uint8_t* src, size_t srcSize, int32_t width, int32_t height, int32_t blockBytes,
                   uint8_t* dst, int32_t dstWidth, int32_t dstHeight, DecodeBlock decodeBlock)
{
    if (width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0 || src == nullptr || dst == nullptr)
        return;
    const int32_t blocksX = (width + 3) / 4;
    const int32_t blocksY = (height + 3) / 4;
    const size_t rowBytes = static_cast<size_t>(dstWidth) * 4;
    const size_t blockCount = srcSize / static_cast<size_t>(blockBytes);
    size_t index = 0;
    uint8_t pixels[64];
    for (int32_t by = 0; by < blocksY; ++by)
    {
        const int32_t rows = std::min(4, dstHeight - by * 4);
        for (int32_t bx = 0; bx < blocksX; ++bx, ++index)
        {
            if (index >= blockCount)
                return;
            const int32_t columns = std::min(4, dstWidth - bx * 4);
            if (rows <= 0 || columns <= 0)
                continue;
            decodeBlock(src + index * blockBytes, pixels);
            uint8_t* out = dst + static_cast<size_t>(by) * 4 * rowBytes + static_cast<size_t>(bx) * 16;
            for (int32_t y = 0; y < rows; ++y)
                std::memcpy(out + y * rowBytes, pixels + y * 16, static_cast<size_t>(columns) * 4);
        }
    }
}

inline uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t value = 0;
    for (int32_t i = 0; i < 8; ++i)
        value = (value << 8) | p[i];
    return value;
}
