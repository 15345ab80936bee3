#include "Runtime/Images/Decompression/PVRTCDecoder.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
struct BlockColours
{
    // Colours A and B, r/g/b as 5-bit and alpha as 4-bit values.
    int32_t a[4];
    int32_t b[4];
};

struct Block
{
    uint32_t modulation;
    uint32_t colour;
};

// Block index of (x, y) in a blocksX x blocksY grid: bits of y and x alternate, y lowest, and the extra
// high bits of the longer axis follow.
uint32_t Twiddle(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    const uint32_t minimum = std::min(blocksX, blocksY);
    uint32_t rest = blocksY < blocksX ? x : y;
    uint32_t result = 0, source = 1, target = 1, shift = 0;
    while (source < minimum)
    {
        if (y & source)
            result |= target;
        if (x & source)
            result |= target << 1;
        source <<= 1;
        target <<= 2;
        ++shift;
    }
    return result | ((rest >> shift) << (2 * shift));
}

BlockColours UnpackColours(uint32_t word)
{
    BlockColours c;
    const uint32_t a = word & 0xFFFF;
    if (a & 0x8000)
    {
        c.a[0] = (a >> 10) & 0x1F, c.a[1] = (a >> 5) & 0x1F, c.a[2] = (a & 0x1E) | ((a & 0x1E) >> 4),
        c.a[3] = 0xF;
    }
    else
    {
        c.a[0] = ((a >> 7) & 0x1E) | ((a >> 11) & 1);
        c.a[1] = ((a >> 3) & 0x1E) | ((a >> 7) & 1);
        c.a[2] = ((a << 1) & 0x1C) | ((a >> 2) & 3);
        c.a[3] = (a >> 11) & 0xE;
    }
    const uint32_t b = word >> 16;
    if (b & 0x8000)
    {
        c.b[0] = (b >> 10) & 0x1F, c.b[1] = (b >> 5) & 0x1F, c.b[2] = b & 0x1F, c.b[3] = 0xF;
    }
    else
    {
        c.b[0] = ((b >> 7) & 0x1E) | ((b >> 11) & 1);
        c.b[1] = ((b >> 3) & 0x1E) | ((b >> 7) & 1);
        c.b[2] = ((b << 1) & 0x1E) | ((b >> 3) & 1);
        c.b[3] = (b >> 11) & 0xE;
    }
    return c;
}

struct Decoder
{
    const uint8_t* src;
    size_t blockCount;
    int32_t blocksX, blocksY, blockWidth;
    bool twoBit;
    int32_t fullWidth, fullHeight;
    // Modulation weights (0..8) and modes of every pixel of the full image.
    int8_t* weights;
    bool* punchThrough;

    Block ReadBlock(int32_t bx, int32_t by) const
    {
        bx = (bx + blocksX) % blocksX;
        by = (by + blocksY) % blocksY;
        const uint32_t index = Twiddle(static_cast<uint32_t>(blocksX), static_cast<uint32_t>(blocksY),
                                       static_cast<uint32_t>(bx), static_cast<uint32_t>(by));
        Block block{0, 0};
        if (index < blockCount)
        {
            std::memcpy(&block.modulation, src + static_cast<size_t>(index) * 8, 4);
            std::memcpy(&block.colour, src + static_cast<size_t>(index) * 8 + 4, 4);
        }
        return block;
    }

    int8_t& Weight(int32_t x, int32_t y) const
    {
        x = (x + fullWidth) % fullWidth;
        y = (y + fullHeight) % fullHeight;
        return weights[static_cast<size_t>(y) * fullWidth + x];
    }

    // Stored modulation values as weights; in the 2 bpp interpolated modes the pixels between the stored
    // ones are marked -1 (both neighbours), -2 (left and right) or -3 (above and below).
    void UnpackModulation()
    {
        static const int8_t kStandard[4] = {0, 3, 5, 8};
        static const int8_t kPunchThrough[4] = {0, 4, 4, 8};
        for (int32_t by = 0; by < blocksY; ++by)
            for (int32_t bx = 0; bx < blocksX; ++bx)
            {
                const Block block = ReadBlock(bx, by);
                uint32_t bits = block.modulation;
                const bool modeBit = (block.colour & 1) != 0;
                const int32_t x0 = bx * blockWidth, y0 = by * 4;
                if (!twoBit)
                {
                    for (int32_t y = 0; y < 4; ++y)
                        for (int32_t x = 0; x < 4; ++x, bits >>= 2)
                        {
                            const size_t at = static_cast<size_t>(y0 + y) * fullWidth + x0 + x;
                            weights[at] = (modeBit ? kPunchThrough : kStandard)[bits & 3];
                            punchThrough[at] = modeBit && (bits & 3) == 2;
                        }
                    continue;
                }
                if (!modeBit)
                {
                    for (int32_t y = 0; y < 4; ++y)
                        for (int32_t x = 0; x < 8; ++x, bits >>= 1)
                            weights[static_cast<size_t>(y0 + y) * fullWidth + x0 + x] = (bits & 1) ? 8 : 0;
                    continue;
                }
                int8_t between = -1;
                if (bits & 1)
                {
                    between = (bits & (1u << 20)) ? -3 : -2;
                    bits = (bits & (1u << 21)) ? (bits | (1u << 20)) : (bits & ~(1u << 20));
                }
                bits = (bits & 2) ? (bits | 1u) : (bits & ~1u);
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < 8; ++x)
                    {
                        const size_t at = static_cast<size_t>(y0 + y) * fullWidth + x0 + x;
                        if (((x ^ y) & 1) == 0)
                        {
                            weights[at] = kStandard[bits & 3];
                            bits >>= 2;
                        }
                        else
                            weights[at] = between;
                    }
            }
        if (!twoBit)
            return;
        for (int32_t y = 0; y < fullHeight; ++y)
            for (int32_t x = 0; x < fullWidth; ++x)
            {
                int8_t& w = weights[static_cast<size_t>(y) * fullWidth + x];
                if (w >= 0)
                    continue;
                // Stored neighbours of a between pixel are never between pixels themselves.
                const int32_t left = Weight(x - 1, y), right = Weight(x + 1, y);
                const int32_t up = Weight(x, y - 1), down = Weight(x, y + 1);
                if (w == -1)
                    w = static_cast<int8_t>((left + right + up + down + 2) / 4);
                else if (w == -2)
                    w = static_cast<int8_t>((left + right + 1) / 2);
                else
                    w = static_cast<int8_t>((up + down + 1) / 2);
            }
    }
};
} // namespace

void DecodePVRTCImage(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width, int32_t height,
                      bool twoBitsPerPixel, int32_t dstWidth, int32_t dstHeight)
{
    if (dst == nullptr || src == nullptr || width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;
    Decoder d;
    d.src = src;
    d.blockCount = srcSize / 8;
    d.twoBit = twoBitsPerPixel;
    d.blockWidth = twoBitsPerPixel ? 8 : 4;
    d.blocksX = std::max(width / d.blockWidth, 2);
    d.blocksY = std::max(height / 4, 2);
    d.fullWidth = d.blocksX * d.blockWidth;
    d.fullHeight = d.blocksY * 4;
    const size_t pixelCount = static_cast<size_t>(d.fullWidth) * d.fullHeight;
    d.weights = static_cast<int8_t*>(AllocateWithLabel(pixelCount * 2, 16, kMemTempAlloc));
    d.punchThrough = reinterpret_cast<bool*>(d.weights + pixelCount);
    std::memset(d.punchThrough, 0, pixelCount);
    d.UnpackModulation();

    // Colours A and B are interpolated between the centres of the four blocks around each pixel.
    const int32_t bw = d.blockWidth, bh = 4;
    const int32_t outWidth = std::min(dstWidth, d.fullWidth), outHeight = std::min(dstHeight, d.fullHeight);
    int32_t cachedX = INT32_MIN, cachedY = INT32_MIN;
    BlockColours quad[4];
    for (int32_t y = 0; y < outHeight; ++y)
    {
        const int32_t gy = y - bh / 2;
        const int32_t by = (gy < 0 ? gy - bh + 1 : gy) / bh;
        const int32_t fy = gy - by * bh;
        uint8_t* row = dst + static_cast<size_t>(y) * dstWidth * 4;
        for (int32_t x = 0; x < outWidth; ++x)
        {
            const int32_t gx = x - bw / 2;
            const int32_t bx = (gx < 0 ? gx - bw + 1 : gx) / bw;
            const int32_t fx = gx - bx * bw;
            if (bx != cachedX || by != cachedY)
            {
                quad[0] = UnpackColours(d.ReadBlock(bx, by).colour);
                quad[1] = UnpackColours(d.ReadBlock(bx + 1, by).colour);
                quad[2] = UnpackColours(d.ReadBlock(bx, by + 1).colour);
                quad[3] = UnpackColours(d.ReadBlock(bx + 1, by + 1).colour);
                cachedX = bx, cachedY = by;
            }
            const int32_t w00 = (bw - fx) * (bh - fy), w10 = fx * (bh - fy), w01 = (bw - fx) * fy,
                          w11 = fx * fy;
            const int32_t total = bw * bh;
            const size_t at = static_cast<size_t>(y) * d.fullWidth + x;
            const int32_t m = d.weights[at];
            uint8_t* p = row + x * 4;
            for (int32_t k = 0; k < 4; ++k)
            {
                const int32_t sumA =
                    quad[0].a[k] * w00 + quad[1].a[k] * w10 + quad[2].a[k] * w01 + quad[3].a[k] * w11;
                const int32_t sumB =
                    quad[0].b[k] * w00 + quad[1].b[k] * w10 + quad[2].b[k] * w01 + quad[3].b[k] * w11;
                // 5-bit colour to 8 bits is x 8.25, 4-bit alpha x 17, both with the interpolation scale.
                const int32_t a = k < 3 ? (sumA * 33) / (4 * total) : (sumA * 17) / total;
                const int32_t b = k < 3 ? (sumB * 33) / (4 * total) : (sumB * 17) / total;
                p[k] = static_cast<uint8_t>((a * (8 - m) + b * m) / 8);
            }
            if (d.punchThrough[at])
                p[3] = 0;
        }
    }
    FreeWithLabel(d.weights, kMemTempAlloc);
}
