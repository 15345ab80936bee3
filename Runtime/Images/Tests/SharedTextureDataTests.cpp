/*
 * Checks how a reference-counted block of pixels is laid out and viewed. Create makes one buffer
 * that holds the images one after another, each with its own mip chain, and GetImageReference
 * turns an image and mip index into a pointer, size and row length inside it. Each test owns the
 * reference that Create returns and gives it up with a last Release.
 */
#include "Runtime/Images/SharedTextureData.h"

#include <gtest/gtest.h>

namespace
{
TEST(SharedTextureData, AllocatesImagesPlusOnePixelAndFillsOnlyWhenAsked)
{
    // 4x4 RGBA32 with mips 4x4, 2x2, 1x1: 64 + 16 + 4 bytes per image, two images.
    SharedTextureData* filled =
        SharedTextureData::Create(kMemTexture, 4, 4, kTexFormatRGBA32, 84, 2, 3, true, true);
    // 84 * 2 + 4 = 172: the 4 is one more RGBA32 pixel on top of the two images.
    ASSERT_EQ(filled->GetDataSize(), 84u * 2 + 4);
    for (size_t i = 0; i < filled->GetDataSize(); ++i)
        ASSERT_EQ(filled->GetData()[i], 0xCD);
    EXPECT_EQ(filled->GetRefCount(), 1);
    filled->Release();

    SharedTextureData* empty =
        SharedTextureData::Create(kMemTexture, 4, 4, kTexFormatRGBA32, 84, 2, 3, true, false);
    EXPECT_EQ(empty->GetDataSize(), 0u);
    // Odd starting values show that a failed lookup leaves the caller's reference as it was.
    ImageReference untouched(7, 7, 28, kTexFormatRGBA32, nullptr);
    EXPECT_FALSE(empty->GetImageReference(&untouched, 0, 0));
    EXPECT_EQ(untouched.width, 7);
    empty->Release();

    // Compressed formats add no pixel.
    SharedTextureData* dxt =
        SharedTextureData::Create(kMemTexture, 4, 4, kTexFormatDXT5, 16, 1, 1, false, true);
    EXPECT_EQ(dxt->GetDataSize(), 16u);
    // The overload that returns by value has no result flag, so null data is the sign that there
    // is no view.
    EXPECT_EQ(dxt->GetImageReference(0, 0).data, nullptr);
    dxt->Release();
}

TEST(SharedTextureData, ImageReferencesWalkImagesThenMips)
{
    struct Case
    {
        // expectOffset counts from GetData(): image 1, mip 2 lies at 69 + 48 + 12 = 129. The
        // height 2 halves to 1 and stays there.
        int32_t width, height, format, image, mip;
        int32_t expectWidth, expectHeight, expectRowBytes;
        int64_t expectOffset;
    };
    // 8x2 RGB24, image size 48 + 12 + 6 + 3 = 69.
    const Case cases[] = {
        {8, 2, kTexFormatRGB24, 0, 0, 8, 2, 24, 0},
        {8, 2, kTexFormatRGB24, 0, 1, 4, 1, 12, 48},
        {8, 2, kTexFormatRGB24, 0, 3, 1, 1, 3, 48 + 12 + 6},
        {8, 2, kTexFormatRGB24, 1, 2, 2, 1, 6, 69 + 60},
    };
    SharedTextureData* data =
        SharedTextureData::Create(kMemTexture, 8, 2, kTexFormatRGB24, 69, 2, 4, false, true);
    for (const Case& c : cases)
    {
        ImageReference image;
        ASSERT_TRUE(data->GetImageReference(&image, c.image, c.mip));
        EXPECT_EQ(image.width, c.expectWidth);
        EXPECT_EQ(image.height, c.expectHeight);
        EXPECT_EQ(image.rowBytes, c.expectRowBytes);
        EXPECT_EQ(image.format, kTexFormatRGB24);
        EXPECT_EQ(image.data - data->GetData(), c.expectOffset);
    }
    data->AddRef();
    data->Release();
    EXPECT_EQ(data->GetRefCount(), 1);
    data->Release();
}

TEST(SharedTextureData, SizesThatWouldWrapGetNoStorage)
{
    // 2^32 cut to 32 bits is 0, which would leave a tiny buffer for a huge image. The 1 is widened
    // first because shifting a 32-bit int by 32 is undefined.
    SharedTextureData* huge = SharedTextureData::Create(kMemTexture, 65536, 65536, kTexFormatRGBA32,
                                                        int64_t(1) << 32, 1, 1, true, true);
    EXPECT_EQ(huge->GetDataSize(), 0u);
    ImageReference image;
    EXPECT_FALSE(huge->GetImageReference(&image, 0, 0));
    huge->Release();
}

TEST(TextureUploadImageDesc, StartsZeroAndReferencesCompressedMipsByBlocks)
{
    TextureUploadImageDesc desc;
    EXPECT_EQ(desc.pixels, nullptr);
    EXPECT_EQ(desc.imageSize, 0);
    uint8_t pixels[256] = {};
    desc.pixels = pixels;
    desc.width = 8;
    desc.height = 8;
    desc.format = kTexFormatDXT1;
    // DXT1 takes 8 bytes a block, so image 1 starts at byte 56.
    desc.imageSize = 32 + 8 + 8 + 8;
    desc.imageCount = 2;
    desc.mipCount = 4;
    // Mips 8x8 (4 blocks), 4x4 (1 block), 2x2 (1 block).
    EXPECT_EQ(desc.GetMipData(1, 2) - pixels, 56 + 32 + 8);
    // Compressed levels are never viewed as pixels.
    const ImageReference mip2 = desc.GetImageReference(1, 2);
    EXPECT_EQ(mip2.width, 2);
    EXPECT_EQ(mip2.data, nullptr);
    EXPECT_EQ(mip2.rowBytes, 0);
}
} // namespace
