/*
 * Pins the format tables and the functions that read them. The tests start with TextureFormat,
 * covering sizes, classes and mip chains, go on to GraphicsFormat, covering mappings, descriptors,
 * names and fallbacks, and end with image conversion and the copy figures. Most are lists of cases
 * run through one loop that prints the format number on failure. Formats are often given as bare
 * numbers, so renumbering an enum breaks these tests.
 */
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/TextureFormat.h"

#include <gtest/gtest.h>

namespace
{
TEST(TextureFormat, ImageSizesFollowEachFamilysRule)
{
    // Block formats round each side up to whole blocks: 5x5 DXT1 is 2x2 blocks of 8 bytes, 32 in
    // all. PVRTC has a smallest size instead, so a 1x1 picture still takes 32 bytes. A zero or
    // negative side, a crunched format and the unlisted value 38 all give 0.
    struct Case
    {
        int32_t width, height;
        TextureFormat format;
        // 64 bits, like the sizes the function is compared with.
        int64_t size;
    } cases[] = {
        {0, 16, kTexFormatRGBA32, 0},
        {16, -1, kTexFormatRGBA32, 0},
        {3, 2, kTexFormatRGB24, 18},
        {7, 3, kTexFormatARGBFloat, 7 * 3 * 16},
        {5, 5, kTexFormatRGBFloat, 5 * 5 * 12},
        {5, 5, kTexFormatDXT1, 4 * 8},
        {5, 5, kTexFormatDXT5, 64},
        {1, 1, kTexFormatBC4, 8},
        {9, 4, kTexFormatATC_RGBA8, 3 * 16},
        {1, 1, kTexFormatPVRTC_RGB2, 32},
        {1, 1, kTexFormatPVRTC_RGB4, 32},
        {32, 16, kTexFormatPVRTC_RGBA2, 32 * 16 * 2 / 8},
        // Bit counts are not rounded to whole blocks.
        {6, 6, kTexFormatETC_RGB4, 18},
        {2, 2, kTexFormatEAC_R, 8},
        {8, 8, kTexFormatEAC_RG, 64},
        {4, 4, kTexFormatETC2_RGBA8, 16},
        {6, 6, kTexFormatETC_RGB4_Alt, 18},
        {8, 4, kTexFormatETC_RGBA8_Alt, 32},
        {13, 13, kTexFormatASTC_RGBA_12x12, 64},
        {10, 10, kTexFormatASTC_RGB_5x5, 4 * 16},
        {11, 11, kTexFormatASTC_RGB_10x10, 4 * 16},
        {3, 3, kTexFormatYUV, 18},
        {64, 64, kTexFormatDXT1Crunched, 0},
        {64, 64, kTexFormatDXT5Crunched, 0},
        {4, 4, static_cast<TextureFormat>(38), 0},
        {4, 4, kTexFormatABGR32, 64},
        {4, 4, kTexFormatARGB1555, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, ComputeTextureSize(c.width, c.height, c.format))
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormat, BytesRowBytesAndBlockSidesComeFromTheTable)
{
    struct Case
    {
        TextureFormat format;
        int32_t bytes;
        // Not a reliable block side for each compressed format: ASTC and PVRTC answer 1 here.
        // GetCompressedBlockSide, tested further down, gives 6 for ASTC 6x6.
        int32_t blockSize;
    } cases[] = {
        {kTexFormatNone, 0, 1},
        {kTexFormatAlpha8, 1, 1},
        {kTexFormatARGB4444, 2, 1},
        {kTexFormatRGB24, 3, 1},
        {kTexFormatARGBFloat, 16, 1},
        {kTexFormatAlpha16, 2, 1},
        {kTexFormatDXT1, 0, 4},
        {kTexFormatRGBAHalf, 8, 1},
        {kTexFormatRGBFloat, 12, 1},
        {kTexFormatBC7, 0, 4},
        {kTexFormatDXT5Crunched, 0, 4},
        {kTexFormatPVRTC_RGBA4, 0, 1},
        {kTexFormatETC_RGB4, 0, 4},
        {kTexFormatASTC_RGB_4x4, 0, 1},
        {kTexFormatETC_RGB4_Alt, 0, 1},
        {kTexFormatRG16, 2, 1},
        {kTexFormatR8, 1, 1},
        {kTexFormatABGR32, 4, 1},
        {kTexFormatLuminance8, 1, 1},
        {kTexFormatARGB1555, 2, 1},
        {static_cast<TextureFormat>(64), 0, 1},
        {static_cast<TextureFormat>(-1), 0, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bytes, GetBytesFromTextureFormat(c.format)) << c.format;
        // Compressed formats have 0 bytes a pixel, so their row length must be 0 too. The values
        // 64 and -1 lie outside the table and must answer like a format without pixels.
        EXPECT_EQ(c.bytes * 7, GetRowBytesFromWidthAndFormat(7, c.format)) << c.format;
        EXPECT_EQ(c.blockSize, GetTextureFormatBlockSize(c.format)) << c.format;
    }
}

TEST(TextureFormat, ClassesAnswerPerFormat)
{
    // One bit for each query in the loop below, with values that can be ORed into a single column.
    // A bit left out is a claim as well: the query must then answer false.
    enum
    {
        C = 1,
        I = 2,
        A = 4,
        F = 8,
        H = 16,
        R = 32
    };
    struct Case
    {
        // A plain integer, since the list also holds values such as 1001 and -5 that must belong
        // to no class.
        int32_t format;
        int classes;
    } cases[] = {
        {0, 0},
        {1, I | A},
        {3, I},
        {6, I | A | F | R},
        {9, A},
        {10, C},
        {11, C | A},
        {15, I | H | R},
        {17, I | A | H | R},
        {20, I | A | F | R},
        {21, I},
        {22, I | R},
        {23, I | F | R},
        {24, C | R},
        {25, C | A},
        {28, C},
        {31, C | A},
        {37, 0},
        {47, C | A},
        {53, C},
        {59, C | A},
        {60, 0},
        {61, A},
        {62, I},
        {63, I},
        {1000, I},
        {1001, 0},
        {1002, I},
        {-5, 0},
    };
    for (const Case& c : cases)
    {
        // The classes overlap but don't imply each other. Format 17 is half and HDR but not float,
        // 24 is compressed and HDR, and 9 has alpha without being a valid image format.
        const TextureFormat format = static_cast<TextureFormat>(c.format);
        EXPECT_EQ((c.classes & C) != 0, IsCompressedTextureFormat(format)) << c.format;
        EXPECT_EQ((c.classes & I) != 0, IsValidImageFormat(format)) << c.format;
        EXPECT_EQ((c.classes & A) != 0, HasAlphaTextureFormat(format)) << c.format;
        EXPECT_EQ((c.classes & F) != 0, IsFloatTextureFormat(format)) << c.format;
        EXPECT_EQ((c.classes & H) != 0, IsHalfTextureFormat(format)) << c.format;
        EXPECT_EQ((c.classes & R) != 0, IsHDRTextureFormat(format)) << c.format;
    }
}

TEST(TextureFormat, MipCountsAndChainSizes)
{
    // The count is the highest set bit of the largest side, plus one: 256 has bit 8 and gives 9,
    // while 5 has bit 2 and gives 3. Depth counts like the other sides.
    EXPECT_EQ(9, CalculateMipMapCount3D(256, 1, 1));
    EXPECT_EQ(1, CalculateMipMapCount3D(1, 1, 1));
    // HighestBit(0) is -1, so a picture without any size comes out at 0 levels with no special
    // case in the sum.
    EXPECT_EQ(0, CalculateMipMapCount3D(0, 0, 0));
    EXPECT_EQ(3, CalculateMipMapCount3D(5, 3, 1));
    EXPECT_EQ(4, CalculateMipMapCount3D(1, 1, 8));
    // The largest int has bit 30 set and gives 31 levels; a loop that doubled an int past it would
    // overflow.
    EXPECT_EQ(31, CalculateMipMapCount3D(0x7FFFFFFF, 1, 1));
    EXPECT_EQ(-1, HighestBit(0));
    EXPECT_EQ(16, HighestBit(0x1FFFF));

    // 8x2 RGBA32: 64 + 16 + 8 + 4.
    EXPECT_EQ(4, ComputeMipLevelSize(8, 2, kTexFormatRGBA32, 3));
    // The last argument is a number of levels here, but the index of one level in
    // ComputeMipLevelSize: 3 sums levels 0 to 2 and leaves out the final 4 bytes.
    EXPECT_EQ(64 + 16 + 8, ComputeMipChainSize(8, 2, kTexFormatRGBA32, 3));
    EXPECT_EQ(64 + 16 + 8 + 4, ComputeTextureSizeWithMips(8, 2, kTexFormatRGBA32));
    // DXT1 levels never go below one block.
    EXPECT_EQ(8 * 4 + 8 * 1 + 8 + 8, ComputeTextureSizeWithMips(8, 8, kTexFormatDXT1));
}

TEST(TextureFormat, CompressedBlockSidesAndBytesForPadding)
{
    struct Case
    {
        TextureFormat format;
        // The side in pixels and the bytes of one block, as padding needs them. Crunched DXT1
        // reports 16 bytes where plain DXT1 reports 8.
        int32_t side, bytes;
    } cases[] = {
        {kTexFormatDXT1, 4, 8},          {kTexFormatDXT5, 4, 16},         {kTexFormatBC4, 4, 8},
        {kTexFormatBC5, 4, 16},          {kTexFormatETC_RGB4, 4, 8},      {kTexFormatATC_RGB4, 4, 8},
        {kTexFormatEAC_R, 4, 8},         {kTexFormatEAC_R_SIGNED, 4, 8},  {kTexFormatEAC_RG, 4, 16},
        {kTexFormatETC2_RGB, 4, 8},      {kTexFormatETC2_RGBA1, 4, 8},    {kTexFormatETC2_RGBA8, 4, 16},
        {kTexFormatPVRTC_RGB4, 4, 16},   {kTexFormatASTC_RGB_6x6, 6, 16}, {kTexFormatASTC_RGBA_12x12, 12, 16},
        {kTexFormatDXT1Crunched, 4, 16},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.side, GetCompressedBlockSide(c.format)) << c.format;
        EXPECT_EQ(c.bytes, GetCompressedBlockBytes(c.format)) << c.format;
    }
}

TEST(RenderTextureFormat, DepthAndHDRClasses)
{
    // Runs over the whole enum, so formats that aren't listed are checked to answer false. A new
    // render texture format has to be sorted into these classes here.
    for (int32_t format = 0; format < kRTFormatCount; ++format)
    {
        const bool depth = format == kRTFormatDepth || format == kRTFormatShadowmap;
        const bool hdr = format == 2 || format == 11 || format == 12 || format == 13 || format == 14 ||
                         format == 15 || format == 22;
        EXPECT_EQ(depth, IsDepthRenderTextureFormat(format)) << format;
        EXPECT_EQ(hdr, IsHDRRenderTextureFormat(format)) << format;
    }
}

TEST(GraphicsFormat, TextureAndRenderTextureFormatsMapToLinearOrSRGB)
{
    // Where a format has no sRGB version, both columns hold the same number. ETC_RGB4 has its
    // linear number below its sRGB one, the reverse of the other pairs in this list, so one can't
    // be derived from the other by a fixed step.
    struct Case
    {
        TextureFormat format;
        GraphicsFormat linear, sRGB;
    } textures[] = {
        {kTexFormatAlpha8, 61, 61},
        {kTexFormatRGB24, 7, 3},
        {kTexFormatRGBA32, 8, 4},
        {kTexFormatARGB32, 81, 80},
        {kTexFormatBGR24, 65, 63},
        {kTexFormatRGBAHalf, 48, 48},
        {kTexFormatDXT1, 90, 89},
        {kTexFormatBC6H, 99, 99},
        {kTexFormatPVRTC_RGB2, 104, 103},
        {kTexFormatETC_RGB4, 113, 114},
        {kTexFormatETC2_RGBA8, 119, 118},
        {kTexFormatASTC_RGBA_8x8, 131, 130},
        {kTexFormatYUV, 136, 136},
        {kTexFormatRG16, 6, 2},
        {kTexFormatR8, 5, 1},
        {static_cast<TextureFormat>(39), 0, 0},
    };
    for (const Case& c : textures)
    {
        EXPECT_EQ(c.linear, GetGraphicsFormatFromTextureFormat(c.format, false)) << c.format;
        EXPECT_EQ(c.sRGB, GetGraphicsFormatFromTextureFormat(c.format, true)) << c.format;
    }
    // Depth, default and video formats ignore the sRGB flag and give one number for both.
    struct RTCase
    {
        RenderTextureFormat format;
        GraphicsFormat linear, sRGB;
    } renderTextures[] = {
        {kRTFormatARGB32, 8, 4},      {kRTFormatDepth, 139, 139},    {kRTFormatARGBHalf, 48, 48},
        {kRTFormatDefault, 137, 137}, {kRTFormatBGRA32, 66, 64},     {kRTFormatVideo, 141, 141},
        {kRTFormatRG16, 6, 2},        {kRTFormatRGBAUShort, 32, 32},
    };
    for (const RTCase& c : renderTextures)
    {
        EXPECT_EQ(c.linear, GetGraphicsFormatFromRenderTextureFormat(c.format, false)) << c.format;
        EXPECT_EQ(c.sRGB, GetGraphicsFormatFromRenderTextureFormat(c.format, true)) << c.format;
    }
}

TEST(GraphicsFormat, EveryTextureFormatsGraphicsFormatLeadsBack)
{
    // The descriptor of a texture format's linear graphics format names that texture format, except for
    // the formats that share a layout with another.
    for (int32_t value = 1; value < kTexFormatTotalCount; ++value)
    {
        const TextureFormat format = static_cast<TextureFormat>(value);
        const GraphicsFormat graphics = GetGraphicsFormatFromTextureFormat(format, false);
        // Values without a graphics format, such as gaps in the enum, have no way back to test.
        if (graphics == kGraphicsFormatNone)
            continue;
        const TextureFormat back = GetTextureFormatFromGraphicsFormat(graphics);
        // A graphics format can name only one texture format, so where several share one, the
        // others can't lead back to themselves. A new format that shares a layout has to be added
        // here.
        const bool shared = value == kTexFormatARGB4444 || value == kTexFormatDXT1Crunched ||
                            value == kTexFormatDXT5Crunched || value == kTexFormatETC_RGB4_Alt ||
                            value == kTexFormatETC_RGBA8_Alt || (value >= 54 && value <= 59);
        if (!shared)
        {
            EXPECT_EQ(format, back) << value;
        }
    }
}

TEST(GraphicsFormat, DescriptorsOfTheGroupsAndTheListedFormats)
{
    // Group member rules: size, swizzle, components, fallback and alpha format.
    const GraphicsFormatDesc& r8 = GetGraphicsFormatDesc(5);
    EXPECT_EQ(1, r8.blockSize);
    EXPECT_EQ(kSwizzleR, r8.swizzle[0]);
    EXPECT_EQ(kSwizzleOne, r8.swizzle[3]);
    EXPECT_EQ(8, r8.fallbackFormat);
    EXPECT_EQ(8, r8.alphaFormat);
    EXPECT_EQ(kTexFormatR8, r8.textureFormat);
    EXPECT_EQ(kRTFormatR8, r8.renderTextureFormat);
    const GraphicsFormatDesc& rgba16f = GetGraphicsFormatDesc(48);
    // Four 16-bit channels make 8 bytes. Alpha is counted apart from the three colour components.
    EXPECT_EQ(8, rgba16f.blockSize);
    EXPECT_EQ(3, rgba16f.colorComponents);
    EXPECT_EQ(1, rgba16f.alphaComponents);
    // Falls back to the 32-bit float format 52, which keeps the range; an 8-bit format would not.
    EXPECT_EQ(52, rgba16f.fallbackFormat);
    EXPECT_EQ(0u, GetGraphicsFormatDesc(38).fallbackFormat);
    EXPECT_EQ(0, GetGraphicsFormatDesc(44).fallbackFormat);
    EXPECT_EQ(kRTFormatARGBInt, GetGraphicsFormatDesc(44).renderTextureFormat);
    EXPECT_EQ(12u, GetBlockSize(51));
    EXPECT_EQ(0xA0u, GetGraphicsFormatDesc(49).flags);

    // The descriptor of format 0 can be read like the others. kRTFormatCount there means that no
    // render texture format matches.
    const GraphicsFormatDesc& none = GetGraphicsFormatDesc(0);
    EXPECT_EQ(kRTFormatCount, none.renderTextureFormat);
    EXPECT_EQ(kSwizzleZero, none.swizzle[0]);
    EXPECT_EQ(kSwizzleOne, none.swizzle[3]);

    // 16 x 8 pixels at 2 bits each are 32 bytes. The smallest image side is 16, so a small picture
    // takes more than one of these blocks.
    const GraphicsFormatDesc& pvrtc = GetGraphicsFormatDesc(103);
    EXPECT_EQ(32, pvrtc.blockSize);
    EXPECT_EQ(16, pvrtc.blockWidth);
    EXPECT_EQ(8, pvrtc.blockHeight);
    EXPECT_EQ(16u, GetMinimumImageSize(103));
    EXPECT_EQ(1u, GetMinimumImageSize(90));
    // The render-texture stand-ins repeat the 2-byte RGBA4 layout.
    for (GraphicsFormat format : {137, 138, 139, 140})
    {
        EXPECT_EQ(2u, GetBlockSize(format)) << format;
        EXPECT_EQ(55, GetGraphicsFormatDesc(format).fallbackFormat) << format;
    }
    // Format 139 has the same 2-byte layout as 137, so depth can't be told from the block size.
    EXPECT_TRUE(IsDepthFormat(139));
    EXPECT_FALSE(IsDepthFormat(137));
}

TEST(GraphicsFormat, FlagQueries)
{
    EXPECT_TRUE(IsCompressedFormat(90));
    EXPECT_FALSE(IsCompressedFormat(8));
    // Format 85 is both depth and stencil, so the two queries don't exclude each other.
    EXPECT_TRUE(IsDepthFormat(85));
    EXPECT_TRUE(IsStencilFormat(85));
    EXPECT_FALSE(IsStencilFormat(86));
    EXPECT_TRUE(IsSRGBFormat(4));
    EXPECT_TRUE(IsIEEE754Format(59));
    EXPECT_TRUE(IsAlphaOnlyFormat(61));
    EXPECT_FALSE(IsAlphaOnlyFormat(8));
    EXPECT_TRUE(Is32BitFloatFormat(52));
    EXPECT_TRUE(Is32BitFloatFormat(82));
    EXPECT_FALSE(Is32BitFloatFormat(48));
    EXPECT_TRUE(Is16BitFloatFormat(48));
    // Format 0 must not pass as a half-float format.
    EXPECT_FALSE(Is16BitFloatFormat(0));
    EXPECT_TRUE(IsIntegerLikeFormat(16));
    // Format 52 holds 32-bit floats and still counts as integer-like, so this query doesn't mean
    // that the format stores integers.
    EXPECT_TRUE(IsIntegerLikeFormat(52));
    EXPECT_FALSE(IsIntegerLikeFormat(8));
}

TEST(GraphicsFormat, ImageSizes)
{
    // A 4x4 picture in format 103 is raised to 16x16, which is two 16x8 blocks of 32 bytes, 64 in
    // all. A 5x5 picture in format 90 rounds up to 2x2 blocks of 8 bytes, 32 in all.
    struct Case
    {
        int32_t width, height;
        GraphicsFormat format;
        uint64_t size;
    } cases[] = {
        {16, 0, 8, 0},      {4, 4, 103, 64},   {2, 2, 113, 8},  {8, 8, 8, 256},  {5, 5, 90, 32},
        {5, 5, 94, 64},     {13, 13, 135, 64}, {4, 4, 122, 16}, {1, 1, 105, 32}, {3, 3, 53, 18},
        {16, 16, 119, 256}, {3, 1, 51, 36},    {2, 2, 136, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, ComputeGraphicsFormatImageSize(c.width, c.height, c.format))
            << c.width << "x" << c.height << " format " << c.format;
    // The third argument is the depth: three slices of 8 x 8 pixels at 4 bytes each.
    EXPECT_EQ(3u * 256, ComputeGraphicsFormatVolumeSize(8, 8, 3, 8));
}

TEST(GraphicsFormat, DisplayNames)
{
    // Names list the channels in storage order, then the bits, then the number type. Equal widths
    // are written once, as in RGBA8, and unequal ones by channel, as in R5G6B5. Formats 137 and
    // 139 differ only in the missing type, and 136 and 141 share one name.
    struct Case
    {
        GraphicsFormat format;
        const char* name;
    } cases[] = {
        {0, "None"},
        {1, "R8 sRGB"},
        {8, "RGBA8 UNorm"},
        {12, "RGBA8 SNorm"},
        {16, "RGBA8 UInt"},
        {20, "RGBA8 SInt"},
        {24, "RGBA16 UNorm"},
        {40, "RGBA32 UInt"},
        {45, "R16 SFloat"},
        {51, "RGB32 SFloat"},
        {53, "R5G6B5 UNorm"},
        {57, "RGB10A2 UInt"},
        {60, "RG11B10 UFloat"},
        {61, "Alpha8 UNorm"},
        {62, "Alpha16 UNorm"},
        {63, "BGR8 sRGB"},
        {73, "B5G6B5 UNorm"},
        {78, "BGR10A2XR sRGB"},
        {80, "ARGB8 sRGB"},
        {82, "ARGB32 SFloat"},
        {85, "D24 UInt S8 UInt"},
        {87, "D32 SFloat S8 UInt"},
        {88, "S8 UInt"},
        {90, "RGB Compressed DXT1 UNorm"},
        {96, "R Compressed BC4 SNorm"},
        {99, "RGB Compressed BC6H UFloat"},
        {100, "RGB Compressed BC6H SFloat"},
        {103, "RGB Compressed PVRTC 2BPP sRGB"},
        {117, "RGBA Compressed ETC2 punchthrough UNorm"},
        {123, "RG Compressed EAC SNorm"},
        {134, "RGBA Compressed ASTC12X12 sRGB"},
        {136, "YUV"},
        {137, "RGBA4 UNorm"},
        {139, "RGBA4"},
        {141, "YUV"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, GetGraphicsFormatName(c.format).c_str()) << c.format;
}

TEST(GraphicsFormat, FallbackChainsEndInUncompressedFormats)
{
    struct Case
    {
        GraphicsFormat format;
        // The formats reached one after another, closed by 0. The longest one fills all four
        // places; shorter ones are padded with zeros.
        GraphicsFormat chain[4];
    } cases[] = {
        {89, {4, 0}},     {90, {8, 0}},      {95, {5, 8, 0}},    {96, {10, 12, 0}},
        {97, {6, 8, 0}},  {99, {48, 52, 0}}, {121, {10, 12, 0}}, {59, {47, 48, 52, 0}},
        {62, {61, 8, 0}}, {75, {55, 8, 0}},  {1, {4, 0}},        {37, {0}},
        {83, {0}},
    };
    for (const Case& c : cases)
    {
        GraphicsFormat format = c.format;
        for (GraphicsFormat expected : c.chain)
        {
            // Steps on from the format actually found, not from the expected one, so the whole
            // path through the table is tested.
            format = GetGraphicsFormatDesc(format).fallbackFormat;
            EXPECT_EQ(expected, format) << "chain of " << c.format;
            // The zeros behind the first are padding, not further steps.
            if (expected == 0)
                break;
        }
    }
    // Every chain ends.
    for (GraphicsFormat format = 0; format < kGraphicsFormatCount; ++format)
    {
        GraphicsFormat f = format;
        int steps = 0;
        // The limit turns a loop in the table into a failed check instead of a test that never
        // ends. A chain that needs more than eight steps fails as well.
        while (f != 0 && steps < 8)
        {
            f = GetGraphicsFormatDesc(f).fallbackFormat;
            ++steps;
        }
        EXPECT_EQ(0, f) << format;
    }
}

TEST(GraphicsFormat, MSAAUsageBitsAndSampleCounts)
{
    // Entry i has usage bit i + 3 and 2^i samples: entry 2 is bit 5 with 4 samples.
    const int32_t expected[4][2] = {{3, 1}, {4, 2}, {5, 4}, {6, 8}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i][0], GetMSAAUsage(i)->usageBit);
        EXPECT_EQ(expected[i][1], GetMSAAUsage(i)->sampleCount);
    }
}
} // namespace

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Images/ImageDataConversion.h"

#include <cstring>
#include <vector>

namespace
{
TEST(ImageDataConversion, ConvertsEachImageOfTheSet)
{
    // Two 2x1 RGBA8 UNorm images to BGRA8 UNorm, then to RGB8 UNorm with a padded pitch.
    const uint8_t source[16] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    uint8_t bgra[16] = {};
    // The order is source format and data, destination format and data, width, height, number of
    // images. Red and blue change places, so 1, 2, 3, 4 becomes 3, 2, 1, 4.
    ConvertImageData(8, source, 66, bgra, 2, 1, 2);
    const uint8_t expectedBGRA[16] = {3, 2, 1, 4, 7, 6, 5, 8, 13, 12, 11, 14, 17, 16, 15, 18};
    EXPECT_EQ(0, std::memcmp(expectedBGRA, bgra, 16));

    std::vector<uint8_t> rgb(12, 0xEE);
    // The pitch of 6 bytes is two pixels of 3 bytes, so the second image starts at byte 6. Alpha
    // is dropped, which is why 4 and 8 don't appear in the result.
    ConvertImageDataWithPitch(8, source, 7, rgb.data(), 6, 2, 1, 2);
    const uint8_t expectedRGB[12] = {1, 2, 3, 5, 6, 7, 11, 12, 13, 15, 16, 17};
    EXPECT_EQ(0, std::memcmp(expectedRGB, rgb.data(), 12));

    // Without a software decoder a compressed source changes nothing.
    std::vector<uint8_t> untouched(64, 0xEE);
    // The buffer keeps its 0xEE, so a caller can't tell from the destination alone that the
    // conversion was refused.
    ConvertImageData(90, source, 8, untouched.data(), 4, 4, 1);
    EXPECT_EQ(0xEE, untouched[0]);
}

TEST(ImageDataConversion, DecompressionWarningNamesTheFormat)
{
    // The capture has to exist before the warning is given, or the text would not reach it.
    ConsoleCapture console;
    // The message uses the display name of format 113 and ends with a line break, which is part of
    // the comparison.
    WarnFormatDecompressed(113);
    EXPECT_EQ("WARNING: RGB Compressed ETC UNorm format is not supported, decompressing texture\n",
              console.Get());
}
} // namespace

// The copy class and component figures the GPU copy paths compare.
TEST(GraphicsFormatCopyFacts, ClassesAndFiguresByFormat)
{
    struct Case
    {
        GraphicsFormat format;
        FormatCopyClass copyClass;
        int32_t count;
        // The width of the widest channel: R5G6B5 (53) gives 6 and RG11B10 (60) gives 11. Depth
        // and compressed formats, like format 0, have no copy class and give 0 for both figures.
        int32_t bits;
    };
    const Case cases[] = {
        {8, kCopyClassNormalized, 4, 8},      {4, kCopyClassNormalized, 4, 8},   {53, kCopyClassNormalized, 3, 6},
        {55, kCopyClassNormalized, 4, 4},     {5, kCopyClassNormalized, 1, 8},   {48, kCopyClassFloat, 4, 16},
        {52, kCopyClassFloat, 4, 32},         {60, kCopyClassFloat, 3, 11},      {44, kCopyClassSignedInteger, 4, 32},
        {40, kCopyClassUnsignedInteger, 4, 32}, {84, kCopyClassNone, 0, 0},      {85, kCopyClassNone, 0, 0},
        {90, kCopyClassNone, 0, 0},           {0, kCopyClassNone, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starting at -1 shows that both outputs are written even when the answer is 0.
        int32_t count = -1;
        int32_t bits = -1;
        GetFormatComponentFigures(c.format, count, bits);
        EXPECT_EQ(GetFormatCopyClass(c.format), c.copyClass) << c.format;
        EXPECT_EQ(count, c.count) << c.format;
        EXPECT_EQ(bits, c.bits) << c.format;
    }
}
