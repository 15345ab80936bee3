/*
 * Exercises the CopyTexture overloads for whole textures, for one element with its mips, for a
 * single mip and for a region. Textures are filled with known bytes, a copy is requested, and the
 * result is judged on three sides: the return value with the logged message, the commands the
 * device recorded, and the readable CPU data of the destination. Refused calls must return false,
 * log one exact message and leave the device log empty. The tests share the device log, which
 * TakeLog empties as it returns it, so each count covers just the calls since the previous take.
 */
#include "Runtime/Images/SharedTextureData.h"
#include "Runtime/Textures/Copies/CopyTexture.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Tests/RenderTextureFixture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <functional>
#include <string>

namespace
{
// Besides the inherited object factories and device, this adds patterned textures, device-log ids
// and a message capture, so that a case reduces to a call and its expected text.
class CopyTextureTest : public RenderTextureFixture
{
protected:
    // Byte i of the readable data becomes seed + i modulo 256, mips included: with seed 100, byte
    // 200 holds 300 - 256 = 44. Textures made with different seeds therefore differ at each
    // offset, so equal bytes after a copy prove that data moved. Init is checked with EXPECT
    // because the ASSERT macros need a function returning void.
    Texture2D* MakeTexture(int width, int height, TextureFormat format, bool mips, uint8_t seed)
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? kTextureOptionMipMaps : 0));
        SharedTextureData* data = texture->GetTextureData();
        for (size_t i = 0; i < data->GetDataSize(); ++i)
            data->GetData()[i] = static_cast<uint8_t>(seed + i);
        return texture;
    }

    // The recorded commands name textures by id, so expected strings are built from it at run
    // time.
    static std::string Id(const Texture* texture) { return std::to_string(texture->GetTextureID()); }

    // The one error or warning logged, or "" when none.
    template <class Call>
    static std::string OnlyMessage(Call call, bool expected)
    {
        // The capture has to exist before the call runs, or its messages would be missed.
        LogCapture log;
        EXPECT_EQ(expected, call());
        const auto entries = log.Entries();
        EXPECT_LE(entries.size(), 1u);
        return entries.empty() ? std::string() : entries[0].message;
    }
};

TEST_F(CopyTextureTest, WholeTextureChecksInOrderAndMirrorsReadableData)
{
    // The seeds 1 and 100 make the two textures differ before the copy. The three textures that
    // follow each depart from this one in a single property: width, mip count or format. A 4x8
    // texture still has 4 mips, because its longer side is 8, so only the size check can refuse
    // it.
    Texture2D* a = MakeTexture(8, 8, kTexFormatRGBA32, true, 1);
    Texture2D* b = MakeTexture(8, 8, kTexFormatRGBA32, true, 100);
    Texture2D* small = MakeTexture(4, 8, kTexFormatRGBA32, true, 0);
    Texture2D* noMips = MakeTexture(8, 8, kTexFormatRGBA32, false, 0);
    Texture2D* other = MakeTexture(8, 8, kTexFormatRGB565, true, 0);
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, kTextureOptionMipMaps));
    // The last row's sizes come from the mip chain: 64 + 16 + 4 + 1 = 85 texels, which is 340
    // bytes at 4 bytes per texel and 170 at 2.
    struct Case
    {
        Texture* source;
        Texture* destination;
        const char* message;
    } cases[] = {
        {nullptr, b, "Graphics.CopyTexture called with null source texture"},
        {a, nullptr, "Graphics.CopyTexture called with null destination texture"},
        {a, cube, "Graphics.CopyTexture called with mismatching texture types (src=2 dst=4)"},
        {a, small, "Graphics.CopyTexture called with mismatching texture sizes (src 8x8x1 dst 4x8x1)"},
        {a, noMips, "Graphics.CopyTexture called with mismatching mip counts (src 4 dst 1)"},
        {a, a, "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture."},
        {a, other,
         "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? "
         "(srcsize=340 dstsize=170)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.message, OnlyMessage([&] { return CopyTexture(c.source, c.destination); }, false));
        // A refused copy must not reach the device. Taking the log inside the loop ties a stray
        // command to the row that caused it.
        EXPECT_TRUE(s_Device->TakeLog().empty()) << c.message;
    }
    EXPECT_EQ("", OnlyMessage([&] { return CopyTexture(a, b); }, true));
    EXPECT_EQ(std::vector<std::string>({"copy:" + Id(a) + ">" + Id(b)}), s_Device->TakeLog());
    // 340 bytes is the full chain of 8x8, 4x4, 2x2 and 1x1 levels, so the lower mips are compared
    // too.
    EXPECT_EQ(0, std::memcmp(a->GetTextureData()->GetData(), b->GetTextureData()->GetData(), 340));

    // Two cubemaps: only the first face of the readable data follows.
    Cubemap* otherCube = Make<Cubemap>();
    ASSERT_TRUE(otherCube->InitTexture(8, 8, kTexFormatRGBA32, kTextureOptionMipMaps));
    uint8_t* from = cube->GetTextureData()->GetData();
    uint8_t* to = otherCube->GetTextureData()->GetData();
    // The size of one face together with its mips, which is also the distance between faces in the
    // buffer.
    const int64_t face = cube->GetTextureData()->GetImageSize();
    std::memset(from, 7, static_cast<size_t>(face * 6));
    std::memset(to, 9, static_cast<size_t>(face * 6));
    EXPECT_TRUE(CopyTexture(cube, otherCube));
    // The two bytes on either side of the first face boundary: the last byte of face 0 was
    // overwritten with 7, while the first byte of face 1 keeps its 9.
    EXPECT_EQ(7, to[face - 1]);
    EXPECT_EQ(9, to[face]);
}

TEST_F(CopyTextureTest, ElementChecksRunInOrder)
{
    Texture2D* a = MakeTexture(8, 8, kTexFormatRGBA32, true, 1);
    Texture2D* b = MakeTexture(8, 8, kTexFormatRGBA32, true, 2);
    // Several rows carry two faults at once, and the expected message tells which check comes
    // first: source mip, destination mip, source element, destination element. In the first row
    // both mip 4 and mip 9 are out of range, yet only the source is reported.
    struct Case
    {
        int srcElement, srcMip, dstElement, dstMip;
        Texture* destination;
        const char* message;
    } cases[] = {
        {0, 4, 0, 9, b, "Graphics.CopyTexture called with invalid source mip level (got 4, have 4 mips)"},
        {1, 0, 0, -1, b, "Graphics.CopyTexture called with invalid destination mip level (got -1, have 4 mips)"},
        {1, 0, 3, 0, b, "Graphics.CopyTexture called with invalid source element index (got 1, have 1 elements/layers)"},
        {0, 0, 3, 0, b,
         "Graphics.CopyTexture called with invalid destination element index (got 3, have 1 elements/layers)"},
        {0, 2, 0, 2, a,
         "Graphics.CopyTexture called with identical source and destination element (srcElement 0, srcMip 2, "
         "dstElement 0, dstMip 2)."},
        // Different mips of one texture pass the identity check and fail on their sizes.
        {0, 1, 0, 0, a, "Graphics.CopyTexture called with mismatching sizes (src 4x4 dst 8x8)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message,
                  OnlyMessage([&] { return CopyTexture(a, c.srcElement, c.srcMip, c.destination, c.dstElement, c.dstMip); },
                              false));
    EXPECT_TRUE(s_Device->TakeLog().empty());

    // One mip: the readable data of that level follows.
    EXPECT_TRUE(CopyTexture(a, 0, 1, b, 0, 1));
    EXPECT_EQ(std::vector<std::string>({"copyelement:" + Id(a) + ",0,1>" + Id(b) + ",0,1"}), s_Device->TakeLog());
    // Size of the chain's first level, 8 * 8 * 4 = 256 bytes, and so the offset at which level 1
    // starts. That level holds 4 * 4 * 4 = 64 bytes, the length compared below.
    const int64_t level1 = ComputeMipChainSize(8, 8, kTexFormatRGBA32, 1);
    EXPECT_EQ(0, std::memcmp(a->GetTextureData()->GetData() + level1, b->GetTextureData()->GetData() + level1, 64));
    // Level 0 must stay as it was: its first bytes are still the seeds, 1 and 2.
    EXPECT_NE(a->GetTextureData()->GetData()[0], b->GetTextureData()->GetData()[0]);
}

TEST_F(CopyTextureTest, AllMipsOfAnElementReportTheElementBeforeTheMipCount)
{
    Texture2D* a = MakeTexture(8, 8, kTexFormatRGBA32, true, 1);
    Texture2D* noMips = MakeTexture(8, 8, kTexFormatRGBA32, false, 2);
    Texture2D* b = MakeTexture(8, 8, kTexFormatRGBA32, true, 3);
    // This call is wrong twice, with element 2 of 1 and 4 mips against 1. The next call repairs
    // the element only, and that brings out the mip message.
    EXPECT_EQ("Graphics.CopyTexture called with invalid destination element index (got 2, have 1 elements/layers)",
              OnlyMessage([&] { return CopyTexture(a, 0, noMips, 2); }, false));
    EXPECT_EQ("Graphics.CopyTexture called with mismatching mip counts (src 4 dst 1)",
              OnlyMessage([&] { return CopyTexture(a, 0, noMips, 0); }, false));
    EXPECT_TRUE(CopyTexture(a, 0, b, 0));
    // One command per mip level of the 8x8 texture. The count also covers the two refused calls
    // above, which must have added nothing.
    EXPECT_EQ(4u, s_Device->TakeLog().size());
}

TEST_F(CopyTextureTest, RegionsAreCheckedAndBlittedIntoReadableData)
{
    Texture2D* a = MakeTexture(8, 8, kTexFormatRGBA32, false, 0);
    Texture2D* b = MakeTexture(4, 4, kTexFormatRGBA32, false, 0);
    // Zeroed so that bytes written by the region copy stand out.
    std::memset(b->GetTextureData()->GetData(), 0, 64);
    // The fit check is on start plus size. Row three needs 6 + 3 = 9 columns of the source's 8,
    // and row four needs 2 + 3 = 5 of the destination's 4.
    struct Case
    {
        int sx, sy, w, h, dx, dy;
        const char* message;
    } cases[] = {
        {-1, 0, 2, 2, 0, 0,
         "Graphics.CopyTexture called with negative region coordinate or size (srcX -1, srcY 0, srcWidth 2, "
         "srcHeight 2, dstX 0, dstY 0)"},
        {0, 0, 2, 2, 0, -3,
         "Graphics.CopyTexture called with negative region coordinate or size (srcX 0, srcY 0, srcWidth 2, "
         "srcHeight 2, dstX 0, dstY -3)"},
        {6, 0, 3, 2, 0, 0,
         "Graphics.CopyTexture called with region not fitting in source element (srcX 6, srcY 0, srcWidth 3, "
         "srcHeight 2, srcMip 0)"},
        {0, 0, 3, 2, 2, 0,
         "Graphics.CopyTexture called with region not fitting in destination element (dstX 2, dstY 0, srcWidth 3, "
         "srcHeight 2, dstMip 0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message,
                  OnlyMessage([&] { return CopyTexture(a, 0, 0, c.sx, c.sy, c.w, c.h, b, 0, 0, c.dx, c.dy); }, false));
    EXPECT_TRUE(s_Device->TakeLog().empty());

    // A 2x2 region from (3, 4) to (1, 2): rows follow rows.
    EXPECT_TRUE(CopyTexture(a, 0, 0, 3, 4, 2, 2, b, 0, 0, 1, 2));
    EXPECT_EQ(std::vector<std::string>({"copyregion:" + Id(a) + ",0,0,3,4,2x2>" + Id(b) + ",0,0,1,2"}),
              s_Device->TakeLog());
    const uint8_t* src = a->GetTextureData()->GetData();
    const uint8_t* dst = b->GetTextureData()->GetData();
    // Each texture uses its own row length, 8 texels in the source and 4 in the destination. For
    // row 0 the source offset is (4 * 8 + 3) * 4 = 140 and the destination offset (2 * 4 + 1) * 4
    // = 36; 8 bytes are two texels.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(0, std::memcmp(src + ((4 + row) * 8 + 3) * 4, dst + ((2 + row) * 4 + 1) * 4, 8)) << row;
    EXPECT_EQ(0, dst[0]);
    // An empty region passes and is issued.
    EXPECT_TRUE(CopyTexture(a, 0, 0, 8, 8, 0, 0, b, 0, 0, 4, 4));
    EXPECT_EQ(1u, s_Device->TakeLog().size());

    // Compressed readable data is not blitted, but the device copy still runs.
    Texture2D* compressed = MakeTexture(8, 8, kTexFormatDXT1, false, 0);
    // The message names the side that is compressed, so both directions are tried. Both calls are
    // expected to return true, and the count of 2 below confirms that their device copies went
    // out.
    EXPECT_EQ("Graphics.CopyTexture with a region will not copy readable texture data for compressed formats "
              "(source texture format " + std::to_string(kTexFormatDXT1) + ")",
              OnlyMessage([&] { return CopyTexture(compressed, 0, 0, 0, 0, 4, 4, b, 0, 0, 0, 0); }, true));
    EXPECT_EQ("Graphics.CopyTexture with a region will not copy readable texture data for compressed formats "
              "(destination texture format " + std::to_string(kTexFormatDXT1) + ")",
              OnlyMessage([&] { return CopyTexture(a, 0, 0, 0, 0, 4, 4, compressed, 0, 0, 0, 0); }, true));
    EXPECT_EQ(2u, s_Device->TakeLog().size());
}

TEST_F(CopyTextureTest, DepthResourcesCopyOnlyWholeElements)
{
    GetGraphicsCaps().hasNativeDepthTexture = true;
    RenderTexture* depth = MakeRT(16, 16, 1, 1);
    RenderTexture* target = MakeRT(16, 16, 1, 1);
    EXPECT_EQ("Graphics.CopyTexture called with depth resource with region not fitting whole subresource",
              OnlyMessage([&] { return CopyTexture(depth, 0, 0, 0, 0, 8, 8, target, 0, 0, 0, 0); }, false));
    EXPECT_TRUE(s_Device->TakeLog().empty());
    // A region covering the full 16x16 level is accepted, and it is recorded as an element copy,
    // not as a region copy. The 8x8 request above was refused because it covers only part of the
    // level.
    EXPECT_TRUE(CopyTexture(depth, 0, 0, 0, 0, 16, 16, target, 0, 0, 0, 0));
    EXPECT_EQ(std::vector<std::string>({"copyelement:" + Id(depth) + ",0,0>" + Id(target) + ",0,0"}),
              s_Device->TakeLog());
}
} // namespace
