/*
 * Decodes PVRTC images at 4 or 2 bits per pixel, where a pixel depends on its own block's
 * modulation and on the colours of four surrounding blocks. DecodePVRTCImage first has the Decoder
 * expand the modulation of the full image into weights and punch-through flags. It then walks the
 * output pixels, interpolates the low and high colours between block centres and mixes them by
 * weight. Blocks are stored in twiddled order, so reads go through ReadBlock, which also wraps
 * coordinates at the image edges.
 */
#include "Runtime/Images/Decompression/PVRTCDecoder.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
struct BlockColours
{
    // The colour of the word's low half, then that of its high half: red, green and blue as 5-bit values,
    // alpha as a 4-bit value.
    int32_t low[4];
    int32_t high[4];
};

struct Block
{
    // First word of the 8-byte block: the per-pixel weights, plus flags in some 2 bpp blocks.
    uint32_t modulation;
    // Second word: two 16-bit colours, with bit 0 serving as the modulation mode.
    uint32_t colour;
};

// Row bits go to even positions and column bits to odd ones, so the sum never carries between
// them. In a 4x4 grid, x = 2 and y = 1 give 8 + 1 = 9.
uint32_t Twiddle(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    return PvrtcTwiddleRow(y, blocksX, blocksY) + PvrtcTwiddleColumn(x, blocksX, blocksY);
}

BlockColours UnpackColours(uint32_t word)
{
    int32_t values[8];
    PvrtcUnpackColours(word, values);
    BlockColours c;
    std::memcpy(c.low, values, sizeof(c.low));
    std::memcpy(c.high, values + 4, sizeof(c.high));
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
        // Adding the count before the remainder lets -1 reach the last block, while blocksX itself
        // wraps to 0. Coordinates below -blocksX would stay negative.
        bx = (bx + blocksX) % blocksX;
        by = (by + blocksY) % blocksY;
        const uint32_t index = Twiddle(static_cast<uint32_t>(blocksX), static_cast<uint32_t>(blocksY),
                                       static_cast<uint32_t>(bx), static_cast<uint32_t>(by));
        // A block past the end of the data stays zero: weight 0 for its pixels, and black with
        // zero alpha as both of its colours.
        Block block{0, 0};
        if (index < blockCount)
        {
            // Copying the words avoids unaligned reads from src; they are taken in the host's byte
            // order.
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
        // Indices 1 and 2 both mix the colours equally. What sets index 2 apart is the flag
        // recorded beside the weight, which later clears alpha.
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
                    // Pixels are stored row by row from the lowest bits up, two bits each.
                    for (int32_t y = 0; y < 4; ++y)
                        for (int32_t x = 0; x < 4; ++x, bits >>= 2)
                        {
                            const size_t at = static_cast<size_t>(y0 + y) * fullWidth + x0 + x;
                            weights[at] = (modeBit ? kPunchThrough : kStandard)[bits & 3];
                            punchThrough[at] = modeBit && (bits & 3) == 2;
                        }
                    continue;
                }
                // Without the mode bit, each pixel has one bit and takes one of the two colours
                // unmixed.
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
                    // Bit 20 is the low bit of the stored pixel (4, 2), borrowed to choose the
                    // direction. The pixel's high bit is copied over it, leaving index 0 or 3 and
                    // so weight 0 or 8.
                    between = (bits & (1u << 20)) ? -3 : -2;
                    bits = (bits & (1u << 21)) ? (bits | (1u << 20)) : (bits & ~(1u << 20));
                }
                // Bit 0 is likewise borrowed from pixel (0, 0) as the flag for directional
                // interpolation, so it is rebuilt from bit 1. This has to follow the test of bit 0
                // above.
                bits = (bits & 2) ? (bits | 1u) : (bits & ~1u);
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < 8; ++x)
                    {
                        const size_t at = static_cast<size_t>(y0 + y) * fullWidth + x0 + x;
                        // Only the squares of a checkerboard where x + y is even are stored: 16
                        // pixels of two bits fill the word.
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
        // The gaps need a second pass because their neighbours may lie in blocks unpacked later.
        // Filling in place works since a gap's neighbours sit on the other checkerboard colour,
        // and the even image dimensions keep that true across the wrapped edges. Left 3 and right
        // 8 give (3 + 8 + 1) / 2 = 6.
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

// One colour of the four blocks around a pixel, as the top-left corner and the steps to the right along
// the top and the bottom rows.
void Interpolate(const BlockColours quad[4], int32_t (BlockColours::*colour)[4], int32_t x, int32_t y,
                 bool twoBit, int32_t out[4])
{
    // p and r are the left colours of the top and bottom pairs; q and s are the differences to the
    // right ones, which may be negative.
    int32_t p[4], q[4], r[4], s[4];
    for (int32_t k = 0; k < 4; ++k)
    {
        p[k] = (quad[0].*colour)[k];
        q[k] = (quad[1].*colour)[k] - p[k];
        r[k] = (quad[2].*colour)[k];
        s[k] = (quad[3].*colour)[k] - r[k];
    }
    if (twoBit)
        PvrtcInterpolate2bpp(p, q, r, s, x, y, out);
    else
        PvrtcInterpolate4bpp(p, q, r, s, x, y, out);
}
} // namespace

uint32_t PvrtcTwiddleRow(uint32_t row, uint32_t blocksX, uint32_t blocksY)
{
    const uint32_t minimum = std::min(blocksX, blocksY);
    uint32_t result = 0, source = 1, target = 1, shift = 0;
    // Interleaves only as many bits as the shorter axis needs; shift ends up as that bit count.
    for (; source < minimum; source <<= 1, target <<= 2, ++shift)
    {
        if (row & source)
            result |= target;
    }
    // The longer axis keeps its high bits above the interleaved ones.
    if (blocksY >= blocksX)
        result |= (row >> shift) << (2 * shift);
    return result;
}

uint32_t PvrtcTwiddleColumn(uint32_t column, uint32_t blocksX, uint32_t blocksY)
{
    const uint32_t minimum = std::min(blocksX, blocksY);
    uint32_t result = 0, source = 1, target = 2, shift = 0;
    for (; source < minimum; source <<= 1, target <<= 2, ++shift)
    {
        if (column & source)
            result |= target;
    }
    // The strict comparison complements the one for rows, so just one axis adds its high bits. In
    // a grid of 8 by 4 blocks, column 5 gives 2 from its lowest bit and 1 << 4 from its highest,
    // 18 in total.
    if (blocksY < blocksX)
        result |= (column >> shift) << (2 * shift);
    return result;
}

void PvrtcUnpackColours(uint32_t word, int32_t out[8])
{
    // The low half drops the mode bit, so its blue (and, translucent, its alpha's share) is one bit short.
    const uint32_t low = word & 0xFFFE;
    int32_t* c = out;
    if (low & 0x8000)
    {
        // Blue has four stored bits, and its top bit is repeated in the lowest place: 0x10 becomes
        // 0x11 and 0x1E becomes 0x1F.
        c[0] = (low >> 10) & 0x1F, c[1] = (low >> 5) & 0x1F, c[2] = (low & 0x1E) | ((low & 0x1E) >> 4);
        c[3] = 0xF;
    }
    else
    {
        c[0] = ((low >> 7) & 0x1E) | ((low >> 11) & 1);
        c[1] = ((low >> 3) & 0x1E) | ((low >> 7) & 1);
        // Three blue bits widen to five by repeating the top two: 101 becomes 10110, or 22.
        c[2] = ((low << 1) & 0x1C) | ((low >> 2) & 3);
        // The three alpha bits land in bits 1 to 3, so translucent alpha peaks at 14, which widens
        // to 238 and not 255.
        c[3] = (low >> 11) & 0xE;
    }
    const uint32_t high = word >> 16;
    c = out + 4;
    if (high & 0x8000)
    {
        c[0] = (high >> 10) & 0x1F, c[1] = (high >> 5) & 0x1F, c[2] = high & 0x1F, c[3] = 0xF;
    }
    else
    {
        // Each 4-bit channel repeats its top bit below, so 15 becomes 31 and 8 becomes 17.
        c[0] = ((high >> 7) & 0x1E) | ((high >> 11) & 1);
        c[1] = ((high >> 3) & 0x1E) | ((high >> 7) & 1);
        c[2] = ((high << 1) & 0x1E) | ((high >> 3) & 1);
        c[3] = (high >> 11) & 0xE;
    }
}

namespace
{
// To 8 bits: 5-bit channels carry 3 fraction bits after the shift, so v + v / 32 reaches 255 from 31;
// 4-bit alpha carries 4, and v + v / 16 reaches 255 from 15.
void Widen(int32_t v[4], int32_t colourShift, int32_t alphaShift)
{
    for (int32_t k = 0; k < 3; ++k)
    {
        v[k] >>= colourShift;
        v[k] += v[k] >> 5;
    }
    v[3] >>= alphaShift;
    v[3] += v[3] >> 4;
}
} // namespace

void PvrtcInterpolate4bpp(const int32_t p[4], const int32_t q[4], const int32_t r[4], const int32_t s[4],
                          int32_t x, int32_t y, int32_t out[4])
{
    for (int32_t k = 0; k < 4; ++k)
    {
        // c is four times the top edge at x, and the result is 16 times the blended colour, with x
        // and y in 0..3. For p = 0, q = 16, x = 1 and y = 0, c is 16 and out is 64, which Widen
        // turns into 33.
        const int32_t c = x * q[k] + 4 * p[k];
        out[k] = (4 * r[k] + x * s[k] - c) * y + 4 * c;
    }
    Widen(out, 1, 0);
}

void PvrtcInterpolate2bpp(const int32_t p[4], const int32_t q[4], const int32_t r[4], const int32_t s[4],
                          int32_t x, int32_t y, int32_t out[4])
{
    for (int32_t k = 0; k < 4; ++k)
    {
        // Blocks are eight pixels wide here, so x runs over 0..7 and the result is 32 times the
        // colour. The shifts passed to Widen are therefore one larger than in the 4 bpp case.
        const int32_t c = x * q[k] + 8 * p[k];
        out[k] = (8 * r[k] + x * s[k] - c) * y + 4 * c;
    }
    Widen(out, 2, 1);
}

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
    // At least two blocks are assumed on each axis, so a 4x4 image at 4 bpp is read as 2x2 blocks,
    // 32 bytes, and decoded as 8x8 pixels.
    d.blocksX = std::max(width / d.blockWidth, 2);
    d.blocksY = std::max(height / 4, 2);
    d.fullWidth = d.blocksX * d.blockWidth;
    d.fullHeight = d.blocksY * 4;
    const size_t pixelCount = static_cast<size_t>(d.fullWidth) * d.fullHeight;
    // One allocation holds the weights followed by the flags, so freeing the weights pointer
    // releases both.
    d.weights = static_cast<int8_t*>(AllocateWithLabel(pixelCount * 2, 16, kMemTempAlloc));
    d.punchThrough = reinterpret_cast<bool*>(d.weights + pixelCount);
    // The 2 bpp paths never write the flags, yet the pixel loop reads them, so they must start
    // cleared.
    std::memset(d.punchThrough, 0, pixelCount);
    d.UnpackModulation();

    // Colours A and B are interpolated between the centres of the four blocks around each pixel.
    const int32_t bw = d.blockWidth, bh = 4;
    const int32_t outWidth = std::min(dstWidth, d.fullWidth), outHeight = std::min(dstHeight, d.fullHeight);
    // The sentinels match no real block position, which forces the first pixel to load its four
    // blocks.
    int32_t cachedX = INT32_MIN, cachedY = INT32_MIN;
    BlockColours quad[4];
    for (int32_t y = 0; y < outHeight; ++y)
    {
        const int32_t gy = y - bh / 2;
        // Division rounds towards negative infinity, so pixels before the first block centre
        // belong to block -1. Row 0 gives gy = -2, by = -1 and fy = 2; plain division would give
        // block 0 and a negative fraction.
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
                // The order is top left, top right, bottom left, bottom right, as Interpolate
                // expects. Positions of -1 or one past the end wrap to the opposite edge.
                quad[0] = UnpackColours(d.ReadBlock(bx, by).colour);
                quad[1] = UnpackColours(d.ReadBlock(bx + 1, by).colour);
                quad[2] = UnpackColours(d.ReadBlock(bx, by + 1).colour);
                quad[3] = UnpackColours(d.ReadBlock(bx + 1, by + 1).colour);
                cachedX = bx, cachedY = by;
            }
            const size_t at = static_cast<size_t>(y) * d.fullWidth + x;
            const int32_t m = d.weights[at];
            int32_t low[4], high[4];
            Interpolate(quad, &BlockColours::low, fx, fy, twoBitsPerPixel, low);
            Interpolate(quad, &BlockColours::high, fx, fy, twoBitsPerPixel, high);
            uint8_t* p = row + x * 4;
            // Weight 0 gives the low colour and 8 the high one. With low 80, high 160 and m = 3,
            // the result is (400 + 480) / 8 = 110. The filled gaps guarantee that m is not
            // negative here.
            for (int32_t k = 0; k < 4; ++k)
                p[k] = static_cast<uint8_t>((low[k] * (8 - m) + high[k] * m) / 8);
            // Only alpha is cleared; the mixed colour stays in the pixel.
            if (d.punchThrough[at])
                p[3] = 0;
        }
    }
    FreeWithLabel(d.weights, kMemTempAlloc);
}
