/*
 * Decodes 4x4 colour and alpha blocks into RGBA pixels. The entry points hand WalkBlocks4x4 a
 * callback that reads every 8 bytes as one big-endian word, so bit 63 is the top bit of the first
 * byte. DecodeColourBlock picks the mode from the word, with an overflowing second base colour
 * selecting the T, H or planar decoder, and writes all four channels of each pixel.
 * DecodeAlphaBlock rewrites only the alpha bytes, so it has to run after the colour. No state is
 * kept between blocks.
 */
#include "Runtime/Images/Decompression/ETCDecoder.h"

#include "Runtime/Images/Decompression/BlockWalk.h"

namespace
{
// Small and large step of each table. The pixel index supplies the size in its low bit and the
// sign in its high bit, so table 0 yields +2, +8, -2 and -8 for indices 0 to 3.
const int32_t kModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                  {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int32_t kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// In each row, entry i + 4 is -entry[i] - 1, as with -3 and 2, so a 3-bit index reaches both sides
// of the base alpha.
const int32_t kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

inline uint8_t Clamp255(int32_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The count must stay below 32, since the mask is built by a 32-bit shift.
inline int32_t Bits(uint64_t word, int32_t low, int32_t count)
{
    return static_cast<int32_t>((word >> low) & ((1u << count) - 1));
}

// The Extend helpers repeat the top bits in the vacated low bits, so that zero stays 0 and the
// largest value becomes 255. In 5 bits, 16 becomes 128 + 4 = 132 and 31 becomes 255.
inline int32_t Extend4(int32_t v)
{
    return (v << 4) | v;
}
inline int32_t Extend5(int32_t v)
{
    return (v << 3) | (v >> 2);
}
inline int32_t Extend6(int32_t v)
{
    return (v << 2) | (v >> 4);
}
inline int32_t Extend7(int32_t v)
{
    return (v << 1) | (v >> 6);
}

// Two's complement in three bits: 3 stays 3, 5 becomes -3 and 4 becomes -4.
inline int32_t SignExtend3(int32_t v)
{
    return (v & 4) != 0 ? v - 8 : v;
}

// The 2-bit index of pixel (x, y): its low bit at x * 4 + y, its high bit 16 above.
inline int32_t PixelIndex(uint64_t word, int32_t x, int32_t y)
{
    const int32_t i = x * 4 + y;
    return static_cast<int32_t>(((word >> i) & 1) | (((word >> (i + 16)) & 1) << 1));
}

// Colours may arrive outside 0..255 after a modifier or distance is added and are clamped here.
// Alpha is stored as given, so callers pass 0 or 255.
inline void Put(uint8_t* out, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t a)
{
    uint8_t* p = out + y * 16 + x * 4;
    p[0] = Clamp255(r);
    p[1] = Clamp255(g);
    p[2] = Clamp255(b);
    p[3] = static_cast<uint8_t>(a);
}

// Four paint colours chosen directly by the pixel index (T and H modes). With punch-through and the
// opaque flag clear, index 2 is transparent black.
void WritePaintColours(uint64_t word, const int32_t paint[4][3], bool punchThrough, uint8_t* out)
{
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y)
        {
            const int32_t index = PixelIndex(word, x, y);
            if (punchThrough && index == 2)
                Put(out, x, y, 0, 0, 0, 0);
            else
                Put(out, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
        }
}

void DecodeTMode(uint64_t word, bool punchThrough, uint8_t* out)
{
    // The first red value is split around bit 58, which belongs to the red delta whose overflow
    // selected this mode.
    const int32_t c1[3] = {Extend4((Bits(word, 59, 2) << 2) | Bits(word, 56, 2)), Extend4(Bits(word, 52, 4)),
                           Extend4(Bits(word, 48, 4))};
    const int32_t c2[3] = {Extend4(Bits(word, 44, 4)), Extend4(Bits(word, 40, 4)),
                           Extend4(Bits(word, 36, 4))};
    // Bit 33 is skipped because it is the differential or opaque flag. Bits 34-35 holding 2 and
    // bit 32 holding 1 give entry 5, a distance of 32.
    const int32_t d = kDistances[(Bits(word, 34, 2) << 1) | Bits(word, 32, 1)];
    const int32_t paint[4][3] = {{c1[0], c1[1], c1[2]},
                                 {c2[0] + d, c2[1] + d, c2[2] + d},
                                 {c2[0], c2[1], c2[2]},
                                 {c2[0] - d, c2[1] - d, c2[2] - d}};
    WritePaintColours(word, paint, punchThrough, out);
}

void DecodeHMode(uint64_t word, bool punchThrough, uint8_t* out)
{
    const int32_t r1 = Bits(word, 59, 4);
    const int32_t g1 = (Bits(word, 56, 3) << 1) | Bits(word, 52, 1);
    const int32_t b1 = (Bits(word, 51, 1) << 3) | Bits(word, 47, 3);
    const int32_t r2 = Bits(word, 43, 4), g2 = Bits(word, 39, 4), b2 = Bits(word, 35, 4);
    // The lowest bit of the distance index is not stored but implied by the order of the two
    // colours. First 0x123 and second 0x124 give 0; equal colours or a larger first one give 1.
    // The comparison must use the 4-bit values as packed.
    const int32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
    const int32_t d = kDistances[(Bits(word, 34, 1) << 2) | (Bits(word, 32, 1) << 1) | order];
    const int32_t c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
    const int32_t c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
    const int32_t paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d},
                                 {c1[0] - d, c1[1] - d, c1[2] - d},
                                 {c2[0] + d, c2[1] + d, c2[2] + d},
                                 {c2[0] - d, c2[1] - d, c2[2] - d}};
    WritePaintColours(word, paint, punchThrough, out);
}

// The low 32 bits hold colour data here instead of pixel indices, so no pixel can be marked
// transparent and alpha is 255 throughout.
void DecodePlanarMode(uint64_t word, uint8_t* out)
{
    const int32_t o[3] = {Extend6(Bits(word, 57, 6)), Extend7((Bits(word, 56, 1) << 6) | Bits(word, 49, 6)),
                          Extend6((Bits(word, 48, 1) << 5) | (Bits(word, 43, 2) << 3) | Bits(word, 39, 3))};
    const int32_t h[3] = {Extend6((Bits(word, 34, 5) << 1) | Bits(word, 32, 1)), Extend7(Bits(word, 25, 7)),
                          Extend6(Bits(word, 19, 6))};
    const int32_t v[3] = {Extend6(Bits(word, 13, 6)), Extend7(Bits(word, 6, 7)), Extend6(Bits(word, 0, 6))};
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y)
        {
            int32_t c[3];
            // o is the colour at pixel (0, 0), while h and v lie at x = 4 and y = 4, just outside
            // the block. With o = 0 and h = 100, pixel (3, 0) gets (300 + 2) >> 2 = 75. Far
            // corners can leave the byte range and rely on the clamp in Put.
            for (int32_t k = 0; k < 3; ++k)
                c[k] = (x * (h[k] - o[k]) + y * (v[k] - o[k]) + 4 * o[k] + 2) >> 2;
            Put(out, x, y, c[0], c[1], c[2], 255);
        }
}

// One ETC1/ETC2 colour block. With punchThrough the opaque flag takes the place of the differential bit
// (there is no individual mode).
void DecodeColourBlock(uint64_t word, bool punchThrough, uint8_t* out)
{
    const bool differential = punchThrough || Bits(word, 33, 1) != 0;
    const bool transparentIndex = punchThrough && Bits(word, 33, 1) == 0;
    int32_t base[2][3];
    if (differential)
    {
        const int32_t r = Bits(word, 59, 5), g = Bits(word, 51, 5), b = Bits(word, 43, 5);
        const int32_t r2 = r + SignExtend3(Bits(word, 56, 3));
        const int32_t g2 = g + SignExtend3(Bits(word, 48, 3));
        const int32_t b2 = b + SignExtend3(Bits(word, 40, 3));
        // Red must be tested before green, and green before blue: once a mode is selected, the
        // later fields carry its payload and may overflow too. For example, red 30 with delta 3
        // gives 33 and selects T mode whatever green and blue hold.
        if (r2 < 0 || r2 > 31)
            return DecodeTMode(word, transparentIndex, out);
        if (g2 < 0 || g2 > 31)
            return DecodeHMode(word, transparentIndex, out);
        if (b2 < 0 || b2 > 31)
            return DecodePlanarMode(word, out);
        base[0][0] = Extend5(r), base[0][1] = Extend5(g), base[0][2] = Extend5(b);
        base[1][0] = Extend5(r2), base[1][1] = Extend5(g2), base[1][2] = Extend5(b2);
    }
    else
    {
        base[0][0] = Extend4(Bits(word, 60, 4)), base[0][1] = Extend4(Bits(word, 52, 4));
        base[0][2] = Extend4(Bits(word, 44, 4));
        base[1][0] = Extend4(Bits(word, 56, 4)), base[1][1] = Extend4(Bits(word, 48, 4));
        base[1][2] = Extend4(Bits(word, 40, 4));
    }
    // The flip bit splits the block into top and bottom halves instead of left and right ones.
    // Base colour and modifier table are then both chosen by half.
    const bool flip = Bits(word, 32, 1) != 0;
    const int32_t tables[2] = {Bits(word, 37, 3), Bits(word, 34, 3)};
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y)
        {
            const int32_t half = flip ? (y >= 2) : (x >= 2);
            const int32_t index = PixelIndex(word, x, y);
            if (transparentIndex && index == 2)
            {
                Put(out, x, y, 0, 0, 0, 0);
                continue;
            }
            int32_t modifier = kModifiers[tables[half]][index & 1];
            if (index & 2)
                modifier = -modifier;
            // Index 2 has already been handled, so this affects index 0 alone, which takes the
            // base colour unchanged. Indices 1 and 3 keep the large step.
            if (transparentIndex && (index & 1) == 0)
                modifier = 0;
            Put(out, x, y, base[half][0] + modifier, base[half][1] + modifier, base[half][2] + modifier, 255);
        }
}

// Indices run down the columns from the top of the low 48 bits: pixel (0, 0) uses bits 45-47 and
// pixel (3, 3) bits 0-2. With base 128, multiplier 2 and table 0, index 7 gives 128 + 14 * 2 =
// 156. A multiplier of 0 gives the whole block the base alpha.
void DecodeAlphaBlock(uint64_t word, uint8_t* out)
{
    const int32_t base = Bits(word, 56, 8);
    const int32_t multiplier = Bits(word, 52, 4);
    const int32_t* table = kAlphaModifiers[Bits(word, 48, 4)];
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y)
            out[y * 16 + x * 4 + 3] = Clamp255(base + table[Bits(word, 45 - 3 * y - 12 * x, 3)] * multiplier);
}
} // namespace

void DecodeETCImage(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width, int32_t height,
                    int32_t dstWidth, int32_t dstHeight)
{
    WalkBlocks4x4(src, srcSize, width, height, 8, dst, dstWidth, dstHeight,
                  [](const uint8_t* block, uint8_t* out)
                  { DecodeColourBlock(ReadBigEndian64(block), false, out); });
}

void DecodeETC2PunchThroughImage(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width,
                                 int32_t height, int32_t dstWidth, int32_t dstHeight)
{
    WalkBlocks4x4(src, srcSize, width, height, 8, dst, dstWidth, dstHeight,
                  [](const uint8_t* block, uint8_t* out)
                  { DecodeColourBlock(ReadBigEndian64(block), true, out); });
}

void DecodeETC2RGBA8Image(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width, int32_t height,
                          int32_t dstWidth, int32_t dstHeight)
{
    WalkBlocks4x4(src, srcSize, width, height, 16, dst, dstWidth, dstHeight,
                  [](const uint8_t* block, uint8_t* out)
                  {
                      // The colour word is the second half of the 16 bytes. It is decoded first
                      // because it sets every alpha to 255, which the alpha word then replaces.
                      DecodeColourBlock(ReadBigEndian64(block + 8), false, out);
                      DecodeAlphaBlock(ReadBigEndian64(block), out);
                  });
}
