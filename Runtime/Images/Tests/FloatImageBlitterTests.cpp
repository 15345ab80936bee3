/*
 * Pins the numbers BlitImage gives when a float or half format is on either side, and the half
 * conversion itself. The tests fill small images, blit them and read the result back through
 * Floats and Halves, against figures worked out by hand. Together they fix the order of work:
 * integer sources become floats before scaling, float sources are scaled before they become bytes,
 * and scaling between two different float formats is refused.
 */
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Images/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
float* Floats(const ImageReference& image)
{
    // The index counts components from the start of the image, not pixels: in a four-component
    // format pixel 1 begins at index 4.
    return reinterpret_cast<float*>(image.data);
}

uint16_t* Halves(const ImageReference& image)
{
    return reinterpret_cast<uint16_t*>(image.data);
}

// Components are matched by name, not by position, and one that the source lacks becomes 1, colour
// included. The integer converters differ here: they fill absent colour with 0.
TEST(FloatImageBlitter, ConvertersKeepSameNamedComponentsAndFillOnes)
{
    Image half(1, 1, kTexFormatRGBAHalf);
    const uint16_t rgba[4] = {FloatToHalf(0.25f), FloatToHalf(0.5f), FloatToHalf(0.75f), FloatToHalf(2.0f)};
    std::memcpy(half.data, rgba, 8);
    Image red(1, 1, kTexFormatRFloat);
    ImageReference::BlitImage(half, red, kBlitModeCopy);
    EXPECT_EQ(0.25f, Floats(red)[0]);

    Image full(1, 1, kTexFormatRGBAFloat);
    ImageReference::BlitImage(red, full, kBlitModeCopy);
    EXPECT_EQ(0.25f, Floats(full)[0]);
    EXPECT_EQ(1.0f, Floats(full)[1]);
    EXPECT_EQ(1.0f, Floats(full)[2]);
    EXPECT_EQ(1.0f, Floats(full)[3]);

    // ARGBFloat keeps A first.
    Image argb(1, 1, kTexFormatARGBFloat);
    // The alpha of 2.0 must move to index 0; a positional copy would leave 0.25 there.
    ImageReference::BlitImage(half, argb, kBlitModeCopy);
    EXPECT_EQ(2.0f, Floats(argb)[0]);
    EXPECT_EQ(0.25f, Floats(argb)[1]);
    Image rg(1, 1, kTexFormatRGHalf);
    ImageReference::BlitImage(argb, rg, kBlitModeCopy);
    EXPECT_EQ(FloatToHalf(0.25f), Halves(rg)[0]);
    EXPECT_EQ(FloatToHalf(0.5f), Halves(rg)[1]);
    Image rgba16(1, 1, kTexFormatRGBAHalf);
    ImageReference::BlitImage(rg, rgba16, kBlitModeCopy);
    EXPECT_EQ(0x3C00, Halves(rgba16)[2]);
    EXPECT_EQ(0x3C00, Halves(rgba16)[3]);
}

TEST(FloatImageBlitter, FloatToBytesClampsRoundsAndZeroesNaN)
{
    Image red(4, 1, kTexFormatRFloat);
    const float values[4] = {-0.25f, 0.5f, 2.0f, std::numeric_limits<float>::quiet_NaN()};
    std::memcpy(red.data, values, sizeof(values));
    Image argb(4, 1, kTexFormatARGB32);
    ImageReference::BlitImage(red, argb, kBlitModeCopy);
    // 0.5 * 255 = 127.5 rounds up to 128, where truncation would give 127.
    const uint8_t expectedRed[4] = {0, 128, 255, 0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(255, argb.data[i * 4 + 0]) << i;
        EXPECT_EQ(expectedRed[i], argb.data[i * 4 + 1]) << i;
        EXPECT_EQ(255, argb.data[i * 4 + 2]) << i;
        EXPECT_EQ(255, argb.data[i * 4 + 3]) << i;
    }
    // And into a non-ARGB32 integer format, through ARGB32.
    Image rgb(4, 1, kTexFormatRGB565);
    ImageReference::BlitImage(red, rgb, kBlitModeCopy);
    uint16_t packed[4];
    std::memcpy(packed, rgb.data, 8);
    // Red 128 keeps its top five bits, 16, in bits 11 to 15. Green and blue are absent from the
    // source and so are all ones, which makes the word 0x87FF.
    EXPECT_EQ((128 >> 3) << 11 | 0x7FF, packed[1]);
}

TEST(FloatImageBlitter, BytesToFloatsScaleByOneOver255)
{
    Image argb(2, 1, kTexFormatARGB32);
    const uint8_t pixels[8] = {255, 255, 0, 0, 51, 0, 128, 255};
    std::memcpy(argb.data, pixels, 8);
    Image rgba(2, 1, kTexFormatRGBAFloat);
    ImageReference::BlitImage(argb, rgba, kBlitModeCopy);
    const float scale = 1.0f / 255.0f;
    // The source bytes run A, R, G, B and the floats R, G, B, A, so 51, the second pixel's first
    // byte, ends up as its last component.
    const float expected[8] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 128 * scale, 1.0f, 51 * scale};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], Floats(rgba)[i]) << i;

    // Another integer source goes through ARGB32 first; half destinations round the product.
    Image alpha(1, 1, kTexFormatAlpha8);
    alpha.data[0] = 128;
    Image halves(1, 1, kTexFormatRGBAHalf);
    ImageReference::BlitImage(alpha, halves, kBlitModeCopy);
    // Colour is 0 here and not 1, because the step through ARGB32 has already filled it with black
    // before the floats are made.
    EXPECT_EQ(0, Halves(halves)[0]);
    EXPECT_EQ(FloatToHalf(128 * scale), Halves(halves)[3]);
}

TEST(FloatImageBlitter, ScalingIsBilinearInFloat)
{
    // Point mode scales bilinearly too: 0 and 1 enlarged to 4 give thirds (16.16 steps of 21845).
    for (int mode : {kBlitModePoint, kBlitModeBilinear})
    {
        Image source(2, 1, kTexFormatRFloat);
        Floats(source)[0] = 0.0f;
        Floats(source)[1] = 1.0f;
        Image destination(4, 1, kTexFormatRFloat);
        ImageReference::BlitImage(source, destination, mode);
        // The positions are 0, 21845, 43690 and 65535, so the last pixel is 65535 / 65536 and
        // falls just short of 1.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(static_cast<float>((21845u * i) & 0xFFFF) / 65536.0f + ((21845u * i) >> 16),
                            Floats(destination)[i])
                << "mode " << mode << " pixel " << i;
    }

    // Halves interpolate every component, alpha included.
    Image source(2, 2, kTexFormatRGBAHalf);
    // The first eight halves are row 0 and the rest row 1, so the single output pixel lies midway
    // between 0 and 2.
    for (int i = 0; i < 16; ++i)
        Halves(source)[i] = FloatToHalf(i < 8 ? 0.0f : 2.0f);
    Image destination(1, 1, kTexFormatRGBAHalf);
    ImageReference::BlitImage(source, destination, kBlitModeBilinear);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(FloatToHalf(1.0f), Halves(destination)[k]) << k;
}

TEST(FloatImageBlitter, IntegerSourcesAreConvertedBeforeScaling)
{
    // RGB24 0 and 255 enlarged into RGBAFloat: the float blend of 0.0 and 1.0, not of bytes.
    Image source(2, 1, kTexFormatRGB24);
    const uint8_t pixels[6] = {0, 0, 0, 255, 255, 255};
    std::memcpy(source.data, pixels, 6);
    Image destination(3, 1, kTexFormatRGBAFloat);
    ImageReference::BlitImage(source, destination, kBlitModeBilinear);
    // Index 4 is the middle pixel's red. Blending the bytes first would give 127 / 255, about
    // 0.498, and fail.
    EXPECT_FLOAT_EQ(0.5f, Floats(destination)[4]);
    EXPECT_FLOAT_EQ(1.0f, Floats(destination)[7]);

    // Float sources are scaled before they become bytes.
    Image floats(2, 1, kTexFormatRFloat);
    Floats(floats)[0] = 0.0f;
    Floats(floats)[1] = 1.0f;
    Image bytes(3, 1, kTexFormatRGBA32);
    ImageReference::BlitImage(floats, bytes, kBlitModeBilinear);
    // The float blend of 0.5 rounds to 128; a truncating blend of the bytes 0 and 255 would give
    // 127.
    EXPECT_EQ(128, bytes.data[4]);
    EXPECT_EQ(255, bytes.data[7]);
}

TEST(FloatImageBlitter, ScalingBetweenDifferentFloatFormatsIsAnError)
{
    LogCapture log;
    Image source(2, 2, kTexFormatRGBAFloat);
    std::memset(source.data, 0, source.rowBytes * 2);
    Image destination(4, 4, kTexFormatRGBAHalf);
    // With a known fill, the loop below can show that a refused blit leaves the destination as it
    // was.
    std::memset(destination.data, 0x77, destination.rowBytes * 4);
    ImageReference::BlitImage(source, destination, kBlitModeBilinear);
    EXPECT_TRUE(log.Contains("Bilinear floating-point blitter is not supported for different pixel formats",
                             kLogModeError));
    for (int i = 0; i < destination.rowBytes * 4; ++i)
        ASSERT_EQ(0x77, destination.data[i]);

    // The same pair at equal sizes converts.
    Image equal(2, 2, kTexFormatRGBAHalf);
    ImageReference::BlitImage(source, equal, kBlitModeBilinear);
    EXPECT_EQ(0, Halves(equal)[0]);
}

TEST(Half, HalfToFloatIsExact)
{
    struct Case
    {
        uint16_t half;
        float value;
    } cases[] = {
        {0x0000, 0.0f}, {0x3C00, 1.0f}, {0x3E00, 1.5f}, {0xC000, -2.0f}, {0x0001, 5.9604644775390625e-8f},
        {0x03FF, 6.0975551605224609e-5f}, {0x7BFF, 65504.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, HalfToFloat(c.half)) << std::hex << c.half;
    // Negative zero compares equal to zero and NaN compares equal to nothing, so these need the
    // classification functions instead of EXPECT_EQ.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_TRUE(std::isinf(HalfToFloat(0x7C00)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
    // Covers each non-negative finite half, 0 to 0x7BFF, denormals included; 0x7C00 is infinity.
    for (uint32_t h = 0; h < 0x7C00; ++h)
        ASSERT_EQ(h, FloatToHalf(HalfToFloat(static_cast<uint16_t>(h)))) << h;
}
} // namespace
