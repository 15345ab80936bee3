/*
 * Feeds compressed blocks to the software decoders and compares the RGBA32 result with colours
 * worked out by hand. ETC blocks are put together bit by bit with EtcWord, PVRTC pictures repeat
 * one block, and ASTC blocks come from the test encoder. Most tests go through Decode, which hands
 * the decoder a buffer full of junk, so bytes that are neither written nor cleared show up. The
 * rectangle test uses a full decode as its reference, and the last test repeats decodes on several
 * threads.
 */
#include "Runtime/Images/Decompression/TextureDecompression.h"
#include "Runtime/Images/Testing/ASTCEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
// One expected pixel: its position in the destination, and its colour in R, G, B, A byte order.
struct Pixel
{
    int32_t x, y;
    uint8_t rgba[4];
};

// A big-endian 64-bit ETC word from its fields.
struct EtcWord
{
    uint64_t word = 0;
    // ORs the low count bits of value into the word, with bit 0 the least significant. Bits can
    // only be turned on: setting a field twice merges both values, so a field must be cleared
    // before it is reused.
    EtcWord& Set(int32_t low, int32_t count, uint64_t value)
    {
        word |= (value & ((1ull << count) - 1)) << low;
        return *this;
    }
    // Pixel index of (x, y): low bit at x * 4 + y, high bit 16 above.
    EtcWord& Index(int32_t x, int32_t y, int32_t index)
    {
        // Pixels are numbered down the columns, so index 2 at (0, 3) leaves bit 3 clear and sets
        // bit 19.
        return Set(x * 4 + y, 1, index & 1).Set(x * 4 + y + 16, 1, index >> 1);
    }
    void WriteTo(uint8_t* out) const
    {
        // Shifting the bytes out puts bits 63 to 56 first whatever the byte order of the host.
        for (int32_t i = 0; i < 8; ++i)
            out[i] = static_cast<uint8_t>(word >> (56 - 8 * i));
    }
};

// Decodes into a fresh dstWidth x dstHeight RGBA32 buffer and returns all of it, even when
// decoding fails. The destination may be larger than the picture, so callers must index the result
// with dstWidth. The return value of the decoder is passed on only if result is given.
std::vector<uint8_t> Decode(TextureFormat format, const std::vector<uint8_t>& blocks, int32_t width,
                            int32_t height, int32_t dstWidth, int32_t dstHeight, bool* result = nullptr)
{
    // 0xAB is neither a cleared byte nor an opaque alpha, so the tests for 0 and 255 can't pass on
    // untouched memory.
    std::vector<uint8_t> out(static_cast<size_t>(dstWidth) * dstHeight * 4, 0xAB);
    const bool decoded = DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, blocks.data(),
                                                       blocks.size(), dstWidth, dstHeight, out.data());
    if (result != nullptr)
        *result = decoded;
    return out;
}

// width is the row length of the decoded buffer, and what names the case in the failure text.
void ExpectPixels(const std::vector<uint8_t>& image, int32_t width, const std::vector<Pixel>& pixels,
                  const char* what)
{
    for (const Pixel& p : pixels)
    {
        const uint8_t* got = &image[(static_cast<size_t>(p.y) * width + p.x) * 4];
        EXPECT_EQ(0, std::memcmp(got, p.rgba, 4))
            << what << " at " << p.x << "," << p.y << ": " << int(got[0]) << " " << int(got[1]) << " "
            << int(got[2]) << " " << int(got[3]);
    }
}

TEST(ETCDecoding, ColourBlockModesGiveTheirPublishedColours)
{
    // Individual: sub-blocks side by side, (8,4,2) with table 0 and (15,4,2) with table 7.
    EtcWord individual;
    // Four-bit channels are widened by 17: (8,4,2) becomes (136,68,34). Table 0 holds 2 and 8, so
    // pixel (0,0), left at index 0, gets +2 and becomes (138,70,36), while index 3 at (1,2)
    // subtracts 8.
    individual.Set(60, 4, 8).Set(56, 4, 15).Set(52, 4, 4).Set(48, 4, 4).Set(44, 4, 2).Set(40, 4, 2);
    // Table 7 holds 47 and 183 and works on (255,68,34). Index 1 at (3,0) adds 183, which clamps
    // red to 255; index 2 at (2,3) subtracts 47, which clamps blue to 0.
    individual.Set(37, 3, 0).Set(34, 3, 7).Index(1, 2, 3).Index(3, 0, 1).Index(2, 3, 2);
    // Differential, flipped: top (16,8,4) table 1, bottom base + (-1, +3, 0) table 1.
    EtcWord differential;
    // The deltas are three-bit two's complement, so 7 means -1. The top base (16,8,4) widens to
    // (132,66,33) by repeating the high bits; the bottom base is (15,11,4), or (123,90,33).
    differential.Set(59, 5, 16).Set(56, 3, 7).Set(51, 5, 8).Set(48, 3, 3).Set(43, 5, 4).Set(40, 3, 0);
    // Bit 33 selects differential mode and bit 32 stacks the sub-blocks. Table 1 holds 5 and 17:
    // (0,0) gets +17, which gives 149 red, and (0,3) gets -5, which gives 118.
    differential.Set(37, 3, 1).Set(34, 3, 1).Set(33, 1, 1).Set(32, 1, 1).Index(0, 0, 1).Index(0, 3, 2);
    // Red overflow (30 + 3) selects T mode: colour 1 (R 0b1011, G 3, B 12), colour 2 (5, 6, 7), distance 6.
    EtcWord tMode;
    // 30 + 3 = 33 doesn't fit in five bits, and that is what marks the mode. The four red bits of
    // colour 1 are split around the overflow: 0b10 at bit 59 and the low two bits at bit 56 join
    // to 0b1011 = 11, which widens to 187.
    tMode.Set(59, 5, 0b11110 | 0).Set(59, 2, 0b10).Set(56, 3, 0b011).Set(52, 4, 3).Set(48, 4, 12);
    tMode.Set(44, 4, 5).Set(40, 4, 6).Set(36, 4, 7).Set(34, 2, 0).Set(33, 1, 1).Set(32, 1, 1);
    // Index 0 is colour 1; indices 1, 2 and 3 are colour 2 plus the distance, unchanged, and minus
    // the distance: red 85 + 6 = 91, 85 and 79.
    tMode.Index(0, 0, 0).Index(1, 0, 1).Index(2, 0, 2).Index(3, 0, 3);
    struct Case
    {
        const char* what;
        EtcWord block;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"individual",
         individual,
         {{0, 0, {138, 70, 36, 255}},
          {1, 2, {128, 60, 26, 255}},
          {3, 0, {255, 251, 217, 255}},
          {2, 3, {208, 21, 0, 255}}}},
        {"differential flipped",
         differential,
         {{0, 0, {149, 83, 50, 255}},
          {3, 1, {137, 71, 38, 255}},
          {0, 3, {118, 85, 28, 255}},
          {2, 2, {128, 95, 38, 255}}}},
        {"T mode",
         tMode,
         {{0, 0, {187, 51, 204, 255}},
          {1, 0, {91, 108, 125, 255}},
          {2, 0, {85, 102, 119, 255}},
          {3, 0, {79, 96, 113, 255}}}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> block(8);
        c.block.WriteTo(block.data());
        ExpectPixels(Decode(kTexFormatETC2_RGB, block, 4, 4, 4, 4), 4, c.pixels, c.what);
    }
}

TEST(ETCDecoding, PunchThroughAndAlphaBlocks)
{
    // Opaque flag clear: index 2 is transparent black, even indices take the base colour.
    EtcWord transparent;
    // Both deltas are left at zero, so the two halves share the base (132,66,33). Bit 33, which is
    // the differential bit in other ETC blocks, is the opaque flag here and stays clear.
    transparent.Set(59, 5, 16).Set(51, 5, 8).Set(43, 5, 4).Set(37, 3, 0).Set(34, 3, 0);
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y)
            transparent.Index(x, y, 2);
    std::vector<uint8_t> block(8);
    transparent.WriteTo(block.data());
    const std::vector<uint8_t> cleared = Decode(kTexFormatETC2_RGBA1, block, 4, 4, 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(64, 0), cleared);

    EtcWord mixed = transparent;
    // Index can't lower bits that are already set, so the pixel half of the word is cleared first.
    // The colour half above bit 32 is kept.
    mixed.word &= ~0xFFFFFFFFull;
    // With table 0 and the flag clear, index 0 adds 0 instead of 2, index 1 adds 8 and index 3
    // subtracts 8: red 132, 140 and 124.
    mixed.Index(0, 0, 0).Index(1, 0, 1).Index(2, 0, 3).Index(3, 0, 2);
    mixed.WriteTo(block.data());
    ExpectPixels(Decode(kTexFormatETC2_RGBA1, block, 4, 4, 4, 4), 4,
                 {{0, 0, {132, 66, 33, 255}},
                  {1, 0, {140, 74, 41, 255}},
                  {2, 0, {124, 58, 25, 255}},
                  {3, 0, {0, 0, 0, 0}}},
                 "punch-through, opaque flag clear");
    // The same indices with the flag set use the ordinary table: index 0 adds 2, giving 134, and
    // index 2 is now an opaque colour, 132 - 2 = 130.
    mixed.Set(33, 1, 1).WriteTo(block.data());
    ExpectPixels(Decode(kTexFormatETC2_RGBA1, block, 4, 4, 4, 4), 4,
                 {{0, 0, {134, 68, 35, 255}}, {3, 0, {130, 64, 31, 255}}}, "punch-through, opaque");

    // EAC alpha: base 100, multiplier 2, table 13 ({-1, -2, -3, -10, 0, 1, 2, 9}).
    std::vector<uint8_t> rgba8(16);
    EtcWord alpha;
    alpha.Set(56, 8, 100).Set(52, 4, 2).Set(48, 4, 13);
    // Alpha indices are three bits each, from bit 45 downwards and column by column. Bit 33 is
    // therefore pixel 4, at (1,0), and bit 0 is pixel 15, at (3,3).
    alpha.Set(45, 3, 3).Set(42, 3, 7).Set(33, 3, 4).Set(0, 3, 0);
    alpha.WriteTo(rgba8.data());
    EtcWord colour;
    colour.Set(59, 5, 16).Set(51, 5, 8).Set(43, 5, 4).Set(33, 1, 1);
    // The alpha word comes first in the 16-byte block and the colour word second.
    colour.WriteTo(rgba8.data() + 8);
    const std::vector<uint8_t> decoded = Decode(kTexFormatETC2_RGBA8, rgba8, 4, 4, 4, 4);
    // Each row is x, y, alpha. Index 3 at (0,0) gives 100 - 10 * 2 = 80, and index 7 at (0,1)
    // gives 100 + 9 * 2 = 118.
    const uint8_t expectedAlpha[][3] = {{0, 0, 80}, {0, 1, 118}, {1, 0, 100}, {3, 3, 98}};
    for (const auto& e : expectedAlpha)
        EXPECT_EQ(e[2], decoded[(e[1] * 4 + e[0]) * 4 + 3]) << int(e[0]) << "," << int(e[1]);
    EXPECT_EQ(134, decoded[0]);

    // Base 250 + 9 x 15 clamps to 255; base 3 - 10 x 15 clamps to 0.
    EtcWord high, low;
    // Only the index of pixel 0 is set, and byte 3 of the result is that pixel's alpha. The colour
    // half of the block stays as written above.
    high.Set(56, 8, 250).Set(52, 4, 15).Set(48, 4, 13).Set(45, 3, 7);
    low.Set(56, 8, 3).Set(52, 4, 15).Set(48, 4, 13).Set(45, 3, 3);
    high.WriteTo(rgba8.data());
    EXPECT_EQ(255, Decode(kTexFormatETC2_RGBA8, rgba8, 4, 4, 4, 4)[3]);
    low.WriteTo(rgba8.data());
    EXPECT_EQ(0, Decode(kTexFormatETC2_RGBA8, rgba8, 4, 4, 4, 4)[3]);
}

TEST(ETCDecoding, ImagesAreWalkedBlockByBlockAndClippedToTheDestination)
{
    // A 4x4 ETC1 image: 64 bytes, every fourth 255.
    std::vector<uint8_t> one(8, 0x5A);
    // The block content doesn't matter here: ETC1 stores no alpha, so each pixel must come out
    // opaque.
    const std::vector<uint8_t> small = Decode(kTexFormatETC_RGB4, one, 4, 4, 4, 4);
    for (size_t i = 3; i < small.size(); i += 4)
        EXPECT_EQ(255, small[i]);

    // 6x6 is 2x2 blocks; a 6x6 destination gets exactly 6 rows of 24 bytes, a wider one keeps its padding.
    std::vector<uint8_t> blocks(32);
    // 37 is odd, so the 32 bytes all differ and no two blocks are alike; a swapped block or row
    // can't go unnoticed.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<uint8_t>(i * 37);
    // Four blocks cover 8x8 pixels but the buffer holds 6x6. The last two columns and rows have to
    // be dropped, or they would land in the next row or past the end.
    const std::vector<uint8_t> exact = Decode(kTexFormatETC2_RGB, blocks, 6, 6, 6, 6);
    EXPECT_EQ(6u * 24u, exact.size());
    const std::vector<uint8_t> wide = Decode(kTexFormatETC2_RGB, blocks, 6, 6, 10, 7);
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_EQ(0, std::memcmp(&exact[y * 24], &wide[y * 40], 24)) << y;
    // Columns past the blocks stay cleared; the block rows cover row 6 of the taller destination.
    EXPECT_EQ(0, wide[8 * 4 + 3]);
    EXPECT_EQ(255, wide[6 * 40 + 3]);

    // Blocks past the data are not read: they stay cleared.
    std::vector<uint8_t> short_(blocks.begin(), blocks.begin() + 24);
    // An 8x8 picture needs four blocks and 24 bytes hold three. The missing one starts at pixel
    // (4,4); its left neighbour at (0,4) is still decoded.
    const std::vector<uint8_t> cut = Decode(kTexFormatETC2_RGB, short_, 8, 8, 8, 8);
    EXPECT_EQ(255, cut[(4 * 8 + 0) * 4 + 3]);
    EXPECT_EQ(0, cut[(4 * 8 + 4) * 4 + 3]);
}

TEST(TextureDecompression, FormatsWithoutADecoderFailWithAClearedDestination)
{
    const std::vector<uint8_t> blocks(64, 0xEE);
    for (TextureFormat format : {kTexFormatDXT5, kTexFormatDXT1, kTexFormatBC7, kTexFormatEAC_R,
                                 kTexFormatATC_RGB4, kTexFormatETC_RGB4_Alt, kTexFormatRGBA32})
    {
        // Starts true so that the check below passes only if the decoder really reports failure.
        bool result = true;
        EXPECT_EQ(std::vector<uint8_t>(64, 0), Decode(format, blocks, 4, 4, 4, 4, &result)) << format;
        EXPECT_FALSE(result) << format;
    }
}

TEST(TextureDecompression, BlockSideOfDecodedSizes)
{
    // The side is known even for formats that can't be decoded, such as DXT5. PVRTC answers 8 at
    // both bit rates, and an uncompressed format answers 1.
    struct Case
    {
        TextureFormat format;
        int32_t side;
    } cases[] = {
        {kTexFormatETC_RGB4, 4},     {kTexFormatETC2_RGBA8, 4},       {kTexFormatDXT5, 4},
        {kTexFormatPVRTC_RGB4, 8},   {kTexFormatPVRTC_RGBA2, 8},      {kTexFormatASTC_RGB_4x4, 4},
        {kTexFormatASTC_RGB_6x6, 6}, {kTexFormatASTC_RGBA_10x10, 10}, {kTexFormatASTC_RGBA_12x12, 12},
        {kTexFormatRGBA32, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.side, GetDecompressionBlockSide(c.format)) << c.format;
}

// PVRTC blocks: modulation word, then colour word (B in the high half, A in the low, mode in bit 0).
std::vector<uint8_t> UniformPVRTC(int32_t blockCount, uint32_t modulation, uint32_t colour)
{
    // With identical blocks, blending colours between neighbours gives the same colour everywhere,
    // so a pixel depends on its modulation value alone.
    std::vector<uint8_t> out(static_cast<size_t>(blockCount) * 8);
    for (int32_t i = 0; i < blockCount; ++i)
    {
        std::memcpy(&out[i * 8], &modulation, 4);
        std::memcpy(&out[i * 8 + 4], &colour, 4);
    }
    return out;
}

TEST(PVRTCDecoding, ModulationBlendsTheTwoColours)
{
    // Colour A opaque black, colour B opaque white; 4 bpp values 0..3 repeating along each row.
    const uint32_t blackWhite = 0xFFFF8000u;
    const std::vector<uint8_t> standard =
        Decode(kTexFormatPVRTC_RGB4, UniformPVRTC(4, 0xE4E4E4E4u, blackWhite), 8, 8, 8, 8);
    // 0xE4 holds the pairs 0, 1, 2, 3 from the low bits up. They weigh 0, 3, 5 and 8 eighths of
    // white: 255 * 3 / 8 = 95 and 255 * 5 / 8 = 159, rounded down.
    const uint8_t greys[4] = {0, 95, 159, 255};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            const uint8_t* p = &standard[(y * 8 + x) * 4];
            EXPECT_EQ(greys[x % 4], p[0]) << x << "," << y;
            EXPECT_EQ(p[0], p[2]);
            EXPECT_EQ(255, p[3]);
        }
    // Punch-through: the middle values weigh 4 of 8 and value 2 is transparent.
    const std::vector<uint8_t> punch =
        Decode(kTexFormatPVRTC_RGBA4, UniformPVRTC(4, 0xE4E4E4E4u, blackWhite | 1u), 8, 8, 8, 8);
    ExpectPixels(punch, 8,
                 {{0, 0, {0, 0, 0, 255}},
                  {1, 0, {127, 127, 127, 255}},
                  {2, 0, {127, 127, 127, 0}},
                  {3, 0, {255, 255, 255, 255}}},
                 "punch-through");
    // Translucent colours: A = (alpha 7 of 7, red 15 of 15 as 4-bit fields), B all zero.
    const std::vector<uint8_t> translucent =
        Decode(kTexFormatPVRTC_RGBA4, UniformPVRTC(4, 0, 0x00007F00u), 8, 8, 8, 8);
    // Modulation 0 takes colour A alone. Its three-bit alpha 7 becomes the four-bit value 14, and
    // 14 * 17 = 238, so the largest translucent alpha stays below 255.
    ExpectPixels(translucent, 8, {{5, 5, {255, 0, 0, 238}}}, "translucent colour A");

    // A 2x2 image is decoded on the two-block minimum and clipped to what is asked.
    const std::vector<uint8_t> tiny =
        Decode(kTexFormatPVRTC_RGB4, UniformPVRTC(4, 0xFFFFFFFFu, blackWhite), 2, 2, 2, 2);
    EXPECT_EQ(std::vector<uint8_t>(16, 255), tiny);
}

TEST(PVRTCDecoding, TwoBitModes)
{
    const uint32_t blackWhite = 0xFFFF8000u;
    // One bit a pixel: alternate columns.
    const std::vector<uint8_t> direct =
        Decode(kTexFormatPVRTC_RGB2, UniformPVRTC(4, 0xAAAAAAAAu, blackWhite), 16, 8, 16, 8);
    // A block is 8 pixels wide at 2 bits a pixel, so each byte of the modulation word is one row.
    // 0xAA sets the odd columns; row 3 stands for the rest.
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(x % 2 == 1 ? 255 : 0, direct[(3 * 16 + x) * 4]) << x;
    // Interpolated: stored checkerboard values; the rest average their four neighbours.
    const std::vector<uint8_t> full =
        Decode(kTexFormatPVRTC_RGB2, UniformPVRTC(4, 0xFFFFFFFEu, blackWhite | 1u), 16, 8, 16, 8);
    for (size_t i = 0; i < full.size(); i += 4)
        EXPECT_EQ(255, full[i]) << i / 4;
    const std::vector<uint8_t> none =
        Decode(kTexFormatPVRTC_RGB2, UniformPVRTC(4, 0, blackWhite | 1u), 16, 8, 16, 8);
    for (size_t i = 0; i < none.size(); i += 4)
        EXPECT_EQ(0, none[i]) << i / 4;
    // Bit 0 set and bit 20 clear: between pixels average left and right. Stored values are 2 (weight 5)
    // except the first, which takes bit 1 twice (3, weight 8).
    const std::vector<uint8_t> horizontal =
        Decode(kTexFormatPVRTC_RGB2, UniformPVRTC(4, 0xAAAAAAAAu | 1u, blackWhite | 1u), 16, 8, 16, 8);
    // Pixel 1 lies between weights 8 and 5; their mean rounds up to 7, and 255 * 7 / 8 = 223.
    // Pixel 3 lies between two 5s and equals pixel 2, 255 * 5 / 8 = 159.
    const uint8_t expected[4] = {255, 223, 159, 159};
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(expected[x], horizontal[x * 4]) << x;
}

TEST(PVRTCDecoding, BlocksOutsideTheDataReadAsZero)
{
    // A 12x12 image addresses blocks past its 9 by the Morton order: decoding stays inside the data.
    const std::vector<uint8_t> blocks = UniformPVRTC(9, 0xFFFFFFFFu, 0xFFFF8000u);
    // The block in column 2, row 2 has Morton number 12, beyond the last index 8. Such gaps don't
    // count as failure, so the result must still turn true.
    bool result = false;
    const std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB4, blocks, 12, 12, 12, 12, &result);
    EXPECT_TRUE(result);
    // Pixel (6, 6) lies between blocks 0 to 3, all inside the data: opaque white.
    EXPECT_EQ(255, out[(6 * 12 + 6) * 4 + 3]);
    EXPECT_EQ(255, out[(6 * 12 + 6) * 4]);
}

// Red and alpha follow x, green follows y and blue mixes both, so swapped axes or channels change
// the picture. Nothing wraps at the sizes used here, up to 24x24.
std::vector<uint8_t> Gradient(int32_t width, int32_t height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 9), p[1] = static_cast<uint8_t>(y * 7);
            p[2] = static_cast<uint8_t>((x ^ y) * 5), p[3] = static_cast<uint8_t>(255 - x * 3);
        }
    return rgba;
}

TEST(ASTCDecoding, EveryFootprintDecodesCloseToTheEncodedPicture)
{
    for (int32_t side : {4, 5, 6, 8, 10, 12})
    {
        // 25x14 leaves a partly used block in at least one direction for each footprint, so
        // clipping is tested every time.
        const int32_t width = 25, height = 14;
        const std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4, 0);
        std::vector<uint8_t> flat = picture;
        for (size_t i = 0; i < flat.size(); i += 4)
            flat[i] = 200, flat[i + 1] = 100, flat[i + 2] = 50, flat[i + 3] = 255;
        const std::vector<uint8_t> blocks = EncodeASTC(flat.data(), width, height, side);
        // Relies on the six footprints having consecutive enum values in this order, with the
        // alpha versions six further on.
        const TextureFormat format = static_cast<TextureFormat>(kTexFormatASTC_RGB_4x4 + (side == 4    ? 0
                                                                                          : side == 5  ? 1
                                                                                          : side == 6  ? 2
                                                                                          : side == 8  ? 3
                                                                                          : side == 10 ? 4
                                                                                                       : 5));
        bool result = false;
        // The three extra columns show that the image width is the limit, not the blocks: 12x12
        // blocks reach column 35, yet column 26 must stay cleared.
        const std::vector<uint8_t> out = Decode(format, blocks, width, height, width + 3, height, &result);
        ASSERT_TRUE(result) << side;
        // One colour throughout keeps the coding error small; a difference of 1 per channel is
        // allowed for rounding.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(flat[k], out[(y * (width + 3) + x) * 4 + k], 1)
                        << side << " " << x << "," << y;
        // Columns past the image in a wider destination stay cleared.
        EXPECT_EQ(0, out[(width + 1) * 4 + 3]);
        // The same format with alpha uses the same footprint.
        EXPECT_EQ(out,
                  Decode(static_cast<TextureFormat>(format + 6), blocks, width, height, width + 3, height));
    }
}

TEST(TextureDecompression, RectanglesDecodeTheBlockRowsThatCoverThem)
{
    struct Case
    {
        TextureFormat format;
        int32_t side;
        int32_t x, y, width, height;
        // Width of the decoded region, which grows to whole blocks on both sides: columns 3 to 8
        // with side 4 touch three blocks, so 12.
        int32_t regionWidth;
    } cases[] = {
        {kTexFormatETC2_RGBA8, 4, 5, 6, 2, 2, 4},
        {kTexFormatETC2_RGB, 4, 0, 0, 16, 12, 16},
        // Rows below the first block row of an ASTC picture come from their own block rows.
        {kTexFormatASTC_RGBA_4x4, 4, 3, 9, 6, 5, 12},
        {kTexFormatASTC_RGB_6x6, 6, 7, 7, 4, 4, 6},
        {kTexFormatASTC_RGBA_12x12, 12, 13, 1, 2, 10, 12},
    };
    const int32_t width = 24, height = 24;
    const std::vector<uint8_t> picture = Gradient(width, height);
    for (const Case& c : cases)
    {
        std::vector<uint8_t> blocks;
        if (c.format == kTexFormatETC2_RGBA8 || c.format == kTexFormatETC2_RGB)
        {
            blocks.resize(ComputeTextureSize(width, height, c.format));
            // ETC blocks can hold arbitrary bits, so no encoder is needed. The i >> 3 term changes
            // with each block and keeps the pattern from repeating after 256 bytes.
            for (size_t i = 0; i < blocks.size(); ++i)
                blocks[i] = static_cast<uint8_t>(i * 131 + (i >> 3));
        }
        else
            blocks = EncodeASTC(picture.data(), width, height, c.side);
        const std::vector<uint8_t> whole = Decode(c.format, blocks, width, height, width, height);
        DecompressedRect rect = DecompressTextureRect(blocks.data(), blocks.size(), width, height, c.format,
                                                      c.x, c.y, c.width, c.height);
        ASSERT_NE(nullptr, rect.pixels);
        EXPECT_TRUE(rect.decoded);
        EXPECT_EQ(c.side, rect.blockSide) << c.format;
        EXPECT_EQ(c.regionWidth, rect.regionWidth) << c.format;
        for (int32_t j = 0; j < c.height; ++j)
            for (int32_t i = 0; i < c.width; ++i)
            {
                // The region starts at a block corner, so the rectangle begins at the remainders:
                // x = 3, y = 9 with side 4 is column 3 of row 1.
                const uint8_t* got =
                    rect.pixels + ((c.y % c.side + j) * rect.regionWidth + c.x % c.side + i) * 4;
                const uint8_t* want = &whole[((c.y + j) * width + c.x + i) * 4];
                ASSERT_EQ(0, std::memcmp(got, want, 4)) << c.format << " at " << i << "," << j;
            }
        // The rectangle owns its pixels, so each one is handed back after its last use.
        FreeDecompressedRect(rect);
    }
    // PVRTC decodes the whole picture.
    const std::vector<uint8_t> pvrtc = UniformPVRTC(4, 0xE4E4E4E4u, 0xFFFF8000u);
    DecompressedRect rect =
        DecompressTextureRect(pvrtc.data(), pvrtc.size(), 8, 8, kTexFormatPVRTC_RGB4, 0, 0, 8, 8);
    EXPECT_EQ(8, rect.blockSide);
    EXPECT_EQ(8, rect.regionWidth);
    // Byte 4 is the red of pixel (1,0), whose modulation value 1 gives 95 as in the blending test.
    EXPECT_EQ(95, rect.pixels[4]);
    FreeDecompressedRect(rect);
}

// Decodes share one codec context per footprint, made on first use: threads decoding at once, some
// making contexts, get what one thread alone gets.
TEST(ASTCDecoding, ThreadsDecodingAtOnceGetTheSamePixels)
{
    const int32_t width = 20, height = 20;
    const std::vector<uint8_t> picture = Gradient(width, height);
    const TextureFormat formats[2] = {kTexFormatASTC_RGBA_5x5, kTexFormatASTC_RGBA_8x8};
    std::vector<uint8_t> blocks[2] = {EncodeASTC(picture.data(), width, height, 5),
                                      EncodeASTC(picture.data(), width, height, 8)};
    // Each thread writes to its own element, so the results need no lock.
    std::vector<uint8_t> results[4];
    std::vector<std::thread> threads;
    // Threads 0 and 2 decode 5x5 and threads 1 and 3 decode 8x8, so each context is shared by two
    // threads. t is captured by value because the loop changes it while threads run; the rest may
    // be captured by reference because the threads are joined before it goes away.
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int32_t round = 0; round < 20; ++round)
                    results[t] = Decode(formats[t % 2], blocks[t % 2], width, height, width, height);
            });
    // The results may be read only after the joins. The reference decode below then runs on this
    // thread alone.
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t t = 0; t < 4; ++t)
        EXPECT_EQ(Decode(formats[t % 2], blocks[t % 2], width, height, width, height), results[t]) << t;
}
} // namespace
