/*
 * Checks image storage and the operations built on it through small images whose bytes can be
 * worked out by hand. An ImageReference is a view over pixels held elsewhere, while an Image owns
 * a buffer that ReformatImage and SetImage may replace, so a saved data pointer holds only until
 * such a call. The blit tests go through BlitImageWithOptions, and its high-quality mode is also
 * compared with plain BlitImage conversions and with the HDR kernel used by
 * ResizeImageHighQuality. The compressed-block tests work on raw byte arrays, where sizes are
 * counted in blocks instead of pixels.
 */
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageResize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
TEST(ImageReference, KeepsPixelsOnlyForAPositiveSizeAndAnImageFormat)
{
    uint8_t pixels[64] = {};
    struct Case
    {
        int32_t width, height;
        TextureFormat format;
        // True when the view should hold on to the pixel pointer. The buffer passed in is the same
        // for each case, so a rejection comes from the size or the format alone.
        bool keeps;
    } cases[] = {
        {4, 4, kTexFormatRGBA32, true},   {4, 4, kTexFormatDXT5, false},   {0, 4, kTexFormatRGBA32, false},
        {4, -1, kTexFormatRGBA32, false}, {4, 4, kTexFormatLuminance8, false}, {4, 4, kTexFormatABGR32, true},
        {4, 4, kTexFormatAlpha16, false}, {4, 4, kTexFormatARGB1555, true},
    };
    for (const Case& c : cases)
    {
        const ImageReference image(c.width, c.height, 16, c.format, pixels);
        EXPECT_EQ(c.keeps, image.IsValidImage()) << c.width << "x" << c.height << " format " << c.format;
        // A rejected view still reports the width and format it was asked for, so callers must
        // test IsValidImage() and not the dimensions.
        EXPECT_EQ(c.width, image.width);
        EXPECT_EQ(c.format, image.format);
    }
}

TEST(Image, OwnsItsPixelsWithAZeroedMargin)
{
    Image image(3, 2, kTexFormatRGB24);
    ASSERT_TRUE(image.IsValidImage());
    EXPECT_EQ(9, image.rowBytes);
    // The pixel pointer must be 16-byte aligned, although the row size of 9 bytes is not padded.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(image.data) % 16);
    // Three RGB24 pixels take 9 bytes and two rows take 18, so the margin starts at byte 18.
    for (int i = 0; i < kImageAllocationMargin; ++i)
        EXPECT_EQ(0, image.data[18 + i]);

    EXPECT_FALSE(Image(0, 2, kTexFormatRGB24).IsValidImage());
    EXPECT_FALSE(Image(2, 2, kTexFormatDXT1).IsValidImage());
    EXPECT_FALSE(Image(2, 2, kTexFormatLuminance8).IsValidImage());
}

TEST(ImageReference, ClipsToTheImage)
{
    std::vector<uint8_t> pixels(100);
    const ImageReference image(10, 10, 10, kTexFormatAlpha8, pixels.data());
    struct Case
    {
        int32_t x, y, width, height;
        int32_t clippedWidth, clippedHeight;
        // Byte offset of the clipped origin, y * 10 + x at one byte per pixel; -1 marks a case
        // that must end up without pixels. For {8, 8, 4, 4} the origin is 88 and only 2x2 pixels
        // remain. For {-5, 2, 4, 20} the origin moves to column 0 while the width stays 4, so a
        // negative start shifts the rectangle instead of narrowing it; the height drops from 20 to
        // 8.
        ptrdiff_t offset;
    } cases[] = {
        {-5, 2, 4, 20, 4, 8, 20},
        {12, 0, 4, 4, 0, 4, -1},
        {8, 8, 4, 4, 2, 2, 88},
        {0, -3, 10, 5, 10, 5, 0},
        {3, 3, 0, 3, 0, 3, -1},
    };
    for (const Case& c : cases)
    {
        const ImageReference clipped = image.ClipImage(c.x, c.y, c.width, c.height);
        EXPECT_EQ(c.clippedWidth, clipped.width) << c.x << "," << c.y;
        EXPECT_EQ(c.clippedHeight, clipped.height) << c.x << "," << c.y;
        // A clipped view steps through the parent's rows, so it keeps the parent's stride even
        // when its own width is 2 or 0.
        EXPECT_EQ(10, clipped.rowBytes);
        if (c.offset < 0)
        {
            EXPECT_FALSE(clipped.IsValidImage()) << c.x << "," << c.y;
        }
        else
        {
            EXPECT_EQ(pixels.data() + c.offset, clipped.data) << c.x << "," << c.y;
        }
    }
    // Clipping an image with no pixels must yield an empty view of the same format, without
    // relying on a data pointer or a stride.
    const ImageReference empty(0, 0, 0, kTexFormatRGBA32, nullptr);
    const ImageReference clippedEmpty = empty.ClipImage(0, 0, 4, 4);
    EXPECT_EQ(kTexFormatRGBA32, clippedEmpty.format);
    EXPECT_EQ(0, clippedEmpty.width);
    EXPECT_EQ(0, clippedEmpty.rowBytes);
}

TEST(Image, ReformatKeepsOrReallocates)
{
    Image image(8, 8, kTexFormatRGBA32);
    uint8_t* buffer = image.data;
    image.ReformatImage(4, 4, kTexFormatRGBA32);
    // Shrinking reuses the allocation: 4x4 needs 64 of the 256 bytes, and only the stride changes,
    // from 32 to 16.
    EXPECT_EQ(buffer, image.data);
    EXPECT_EQ(16, image.rowBytes);
    // Size and format already match here, so the buffer stays even with the last argument set to
    // true.
    image.ReformatImage(4, 4, kTexFormatRGBA32, true);
    EXPECT_EQ(buffer, image.data);

    Image exact(8, 8, kTexFormatRGBA32);
    // The same shrink with true from the start. The margin must now be zero directly after the 64
    // bytes in use. Addresses are not compared, because an allocator may return the same one
    // again.
    exact.ReformatImage(4, 4, kTexFormatRGBA32, true);
    ASSERT_TRUE(exact.IsValidImage());
    EXPECT_EQ(16, exact.rowBytes);
    for (int i = 0; i < kImageAllocationMargin; ++i)
        EXPECT_EQ(0, exact.data[64 + i]);

    Image grown(2, 2, kTexFormatAlpha8);
    grown.ReformatImage(16, 16, kTexFormatRGBAFloat);
    ASSERT_TRUE(grown.IsValidImage());
    // Writes all 4096 bytes of the new size, 16 x 16 pixels of 16 bytes. The 2x2 Alpha8 image
    // began with 4 bytes of pixels, so this write depends on a real reallocation.
    std::memset(grown.data, 1, 16 * 16 * 16);

    // A format images cannot carry leaves no pixels; an empty image gets pixels when it becomes valid.
    grown.ReformatImage(4, 4, kTexFormatDXT1);
    EXPECT_FALSE(grown.IsValidImage());
    grown.ReformatImage(1, 1, kTexFormatAlpha8);
    EXPECT_TRUE(grown.IsValidImage());
}

TEST(Image, SetImageCopiesTheSource)
{
    Image source(2, 2, kTexFormatRGB24);
    for (int i = 0; i < 12; ++i)
        source.data[i] = static_cast<uint8_t>(i);
    // Starts without a size or format, so SetImage has to take both from the source before it
    // copies the 12 bytes.
    Image copy;
    copy.SetImage(source);
    ASSERT_TRUE(copy.IsValidImage());
    EXPECT_EQ(kTexFormatRGB24, copy.format);
    EXPECT_EQ(0, std::memcmp(source.data, copy.data, 12));
    // Setting an image from itself must not lose the pixels by releasing or reformatting the
    // buffer before reading it.
    copy.SetImage(copy);
    EXPECT_EQ(0, std::memcmp(source.data, copy.data, 12));
}

TEST(BlitImageWithOptions, PastesAtAnOffsetAndPassesModesOn)
{
    Image source(2, 1, kTexFormatAlpha8);
    source.data[0] = 10;
    source.data[1] = 20;
    Image destination(4, 1, kTexFormatAlpha8);
    std::memset(destination.data, 0, 4);
    // With an offset the source is pasted at its own size: the two pixels land in columns 1 and 2,
    // columns 0 and 3 keep their zeros, and bilinear filtering leaves the values exact.
    BlitImageWithOptions(destination, 1, 0, source, kBlitModeBilinear);
    const uint8_t pasted[4] = {0, 10, 20, 0};
    EXPECT_EQ(0, std::memcmp(pasted, destination.data, 4));
    // Without an offset the source is stretched over the whole destination. Point sampling from 2
    // to 4 pixels repeats each value twice, and any blending would show up as a value between 10
    // and 20.
    BlitImageWithOptions(destination, source, kBlitModePoint);
    const uint8_t scaled[4] = {10, 10, 20, 20};
    EXPECT_EQ(0, std::memcmp(scaled, destination.data, 4));
}

TEST(BlitImageWithOptions, HighQualityCopiesEqualSizes)
{
    Image source(3, 2, kTexFormatRGB565);
    for (int i = 0; i < 12; ++i)
        source.data[i] = static_cast<uint8_t>(i * 13);
    Image destination(3, 2, kTexFormatRGB565);
    // Equal size and format must give a byte-exact copy. The bytes form arbitrary RGB565 values,
    // so the comparison demands that each bit survives.
    BlitImageWithOptions(destination, source, kBlitModeHighQuality);
    EXPECT_EQ(0, std::memcmp(source.data, destination.data, 12));
}

TEST(BlitImageWithOptions, HighQualityResamplesThroughAWorkingFormat)
{
    // A flat colour stays flat through every filter; RGB565 pairs resample through RGB24 temporaries.
    struct Case
    {
        TextureFormat source, destination;
        int32_t width, height;
    } cases[] = {
        {kTexFormatRGB565, kTexFormatRGB565, 3, 5},  {kTexFormatRGBA32, kTexFormatRGBA32, 2, 2},
        {kTexFormatRGBA32, kTexFormatARGB32, 16, 16}, {kTexFormatARGB4444, kTexFormatRGB24, 5, 3},
        {kTexFormatAlpha8, kTexFormatAlpha8, 3, 9},  {kTexFormatRGBA32, kTexFormatRGBAFloat, 4, 4},
        {kTexFormatRGBAFloat, kTexFormatRGBAFloat, 3, 3}, {kTexFormatRGBFloat, kTexFormatRGB24, 12, 2},
    };
    for (const Case& c : cases)
    {
        Image flat(8, 8, kTexFormatARGB32);
        for (int i = 0; i < 64; ++i)
        {
            // ARGB32 keeps alpha in the first byte, so this is opaque with red 200, green 100 and
            // blue 40.
            const uint8_t px[4] = {255, 200, 100, 40};
            std::memcpy(flat.data + i * 4, px, 4);
        }
        Image source(8, 8, c.source);
        ImageReference::BlitImage(flat, source, kBlitModeCopy);
        Image destination(c.width, c.height, c.destination);
        BlitImageWithOptions(destination, source, kBlitModeHighQuality);
        Image check(c.width, c.height, kTexFormatARGB32);
        ImageReference::BlitImage(destination, check, kBlitModeCopy);
        // The flat colour as the destination format holds it.
        Image flatSmall(1, 1, kTexFormatARGB32);
        // Sends one pixel through the same conversions without any filter: source format, ARGB32,
        // destination format and back. The expected value thus already contains the precision lost
        // in narrow formats such as ARGB4444, and the tolerance of 1 is left for the resampling
        // itself.
        ImageReference::BlitImage(source, flatSmall, kBlitModeCopy);
        Image flatDestination(1, 1, c.destination);
        ImageReference::BlitImage(flatSmall, flatDestination, kBlitModeCopy);
        ImageReference::BlitImage(flatDestination, flatSmall, kBlitModeCopy);
        for (int i = 0; i < c.width * c.height; ++i)
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(flatSmall.data[k], check.data[i * 4 + k], 1)
                    << c.source << " -> " << c.destination << " pixel " << i << " channel " << k;
    }
}

TEST(BlitImageWithOptions, HighQualityShrinkUsesTheMitchellFilter)
{
    // A step edge shrunk 8 -> 4 in one row: Mitchell overshoots a little on either side of the edge.
    Image source(8, 1, kTexFormatAlpha8);
    const uint8_t row[8] = {0, 0, 0, 0, 200, 200, 200, 200};
    std::memcpy(source.data, row, 8);
    Image destination(4, 1, kTexFormatAlpha8);
    // Output i centres on source position (i + 0.5) * 2 - 0.5, which gives 0.5, 2.5, 4.5 and 6.5.
    // The edge lies at 3.5, so the middle outputs blend across it and get looser bounds than the
    // outer ones.
    BlitImageWithOptions(destination, source, kBlitModeHighQuality);
    EXPECT_LT(destination.data[0], 5);
    EXPECT_LT(destination.data[1], 50);
    EXPECT_GT(destination.data[2], 150);
    EXPECT_GT(destination.data[3], 195);
}

TEST(BlitImageWithOptions, HighQualityWithoutAWorkingFormatLeavesTheDestination)
{
    Image source(4, 4, kTexFormatRHalf);
    std::memset(source.data, 0x3C, source.rowBytes * 4);
    Image destination(2, 2, kTexFormatRHalf);
    // The fill value acts as a sentinel: the two-row destination must come back unchanged, because
    // a format that cannot be resampled is skipped instead of partly written.
    std::memset(destination.data, 0x11, destination.rowBytes * 2);
    BlitImageWithOptions(destination, source, kBlitModeHighQuality);
    for (int i = 0; i < destination.rowBytes * 2; ++i)
        ASSERT_EQ(0x11, destination.data[i]);
}

TEST(ImageResize, HDRShrinkKernelFollowsItsFormula)
{
    // The Mitchell-Netravali cubic with B = C = 1/3, computed in double as an independent
    // reference. It is zero from distance 2 outwards and dips to about -0.036 near 1.43.
    auto mitchell = [](double x) {
        x = std::fabs(x);
        if (x < 1)
            return (21 * x * x * x - 36 * x * x + 16) / 18;
        if (x < 2)
            return (-7 * x * x * x + 36 * x * x - 60 * x + 32) / 18;
        return 0.0;
    };
    for (double x = -2.5; x <= 2.5; x += 0.125)
    {
        // Adding 2/27 lifts that dip above zero. Over the support of width 4 this adds 8/27 to an
        // area of 1, and the factor 27/35 brings the total back to 1. The lifted kernel does not
        // fade out at 2 but drops to zero there, so the strict comparison matters; steps of 0.125
        // are exact in binary and hit both ends.
        const double expected = std::fabs(x) < 2 ? (mitchell(x) + 2.0 / 27.0) * 27.0 / 35.0 : 0.0;
        EXPECT_NEAR(expected, HDRShrinkKernel(static_cast<float>(x)), 1e-6) << x;
        EXPECT_GE(HDRShrinkKernel(static_cast<float>(x)), 0.0f) << x;
    }
    // The kernel of the library would go negative around 1.5; this one never does.
    EXPECT_NEAR((mitchell(1.5) + 2.0 / 27.0) * 27.0 / 35.0, HDRShrinkKernel(1.5f), 1e-6);
}

TEST(ImageResize, HDRShrinkWeighsTheSourceWithTheKernel)
{
    // 4 -> 2 in one row of RGBFloat: output 0 centres on source 0.5 with the kernel stretched by 2.
    Image source(4, 1, kTexFormatRGBFloat);
    const float values[4] = {1.0f, 2.0f, 4.0f, 8.0f};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            reinterpret_cast<float*>(source.data)[x * 3 + c] = values[x];
    Image destination(2, 1, kTexFormatRGBFloat);
    ResizeImageHighQuality(source, destination);
    for (int i = 0; i < 2; ++i)
    {
        const double center = (i + 0.5) * 2 - 0.5;
        double sum = 0, total = 0;
        // Stretching by 2 widens the kernel's reach from 2 to 4 source pixels. For output 0 the
        // centre is 0.5 and sx runs from -3 to 4; for output 1 it is 2.5 and sx runs from -1 to 6.
        for (int sx = static_cast<int>(std::floor(center - 4)) + 1; sx <= center + 4; ++sx)
        {
            const double w = HDRShrinkKernel(static_cast<float>((sx - center) * 0.5));
            // Positions outside the row repeat the edge pixel, so sx = -3 reads values[0]. Their
            // weights still count in the total, which normalises the result.
            sum += w * values[std::clamp(sx, 0, 3)];
            total += w;
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sum / total, reinterpret_cast<float*>(destination.data)[i * 3 + c], 1e-4) << i;
    }
}

TEST(CompressedImages, PadCopiesBlockRowsAndClearsTheRest)
{
    // DXT1 8x4 (two blocks of 8 bytes) into 12x8 (three blocks per row, two block rows).
    std::vector<uint8_t> source(16);
    for (int i = 0; i < 16; ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> destination(48, 0xEE);
    // With the last argument true the destination is cleared wherever no source block lands: the
    // third block of the first row, bytes 16 to 23, and the whole second row, bytes 24 to 47.
    PadCompressedImage(kTexFormatDXT1, source.data(), 8, 4, destination.data(), 12, 8, true);
    EXPECT_EQ(0, std::memcmp(source.data(), destination.data(), 16));
    for (int i = 16; i < 48; ++i)
        EXPECT_EQ(0, destination[i]) << i;

    std::vector<uint8_t> kept(48, 0xEE);
    // With false the unfilled blocks keep their previous bytes.
    PadCompressedImage(kTexFormatDXT1, source.data(), 8, 4, kept.data(), 12, 8, false);
    EXPECT_EQ(0xEE, kept[16]);
    EXPECT_EQ(0xEE, kept[47]);

    // ASTC 6x6: 16-byte blocks; 7x7 source is 2x2 blocks, into a 3x2-block destination.
    std::vector<uint8_t> astc(64, 0x42);
    std::vector<uint8_t> wide(96, 0xEE);
    // Partial blocks round up, so 13x12 pixels make 3x2 blocks and a destination row is 48 bytes.
    // The source fills bytes 0 to 31 of each row, which puts its second row at 48 and leaves 32 to
    // 47 and 80 to 95 to be cleared.
    PadCompressedImage(kTexFormatASTC_RGB_6x6, astc.data(), 7, 7, wide.data(), 13, 12, true);
    EXPECT_EQ(0x42, wide[31]);
    EXPECT_EQ(0, wide[32]);
    EXPECT_EQ(0x42, wide[48]);
    EXPECT_EQ(0, wide[95]);
}

TEST(CompressedImages, ExpandDXT1ToDXT5AddsAnOpaqueAlphaBlock)
{
    uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t destination[32];
    std::memset(destination, 0xAB, sizeof(destination));
    // A DXT5 block is 8 bytes of alpha followed by 8 bytes of colour. Alpha filled with 0xFF
    // decodes as 255 throughout, and the colour bytes are taken over as they are. One source block
    // yields 16 bytes, so the rest of the array must stay 0xAB.
    ExpandDXT1ToDXT5(source, 4, 4, destination, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0xFF, destination[i]);
    EXPECT_EQ(0, std::memcmp(source, destination + 8, 8));
    for (int i = 16; i < 32; ++i)
        EXPECT_EQ(0xAB, destination[i]);
}

TEST(Image, ExtendEdgesRepeatsTheLastUsedColumnAndRow)
{
    Image image(4, 3, kTexFormatAlpha8);
    std::memset(image.data, 0, 12);
    image.data[0] = 1;
    image.data[1] = 2;
    image.data[4] = 3;
    image.data[5] = 4;
    // Only the top-left 2x2 pixels are in use. Columns 2 and 3 repeat column 1, and row 2 repeats
    // the already widened row 1, giving 3, 4, 4, 4 including the corner.
    ExtendImageEdges(image, 2, 2);
    const uint8_t expected[12] = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4};
    EXPECT_EQ(0, std::memcmp(expected, image.data, 12));

    Image full(2, 2, kTexFormatRGB24);
    std::memset(full.data, 9, 12);
    // The used area covers the whole image, so there is nothing to extend and no byte may change.
    ExtendImageEdges(full, 2, 2);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(9, full.data[i]);
}
} // namespace
