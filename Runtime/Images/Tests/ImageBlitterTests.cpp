/*
 * Checks the integer pixel blitter against a second, slower model and against numbers worked out
 * by hand. kLayouts describes the formats as bit fields; ReadWord, ReferenceResize and
 * ReferenceConvert turn a source pixel into the word the blitter should have stored, and seeded
 * pseudo-random bytes supply the pixels. Further tests cover the choice of converters, scaling
 * arithmetic, clipping, flipping and clearing. Several fill the destination with a known byte
 * first, so that a stray write shows.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageBlitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The pixel layouts as documented, independent of the blitter's own tables: {bits, shift} of A, R, G, B.
struct ReferenceLayout
{
    TextureFormat format;
    int bytes;
    // A width of 0 means the format lacks the channel. Shifts count from the low bit of the
    // little-endian word that ReadWord builds, so ARGB32, whose first byte is A, has A at shift 0.
    int channels[4][2];
};

const ReferenceLayout kLayouts[] = {
    {kTexFormatAlpha8, 1, {{8, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {kTexFormatRGB565, 2, {{0, 0}, {5, 11}, {6, 5}, {5, 0}}},
    {kTexFormatRGB24, 3, {{0, 0}, {8, 0}, {8, 8}, {8, 16}}},
    {kTexFormatARGB1555, 2, {{1, 15}, {5, 10}, {5, 5}, {5, 0}}},
    {kTexFormatARGB4444, 2, {{4, 12}, {4, 8}, {4, 4}, {4, 0}}},
    {kTexFormatARGB32, 4, {{8, 0}, {8, 8}, {8, 16}, {8, 24}}},
    {kTexFormatBGR24, 3, {{0, 0}, {8, 16}, {8, 8}, {8, 0}}},
    {kTexFormatABGR32, 4, {{8, 0}, {8, 24}, {8, 16}, {8, 8}}},
    {kTexFormatRGBA4444, 2, {{4, 0}, {4, 12}, {4, 8}, {4, 4}}},
    {kTexFormatBGRA32, 4, {{8, 24}, {8, 16}, {8, 8}, {8, 0}}},
    {kTexFormatRGBA32, 4, {{8, 24}, {8, 0}, {8, 8}, {8, 16}}},
};

uint32_t ReadWord(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// Bit replication spelt out: the source bits repeated as a string, cut to the destination width.
uint32_t ReferenceResize(uint32_t value, int from, int to)
{
    // from must be at least 1, or the loop that repeats the string would never end;
    // ReferenceConvert deals with absent channels before it calls. Widening 10110 to 8 bits gives
    // 10110101, and narrowing it to 3 keeps the top bits, 101.
    std::string bits;
    for (int i = from - 1; i >= 0; --i)
        bits += (value >> i) & 1 ? '1' : '0';
    std::string repeated;
    while (static_cast<int>(repeated.size()) < to)
        repeated += bits;
    repeated.resize(to);
    return static_cast<uint32_t>(std::stoul(repeated, nullptr, 2));
}

// Builds each destination channel from the source channel at the same index and drops those the
// destination lacks. RGB565 0xF800 to ARGB4444 gives alpha F because the source has none, red
// 11111 cut to 1111, and zeros: 0xFF00.
uint32_t ReferenceConvert(uint32_t pixel, const ReferenceLayout& s, const ReferenceLayout& d)
{
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
    {
        const int dBits = d.channels[c][0];
        if (dBits == 0)
            continue;
        const int sBits = s.channels[c][0];
        uint32_t value;
        if (sBits == 0)
            value = c == 0 ? (1u << dBits) - 1 : 0; // missing alpha opaque, missing colour black
        else
            value = ReferenceResize((pixel >> s.channels[c][1]) & ((1u << sBits) - 1), sBits, dBits);
        out |= value << d.channels[c][1];
    }
    return out;
}

std::vector<uint8_t> PseudoRandomBytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
    {
        // A linear congruential step that wraps at 32 bits. The top byte is taken because the low
        // bits of such a generator repeat after short cycles. Equal seeds give equal bytes, so a
        // failure can be reproduced.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

// Eleven layouts give 121 ordered pairs. They include each format with itself, where the expected
// result is the unchanged pixel.
TEST(ImageBlitter, EveryConverterPairMatchesTheChannelRules)
{
    const int kPixels = 64;
    for (const ReferenceLayout& s : kLayouts)
    {
        Image source(kPixels, 1, s.format);
        const std::vector<uint8_t> bytes = PseudoRandomBytes(kPixels * s.bytes, s.format);
        std::memcpy(source.data, bytes.data(), bytes.size());
        for (const ReferenceLayout& d : kLayouts)
        {
            Image destination(kPixels, 1, d.format);
            ImageReference::BlitImage(source, destination, kBlitModeCopy);
            for (int i = 0; i < kPixels; ++i)
            {
                const uint32_t expected = ReferenceConvert(ReadWord(source.data + i * s.bytes, s.bytes), s, d);
                ASSERT_EQ(expected, ReadWord(destination.data + i * d.bytes, d.bytes))
                    << s.format << " -> " << d.format << " pixel " << i;
            }
        }
    }
}

// This holds because the channels are at most 8 bits wide: widening repeats the bits and narrowing
// keeps the top ones, so 10110 becomes 10110101 and returns as 10110. Channels filled in on the
// way out are dropped on the way back.
TEST(ImageBlitter, ConversionsThroughARGB32RoundTripLosslessly)
{
    const int kPixels = 32;
    for (const ReferenceLayout& s : kLayouts)
    {
        Image source(kPixels, 2, s.format);
        const std::vector<uint8_t> bytes = PseudoRandomBytes(source.rowBytes * 2, 7 + s.format);
        std::memcpy(source.data, bytes.data(), bytes.size());
        Image wide(kPixels, 2, kTexFormatARGB32);
        Image back(kPixels, 2, s.format);
        ImageReference::BlitImage(source, wide, kBlitModeCopy);
        ImageReference::BlitImage(wide, back, kBlitModeCopy);
        EXPECT_EQ(0, std::memcmp(source.data, back.data, source.rowBytes * 2)) << s.format;
    }
}

TEST(ImageBlitter, DirectAndTwoStageChains)
{
    // Direct converters are not symmetric: RGB565 to BGR24 has one but the reverse has none, which
    // is why the chain for that pair further down has two stages.
    EXPECT_NE(nullptr, GetBlitFunction(kTexFormatRGB565, kTexFormatBGR24, kBlitFunctionConvert));
    EXPECT_EQ(nullptr, GetBlitFunction(kTexFormatBGR24, kTexFormatRGB565, kBlitFunctionConvert));
    EXPECT_EQ(nullptr, GetBlitFunction(kTexFormatR8, kTexFormatARGB32, kBlitFunctionConvert));
    EXPECT_EQ(nullptr, GetBlitFunction(kTexFormatARGB1555, kTexFormatARGB1555, kBlitFunctionBilinear));
    EXPECT_NE(nullptr, GetBlitFunction(kTexFormatR8, kTexFormatR8, kBlitFunctionPoint));
    EXPECT_EQ(nullptr, GetBlitFunction(kTexFormatRGBAFloat, kTexFormatRGBAFloat, kBlitFunctionPoint));

    ConverterChain direct = MakeConverterChain(kTexFormatRGBA32, kTexFormatABGR32);
    EXPECT_TRUE(direct.IsValid());
    EXPECT_FALSE(direct.twoStage);
    ConverterChain twoStage = MakeConverterChain(kTexFormatBGR24, kTexFormatRGB565);
    EXPECT_TRUE(twoStage.twoStage);
    // A two-stage chain needs a line buffer for the row between its stages. A smaller request
    // after a larger one must keep the same buffer, so the pointer may not change, and FreeLine
    // releases it at the end.
    twoStage.ReserveLine(10);
    EXPECT_EQ(10, twoStage.lineCapacity);
    uint8_t* line = twoStage.lineBuffer;
    twoStage.ReserveLine(4);
    EXPECT_EQ(line, twoStage.lineBuffer);
    twoStage.FreeLine();
    EXPECT_FALSE(MakeConverterChain(kTexFormatYUV, kTexFormatARGB32).IsValid());
}

// One-row Alpha8 images make the scaler arithmetic visible.
std::vector<uint8_t> ScaleRow(const std::vector<uint8_t>& row, int width, int mode)
{
    Image source(static_cast<int32_t>(row.size()), 1, kTexFormatAlpha8);
    std::memcpy(source.data, row.data(), row.size());
    Image destination(width, 1, kTexFormatAlpha8);
    ImageReference::BlitImage(source, destination, mode);
    return std::vector<uint8_t>(destination.data, destination.data + width);
}

TEST(ImageBlitter, ScalersAtTheirEdgeCases)
{
    struct Case
    {
        std::vector<uint8_t> row;
        int width;
        int mode;
        std::vector<uint8_t> expected;
    } cases[] = {
        // 65536 / 3 truncates to 21845: the last pixel keeps a weight of 255/256 on the first.
        {{0, 255}, 4, kBlitModeBilinear, {0, 84, 169, 254}},
        {{10, 20, 30, 40}, 2, kBlitModePoint, {20, 40}},
        {{10, 20, 30, 40}, 2, kBlitModeBilinear, {15, 35}},
        {{10, 20}, 4, kBlitModePoint, {10, 10, 20, 20}},
        {{10, 20, 30}, 3, kBlitModeBilinear, {10, 20, 30}},
    };
    // Bilinear 2 to 4 blends with the top 8 bits of each 16.16 fraction: weights 0, 85, 170 and
    // 255 out of 256 give 0, 255 * 85 / 256 = 84, 169 and 254. Point 4 to 2 lands on source pixels
    // 1 and 3, while bilinear lands on 0.5 and 2.5 and averages neighbours.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ScaleRow(c.row, c.width, c.mode)) << "mode " << c.mode << " to " << c.width;
}

// With one source row there is no lower neighbour, and a blend towards row 1 would read beyond the
// picture. Each output row must therefore repeat 100 and 200 exactly.
TEST(ImageBlitter, SingleRowEnlargedBilinearlyReadsOnlyThatRow)
{
    Image source(2, 1, kTexFormatAlpha8);
    source.data[0] = 100;
    source.data[1] = 200;
    Image destination(2, 3, kTexFormatAlpha8);
    ImageReference::BlitImage(source, destination, kBlitModeBilinear);
    for (int y = 0; y < 3; ++y)
    {
        EXPECT_EQ(100, destination.GetRowPtr(y)[0]) << y;
        EXPECT_EQ(200, destination.GetRowPtr(y)[1]) << y;
    }
}

TEST(ImageBlitter, ScalingBetweenFormatsPicksAWorkingFormat)
{
    // RGB565 red and blue, scaled into RGBA32 through RGBA32 as the working format.
    Image source(2, 1, kTexFormatRGB565);
    const uint16_t pixels[2] = {0xF800, 0x001F};
    std::memcpy(source.data, pixels, 4);
    Image destination(3, 2, kTexFormatRGBA32);
    ImageReference::BlitImage(source, destination, kBlitModeBilinear);
    // The middle pixel lies halfway, and 255 * 128 / 256 truncates to 127. The last lands exactly
    // on source pixel 1, since 65536 divides evenly by 2, and so keeps the full 255.
    const uint8_t expected[3][4] = {{255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 255, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(expected[x][c], destination.GetRowPtr(y)[x * 4 + c]) << x << "," << y << " " << c;

    // Point reduction from 4 to 2 samples the source pixels 1 and 3.
    Image wide(4, 1, kTexFormatRGBA32);
    for (int x = 0; x < 4; ++x)
    {
        const uint8_t px[4] = {static_cast<uint8_t>(x * 64), 0, 0, 255};
        std::memcpy(wide.data + x * 4, px, 4);
    }
    Image narrow(2, 1, kTexFormatRGB565);
    ImageReference::BlitImage(wide, narrow, kBlitModePoint);
    uint16_t out[2];
    std::memcpy(out, narrow.data, 4);
    // The sampled reds are 64 and 192, of which 565 keeps the top five bits, 8 and 24.
    EXPECT_EQ((64 >> 3) << 11, out[0]);
    EXPECT_EQ((192 >> 3) << 11, out[1]);

    // 4444 blends with 4 fraction bits, 565 with 5.
    Image nibbles(2, 1, kTexFormatARGB4444);
    const uint16_t ends[2] = {0xF000, 0xF0F0};
    std::memcpy(nibbles.data, ends, 4);
    Image middle(3, 1, kTexFormatARGB4444);
    ImageReference::BlitImage(nibbles, middle, kBlitModeBilinear);
    uint16_t blended[3];
    std::memcpy(blended, middle.data, 6);
    EXPECT_EQ(0xF000, blended[0]);
    // Only green differs between the ends. Half of 15 is 7.5, truncated to 7 inside its nibble,
    // and alpha must stay F.
    EXPECT_EQ(0xF070, blended[1]);
    EXPECT_EQ(0xF0F0, blended[2]);
}

TEST(ImageBlitter, PlainConversionsOfTheDocumentedPixels)
{
    Image white(1, 1, kTexFormatRGB24);
    std::memset(white.data, 255, 3);
    Image argb(1, 1, kTexFormatARGB32);
    ImageReference::BlitImage(white, argb, kBlitModeCopy);
    EXPECT_EQ(0xFFFFFFFFu, ReadWord(argb.data, 4));

    Image alpha(1, 1, kTexFormatAlpha8);
    alpha.data[0] = 128;
    // argb still holds white from the blit above, so the zeros prove that absent colour is written
    // as black and not just left alone.
    ImageReference::BlitImage(alpha, argb, kBlitModeCopy);
    const uint8_t expected[4] = {128, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, argb.data, 4));
}

TEST(ImageBlitter, CopyModeTouchesOnlyTheTopLeftOverlap)
{
    Image source(2, 2, kTexFormatAlpha8);
    std::memset(source.data, 7, 4);
    Image destination(3, 3, kTexFormatAlpha8);
    std::memset(destination.data, 1, 9);
    ImageReference::BlitImage(source, destination, kBlitModeCopy);
    const uint8_t expected[9] = {7, 7, 1, 7, 7, 1, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(expected, destination.data, 9));

    // Converting formats works on the same overlap.
    Image wide(3, 3, kTexFormatRGB24);
    std::memset(wide.data, 1, 27);
    ImageReference::BlitImage(source, wide, kBlitModeCopy);
    // Byte 3 of row 1 begins its pixel 1, which lies in the overlap and turns black because Alpha8
    // has no colour. Byte 6 begins pixel 2, outside the overlap.
    EXPECT_EQ(0, wide.GetRowPtr(1)[3]);
    EXPECT_EQ(1, wide.GetRowPtr(1)[6]);
    EXPECT_EQ(1, wide.GetRowPtr(2)[0]);
}

TEST(ImageBlitter, FormatsOutsideTheMatrixOnlyCopyOrPointScale)
{
    Image r8(2, 1, kTexFormatR8);
    r8.data[0] = 10;
    r8.data[1] = 20;
    Image same(2, 1, kTexFormatR8);
    // Source and destination have equal sizes, so nothing is scaled and the bilinear mode acts as
    // a copy.
    ImageReference::BlitImage(r8, same, kBlitModeBilinear);
    EXPECT_EQ(20, same.data[1]);
    Image wider(4, 1, kTexFormatR8);
    ImageReference::BlitImage(r8, wider, kBlitModePoint);
    const uint8_t doubled[4] = {10, 10, 20, 20};
    EXPECT_EQ(0, std::memcmp(doubled, wider.data, 4));

    struct Case
    {
        TextureFormat source, destination;
        int width, mode;
    } refused[] = {
        {kTexFormatR8, kTexFormatR8, 4, kBlitModeBilinear},
        {kTexFormatR8, kTexFormatARGB32, 2, kBlitModeCopy},
        {kTexFormatARGB32, kTexFormatRG16, 2, kBlitModeCopy},
        {kTexFormatYUV, kTexFormatRGBA32, 4, kBlitModePoint},
        {kTexFormatRGB9e5Float, kTexFormatRGBAFloat, 2, kBlitModeCopy},
        {kTexFormatRGBAHalf, kTexFormatRG16, 4, kBlitModeBilinear},
    };
    // The source is 2 wide, so cases of width 2 are refused for the conversion alone, while width
    // 4 asks for scaling too. The intact 0xEE fill is what shows the refusal.
    for (const Case& c : refused)
    {
        Image source(2, 1, c.source);
        std::memset(source.data, 0x5A, source.rowBytes);
        Image destination(c.width, 1, c.destination);
        std::memset(destination.data, 0xEE, destination.rowBytes);
        ImageReference::BlitImage(source, destination, c.mode);
        for (int i = 0; i < destination.rowBytes; ++i)
            ASSERT_EQ(0xEE, destination.data[i]) << c.source << " -> " << c.destination << " mode " << c.mode;
    }
}

TEST(ImageBlitter, BlitAtClipsToTheDestination)
{
    Image source(2, 2, kTexFormatAlpha8);
    const uint8_t pixels[4] = {1, 2, 3, 4};
    std::memcpy(source.data, pixels, 4);
    struct Case
    {
        int x, y;
        uint8_t expected[9];
    } cases[] = {
        {1, 1, {0, 0, 0, 0, 1, 2, 0, 3, 4}},
        {-1, 0, {2, 0, 0, 4, 0, 0, 0, 0, 0}},
        {2, -1, {0, 0, 3, 0, 0, 0, 0, 0, 0}},
        {3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, -2, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Image destination(3, 3, kTexFormatAlpha8);
        std::memset(destination.data, 0, 9);
        // Clipping on the left or top must advance the source start as well as shorten the run. At
        // (-1, 0) source column 0 is cut off, so 2 and 4 land in column 0; at (2, -1) only the
        // lower left pixel, 3, remains.
        BlitImageAt(source, destination, c.x, c.y);
        EXPECT_EQ(0, std::memcmp(c.expected, destination.data, 9)) << c.x << "," << c.y;
    }
    // Rectangles are given as x, y, width, height: 2 to 7 cut off at 3 leaves a width of 1.
    const RectInt32 r = IntersectRectInt({0, 0, 3, 3}, {2, 2, 5, 5});
    EXPECT_EQ(2, r.x);
    EXPECT_EQ(1, r.width);
    // Disjoint rectangles must give a width of 0, not the raw difference 3 - 5 = -2.
    EXPECT_EQ(0, IntersectRectInt({0, 0, 3, 3}, {5, 0, 2, 2}).width);
}

TEST(ImageBlitter, FlipSwapsRowsAroundTheMiddle)
{
    for (TextureFormat format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBAHalf, kTexFormatRGBAFloat})
    {
        Image image(2, 3, format);
        for (int y = 0; y < 3; ++y)
            std::memset(image.GetRowPtr(y), y + 1, image.rowBytes);
        // An odd height leaves the middle row in place. The formats run from 1 to 16 bytes a
        // pixel, and the check on the last byte of row 0 shows that the swap reaches the end of
        // the row.
        image.FlipImageY();
        EXPECT_EQ(3, image.GetRowPtr(0)[image.rowBytes - 1]) << format;
        EXPECT_EQ(2, image.GetRowPtr(1)[0]) << format;
        EXPECT_EQ(1, image.GetRowPtr(2)[0]) << format;
    }
}

TEST(ImageBlitter, ClearWritesTheMaskedChannels)
{
    const ColorRGBA8 color(255, 128, 64, 32);
    struct Case
    {
        TextureFormat format;
        int mask;
        uint32_t before, after;
    } cases[] = {
        {kTexFormatRGB565, 1, 0x0000, 0xFC08},
        {kTexFormatAlpha8, 2, 0, 32},
        {kTexFormatAlpha8, 1, 9, 9},
        {kTexFormatRGBA32, 1, 0x11223344, 0x114080FF},
        // ARGB32 bytes A, R, G, B.
        {kTexFormatARGB32, 3, 0, 32u | 255u << 8 | 128u << 16 | 64u << 24},
        {kTexFormatARGB4444, 2, 0x0ABC, 0x2ABC},
        {kTexFormatRGB24, 3, 0, 0x4080FF},
    };
    // Mask bit 1 selects colour and bit 2 alpha; unselected bits keep their old value, as in
    // 0x0ABC to 0x2ABC, where alpha 32 is stored as 32 >> 4 = 2. In RGB565 red 31, green 32 and
    // blue 8 pack to 0xFC08.
    for (const Case& c : cases)
    {
        Image image(3, 2, c.format);
        const int bytes = GetBytesFromTextureFormat(c.format);
        for (int i = 0; i < 6; ++i)
            std::memcpy(image.data + i * bytes, &c.before, bytes);
        image.ClearImage(color, c.mask);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.after, ReadWord(image.data + i * bytes, bytes)) << c.format << " mask " << c.mask;
    }
}

TEST(ImageBlitter, ClearingAFloatImageIsAnError)
{
    LogCapture log;
    Image image(2, 2, kTexFormatRGBAFloat);
    std::memset(image.data, 0x3F, image.rowBytes * 2);
    image.ClearImage(ColorRGBA8(1, 2, 3, 4), 3);
    EXPECT_TRUE(log.Contains("Clearing float images not supported in player", kLogModeError));
    for (int i = 0; i < image.rowBytes * 2; ++i)
        ASSERT_EQ(0x3F, image.data[i]);
}

TEST(ImageBlitter, StepsAndStarts)
{
    struct Case
    {
        int s, d, mode;
        uint32_t start, step;
    } cases[] = {
        {4, 2, kBlitModePoint, 0x10000, 0x20000},
        {2, 4, kBlitModePoint, 0x4000, 0x8000},
        {4, 2, kBlitModeBilinear, 0x8000, 0x20000},
        {2, 4, kBlitModeBilinear, 0, 21845},
        {5, 1, kBlitModeBilinear, 0x28000 - 0x8000, 0x50000},
        {1, 1, kBlitModeBilinear, 0, 0},
        {3, 3, kBlitModeBilinear, 0, 0x10000},
    };
    // Values are 16.16 fixed point. Point mode steps by s / d and starts half a step in. Bilinear
    // reduction starts half a source pixel earlier, so 5 to 1 begins at 2.5 - 0.5 = 2.0. Bilinear
    // enlargement starts at 0 and steps by (s - 1) / (d - 1), 65536 / 3 = 21845 for 2 to 4. For 1
    // to 1 that quotient would be 0 / 0, and the step must be 0.
    for (const Case& c : cases)
    {
        uint32_t start, step;
        ComputeScaleSteps(c.s, c.d, c.mode, &start, &step);
        EXPECT_EQ(c.start, start) << c.s << "->" << c.d << " mode " << c.mode;
        EXPECT_EQ(c.step, step) << c.s << "->" << c.d << " mode " << c.mode;
    }
}
} // namespace
