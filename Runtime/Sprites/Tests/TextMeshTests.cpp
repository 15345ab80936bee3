#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextLayout.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TextRendering;

namespace
{
// A static font of size 10 with round metrics: every printable character advances 10 and draws
// (0, 8, 8, -10); a space advances 5; ascent 8, descent -2, 12 between base lines.
class TextLayoutFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Font = static_cast<Font*>(Object::CreateObjectOfType(Font::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Font->ResetDefaults();
        m_Font->SetFontSize(10);
        m_Font->SetLineSpacing(12);
        FontBody& body = m_Font->GetBody();
        body.m_Ascent = 8;
        body.m_Descent = -2;
        for (int32_t code = 32; code < 127; ++code)
        {
            CharacterInfo glyph;
            glyph.index = code;
            glyph.advance = code == 32 ? 5 : 10;
            if (code != 32)
            {
                glyph.vert = Rectf(0, 8, 8, -10);
                glyph.uv = Rectf(float(code) / 128, 0, 1.0f / 128, 1.0f / 16);
            }
            body.m_CharacterRects.push_back(glyph);
        }
        m_Font->RebuildGlyphIndex();
    }
    void TearDown() override
    {
        TextMeshGenerator::DiscardAll();
        SetGameTimeSource(GameTimeSource());
        Object::DestroyAndFree(m_Font);
    }

    TextLayout& Lay(const std::u16string& text, const TextLayoutSettings& settings)
    {
        m_Text = text;
        m_Layout.reset(new TextLayout(*m_Font, reinterpret_cast<const uint16_t*>(m_Text.data()),
                                      int32_t(m_Text.size()), settings));
        m_Layout->Prepare();
        m_Layout->Run();
        return *m_Layout;
    }

    static TextLayoutSettings Rich()
    {
        TextLayoutSettings settings;
        settings.richText = true;
        return settings;
    }

    static bool IsDegenerate(const TextLayout& layout, int32_t index)
    {
        const dynamic_array<UIVertex>& v = layout.GetVertices();
        for (int32_t corner = 1; corner < 4; ++corner)
            if (v[size_t(index * 4 + corner)].position.x != v[size_t(index * 4)].position.x ||
                v[size_t(index * 4 + corner)].position.y != v[size_t(index * 4)].position.y)
                return false;
        return true;
    }

    static float Left(const TextLayout& layout, int32_t index) { return layout.GetVertices()[size_t(index * 4)].position.x; }

    Font* m_Font = nullptr;
    std::u16string m_Text;
    std::unique_ptr<TextLayout> m_Layout;
};

// Tag characters take empty slots; an unclosed tag is drawn as it stands.
TEST_F(TextLayoutFixture, TagsTakeEmptySlotsAndUnclosedTagsAreText)
{
    TextLayout& tagged = Lay(u"a<b>x</b>c", Rich());
    for (int32_t i : {1, 2, 3, 5, 6, 7, 8})
        EXPECT_TRUE(IsDegenerate(tagged, i)) << i;
    EXPECT_FALSE(IsDegenerate(tagged, 4));
    EXPECT_FLOAT_EQ(10, Left(tagged, 4));
    EXPECT_FLOAT_EQ(20, Left(tagged, 9));
    EXPECT_EQ(18u, tagged.GetIndices(0).size());
    EXPECT_FLOAT_EQ(30, tagged.Bounds().width);

    TextLayout& literal = Lay(u"<b>x", Rich());
    EXPECT_TRUE(literal.GetSpans().empty());
    EXPECT_EQ(24u, literal.GetIndices(0).size());
    EXPECT_FLOAT_EQ(30, Left(literal, 3));
}

// Colour tags colour what they enclose; a colour that does not parse is white.
TEST_F(TextLayoutFixture, ColourTagsColourTheirCharacters)
{
    TextLayout& layout = Lay(u"<color=#ff0000>r</color>g<color=nope>w</color>", Rich());
    const dynamic_array<UIVertex>& v = layout.GetVertices();
    EXPECT_EQ(255, v[15 * 4].color.r);
    EXPECT_EQ(0, v[15 * 4].color.g);
    EXPECT_EQ(0, v[15 * 4].color.b);
    EXPECT_EQ(255, v[24 * 4].color.g);
    EXPECT_EQ(255, v[37 * 4].color.g);
    EXPECT_EQ(255, v[37 * 4].color.b);
}

// A quad whose material is out of range is refused with a warning and drawn with material 0, in one
// slot as wide as its aspect makes it at the text size.
TEST_F(TextLayoutFixture, AQuadTakesOneSlotAndAValidMaterial)
{
    LogCapture log;
    TextLayout& layout = Lay(u"a<quad material=9 width=2 height=1>b", Rich());
    EXPECT_EQ(1, log.Count("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(1, layout.GetMaterialCount());
    EXPECT_EQ(18u, layout.GetIndices(0).size());
    const dynamic_array<UIVertex>& v = layout.GetVertices();
    EXPECT_FLOAT_EQ(10, v[4].position.x);
    EXPECT_FLOAT_EQ(30, v[5].position.x);
    EXPECT_FLOAT_EQ(2, v[5].uv.x);
    EXPECT_TRUE(IsDegenerate(layout, 2));
    const int32_t b = int32_t(m_Text.size()) - 1;
    EXPECT_FLOAT_EQ(30, Left(layout, b));

    LogCapture quiet;
    TextLayout& second = Lay(u"<quad material=3>", Rich());
    EXPECT_EQ(0, quiet.Count("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(4, second.GetMaterialCount());
    EXPECT_EQ(6u, second.GetIndices(3).size());
}

// Tabs go to the next stop (a pen already on a stop moves on); a word longer than the wrap width
// breaks before the character that overflows; other words move to the next line whole.
TEST_F(TextLayoutFixture, TabsAndWrapping)
{
    TextLayoutSettings tabs;
    tabs.tabSize = 4;
    TextLayout& tabbed = Lay(u"abcd\te", tabs);
    EXPECT_FLOAT_EQ(60, tabbed.GetCarets()[5].x);
    EXPECT_FLOAT_EQ(20, Lay(u"a\tb", tabs).GetCarets()[2].x);

    TextLayoutSettings wrapped;
    wrapped.wrapWidth = 35;
    TextLayout& longWord = Lay(u"abcdefgh", wrapped);
    ASSERT_EQ(3u, longWord.GetLines().size());
    EXPECT_EQ(3, longWord.GetLines()[1].startCharIdx);
    EXPECT_EQ(6, longWord.GetLines()[2].startCharIdx);
    EXPECT_FLOAT_EQ(0, longWord.GetCarets()[3].x);
    EXPECT_FLOAT_EQ(12, longWord.GetCarets()[3].y);
    EXPECT_FLOAT_EQ(10, longWord.GetCarets()[7].x);
    EXPECT_FLOAT_EQ(24, longWord.GetCarets()[7].y);

    TextLayout& words = Lay(u"aa bb", wrapped);
    ASSERT_EQ(2u, words.GetLines().size());
    EXPECT_EQ(3, words.GetLines()[1].startCharIdx);
    EXPECT_FLOAT_EQ(0, words.GetCarets()[3].x);
    EXPECT_FLOAT_EQ(10, words.GetCarets()[4].x);
    EXPECT_FLOAT_EQ(12, words.GetCarets()[4].y);
}

// Centred lines sit symmetrically around x = 0, and the bounds start at half the widest line.
TEST_F(TextLayoutFixture, CentredLinesAndBounds)
{
    TextLayoutSettings centre;
    centre.alignment = 1;
    TextLayout& layout = Lay(u"ab\nabcd", centre);
    EXPECT_FLOAT_EQ(-10, layout.GetCarets()[0].x);
    EXPECT_FLOAT_EQ(-20, layout.GetCarets()[3].x);
    EXPECT_FLOAT_EQ(20, layout.GetCarets()[7].x);
    EXPECT_FLOAT_EQ(-10, Left(layout, 0));
    const Rectf bounds = layout.Bounds();
    EXPECT_FLOAT_EQ(-20, bounds.x);
    EXPECT_FLOAT_EQ(40, bounds.width);
    EXPECT_FLOAT_EQ(0, bounds.y);
    EXPECT_FLOAT_EQ(22, bounds.height);

    TextLayoutSettings right;
    right.alignment = 2;
    EXPECT_FLOAT_EQ(-20, Lay(u"ab", right).GetCarets()[0].x);
    EXPECT_FLOAT_EQ(-20, Lay(u"ab", right).Bounds().x);
}

// More characters than a mesh can index are cut with an error.
TEST_F(TextLayoutFixture, LongTextIsCut)
{
    LogCapture log;
    TextLayout& layout = Lay(std::u16string(20000, u'a'), TextLayoutSettings());
    EXPECT_EQ(1, log.Count("String too long for TextMeshGenerator. Cutting off characters."));
    EXPECT_EQ(16382, layout.GetCharacterCount());
    EXPECT_EQ(16382u * 6, layout.GetIndices(0).size());
}
int32_t s_GeneratorFrame = 0;
int32_t GeneratorFrame()
{
    return s_GeneratorFrame;
}

TextMeshGenerator* AcquireText(Font& font, const std::u16string& text, const TextMeshSettings& settings)
{
    return TextMeshGenerator::Acquire(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), &font,
                                      settings);
}

// The same inputs find the same generator; one unused for more than five frames is swept; a static font
// asked for another size is warned about and laid out at its own.
TEST_F(TextLayoutFixture, GeneratorsAreCachedAndSweptAfterFiveFrames)
{
    GameTimeSource clock;
    clock.frameCount = &GeneratorFrame;
    SetGameTimeSource(clock);
    s_GeneratorFrame = 10;
    TextMeshSettings settings;
    TextMeshGenerator* first = AcquireText(*m_Font, u"Hello", settings);
    ASSERT_NE(nullptr, first);
    s_GeneratorFrame = 12;
    EXPECT_EQ(first, AcquireText(*m_Font, u"Hello", settings));
    EXPECT_EQ(12u, first->GetLastUsedFrame());
    // Anchor 9 matches whatever anchor it was made with.
    TextMeshSettings any = settings;
    any.anchor = 9;
    EXPECT_EQ(first, AcquireText(*m_Font, u"Hello", any));
    TextMeshSettings red = settings;
    red.color = ColorRGBA8(255, 0, 0, 255);
    EXPECT_NE(first, AcquireText(*m_Font, u"Hello", red));
    EXPECT_NE(first, AcquireText(*m_Font, u"Hellp", settings));
    EXPECT_EQ(3, TextMeshGenerator::GetGeneratorCount());

    for (s_GeneratorFrame = 13; s_GeneratorFrame <= 17; ++s_GeneratorFrame)
    {
        TextMeshGenerator::SweepUnused();
        EXPECT_EQ(3, TextMeshGenerator::GetGeneratorCount()) << s_GeneratorFrame;
    }
    s_GeneratorFrame = 18;
    TextMeshGenerator::SweepUnused();
    EXPECT_EQ(0, TextMeshGenerator::GetGeneratorCount());

    LogCapture log;
    TextMeshSettings sized = settings;
    sized.size = 20;
    TextMeshGenerator* overridden = AcquireText(*m_Font, u"ab", sized);
    EXPECT_EQ(1, log.Count("Font size and style overrides are only supported for dynamic fonts."));
    EXPECT_EQ(0, overridden->GetSettings().size);
    EXPECT_FLOAT_EQ(20, overridden->GetRect().width);
    EXPECT_EQ(overridden, AcquireText(*m_Font, u"ab", sized));
    EXPECT_EQ(1, log.Count("Font size and style overrides are only supported for dynamic fonts."));
    TextMeshGenerator::DiscardAll();
    EXPECT_EQ(0, TextMeshGenerator::GetGeneratorCount());
}

// The mesh holds position, colour and first UV, a sub-mesh per material and the text's bounds.
TEST_F(TextLayoutFixture, GeneratorMeshesHoldTheLaidOutQuads)
{
    TextMeshSettings settings;
    settings.richText = true;
    TextMeshGenerator* generator = AcquireText(*m_Font, u"ab<quad material=1>", settings);
    ASSERT_NE(nullptr, generator);
    const Mesh* mesh = generator->GetMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(13u, mesh->GetChannelMask());
    EXPECT_EQ(4u * 20, mesh->GetVertexCount());
    ASSERT_EQ(2, mesh->GetSubMeshCount());
    EXPECT_EQ(12u, mesh->GetSubMesh(0).indexCount);
    EXPECT_EQ(6u, mesh->GetSubMesh(1).indexCount);
    // Each sub-mesh draws over the whole vertex range the layout made, the quad's too.
    for (int subMesh = 0; subMesh < 2; ++subMesh)
    {
        EXPECT_EQ(0u, mesh->GetSubMesh(subMesh).firstVertex) << subMesh;
        EXPECT_EQ(mesh->GetVertexCount(), mesh->GetSubMesh(subMesh).vertexCount) << subMesh;
    }
    EXPECT_FLOAT_EQ(30, generator->GetRect().width);
    EXPECT_FLOAT_EQ(15, mesh->GetBounds().m_Center.x);

    // At quit the world's teardown destroys every object, the generators' meshes among them, before
    // the text module discards the generators: a generator forgets a mesh that is gone.
    Object::DestroyAndFree(generator->GetMesh());
    EXPECT_EQ(nullptr, generator->GetMesh());
    TextMeshGenerator::DiscardAll();
    EXPECT_EQ(0, TextMeshGenerator::GetGeneratorCount());
}

// The origin follows the anchor in the rectangle; carets are found by point within their row.
TEST_F(TextLayoutFixture, OriginCaretsAndCaretIndexByPoint)
{
    TextMeshSettings settings;
    settings.anchor = 4;
    settings.pixelCorrect = true;
    TextMeshGenerator* generator = AcquireText(*m_Font, u"abc\nde", settings);
    ASSERT_NE(nullptr, generator);
    const Rectf rect(100, 50, 61, 100);
    // Centre column, middle row: the text's two lines (height 22) centred in 100.
    const Vector2f origin = TextMeshGenerator::Origin(*generator, rect);
    EXPECT_FLOAT_EQ(131, origin.x);
    EXPECT_FLOAT_EQ(89, origin.y);
    EXPECT_FLOAT_EQ(origin.x - 15, TextMeshGenerator::CaretPosition(*generator, rect, 0).x);
    EXPECT_FLOAT_EQ(origin.x - 15, TextMeshGenerator::CaretPosition(*generator, rect, -3).x);
    EXPECT_FLOAT_EQ(origin.y + 12, TextMeshGenerator::CaretPosition(*generator, rect, 99).y);

    struct Case
    {
        float x, y;
        int32_t index;
    };
    const Case cases[] = {
        {-15, 2, 0}, {-11, 2, 0}, {-9, 2, 1}, {4, 2, 2}, {100, 2, 3}, {-100, 14, 4}, {1, 14, 5}, {9, 14, 6},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.index, TextMeshGenerator::CaretIndexAt(*generator, rect,
                                                               Vector2f(origin.x + test.x, origin.y + test.y)))
            << test.x << "," << test.y;
}
// Pixel-correct placement at one and at two pixels per point, with tracking and without baked padding:
// advances and edges round to the pixel grid of the scale, then the quads take in half a texel.
TEST_F(TextLayoutFixture, PixelCorrectQuadsFollowTheScaleTrackingAndPadding)
{
    Texture2D* texture = Texture2D::CreateFromCode();
    ASSERT_TRUE(texture->InitTexture(128, 16, kTexFormatAlpha8, 0, 1, 1));
    m_Font->SetTexture(texture);
    FontBody& body = m_Font->GetBody();
    body.m_Tracking = 1.25f;
    body.m_CharacterPadding = 0;
    // The static font's glyphs exist at scale 1 alone; two pixels a point draws those too.
    struct Case
    {
        float pixelsPerPoint, caret;
    };
    // 10 x 1.25 = 12.5: a whole pixel at one pixel per point, already on the grid at two.
    for (const Case& c : {Case{1, 13}, Case{2, 12.5f}})
    {
        TextLayoutSettings settings;
        settings.pixelCorrect = true;
        settings.pixelsPerPoint = c.pixelsPerPoint;
        TextLayout& layout = Lay(u"ab", settings);
        EXPECT_FLOAT_EQ(c.caret, layout.GetCarets()[1].x) << c.pixelsPerPoint;
        const float half = 0.5f / c.pixelsPerPoint;
        const UIVertex* b = &layout.GetVertices()[4];
        EXPECT_FLOAT_EQ(c.caret - half, b[0].position.x) << c.pixelsPerPoint;
        EXPECT_FLOAT_EQ(c.caret + 8 + half, b[1].position.x) << c.pixelsPerPoint;
        // The top edge (8 above the base line) sits on the first line's top, less half a pixel.
        EXPECT_FLOAT_EQ(-half, b[0].position.y) << c.pixelsPerPoint;
        EXPECT_FLOAT_EQ(10 + half, b[2].position.y) << c.pixelsPerPoint;
        EXPECT_FLOAT_EQ(float('b') / 128 - 0.5f / 128, b[0].uv.x) << c.pixelsPerPoint;
        EXPECT_FLOAT_EQ(1.0f / 16 + 0.5f / 16, b[0].uv.y) << c.pixelsPerPoint;
    }
    m_Font->SetTexture(nullptr);
    Object::DestroyAndFree(texture);
}
// Runs of plain characters are laid out in one loop; a font with a kerning table (here a pair the texts
// never use) takes the character-by-character path. Both must give the same quads, carets and lines.
TEST_F(TextLayoutFixture, PlainRunsLayOutAsCharacterByCharacter)
{
    struct Laid
    {
        std::vector<UIVertex> vertices;
        std::vector<uint16_t> indices;
        std::vector<Vector2f> carets;
        std::vector<UILineInfo> lines;
    };
    const auto take = [](const TextLayout& layout)
    {
        Laid laid;
        laid.vertices.assign(layout.GetVertices().begin(), layout.GetVertices().end());
        laid.indices.assign(layout.GetIndices(0).begin(), layout.GetIndices(0).end());
        laid.carets.assign(layout.GetCarets().begin(), layout.GetCarets().end());
        laid.lines.assign(layout.GetLines().begin(), layout.GetLines().end());
        return laid;
    };
    struct Case
    {
        const char* name;
        std::u16string text;
        TextLayoutSettings settings;
    };
    TextLayoutSettings wrapped;
    wrapped.wrapWidth = 70;
    TextLayoutSettings centred = wrapped;
    centred.alignment = 1;
    centred.wrapWidth = 45;
    TextLayoutSettings halfPixels;
    halfPixels.pixelCorrect = true;
    halfPixels.pixelsPerPoint = 2;
    halfPixels.wrapWidth = 48;
    const Case cases[] = {
        {"wrapped words and a word longer than the line", u"The quick brown foxjumpsover it", wrapped},
        {"spans inside runs", u"ab<color=#ff0000ff>cd</color>ef<size=20>gh</size>ij", Rich()},
        {"a code the cache skips, tabs, new lines and spaces", u"ab\u00e9cd\tef\ngh  ij", TextLayoutSettings()},
        {"centred wrapped lines", u"aaaa bbbbbb cc", centred},
        {"two pixels per point", u"abc defg hij", halfPixels},
    };
    for (const Case& c : cases)
    {
        const Laid plain = take(Lay(c.text, c.settings));
        m_Font->GetBody().m_KerningValues.push_back(KerningEntry(std::make_pair(uint16_t(1), uint16_t(2)), -3.0f));
        const Laid general = take(Lay(c.text, c.settings));
        m_Font->GetBody().m_KerningValues.clear();

        ASSERT_EQ(plain.vertices.size(), general.vertices.size()) << c.name;
        for (size_t v = 0; v < plain.vertices.size(); ++v)
        {
            EXPECT_EQ(plain.vertices[v].position, general.vertices[v].position) << c.name << " vertex " << v;
            EXPECT_EQ(plain.vertices[v].uv, general.vertices[v].uv) << c.name << " vertex " << v;
            EXPECT_TRUE(plain.vertices[v].color == general.vertices[v].color) << c.name << " vertex " << v;
        }
        EXPECT_EQ(plain.indices, general.indices) << c.name;
        ASSERT_EQ(plain.carets.size(), general.carets.size()) << c.name;
        for (size_t k = 0; k < plain.carets.size(); ++k)
            EXPECT_EQ(plain.carets[k], general.carets[k]) << c.name << " caret " << k;
        ASSERT_EQ(plain.lines.size(), general.lines.size()) << c.name;
        for (size_t l = 0; l < plain.lines.size(); ++l)
        {
            EXPECT_EQ(plain.lines[l].startCharIdx, general.lines[l].startCharIdx) << c.name;
            EXPECT_EQ(plain.lines[l].topY, general.lines[l].topY) << c.name;
        }
        // The wrapped cases really wrap.
        if (c.settings.wrapWidth > 0)
            EXPECT_GT(plain.lines.size(), 1u) << c.name;
    }
}

} // namespace
