/*
 * Checks text layout, cursor lookup and caching against widths and heights worked out from the
 * same font file through FreeType. The fixture loads the font before it starts the text module and
 * stops the module before it frees the font. Tests ask for layouts through Generate, which returns
 * a reference into the module's cache; it holds until the layouts are discarded, be it by a font's
 * post-load, a scene load or the end of the module.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextGenerator.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Sprites/Text/TextRenderingModule.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TextRendering;

namespace
{
const int32_t kFontSize = 16;

// The face read by FreeType directly: the expectations come from its own metrics.
class Face
{
public:
    Face()
    {
        FT_Init_FreeType(&m_Library);
        FT_New_Face(m_Library, PLIMO_DEJAVU_SANS_FONT, 0, &m_Face);
    }
    ~Face()
    {
        // A face belongs to its library, so it goes first.
        FT_Done_Face(m_Face);
        FT_Done_FreeType(m_Library);
    }
    // Turns font units into whole pixels, rounding halves up. With 2048 units to the em, 1401
    // units at size 16 give 10.95 and become 11.
    float Pixels(long units, float size) const
    {
        return std::floor(static_cast<float>(units) * size / static_cast<float>(m_Face->units_per_EM) + 0.5f);
    }
    // FT_LOAD_NO_SCALE makes FreeType return plain font units, so no size has to be set on the
    // face and the result goes straight to Pixels.
    float Advance(char c, float size) const
    {
        FT_Fixed advance = 0;
        FT_Get_Advance(m_Face, FT_Get_Char_Index(m_Face, static_cast<FT_ULong>(c)), FT_LOAD_NO_SCALE,
                       &advance);
        return Pixels(advance, size);
    }
    float Kerning(char a, char b, float size) const
    {
        FT_Vector k = {0, 0};
        FT_Get_Kerning(m_Face, FT_Get_Char_Index(m_Face, static_cast<FT_ULong>(a)),
                       FT_Get_Char_Index(m_Face, static_cast<FT_ULong>(b)), FT_KERNING_UNSCALED, &k);
        return k.x != 0 ? Pixels(k.x, size) : 0.0f;
    }
    // Rounds each advance and each kerning step on its own and adds the whole pixels; rounding the
    // total instead could give another width. Empty text is 0 wide, which
    // LinesAreSummedAdvancesWithKerning uses for a missing second line.
    float Width(const std::string& text, float size) const
    {
        float width = 0.0f;
        for (size_t i = 0; i < text.size(); ++i)
            width += Advance(text[i], size) + (i > 0 ? Kerning(text[i - 1], text[i], size) : 0.0f);
        return width;
    }
    // Unlike the advances this is not rounded, so line heights may be fractions.
    float LineSpacing(float size) const
    {
        return static_cast<float>(m_Face->height) * size / static_cast<float>(m_Face->units_per_EM);
    }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

class PlainTextLayout : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Font =
            static_cast<Font*>(Object::CreateObjectOfType(Font::GetClassTypeRecord(), 0, kMemBaseObject));
        ASSERT_TRUE(m_Font->LoadFromFile(PLIMO_DEJAVU_SANS_FONT, kFontSize));
        InitializeTextRenderingModule();
    }
    void TearDown() override
    {
        CleanupTextRenderingModule();
        Object::DestroyAndFree(m_Font);
    }
    // A wrap width of 0 means no wrapping. The font size is left at its default, for which the
    // layout uses the font's own size.
    TextGenerationSettings Settings(int32_t alignment = 0, float wrapWidth = 0.0f) const
    {
        TextGenerationSettings settings;
        settings.font = m_Font;
        settings.alignment = alignment;
        settings.wrapWidth = wrapWidth;
        return settings;
    }
    const TextGenerator& Generate(const char* text, const TextGenerationSettings& settings)
    {
        UTF16String string(text, kMemTempAlloc);
        const TextGenerator* generator = GetTextRenderingModule()->GetGenerator(string, settings);
        EXPECT_NE(generator, nullptr);
        return *generator;
    }

    Face m_Face;
    Font* m_Font = nullptr;
};
} // namespace

TEST_F(PlainTextLayout, FontMetricsComeFromTheFace)
{
    EXPECT_EQ(m_Font->GetFontSize(), kFontSize);
    EXPECT_FLOAT_EQ(m_Font->GetLineSpacing(), m_Face.LineSpacing(kFontSize));
    EXPECT_EQ(m_Font->GetTexture(), nullptr);

    Font* broken =
        static_cast<Font*>(Object::CreateObjectOfType(Font::GetClassTypeRecord(), 0, kMemBaseObject));
    {
        LogCapture capture;
        EXPECT_FALSE(broken->LoadFromFile("/nonexistent/missing.ttf", 12));
        EXPECT_TRUE(capture.Contains("Font: '/nonexistent/missing.ttf' is not a font that can be read.",
                                     kLogModeError));
    }
    EXPECT_FALSE(broken->IsLoaded());
    TextGenerationSettings settings = Settings();
    settings.font = broken;
    UTF16String text("abc", kMemTempAlloc);
    // A font that failed to load is still an object, so the module has to answer for it: no
    // generator and no fitting characters.
    EXPECT_EQ(GetTextRenderingModule()->GetGenerator(text, settings), nullptr);
    EXPECT_EQ(GetTextRenderingModule()->GetCharactersThatFit(broken, text, 0, 0, 100.0f), 0);
    Object::DestroyAndFree(broken);
}

TEST_F(PlainTextLayout, LinesAreSummedAdvancesWithKerning)
{
    // A font size of 0 stands for the font's own 16, and an empty second entry for a single line.
    struct Case
    {
        const char* text;
        int32_t fontSize;
        std::string lines[2];
    };
    const Case cases[] = {
        {"Hello, world", 0, {"Hello, world", ""}},
        {"AVATAR Type", 0, {"AVATAR Type", ""}},
        {"To\nWAVE", 0, {"To", "WAVE"}},
        {"Big text", 40, {"Big text", ""}},
    };
    for (const Case& c : cases)
    {
        TextGenerationSettings settings = Settings();
        settings.fontSize = c.fontSize;
        const float size = c.fontSize > 0 ? static_cast<float>(c.fontSize) : kFontSize;
        const TextGenerator& generator = Generate(c.text, settings);
        const int lines = c.lines[1].empty() ? 1 : 2;
        const float width = std::max(m_Face.Width(c.lines[0], size), m_Face.Width(c.lines[1], size));
        EXPECT_FLOAT_EQ(generator.width, width) << c.text;
        EXPECT_FLOAT_EQ(generator.height, lines * m_Face.LineSpacing(size)) << c.text;
        EXPECT_EQ(generator.lineStarts.size(), static_cast<size_t>(lines)) << c.text;
        // One quad per visible character.
        size_t visible = 0;
        // Space and newline are not above ' ' and get no quad, so the case with To and WAVE has 6
        // visible characters and 24 vertices.
        for (const char* p = c.text; *p != 0; ++p)
            visible += *p > ' ' ? 1 : 0;
        EXPECT_EQ(generator.vertices.size(), visible * 4) << c.text;
    }
    // Kerning is really applied where the face has a pair.
    EXPECT_NE(m_Face.Kerning('A', 'V', kFontSize), 0.0f);
}

TEST_F(PlainTextLayout, WordWrapBreaksAtTheLastSpaceOnly)
{
    const float first = m_Face.Width("wrap these", kFontSize);
    const float whole = m_Face.Width("wrap these words", kFontSize);
    // Midway between the two widths, the first two words fit and the third does not, without any
    // pixel count written down here.
    const TextGenerator& wrapped = Generate("wrap these words", Settings(0, (first + whole) / 2.0f));
    ASSERT_EQ(wrapped.lineStarts.size(), 2u);
    // The 10 characters of "wrap these" and the space take indices 0 to 10, so the second line
    // starts at 11. The space at the break does not count in the width of its line, as the next
    // check shows.
    EXPECT_EQ(wrapped.lineStarts[1], 11);
    EXPECT_FLOAT_EQ(wrapped.width, std::max(first, m_Face.Width("words", kFontSize)));
    // The second line's first character starts at its left edge, one line down.
    EXPECT_FLOAT_EQ(wrapped.cursorPositions[11].x, 0.0f);
    EXPECT_FLOAT_EQ(wrapped.cursorPositions[11].y, m_Face.LineSpacing(kFontSize));

    // A word longer than the width stays whole on its line.
    const TextGenerator& overlong = Generate("unbreakable", Settings(0, 10.0f));
    EXPECT_EQ(overlong.lineStarts.size(), 1u);
    EXPECT_FLOAT_EQ(overlong.width, m_Face.Width("unbreakable", kFontSize));
}

TEST_F(PlainTextLayout, AnchorsAndCursors)
{
    const Rectf rect(10.0f, 20.0f, 200.0f, 100.0f);
    const float lineHeight = m_Face.LineSpacing(kFontSize);
    struct Case
    {
        int32_t alignment;
        float x, y;
    };
    // The anchors form a grid: the remainder by 3 picks left, middle or right, the quotient picks
    // top, middle or bottom. y grows downwards, so the lowest row lies one line height above the
    // rectangle's bottom at 20 + 100 = 120. The value 9 is outside the grid and gives 0, 0.
    const Case anchors[] = {{0, 10.0f, 20.0f},
                            {1, 110.0f, 20.0f},
                            {2, 210.0f, 20.0f},
                            {3, 10.0f, 20.0f + (100.0f - lineHeight) / 2.0f},
                            {4, 110.0f, 20.0f + (100.0f - lineHeight) / 2.0f},
                            {5, 210.0f, 20.0f + (100.0f - lineHeight) / 2.0f},
                            {6, 10.0f, 120.0f - lineHeight},
                            {7, 110.0f, 120.0f - lineHeight},
                            {8, 210.0f, 120.0f - lineHeight},
                            {9, 0.0f, 0.0f}};
    for (const Case& c : anchors)
    {
        const TextGenerator& generator = Generate("Cursor", Settings(c.alignment));
        const Vector2f anchor = TextAnchorPoint(generator, rect);
        EXPECT_FLOAT_EQ(anchor.x, c.x) << c.alignment;
        EXPECT_FLOAT_EQ(anchor.y, c.y) << c.alignment;
    }

    // Centred text hangs half its width left of the anchor; the cursor of an index is placed from there.
    const TextGenerator& centred = Generate("Cursor", Settings(4));
    const float width = m_Face.Width("Cursor", kFontSize);
    ITextRenderingModule& module = *GetTextRenderingModule();
    const Vector2f start = module.GetCursorPosition(centred, rect, 0);
    // The middle of the rectangle is 10 + 200 / 2 = 110.
    EXPECT_FLOAT_EQ(start.x, 110.0f - width / 2.0f);
    const Vector2f third = module.GetCursorPosition(centred, rect, 3);
    EXPECT_FLOAT_EQ(third.x - start.x, m_Face.Width("Cur", kFontSize));
    // Indices past the ends are clamped.
    EXPECT_FLOAT_EQ(module.GetCursorPosition(centred, rect, 99).x, start.x + width);
    EXPECT_FLOAT_EQ(module.GetCursorPosition(centred, rect, -5).x, start.x);

    // The index under a point is the nearest cursor position of the line at its height.
    EXPECT_EQ(module.GetCursorIndex(centred, rect, Vector2f(third.x + 1.0f, third.y + 2.0f)), 3);
    // Points outside the text are brought to its nearest end: index 0 on the left, and 6, behind
    // the last character, on the right.
    EXPECT_EQ(module.GetCursorIndex(centred, rect, Vector2f(-100.0f, 0.0f)), 0);
    EXPECT_EQ(module.GetCursorIndex(centred, rect, Vector2f(1000.0f, 1000.0f)), 6);
    const TextGenerator& twoLines = Generate("ab\ncd", Settings(0));
    // Indices here are a 0, b 1, the newline 2, c 3 and d 4. Far right on the first line gives 2,
    // the place before the newline, as 3 already belongs to the second line. Half a line height
    // down is inside the first line, one and a half inside the second.
    EXPECT_EQ(module.GetCursorIndex(twoLines, rect, Vector2f(1000.0f, 20.0f + lineHeight * 0.5f)), 2);
    EXPECT_EQ(module.GetCursorIndex(twoLines, rect, Vector2f(10.0f, 20.0f + lineHeight * 1.5f)), 3);
    EXPECT_EQ(module.GetCursorIndex(twoLines, rect, Vector2f(1000.0f, 20.0f + lineHeight * 1.5f)), 5);
}

TEST_F(PlainTextLayout, CharactersThatFitAndTheCache)
{
    ITextRenderingModule& module = *GetTextRenderingModule();
    UTF16String text("abcdef", kMemTempAlloc);
    const float abc = m_Face.Width("abc", kFontSize);
    EXPECT_EQ(module.GetCharactersThatFit(m_Font, text, 0, 0, abc), 3);
    // Only whole characters count, so half a pixel too little loses the c.
    EXPECT_EQ(module.GetCharactersThatFit(m_Font, text, 0, 0, abc - 0.5f), 2);
    EXPECT_EQ(module.GetCharactersThatFit(m_Font, text, 0, 0, 1000.0f), 6);
    EXPECT_EQ(module.GetCharactersThatFit(m_Font, text, 0, 0, 0.0f), 0);
    EXPECT_EQ(module.GetCharactersThatFit(nullptr, text, 0, 0, 1000.0f), 0);

    // The same request gives the cached layout; any setting that differs lays out again.
    const TextGenerator* first = &Generate("cached", Settings());
    // Equal addresses show that no second generator was made.
    EXPECT_EQ(&Generate("cached", Settings()), first);
    TextGenerationSettings coloured = Settings();
    coloured.color = ColorRGBA8(1, 2, 3, 4);
    const TextGenerator& recoloured = Generate("cached", coloured);
    EXPECT_NE(&recoloured, first);
    EXPECT_EQ(recoloured.vertices[0].color, ColorRGBA8(1, 2, 3, 4));
    EXPECT_NE(&Generate("cacheD", Settings()), first);
    // The requests in between added layouts without pushing the first one out.
    EXPECT_EQ(&Generate("cached", Settings()), first);
    // Empty text lays out to nothing but one line's height.
    const TextGenerator& empty = Generate("", Settings());
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_FLOAT_EQ(empty.height, m_Face.LineSpacing(kFontSize));

    // A font's post-load discards every layout, unless the mode has its lowest bit.
    const float spacing = m_Font->GetLineSpacing();
    // Copied now because the second post-load below discards the layout that first points to.
    const float lineHeight = first->lineHeight;
    // Changing the spacing does not touch finished layouts, so the height shows whether a discard
    // took place: the old height means the layout was kept, twice the height that it was made
    // anew.
    m_Font->SetLineSpacing(2 * spacing);
    m_Font->PostLoad(kPostLoadFromFile);
    EXPECT_FLOAT_EQ(Generate("cached", Settings()).lineHeight, lineHeight);
    m_Font->PostLoad(kPostLoadCloned);
    EXPECT_FLOAT_EQ(Generate("cached", Settings()).lineHeight, 2 * lineHeight);
    m_Font->SetLineSpacing(spacing);
    m_Font->PostLoad(kPostLoadDefault);
}

// Every scene load lays text out anew; the module's slot is empty outside its life.
TEST_F(PlainTextLayout, SceneLoadsDiscardLayoutsAndTheSlotIsEmptyOutsideTheModulesLife)
{
    const float lineHeight = Generate("loaded", Settings()).lineHeight;
    const float spacing = m_Font->GetLineSpacing();
    m_Font->SetLineSpacing(2 * spacing);
    // Still the old height, as the layout comes from the cache and was made with the old spacing.
    EXPECT_FLOAT_EQ(Generate("loaded", Settings()).lineHeight, lineHeight);
    const uint16_t text[] = {'h', 'i'};
    ASSERT_NE(nullptr, TextMeshGenerator::Acquire(text, 2, m_Font, TextMeshSettings()));
    // Text meshes are counted apart from the layouts, to show that the scene load drops them as
    // well.
    EXPECT_EQ(1, TextMeshGenerator::GetGeneratorCount());
    EngineCallbackHub::Get().afterSceneIntegration.Invoke(nullptr, nullptr, 0);
    EXPECT_FLOAT_EQ(Generate("loaded", Settings()).lineHeight, 2 * lineHeight);
    EXPECT_EQ(0, TextMeshGenerator::GetGeneratorCount());
    m_Font->SetLineSpacing(spacing);

    // Quitting drops every text mesh too.
    ASSERT_NE(nullptr, TextMeshGenerator::Acquire(text, 2, m_Font, TextMeshSettings()));
    CleanupTextRenderingModule();
    EXPECT_EQ(0, TextMeshGenerator::GetGeneratorCount());
    EXPECT_EQ(nullptr, GetTextRenderingModule());
    // Without the module a scene load has nothing to discard.
    EngineCallbackHub::Get().afterSceneIntegration.Invoke(nullptr, nullptr, 0);
    // Started again because TearDown cleans up the module once more after the test body.
    InitializeTextRenderingModule();
    EXPECT_NE(nullptr, GetTextRenderingModule());
}
