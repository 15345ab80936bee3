/*
 * Pins the calls that read and write pixels in raw image memory: which requests are refused and
 * with what message, and what the formats store and return. Most reads go through the float and
 * the byte call side by side, and writes go into a buffer filled with 0xEE. A LogCapture must
 * exist before a refused call, and OnlyError then turns its entries into one string to compare.
 * Buffers are sized by hand, so their lengths must follow the image sizes.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Images/ImagePixels.h"
#include "Runtime/Images/RGB9e5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The one error a refused call logged.
std::string OnlyError(const LogCapture& log)
{
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // A count other than one comes back as text such as <0 entries>, which equals no expected
    // message. A silent or doubled report therefore fails in the caller's comparison and shows the
    // count.
    if (entries.size() != 1)
        return "<" + std::to_string(entries.size()) + " entries>";
    EXPECT_EQ(kLogModeError, entries[0].mode);
    return entries[0].message;
}

// A refusal gives a single message even when two values are wrong: x -1 with y -2 reports only the
// -2. DXT5 is refused even for the whole 8x8 level, PVRTC here for asking for a 4x4 part of it.
TEST(ImagePixels, ReadRefusalsLogOneMessageInTheirOrder)
{
    std::vector<uint8_t> data(8 * 8 * 4, 7);
    struct Case
    {
        TextureFormat format;
        int32_t x, y, width, height;
        const char* message;
    } cases[] = {
        {kTexFormatRGBA32, 0, 0, 0, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, -1, 0, 4, 4, "Texture rectangle is out of bounds (-1 < 0)"},
        {kTexFormatRGBA32, -1, -2, 4, 4, "Texture rectangle is out of bounds (-2 < 0)"},
        {kTexFormatRGBA32, 6, 6, 4, 4, "Texture rectangle is out of bounds (6 + 4 > 8)"},
        {kTexFormatRGBA32, 5, 0, 4, 4, "Texture rectangle is out of bounds (5 + 4 > 8)"},
        {kTexFormatRGBA4444, 0, 0, 2, 2,
         "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, "
         "RGBAHalf or one "
         "of supported compressed formats."},
        {kTexFormatDXT5, 0, 0, 8, 8,
         "Cannot access pixel data of compressed texture formats which cannot be partially decompressed "
         "(such as "
         "Crunch)."},
        {kTexFormatPVRTC_RGBA4, 0, 0, 4, 4,
         "Cannot access pixel data of compressed texture formats which cannot be partially decompressed "
         "(such as "
         "Crunch)."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // Sixteen colours are enough for the 4x4 cases but not for the 8x8 one, which relies on
        // the refusal coming before any write. The 9s show that the output was left alone.
        std::vector<ColorRGBA> colours(16, ColorRGBA(9, 9, 9, 9));
        std::vector<ColorRGBA8> colours8(16, ColorRGBA8(9, 9, 9, 9));
        EXPECT_FALSE(GetImagePixels(data.data(), data.size(), 8, 8, c.format, c.x, c.y, c.width, c.height,
                                    colours.data()));
        EXPECT_EQ(c.message, OnlyError(log)) << c.format;
        // OnlyError accepts a single entry, so the first call's error has to go before the second
        // call.
        log.Clear();
        EXPECT_FALSE(GetImagePixels32(data.data(), data.size(), 8, 8, c.format, c.x, c.y, c.width, c.height,
                                      colours8.data()));
        EXPECT_EQ(c.message, OnlyError(log)) << c.format;
        EXPECT_EQ(9, colours[0].r);
        EXPECT_EQ(9, colours8[0].r);
    }
}

// Channels a format lacks read as 1, so Alpha8 gives white, whereas the integer blitter fills
// absent colour with black.
TEST(ImagePixels, EachFormatReadsAsFloatAndByteColours)
{
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> pixel;
        ColorRGBA asFloat;
        ColorRGBA8 asBytes;
    };
    // The byte read clamps to 0..1 and rounds: 2.0 gives 255, -1.0 gives 0, and 0.25 * 255 = 63.75
    // gives 64. The float read returns the values unclamped.
    const uint16_t halves[4] = {FloatToHalf(0.5f), FloatToHalf(2.0f), FloatToHalf(-1.0f), FloatToHalf(0.25f)};
    std::vector<uint8_t> halfPixel(8);
    std::memcpy(halfPixel.data(), halves, 8);
    const float floats[4] = {0.25f, 1.5f, 0.0f, 1.0f};
    std::vector<uint8_t> floatPixel(16);
    std::memcpy(floatPixel.data(), floats, 16);
    // The top five bits are the shared exponent. With a bias of 15 and 9 mantissa bits, 16 means a
    // scale of 2^(16 - 15 - 9) = 2^-8, so 256 reads as 1.0 and 128 as 0.5.
    const uint32_t shared = 256u | (128u << 9) | (0u << 18) | (16u << 27); // 256 x 2^-8, 128 x 2^-8, 0
    std::vector<uint8_t> sharedPixel(4);
    std::memcpy(sharedPixel.data(), &shared, 4);
    const Case cases[] = {
        {kTexFormatAlpha8, {51}, {1, 1, 1, 0.2f}, {255, 255, 255, 51}},
        {kTexFormatRGB24, {255, 0, 51}, {1, 0, 0.2f, 1}, {255, 0, 51, 255}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f}, {1, 2, 3, 4}},
        {kTexFormatARGB32, {4, 1, 2, 3}, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f}, {1, 2, 3, 4}},
        {kTexFormatBGRA32, {3, 2, 1, 4}, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f}, {1, 2, 3, 4}},
        {kTexFormatRGB565, {0xFF, 0xFF}, {1, 1, 1, 1}, {255, 255, 255, 255}},
        {kTexFormatRGB565,
         {0x1F, 0x84},
         {16 * (1.0f / 31.0f), 32 * (1.0f / 63.0f), 31 * (1.0f / 31.0f), 1},
         {132, 130, 255, 255}},
        {kTexFormatRGBAHalf, halfPixel, {0.5f, 2.0f, -1.0f, 0.25f}, {128, 255, 0, 64}},
        {kTexFormatRGBAFloat, floatPixel, {0.25f, 1.5f, 0.0f, 1.0f}, {64, 255, 0, 255}},
        {kTexFormatRGB9e5Float, sharedPixel, {1.0f, 0.5f, 0.0f, 1.0f}, {255, 128, 0, 255}},
    };
    // The second RGB565 case is the word 0x841F, with fields 16, 32 and 31. The float read scales
    // them by 1/31 or 1/63; the byte read gives 132, 130 and 255.
    for (const Case& c : cases)
    {
        ColorRGBA colour;
        ColorRGBA8 bytes;
        ASSERT_TRUE(GetImagePixels(c.pixel.data(), c.pixel.size(), 1, 1, c.format, 0, 0, 1, 1, &colour))
            << c.format;
        ASSERT_TRUE(GetImagePixels32(c.pixel.data(), c.pixel.size(), 1, 1, c.format, 0, 0, 1, 1, &bytes));
        EXPECT_EQ(c.asFloat, colour) << c.format << ": " << colour.r << " " << colour.g << " " << colour.b
                                     << " " << colour.a;
        EXPECT_EQ(c.asBytes, bytes) << c.format << ": " << int(bytes.r) << " " << int(bytes.g) << " "
                                    << int(bytes.b) << " " << int(bytes.a);
    }
}

TEST(ImagePixels, RectanglesAreReadRowByRowFromTheirCorner)
{
    std::vector<uint8_t> data(5 * 4 * 3);
    // Each byte equals its own offset, and 60 bytes do not wrap. Red is the first byte of an RGB24
    // pixel, so the red value read back tells where the pixel came from: (1 * 5 + 2) * 3 = 21 for
    // the first.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    std::vector<ColorRGBA8> colours(6);
    ASSERT_TRUE(
        GetImagePixels32(data.data(), data.size(), 5, 4, kTexFormatRGB24, 2, 1, 3, 2, colours.data()));
    const int32_t expectedOffsets[6] = {(1 * 5 + 2) * 3, (1 * 5 + 3) * 3, (1 * 5 + 4) * 3,
                                        (2 * 5 + 2) * 3, (2 * 5 + 3) * 3, (2 * 5 + 4) * 3};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(expectedOffsets[i], colours[i].r) << i;
}

TEST(ImagePixels, WritesStoreEachFormatAndRefuseInOrder)
{
    // One colour exercises both clamps and the rounding: as bytes it is 255, 0, 128, 255, while
    // the half and float formats must keep 2 and -1.
    const ColorRGBA colour(2.0f, -1.0f, 0.5f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        TextureFormat format;
        ColorRGBA colour;
        std::vector<uint8_t> stored;
    };
    auto halfBytes = [](std::initializer_list<float> values)
    {
        std::vector<uint8_t> out;
        for (float v : values)
        {
            const uint16_t h = FloatToHalf(v);
            out.push_back(static_cast<uint8_t>(h));
            out.push_back(static_cast<uint8_t>(h >> 8));
        }
        return out;
    };
    auto floatBytes = [](std::initializer_list<float> values)
    {
        std::vector<uint8_t> out(values.size() * 4);
        std::memcpy(out.data(), values.begin(), out.size());
        return out;
    };
    // Used twice: as the expected bytes for a colour whose green is -3, which this unsigned format
    // stores as 0, and as input to the decode check after the loop.
    const uint32_t shared = EncodeRGB9e5(2.0f, 0.0f, 0.5f);
    std::vector<uint8_t> sharedBytes(4);
    std::memcpy(sharedBytes.data(), &shared, 4);
    const Case cases[] = {
        {kTexFormatRGBA32, colour, {255, 0, 128, 255}},
        {kTexFormatRGBA32, ColorRGBA(nan, 0.2f, 1.0f, nan), {0, 51, 255, 0}},
        {kTexFormatARGB32, colour, {255, 255, 0, 128}},
        {kTexFormatRGB24, colour, {255, 0, 128}},
        {kTexFormatAlpha8, ColorRGBA(0, 0, 0, 0.2f), {51}},
        {kTexFormatRGB565, ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f), {0x00, 0xFC}},
        {kTexFormatRHalf, colour, halfBytes({2.0f})},
        {kTexFormatRGHalf, colour, halfBytes({2.0f, -1.0f})},
        {kTexFormatRGBAHalf, colour, halfBytes({2.0f, -1.0f, 0.5f, 1.0f})},
        {kTexFormatRFloat, colour, floatBytes({2.0f})},
        {kTexFormatRGFloat, colour, floatBytes({2.0f, -1.0f})},
        {kTexFormatRGBAFloat, colour, floatBytes({2.0f, -1.0f, 0.5f, 1.0f})},
        {kTexFormatRGB9e5Float, ColorRGBA(2.0f, -3.0f, 0.5f, 1.0f), sharedBytes},
    };
    for (const Case& c : cases)
    {
        // Room for a 2x2 image of which only (1, 1) is written. That is pixel 3, so the stored
        // bytes are compared from three pixel sizes on, and the first byte must still be 0xEE.
        std::vector<uint8_t> data(c.stored.size() * 4, 0xEE);
        LogCapture log;
        ASSERT_TRUE(SetImagePixels(data.data(), 2, 2, c.format, 1, 1, 1, 1, 1, &c.colour)) << c.format;
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_EQ(c.stored, std::vector<uint8_t>(data.begin() + 3 * c.stored.size(), data.end())) << c.format;
        EXPECT_EQ(0xEE, data[0]);
    }
    float r, g, b;
    DecodeRGB9e5(shared, &r, &g, &b);
    EXPECT_EQ(2.0f, r);
    EXPECT_EQ(0.0f, g);
    EXPECT_EQ(0.5f, b);

    const char* const kFormatError =
        "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
    struct Refusal
    {
        TextureFormat format;
        int32_t x, y, width, height, count;
        const char* message;
    } refusals[] = {
        {kTexFormatETC2_RGB, 0, 0, 0, 0, 0, kFormatError},
        {kTexFormatRGBA32, 0, 0, 0, 4, 16, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 4, 4, 15, "Array size must be at least width*height"},
        {kTexFormatRGBA32, -1, 0, 4, 4, 16, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, 5, 5, 4, 4, 16, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 4, 4, 16, kFormatError},
        {kTexFormatRGBA4444, 0, 0, 4, 4, 16, kFormatError},
        {kTexFormatBGR24, 0, 0, 4, 4, 16, kFormatError},
    };
    // The format is checked before the size, since ETC2_RGB with an empty rectangle gets the
    // format message. The count must reach width * height, so 15 fails for 4x4. BGRA32 can be read
    // but not written.
    for (const Refusal& c : refusals)
    {
        std::vector<uint8_t> data(8 * 8 * 4, 0xEE);
        const std::vector<ColorRGBA> colours(16, colour);
        LogCapture log;
        EXPECT_FALSE(SetImagePixels(data.data(), 8, 8, c.format, c.x, c.y, c.width, c.height, c.count,
                                    colours.data()));
        EXPECT_EQ(c.message, OnlyError(log)) << c.format;
        EXPECT_EQ(std::vector<uint8_t>(8 * 8 * 4, 0xEE), data);
    }
}

TEST(ImagePixels, CompressedLevelsAreReadThroughTheDecoder)
{
    // One ETC2 RGBA8 block row of 8x4 (two blocks): alpha base 77 multiplier 0, colour differential grey.
    std::vector<uint8_t> blocks(32, 0);
    // The two blocks differ only in their red byte, 0x80 against 0x40, so red tells which block a
    // pixel came from: 134 or 68.
    for (int32_t b = 0; b < 2; ++b)
    {
        blocks[b * 16] = 77;
        const uint8_t colour[8] = {static_cast<uint8_t>(b == 0 ? 0x80 : 0x40), 0x80, 0x80, 0x02, 0, 0, 0, 0};
        std::memcpy(&blocks[b * 16 + 8], colour, 8);
    }
    std::vector<ColorRGBA8> colours(2);
    // The rectangle is two pixels wide from x 3, so it crosses the block edge at 4 and takes one
    // pixel from each block.
    ASSERT_TRUE(GetImagePixels32(blocks.data(), blocks.size(), 8, 4, kTexFormatETC2_RGBA8, 3, 2, 2, 1,
                                 colours.data()));
    EXPECT_EQ(ColorRGBA8(134, 134, 134, 77), colours[0]);
    EXPECT_EQ(ColorRGBA8(68, 134, 134, 77), colours[1]);
    std::vector<ColorRGBA> floats(1);
    ASSERT_TRUE(
        GetImagePixels(blocks.data(), blocks.size(), 8, 4, kTexFormatETC2_RGBA8, 4, 0, 1, 1, floats.data()));
    EXPECT_EQ(ColorRGBA(68 / 255.0f, 134 / 255.0f, 134 / 255.0f, 77 / 255.0f), floats[0]);

    // PVRTC reads the whole level only.
    std::vector<uint8_t> pvrtc(32, 0);
    // An 8x8 level at 4 bits a pixel is four 8-byte blocks, each with its modulation word before
    // its colour word. PVRTC blends colours between neighbouring blocks, so identical blocks keep
    // the result uniform.
    for (int32_t b = 0; b < 4; ++b)
    {
        const uint32_t colour = 0xFFFF8000u, modulation = 0xFFFFFFFFu;
        std::memcpy(&pvrtc[b * 8], &modulation, 4);
        std::memcpy(&pvrtc[b * 8 + 4], &colour, 4);
    }
    std::vector<ColorRGBA8> whole(64);
    ASSERT_TRUE(
        GetImagePixels32(pvrtc.data(), pvrtc.size(), 8, 8, kTexFormatPVRTC_RGBA4, 0, 0, 8, 8, whole.data()));
    // Pixel 63 is the bottom right one, so the output must have been filled to its end.
    EXPECT_EQ(ColorRGBA8(255, 255, 255, 255), whole[63]);
}
} // namespace
