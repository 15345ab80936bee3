#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Sprites/Tests/FontFaceTestFixture.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/FontFaceCache.h"
#include "Runtime/Sprites/Text/TextRenderingInterface.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <string>

using namespace TextRendering;

namespace
{
int32_t s_TestFrame = 0;
int32_t TestFrameCount()
{
    return s_TestFrame;
}

int s_RebuiltNotifications = 0;
void CountRebuilt(Font&)
{
    ++s_RebuiltNotifications;
}

// Counts discards, and whether scripts had already heard of the rebuild when layouts were dropped.
class DiscardCountingModule : public ITextRenderingModule
{
public:
    TextMeshGenerator* AcquireGenerator(const uint16_t*, int32_t, Font*, const TextMeshSettings&) override
    {
        return nullptr;
    }
    Vector2f CaretPosition(const TextMeshGenerator&, const Rectf&, int32_t) override
    {
        return Vector2f(0, 0);
    }
    int32_t CaretIndexAt(const TextMeshGenerator&, const Rectf&, const Vector2f&) override { return 0; }
    void DiscardGenerators() override
    {
        ++discards;
        notifiedBeforeDiscard += s_RebuiltNotifications;
    }
    int32_t CharactersFittingWidth(Font*, const uint16_t*, int32_t, int32_t, int32_t, float) override
    {
        return 0;
    }
    int discards = 0;
    int notifiedBeforeDiscard = 0;
};

// Dynamic fonts over the fixed system faces, drawing into a texture that keeps its CPU copy.
class DynamicTextureTest : public FontFaceTest
{
protected:
    void SetUp() override
    {
        FontFaceTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().updatesTexturesThroughCPUCopy = true;
        GetGraphicsCaps().maxTextureSize = 4096;
        GameTimeSource clock;
        clock.frameCount = &TestFrameCount;
        SetGameTimeSource(clock);
        s_TestFrame = 1;
        s_RebuiltNotifications = 0;
        Font::SetTextureRebuiltCallback(&CountRebuilt);
        SetITextRendering(&m_Module);
    }
    void TearDown() override
    {
        SetITextRendering(nullptr);
        Font::SetTextureRebuiltCallback(nullptr);
        SetGameTimeSource(GameTimeSource());
        GetGraphicsCaps() = m_SavedCaps;
        FontFaceTest::TearDown();
    }

    Font& NewTexturedFont(int32_t size)
    {
        Font& font = NewDynamicFont({"DejaVu Sans"});
        font.SetFontSize(size);
        Texture2D* texture = Texture2D::CreateFromCode();
        m_Objects.push_back(texture);
        font.SetTexture(texture);
        // As post-load does.
        EXPECT_TRUE(font.RebuildDynamicTexture());
        return font;
    }

    static Texture2D& TextureOf(Font& font) { return *static_cast<Texture2D*>(font.GetTexture()); }

    static uint8_t Pixel(Font& font, int32_t x, int32_t y)
    {
        ImageReference image;
        EXPECT_TRUE(TextureOf(font).GetWriteImageReference(&image, 0, 0));
        return image.GetRowPtr(y)[x];
    }

    static const CharacterInfo* Glyph(Font& font, int32_t code, int32_t size, int32_t style)
    {
        for (const CharacterInfo& glyph : font.GetBody().m_GlyphIndex)
            if (glyph.index == code && glyph.size == size && glyph.style == style && glyph.scale == 1)
                return &glyph;
        return nullptr;
    }

    static std::u16string Distinct(int32_t count)
    {
        std::u16string text;
        for (int32_t i = 0; i < count; ++i)
            text.push_back(char16_t(0x41 + i % 26 + (i / 26) * 0x20));
        return text;
    }

    bool Ensure(Font& font, const std::u16string& text, int32_t size, int32_t style = 0,
                const RichTextSpan* spans = nullptr, int32_t spanCount = 0)
    {
        return font.EnsureGlyphs(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), size,
                                 style, spans, spanCount, 1);
    }

    GraphicsCaps m_SavedCaps;
    DiscardCountingModule m_Module;
};

// A rebuilt texture is the packer's size in one-byte pixels, all zero; regions fit glyphs of 8 times
// the font size.
TEST_F(DynamicTextureTest, RebuildClearsTheTextureAtThePackingSize)
{
    Font& font = NewTexturedFont(16);
    const Texture2D& texture = TextureOf(font);
    EXPECT_EQ(256, texture.GetDataWidth());
    EXPECT_EQ(256, texture.GetDataHeight());
    EXPECT_EQ(kTexFormatAlpha8, texture.GetTextureFormat());
    EXPECT_EQ(128u, font.GetBody().m_Packing.GetRegionSize());
    for (int32_t y = 0; y < 256; y += 51)
        for (int32_t x = 0; x < 256; x += 37)
            EXPECT_EQ(0, Pixel(font, x, y));

    // Without a texture there is nothing to draw into.
    Font& bare = NewDynamicFont({"DejaVu Sans"});
    EXPECT_FALSE(bare.RebuildDynamicTexture());
}

// An upright glyph lands inside its padding at the cell's position + (1, 1); a wide one is stored
// turned; a space has an advance and an empty cell; uv and quad include the padding.
TEST_F(DynamicTextureTest, GlyphsArePlacedWithPaddingAndTurnedWhenWide)
{
    Font& font = NewTexturedFont(16);
    ASSERT_EQ(1, font.GetBody().m_CharacterPadding);
    ASSERT_EQ(0, font.GetBody().m_CharacterSpacing);

    RenderedGlyph tall;
    ASSERT_TRUE(FontFaceCache::RenderGlyph(font.GetBody(), 'l', 0, 1, 0, tall));
    ASSERT_LT(tall.width, tall.rows);
    std::vector<uint8_t> tallPixels;
    for (int32_t r = 0; r < tall.rows; ++r)
        tallPixels.insert(tallPixels.end(), tall.pixels + r * tall.pitch,
                          tall.pixels + r * tall.pitch + tall.width);
    ASSERT_TRUE(font.RasteriseAndPlaceGlyph('l', 0, 0, 1));
    const CharacterInfo* l = Glyph(font, 'l', 16, 0);
    ASSERT_NE(nullptr, l);
    EXPECT_FALSE(l->flipped);
    EXPECT_EQ(1, l->lastUsedFrame);
    // The first cell is at the origin.
    for (int32_t r = 0; r < tall.rows; ++r)
        for (int32_t c = 0; c < tall.width; ++c)
            ASSERT_EQ(tallPixels[size_t(r * tall.width + c)], Pixel(font, 1 + c, 1 + r)) << c << "," << r;
    for (int32_t c = 0; c < tall.width + 2; ++c)
        EXPECT_EQ(0, Pixel(font, c, 0));
    EXPECT_FLOAT_EQ(0, l->uv.x);
    EXPECT_FLOAT_EQ(float(tall.rows + 2) / 256, l->uv.y);
    EXPECT_FLOAT_EQ(float(tall.width + 2) / 256, l->uv.width);
    EXPECT_FLOAT_EQ(-float(tall.rows + 2) / 256, l->uv.height);
    EXPECT_FLOAT_EQ(tall.vert.x - 1, l->vert.x);
    EXPECT_FLOAT_EQ(tall.vert.y + 1, l->vert.y);
    EXPECT_FLOAT_EQ(tall.vert.width + 2, l->vert.width);
    EXPECT_FLOAT_EQ(tall.vert.height - 2, l->vert.height);
    EXPECT_FLOAT_EQ(tall.advance, l->advance);

    RenderedGlyph wide;
    ASSERT_TRUE(FontFaceCache::RenderGlyph(font.GetBody(), '_', 0, 1, 0, wide));
    ASSERT_GT(wide.width, wide.rows);
    std::vector<uint8_t> widePixels;
    for (int32_t r = 0; r < wide.rows; ++r)
        widePixels.insert(widePixels.end(), wide.pixels + r * wide.pitch,
                          wide.pixels + r * wide.pitch + wide.width);
    ASSERT_TRUE(font.RasteriseAndPlaceGlyph('_', 0, 0, 1));
    const CharacterInfo* underscore = Glyph(font, '_', 16, 0);
    ASSERT_NE(nullptr, underscore);
    EXPECT_TRUE(underscore->flipped);
    // Stored rows wide and width high; uv width uses the stored width.
    EXPECT_FLOAT_EQ(float(wide.rows + 2) / 256, underscore->uv.width);
    EXPECT_FLOAT_EQ(-float(wide.width + 2) / 256, underscore->uv.height);
    const int32_t tx = int32_t(underscore->uv.x * 256 + 0.5f);
    const int32_t ty = int32_t((underscore->uv.y + underscore->uv.height) * 256 + 0.5f);
    for (int32_t r = 0; r < wide.rows; ++r)
        for (int32_t c = 0; c < wide.width; ++c)
            ASSERT_EQ(widePixels[size_t(r * wide.width + c)],
                      Pixel(font, tx + 1 + wide.rows - 1 - r, ty + 1 + wide.width - 1 - c))
                << c << "," << r;

    ASSERT_TRUE(font.RasteriseAndPlaceGlyph(' ', 0, 0, 1));
    const CharacterInfo* space = Glyph(font, ' ', 16, 0);
    ASSERT_NE(nullptr, space);
    EXPECT_GT(space->advance, 0.0f);
    EXPECT_FLOAT_EQ(2.0f / 256, space->uv.width);
    EXPECT_FLOAT_EQ(2.0f, space->vert.width);

    // A character no face has is placed with nothing, so it is not asked for again.
    ASSERT_TRUE(font.RasteriseAndPlaceGlyph(0xE0FF, 0, 0, 1));
    const CharacterInfo* missing = Glyph(font, 0xE0FF, 16, 0);
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(0.0f, missing->advance);
    EXPECT_EQ(4u, font.GetBody().m_CharacterRects.size());
}

// Each character is made once per size and style; codes below 32 never are; spans change the style
// of what follows and their own characters are skipped; a static font has all it has.
TEST_F(DynamicTextureTest, EnsureGlyphsMakesEachNeededKeyOnce)
{
    Font& font = NewTexturedFont(16);
    ASSERT_TRUE(Ensure(font, u"Hi\tH\n", 0));
    EXPECT_EQ(2u, font.GetBody().m_GlyphIndex.size());
    EXPECT_NE(nullptr, Glyph(font, 'H', 16, 0));
    EXPECT_EQ(nullptr, Glyph(font, '\t', 16, 0));
    EXPECT_EQ(0, m_Module.discards);

    // Again in a later frame: touched, not made again.
    s_TestFrame = 2;
    ASSERT_TRUE(Ensure(font, u"iH", 16));
    EXPECT_EQ(2u, font.GetBody().m_CharacterRects.size());
    EXPECT_EQ(2, Glyph(font, 'i', 16, 0)->lastUsedFrame);

    // "<b>x</b>y": x bold, y plain, no tag character made.
    RichTextSpan spans[2];
    spans[0].start = 0;
    spans[0].length = 3;
    spans[0].flags = kSpanBold;
    spans[1].start = 4;
    spans[1].length = 4;
    spans[1].flags = kSpanBold | kSpanClosing;
    ASSERT_TRUE(Ensure(font, u"<b>x</b>y", 24, 0, spans, 2));
    EXPECT_NE(nullptr, Glyph(font, 'x', 24, kFontStyleBold));
    EXPECT_NE(nullptr, Glyph(font, 'y', 24, 0));
    EXPECT_EQ(nullptr, Glyph(font, '<', 24, 0));
    EXPECT_EQ(nullptr, Glyph(font, 'b', 24, kFontStyleBold));
    EXPECT_EQ(4u, font.GetBody().m_CharacterRects.size());

    Font& fixed = NewDynamicFont({"DejaVu Sans"});
    fixed.GetBody().m_ConvertCase = 0;
    EXPECT_TRUE(Ensure(fixed, u"abc", 16));
    EXPECT_TRUE(fixed.GetBody().m_GlyphIndex.empty());
}

// A full texture grows to the estimate in one go and is rebuilt once: what the text and the current
// frame use is made again, older glyphs are dropped, layouts are discarded once and scripts told after.
TEST_F(DynamicTextureTest, AFullTextureGrowsAndIsRebuiltOnce)
{
    Font& font = NewTexturedFont(16);
    ASSERT_TRUE(Ensure(font, u"01", 72));
    s_TestFrame = 2;
    ASSERT_TRUE(Ensure(font, u"9", 72));
    const std::u16string text = Distinct(52);
    ASSERT_TRUE(Ensure(font, text, 72));
    const FontPacking& packing = font.GetBody().m_Packing;
    EXPECT_GT(uint64_t(packing.GetTextureWidth()) * packing.GetTextureHeight(), 256u * 256u);
    EXPECT_EQ(int32_t(packing.GetTextureWidth()), TextureOf(font).GetDataWidth());
    EXPECT_EQ(int32_t(packing.GetTextureHeight()), TextureOf(font).GetDataHeight());
    EXPECT_EQ(1, m_Module.discards);
    EXPECT_EQ(0, m_Module.notifiedBeforeDiscard);
    EXPECT_EQ(1, s_RebuiltNotifications);
    for (char16_t c : text)
        EXPECT_NE(nullptr, Glyph(font, c, 72, 0)) << char(c);
    EXPECT_NE(nullptr, Glyph(font, '9', 72, 0));
    EXPECT_EQ(nullptr, Glyph(font, '0', 72, 0));
    EXPECT_EQ(nullptr, Glyph(font, '1', 72, 0));

    // Glyphs of one key share no texel.
    const dynamic_array<CharacterInfo>& glyphs = font.GetBody().m_CharacterRects;
    for (size_t a = 0; a < glyphs.size(); ++a)
        for (size_t b = a + 1; b < glyphs.size(); ++b)
        {
            const Rectf& p = glyphs[a].uv;
            const Rectf& q = glyphs[b].uv;
            const bool apart = p.x + p.width <= q.x + 1e-6f || q.x + q.width <= p.x + 1e-6f ||
                               p.y <= q.y + q.height + 1e-6f || q.y <= p.y + p.height + 1e-6f;
            EXPECT_TRUE(apart) << a << " " << b;
        }
}

// Past the device's limit the rebuild is refused with the message naming the limit, the size stays
// at the limit, and the glyphs that were asked for are not claimed to exist.
TEST_F(DynamicTextureTest, TheDeviceLimitStopsGrowth)
{
    GetGraphicsCaps().maxTextureSize = 512;
    Font& font = NewTexturedFont(16);
    font.SetName("Limited");
    LogCapture log;
    EXPECT_FALSE(Ensure(font, Distinct(52), 160));
    EXPECT_EQ(
        1, log.Count("Failed to update dynamic font (Limited) texture; all the needed characters do not fit "
                     "onto a single texture (max size 512). Try using less text or a smaller font size."));
    EXPECT_EQ(512u, font.GetBody().m_Packing.GetTextureWidth());
    EXPECT_EQ(512u, font.GetBody().m_Packing.GetTextureHeight());
    // The next request starts from the largest texture.
    EXPECT_TRUE(Ensure(font, u"ab", 40));
    EXPECT_EQ(512, TextureOf(font).GetDataWidth());
}
// A width is measured with the glyphs of the size asked for, which are made first.
TEST_F(DynamicTextureTest, CharactersFittingAWidthAtAnySize)
{
    Font& font = NewTexturedFont(16);
    const std::u16string text = u"iiii";
    const uint16_t* units = reinterpret_cast<const uint16_t*>(text.data());
    ASSERT_TRUE(Ensure(font, u"i", 24));
    const float advance = Glyph(font, 'i', 24, 0)->advance;
    ASSERT_GT(advance, 0.0f);
    EXPECT_EQ(2, font.CharactersFittingWidth(units, 4, 24, 0, 2.5f * advance));
    EXPECT_EQ(4, font.CharactersFittingWidth(units, 4, 24, 0, 100 * advance));
    // Bold at 30 was never asked for before: measured all the same.
    EXPECT_EQ(0, font.CharactersFittingWidth(units, 4, 30, kFontStyleBold, 0.5f));
    EXPECT_NE(nullptr, Glyph(font, 'i', 30, kFontStyleBold));
    // A character without an advance cannot be measured.
    const uint16_t control[] = {'i', 7};
    EXPECT_EQ(-1, font.CharactersFittingWidth(control, 2, 24, 0, 1000));
}
} // namespace
