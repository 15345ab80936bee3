/*
 * Checks how a mip level is picked from shared texture data and turned into an image or into a
 * level of other texture data. Sources are filled so that a byte's value names its face and level,
 * which lets a single comparison show where the result came from. The tests go from choosing a
 * level, through extracting it by copy or scaling, to decoding compressed blocks and filling a
 * level of a second chain. Calls that should do nothing are checked by their false result or by an
 * unchanged fill byte.
 */
#include "Runtime/Images/Image.h"
#include "Runtime/Images/SharedTextureData.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/Base/TextureMipExtraction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A full chain per face whose every byte of level m of face f is 16 f + m + 1.
SharedTextureData* MakeLevels(int32_t width, int32_t height, TextureFormat format, int32_t faces,
                              int32_t mips)
{
    const int64_t imageSize = ComputeMipChainSize(width, height, format, mips);
    SharedTextureData* data =
        SharedTextureData::Create(kMemTempAlloc, width, height, format, imageSize, faces, mips, true, true);
    for (int32_t f = 0; f < faces; ++f)
    {
        for (int32_t m = 0; m < mips; ++m)
        {
            // The chain size for m levels is also the offset of level m, since it sums the levels
            // before it; for m = 0 it is 0. With at most seven levels here, the values of two
            // faces cannot overlap.
            std::memset(data->GetData() + f * imageSize + ComputeMipChainSize(width, height, format, m),
                        16 * f + m + 1, size_t(ComputeMipLevelSize(width, height, format, m)));
        }
    }
    return data;
}

// Gives up its reference when the scope ends, also when an assertion leaves the test early. It has
// to stay uncopied, because each copy would release the same data again.
struct Released
{
    SharedTextureData* data;
    ~Released() { data->Release(); }
};
} // namespace

TEST(TextureMipExtraction, TheBestLevelIsTheOneTheLargerSideIsAboveNeverPastTheChain)
{
    struct Case
    {
        int32_t width, height, mips, toWidth, toHeight, level;
    };
    // From 64 to 16 takes two halvings, so level 2. For 64x16 to 8x8 the larger side decides and
    // gives level 3, although the height there is only 2. With two levels, a target of 4 stops at
    // the last one, level 1.
    const Case cases[] = {
        {64, 64, 7, 16, 16, 2}, {64, 64, 7, 64, 64, 0}, {64, 64, 7, 128, 128, 0},
        {64, 16, 7, 8, 8, 3},   {64, 64, 2, 4, 4, 1},   {64, 64, 7, 1, 1, 6},
    };
    for (const Case& c : cases)
    {
        Released source{MakeLevels(c.width, c.height, kTexFormatAlpha8, 1, c.mips)};
        EXPECT_EQ(BestMatchingMipLevel(*source.data, c.toWidth, c.toHeight), c.level)
            << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight;
    }
}

TEST(TextureMipExtraction, MatchedLevelsOfTheRightFaceAreCopiedOrScaled)
{
    Released source{MakeLevels(64, 64, kTexFormatAlpha8, 2, 7)};
    struct Case
    {
        int32_t blitMode;
        bool matchSize;
        int32_t face;
        uint8_t value;
    };
    // With matchSize the 16x16 target takes level 2 of the 64x64 source: value 3 on face 0 and 16
    // + 3 = 19 on face 1. Without it level 0 is used, giving 1 and 17. Levels are uniform, so
    // scaling does not alter the value.
    const Case cases[] = {
        {kBlitModeCopy, true, 0, 3},   {kBlitModeCopy, true, 1, 19},  {kBlitModeBilinear, true, 0, 3},
        {kBlitModeCopy, false, 1, 17}, {kBlitModePoint, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        Image destination(16, 16, kTexFormatAlpha8);
        ASSERT_TRUE(ExtractMipImage(*source.data, destination, c.blitMode, c.matchSize, c.face));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(destination.GetRowPtr(y)[x], c.value)
                    << "mode " << c.blitMode << " face " << c.face << " at " << x << ", " << y;
    }
}

TEST(TextureMipExtraction, ACopyIntoALargerImageRepeatsItsLastColumnAndRow)
{
    Released source{MakeLevels(4, 4, kTexFormatAlpha8, 1, 1)};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.data->GetData()[y * 4 + x] = uint8_t(10 * y + x);
    Image destination(8, 8, kTexFormatAlpha8);
    ASSERT_TRUE(ExtractMipImage(*source.data, destination, kBlitModeCopy, true, 0));
    // Coordinates past 3 are held at 3, so the bottom right pixel at 7, 7 repeats the source's 3,
    // 3 and reads 33.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(destination.GetRowPtr(y)[x], 10 * std::min(y, 3) + std::min(x, 3)) << x << ", " << y;
}

TEST(TextureMipExtraction, CompressedLevelsAreDecodedInWholeBlocksAndFailuresReported)
{
    // 6 x 6 PVRTC: its four 4 x 4 blocks cover 8 x 8; every block opaque red in its low colour, which a
    // modulation of 0 takes whole. Only the 6 x 6 corner is placed, and the copy repeats its edges.
    const int64_t bytes = ComputeTextureSize(6, 6, kTexFormatPVRTC_RGB4);
    // Four blocks of 8 bytes each; the loop below relies on this when it steps through them.
    ASSERT_EQ(bytes, 32);
    Released pvrtc{
        SharedTextureData::Create(kMemTempAlloc, 6, 6, kTexFormatPVRTC_RGB4, bytes, 1, 1, false, true)};
    for (int32_t block = 0; block < 4; ++block)
    {
        // The first word is the modulation, all zero. In the second, 31 << 10 fills the red bits
        // of the low colour and 0x8000 makes it opaque.
        const uint32_t words[2] = {0u, 0x80000000u | 0x8000u | (31u << 10)};
        std::memcpy(pvrtc.data->GetData() + block * 8, words, 8);
    }
    for (int32_t side : {6, 8})
    {
        Image decoded(side, side, kTexFormatRGBA32);
        // A fill that differs from the expected red, so a pixel the extraction skipped would be
        // noticed.
        std::memset(decoded.data, 0x11, size_t(decoded.rowBytes) * side);
        ASSERT_TRUE(ExtractMipImage(*pvrtc.data, decoded, kBlitModeCopy, false, 0));
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
            {
                const uint8_t* p = decoded.GetRowPtr(y) + x * 4;
                ASSERT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{255, 0, 0, 255}))
                    << x << ", " << y << " of " << side;
            }
    }

    // No software decoder for DXT here.
    Released dxt{MakeLevels(8, 8, kTexFormatDXT1, 1, 1)};
    Image none(8, 8, kTexFormatRGBA32);
    EXPECT_FALSE(ExtractMipImage(*dxt.data, none, kBlitModeCopy, false, 0));
    // A face past the data, and data too short for its level, give nothing either.
    Released shortData{
        SharedTextureData::Create(kMemTempAlloc, 8, 8, kTexFormatAlpha8, 64, 1, 4, true, false)};
    // An 8x8 Alpha8 chain of four levels needs 64 + 16 + 4 + 1 = 85 bytes, but the data is created
    // with 64.
    EXPECT_FALSE(ExtractMipImage(*shortData.data, none, kBlitModeCopy, false, 0));
    Released one{MakeLevels(8, 8, kTexFormatAlpha8, 1, 1)};
    EXPECT_FALSE(ExtractMipImage(*one.data, none, kBlitModeCopy, false, 1));
}

TEST(TextureMipExtraction, PixelDataLevelsAreFilledByBlocksOrByImages)
{
    // Compressed to compressed by blocks: the destination's 8 x 8 level 0 takes the source's level 1.
    Released dxt{MakeLevels(16, 16, kTexFormatDXT1, 1, 3)};
    // Two DXT1 levels: 32 bytes for 8x8 and 8 bytes for 4x4, so 40.
    const int64_t chain = ComputeMipChainSize(8, 8, kTexFormatDXT1, 2);
    Released blocks{SharedTextureData::Create(kMemTempAlloc, 8, 8, kTexFormatDXT1, chain, 1, 2, true, true)};
    CopyPixelDataMip(*dxt.data, *blocks.data, 0, 0, true, false);
    // Covers the 32 bytes of level 0. The value 2 marks level 1 of the source, the one that is
    // 8x8.
    for (int64_t i = 0; i < ComputeTextureSize(8, 8, kTexFormatDXT1); ++i)
        ASSERT_EQ(blocks.data->GetData()[i], 2) << i;
    // Without block copy a compressed destination has no image to fill.
    Released untouched{
        SharedTextureData::Create(kMemTempAlloc, 8, 8, kTexFormatDXT1, chain, 1, 2, true, true)};
    CopyPixelDataMip(*dxt.data, *untouched.data, 0, 0, false, false);
    // Still the byte that new data is expected to hold, so nothing was written.
    EXPECT_EQ(untouched.data->GetData()[0], 0xCD);

    // Uncompressed: level 1 of an 8 x 8 copy matches the source's 4 x 4 level 2.
    Released alpha{MakeLevels(16, 16, kTexFormatAlpha8, 2, 5)};
    const int64_t alphaChain = ComputeMipChainSize(8, 8, kTexFormatAlpha8, 4);
    Released copy{
        SharedTextureData::Create(kMemTempAlloc, 8, 8, kTexFormatAlpha8, alphaChain, 2, 4, true, true)};
    for (bool blit : {false, true})
    {
        CopyPixelDataMip(*alpha.data, *copy.data, 1, 1, false, blit);
        // Skips the whole first face (85 bytes) and the 64 bytes of level 0, to reach the 16 bytes
        // of the second face's level 1.
        const uint8_t* level = copy.data->GetData() + alphaChain + 64;
        for (int32_t i = 0; i < 16; ++i)
            ASSERT_EQ(level[i], 16 + 2 + 1) << i << (blit ? " blitted" : " copied");
    }
    // The first face was not addressed, so its fill byte has to survive both passes.
    EXPECT_EQ(copy.data->GetData()[0], 0xCD);

    // An empty destination is left alone.
    Released empty{SharedTextureData::Create(kMemTempAlloc, 0, 8, kTexFormatAlpha8, 0, 1, 1, false, false)};
    // With a width of 0 there is no level to fill; the call just has to return.
    CopyPixelDataMip(*alpha.data, *empty.data, 0, 0, false, false);
}
