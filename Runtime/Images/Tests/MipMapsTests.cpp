/*
 * Builds mip chains in place and checks the bytes of the levels that follow level 0. Chain
 * allocates one contiguous buffer with all levels back to back and a sentinel pixel at the end;
 * BuildMipMaps then fills the lower levels from the level 0 that each test writes. The offsets in
 * the expectations are the summed sizes of the preceding levels, so they depend on tight packing.
 */
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Images/MipMaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The whole chain plus a spare pixel, as texture data keeps it.
std::vector<uint8_t> Chain(int32_t width, int32_t height, int32_t depth, TextureFormat format)
{
    int64_t bytes = 0;
    const int32_t b = GetBytesFromTextureFormat(format);
    for (int32_t level = 0; level < CalculateMipMapCount3D(width, height, depth); ++level)
        bytes += static_cast<int64_t>(std::max(width >> level, 1)) * std::max(height >> level, 1) *
                 std::max(depth >> level, 1) * b;
    // The fill of 0xCD makes a level that was never written, or a write past the chain, visible.
    return std::vector<uint8_t>(static_cast<size_t>(bytes + b), 0xCD);
}

TEST(MipMaps, A2DChainHalvesEachLevelFromThePreviousOne)
{
    // 8x2 RGBA32: levels 4x1, 2x1 and 1x1 after the 64 bytes of level 0.
    std::vector<uint8_t> chain = Chain(8, 2, 1, kTexFormatRGBA32);
    ASSERT_EQ(64u + 16 + 8 + 4 + 4, chain.size());
    // Gives each pixel the value x * 16 + y * 8 in all four channels; the largest is 120, so
    // nothing overflows a byte.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            std::memset(chain.data() + (y * 8 + x) * 4, x * 16 + y * 8, 4);
    BuildMipMaps(chain.data(), 8, 2, 1, kTexFormatRGBA32);
    // Level 1 pixel i blends columns 2i, 2i+1 and both rows equally.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i * 32 + 8 + 4, chain[64 + i * 4]) << i;
    EXPECT_EQ((12 + 44) / 2, chain[80]);
    EXPECT_EQ((76 + 108) / 2, chain[84]);
    EXPECT_EQ((28 + 92) / 2, chain[88]);
    EXPECT_EQ(0xCD, chain[92]);
}

TEST(MipMaps, AVolumeAveragesTheHalvedSlicePairs)
{
    // 4x4x3 Alpha8: level 1 is 2x2x1 from slices 0 and 1; slice 2 does not contribute.
    std::vector<uint8_t> chain = Chain(4, 4, 3, kTexFormatAlpha8);
    std::memset(chain.data(), 255, 16);
    std::memset(chain.data() + 16, 0, 16);
    std::memset(chain.data() + 32, 100, 16);
    BuildMipMaps(chain.data(), 4, 4, 3, kTexFormatAlpha8);
    // Level 1 starts after three slices of 16 bytes; (255 + 0) / 2 truncates to 127.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(127, chain[48 + i]) << i;
    EXPECT_EQ(127, chain[52]);
}

TEST(MipMaps, VolumeAveragesByFormatKind)
{
    std::vector<uint8_t> halves = Chain(1, 1, 2, kTexFormatRHalf);
    const uint16_t values[2] = {FloatToHalf(1.0f), FloatToHalf(2.0f)};
    std::memcpy(halves.data(), values, 4);
    BuildMipMaps(halves.data(), 1, 1, 2, kTexFormatRHalf);
    uint16_t average;
    std::memcpy(&average, halves.data() + 4, 2);
    EXPECT_EQ(FloatToHalf(1.5f), average);

    std::vector<uint8_t> floats = Chain(1, 1, 2, kTexFormatRFloat);
    const float pair[2] = {1.0f, 4.0f};
    std::memcpy(floats.data(), pair, 8);
    BuildMipMaps(floats.data(), 1, 1, 2, kTexFormatRFloat);
    float result;
    std::memcpy(&result, floats.data() + 8, 4);
    // The numbers are averaged, not their bit patterns: halving the sum of the raw bits of 1.0f
    // and 4.0f would give 2.0f.
    EXPECT_EQ(2.5f, result);
}

TEST(MipMaps, EmptyAndSingleLevelChains)
{
    LogCapture log;
    std::vector<uint8_t> one(8, 0x42);
    // A 1x1x1 texture has only level 0, so the following bytes stay untouched and nothing is
    // logged.
    BuildMipMaps(one.data(), 1, 1, 1, kTexFormatRGBA32);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(0x42, one[4]);

    BuildMipMaps(one.data(), 0, 16, 1, kTexFormatRGBA32);
    EXPECT_TRUE(log.Contains("Invalid width (0) or height (16) used for creating mipmaps.", kLogModeWarning));
    EXPECT_EQ(0x42, one[0]);

    // A format images cannot carry leaves the levels alone.
    std::vector<uint8_t> compressed(64, 0x33);
    BuildMipMaps(compressed.data(), 8, 8, 1, kTexFormatDXT1);
    // Level 0 of an 8x8 DXT1 texture takes 32 bytes, so byte 40 lies among the lower levels.
    EXPECT_EQ(0x33, compressed[40]);
}
} // namespace
