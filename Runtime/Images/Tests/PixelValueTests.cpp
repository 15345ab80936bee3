/*
 * Checks numeric results of normal map unpacking and of the decode values for each usage mode.
 * Unpacking works in place on 4-byte pixels, either from a pointer and a count or over a whole
 * image. The decode values are compared first by mode and colour space, then with an intensity
 * that scales or converts the x component.
 */
#include "Runtime/Images/Image.h"
#include "Runtime/Images/NormalMapUnpacking.h"
#include "Runtime/Images/TextureDecodeValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
TEST(NormalMapUnpacking, RebuildsZFromXInAlphaAndYInGreen)
{
    struct Case
    {
        uint8_t in[4];
        uint8_t out[4];
    } cases[] = {
        {{9, 128, 7, 128}, {128, 128, 254, 255}},
        {{0, 255, 0, 255}, {255, 255, 0, 255}},
        {{3, 0, 3, 0}, {0, 0, 0, 255}},
        {{1, 128, 1, 0}, {0, 128, 0, 255}},
    };
    for (const Case& c : cases)
    {
        uint8_t pixel[4];
        std::memcpy(pixel, c.in, 4);
        UnpackNormalMapPixels(pixel, 1);
        EXPECT_EQ(0, std::memcmp(c.out, pixel, 4)) << int(pixel[0]) << " " << int(pixel[1]) << " "
                                                   << int(pixel[2]) << " " << int(pixel[3]);
    }
    uint8_t untouched[4] = {1, 2, 3, 4};
    // A count of zero must leave the pixel alone.
    UnpackNormalMapPixels(untouched, 0);
    EXPECT_EQ(4, untouched[3]);

    Image image(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {0, 128, 0, 128, 0, 128, 0, 128};
    std::memcpy(image.data, pixels, 8);
    UnpackNormalMapImage(image);
    // Byte 6 is the second pixel's blue, which shows that the whole image is processed.
    EXPECT_EQ(254, image.data[6]);
}

TEST(TextureDecodeValues, PerUsageModeAndColourSpace)
{
    struct Case
    {
        int32_t mode;
        bool linear;
        float x, y, z, w;
    } cases[] = {
        {0, false, 1, 1, 0, 0},          {0, true, 1, 1, 0, 0},          {3, true, 1, 1, 0, 0},
        {1, false, 2, 1, 0, 0},          {7, true, 4.5947938f, 1, 0, 0}, {2, true, 34.493244f, 2.2f, 0, 1},
        {2, false, 5, 1, 0, 1},          {5, true, 34.493244f, 2.2f, 0, 1}, {4, true, 2, 1, -1, 0},
        {6, false, 1, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        const Vector4f v = GetTextureDecodeValues(c.mode, c.linear);
        EXPECT_EQ(c.x, v.x) << c.mode << " " << c.linear;
        EXPECT_EQ(c.y, v.y) << c.mode << " " << c.linear;
        EXPECT_EQ(c.z, v.z) << c.mode << " " << c.linear;
        EXPECT_EQ(c.w, v.w) << c.mode << " " << c.linear;
    }
}

TEST(TextureDecodeValues, WithIntensity)
{
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f), GetTextureDecodeValuesWithIntensity(1, 1, 1, 1.0f).x);
    EXPECT_FLOAT_EQ(2.0f, GetTextureDecodeValuesWithIntensity(1, 0, 1, 1.0f).x);
    // Here the intensity goes through the sRGB curve: 0.5 takes the power segment, while 0.02
    // falls below its threshold and is divided by 12.92.
    EXPECT_FLOAT_EQ(std::pow((0.5f + 0.055f) / 1.055f, 2.4f), GetTextureDecodeValuesWithIntensity(0, 0, 1, 0.5f).x);
    EXPECT_FLOAT_EQ(0.5f, GetTextureDecodeValuesWithIntensity(0, 0, 0, 0.5f).x);
    EXPECT_FLOAT_EQ(0.02f / 12.92f, GetTextureDecodeValuesWithIntensity(0, 0, 1, 0.02f).x);

    const Vector4f srgb = GetTextureDecodeValuesWithIntensity(2, 1, 1, 1.0f);
    EXPECT_FLOAT_EQ(34.493244f, srgb.x);
    EXPECT_EQ(2.2f, srgb.y);
    EXPECT_EQ(1.0f, srgb.w);
    const Vector4f plain = GetTextureDecodeValuesWithIntensity(5, 0, 0, 2.0f);
    // Without conversion the intensity just multiplies the factor: 5 * 2 = 10.
    EXPECT_EQ(10.0f, plain.x);
    EXPECT_EQ(1.0f, plain.y);
    EXPECT_EQ(1.0f, plain.w);
    const Vector4f normal = GetTextureDecodeValuesWithIntensity(4, 0, 1, 3.0f);
    EXPECT_EQ(-1.0f, normal.z);
    // Mode 9 lies outside the modes tested above and yields 1, whatever the intensity.
    EXPECT_EQ(1.0f, GetTextureDecodeValuesWithIntensity(9, 0, 1, 3.0f).x);
}
} // namespace
