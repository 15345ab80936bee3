#include "Runtime/Textures/Atlas/TextureAtlas.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"

#include <gtest/gtest.h>

namespace
{
using TextureAtlasTest = TextureDeviceFixture;

void ExpectRect(const AtlasRect& expected, const AtlasRect& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

// Level 0 pixel (x, y) of an RGBA32 or ARGB32 texture, four bytes.
const uint8_t* Pixel(Texture2D& texture, int32_t x, int32_t y, int32_t level = 0)
{
    ImageReference image;
    EXPECT_TRUE(texture.GetWriteImageReference(&image, 0, level));
    return image.GetRowPtr(y) + x * 4;
}

TEST(AtlasNode, InsertSplitsAlongTheLongerLeftoverAndAlignsCuts)
{
    // A 16 x 16 root; each insertion goes into what the ones before left.
    AtlasNode root;
    root.width = root.height = 16;
    AtlasNode* a = root.Insert(6, 16, false);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0, a->x);
    AtlasNode* b = root.Insert(6, 16, false);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(6, b->x);
    EXPECT_EQ(nullptr, root.Insert(5, 5, false));
    AtlasNode* c = root.Insert(4, 4, false);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(12, c->x);
    EXPECT_EQ(0, c->y);

    // Aligned: cuts land on multiples of 4 and a leftover below 4 both ways is taken whole.
    root.Clear();
    AtlasNode* d = root.Insert(6, 16, true);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(8, d->width);
    AtlasNode* e = root.Insert(5, 14, true);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(8, e->x);
    EXPECT_EQ(8, e->width);
    EXPECT_EQ(16, e->height);
    EXPECT_EQ(nullptr, root.Insert(1, 1, true));
}

TEST(AtlasNode, EntriesSortLargestFirstByEachMode)
{
    const AtlasEntrySize sizes[] = {{4, 8}, {8, 2}, {4, 4}};
    EXPECT_TRUE(CompareAtlasEntries(sizes, 0, 0, 1));
    EXPECT_TRUE(CompareAtlasEntries(sizes, 1, 1, 0));
    EXPECT_TRUE(CompareAtlasEntries(sizes, 1, 0, 2));
    EXPECT_TRUE(CompareAtlasEntries(sizes, 2, 0, 2));
    EXPECT_TRUE(CompareAtlasEntries(sizes, 2, 2, 1));
    EXPECT_FALSE(CompareAtlasEntries(sizes, 0, 2, 2));
}

TEST_F(TextureAtlasTest, PacksTwoTexturesAndCopiesTheirPixels)
{
    Texture2D* large = MakeFilled(64, 64, kTexFormatRGBA32);
    Texture2D* small = MakeFilled(32, 32, kTexFormatRGBA32);
    Texture2D* atlas = Make();
    Texture2D* inputs[] = {large, small};
    AtlasRect rects[2];
    ASSERT_TRUE(PackAtlasTextures(atlas, 2048, 2, inputs, rects, false));
    EXPECT_EQ(128, atlas->GetDataWidth());
    EXPECT_EQ(64, atlas->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
    ExpectRect({0, 0, 0.5f, 1}, rects[0]);
    ExpectRect({0.5f, 0, 0.25f, 0.5f}, rects[1]);
    // RGBA to ARGB: the small one's pixel (1, 2) lands at (65, 2) with alpha first.
    const uint8_t* source = Pixel(*small, 1, 2);
    const uint8_t* placed = Pixel(*atlas, 65, 2);
    EXPECT_EQ(source[3], placed[0]);
    EXPECT_EQ(source[0], placed[1]);
    // Outside both stays cleared.
    EXPECT_EQ(0, Pixel(*atlas, 100, 40)[1]);
}

TEST_F(TextureAtlasTest, SharedAndNullInputsAndTheEmptyList)
{
    Texture2D* texture = MakeFilled(16, 16, kTexFormatRGBA32);
    Texture2D* atlas = Make();
    Texture2D* inputs[] = {texture, nullptr, texture};
    AtlasRect rects[3];
    ASSERT_TRUE(PackAtlasTextures(atlas, 2048, 3, inputs, rects, true));
    ExpectRect({0, 0, 1, 1}, rects[0]);
    ExpectRect({0, 0, 0, 0}, rects[1]);
    ExpectRect(rects[0], rects[2]);
    EXPECT_EQ(16, atlas->GetDataWidth());
    EXPECT_TRUE(atlas->IsUploaded());

    Texture2D* empty = Make();
    Texture2D* nulls[] = {nullptr};
    AtlasRect rect{1, 1, 1, 1};
    EXPECT_TRUE(PackAtlasTextures(empty, 2048, 1, nulls, &rect, false));
    ExpectRect({0, 0, 0, 0}, rect);
    EXPECT_TRUE(PackAtlasTextures(empty, 2048, 0, nullptr, nullptr, false));
}

TEST_F(TextureAtlasTest, OversizedInputsAreReducedAndShrunkUntilTheyFit)
{
    // 4096 wide under a maximum of 2048: halved to 2048 x 1024, scaled into place.
    Texture2D* wide = MakeFilled(4096, 1024, kTexFormatRGBA32);
    Texture2D* atlas = Make();
    AtlasRect rect;
    ASSERT_TRUE(PackAtlasTextures(atlas, 2048, 1, &wide, &rect, false));
    EXPECT_EQ(2048, atlas->GetDataWidth());
    EXPECT_EQ(1024, atlas->GetDataHeight());
    ExpectRect({0, 0, 1, 1}, rect);

    // Three 8 x 8 under a maximum of 8 shrink to 6 x 6, then 4 x 4.
    Texture2D* inputs[] = {MakeFilled(8, 8, kTexFormatRGBA32), MakeFilled(8, 8, kTexFormatRGBA32),
                           MakeFilled(8, 8, kTexFormatRGBA32)};
    AtlasRect rects[3];
    ASSERT_TRUE(PackAtlasTextures(atlas, 8, 3, inputs, rects, false));
    EXPECT_EQ(8, atlas->GetDataWidth());
    for (const AtlasRect& r : rects)
        EXPECT_FLOAT_EQ(0.5f, r.width);

    // Five 4 x 4 never shrink below 5 pixels: no fit, the atlas untouched.
    Texture2D* tiny[5];
    for (Texture2D*& t : tiny)
        t = MakeFilled(4, 4, kTexFormatRGBA32);
    AtlasRect tinyRects[5];
    EXPECT_FALSE(PackAtlasTextures(atlas, 8, 5, tiny, tinyRects, false));
    EXPECT_EQ(8, atlas->GetDataWidth());
}

TEST_F(TextureAtlasTest, CompressedInputsKeepTheirBlocksWhenAllAllowIt)
{
    Texture2D* a = MakeFilled(8, 8, kTexFormatDXT1, 1);
    Texture2D* b = MakeFilled(4, 4, kTexFormatDXT1, 1);
    Texture2D* atlas = Make();
    Texture2D* inputs[] = {a, b};
    AtlasRect rects[2];
    ASSERT_TRUE(PackAtlasTextures(atlas, 2048, 2, inputs, rects, false));
    EXPECT_EQ(kTexFormatDXT1, atlas->GetTextureFormat());
    for (const AtlasRect& r : rects)
    {
        const float x = r.x * static_cast<float>(atlas->GetDataWidth());
        const float y = r.y * static_cast<float>(atlas->GetDataHeight());
        EXPECT_EQ(0, static_cast<int>(x) % 4);
        EXPECT_EQ(0, static_cast<int>(y) % 4);
    }
    // The 8 x 8 texture's first block row sits at the atlas's top-left.
    EXPECT_EQ(0, std::memcmp(a->GetTextureData()->GetData(), atlas->GetTextureData()->GetData(), 16));

    // An input without a CPU copy leaves its area cleared and packing goes on.
    LogCapture log;
    Texture2D* gone = MakeFilled(4, 4, kTexFormatDXT1, 1);
    gone->Apply(false, true);
    Texture2D* withGone[] = {a, gone};
    ASSERT_TRUE(PackAtlasTextures(atlas, 2048, 2, withGone, rects, false));
    EXPECT_EQ(1, log.Count("Could not read texture data for texture ''. Make sure that Read/Write access is "
                           "enabled in the texture importer advanced settings\n"));

    // Mixed with RGBA32 the atlas is uncompressed.
    Texture2D* mixed[] = {a, MakeFilled(4, 4, kTexFormatRGBA32)};
    ASSERT_TRUE(PackAtlasTextures(atlas, 2048, 2, mixed, rects, false));
    EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
}

TEST_F(TextureAtlasTest, MipsAreCopiedIntoPlace)
{
    Texture2D* large = MakeFilled(64, 64, kTexFormatRGBA32, 1);
    Texture2D* small = MakeFilled(32, 32, kTexFormatRGBA32, 1);
    // Give the small one's level 1 a mark of its own.
    ImageReference level1;
    ASSERT_TRUE(small->GetWriteImageReference(&level1, 0, 1));
    level1.GetRowPtr(0)[0] = 77;
    Texture2D* atlas = Make();
    Texture2D* inputs[] = {large, small};
    AtlasRect rects[2];
    ASSERT_TRUE(PackAtlasTextures(atlas, 2048, 2, inputs, rects, false));
    ASSERT_GT(atlas->GetTextureData()->GetMipCount(), 1);
    // Level 1 of the atlas holds the small one at (32, 0); ARGB puts red second.
    EXPECT_EQ(77, Pixel(*atlas, 32, 0, 1)[1]);
}
} // namespace
