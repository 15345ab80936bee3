#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/PlayerLoop/Tests/GUIStyleTestSupport.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/FontBody.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Sprites/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

using TextRendering::Font;

namespace
{
const float kAdvance = FixedAdvanceText::kAdvance;
const float kLine = FixedAdvanceText::kLineHeight;

// A dynamic font over the bytes of DejaVu Sans, as the built-in one is, with a texture of its own.
Font* LoadDejaVu(int32_t size)
{
    std::ifstream file(PLIMO_DEJAVU_SANS_FONT, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty());
    Font* font =
        static_cast<Font*>(Object::CreateObjectOfType(Font::GetClassTypeRecord(), 0, kMemBaseObject));
    font->ResetDefaults();
    TextRendering::FontBody& body = font->GetBody();
    body.m_ConvertCase = TextRendering::kDynamicFontConvertCase;
    body.m_FontNames.push_back(core::string("Arial", kMemTempAlloc));
    body.m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
    font->SetFontSize(size);
    font->SetTexture(Texture2D::CreateFromCode());
    font->PostLoad(kPostLoadFromFile);
    EXPECT_TRUE(font->RebuildDynamicTexture());
    return font;
}

void FreeDejaVu(Font* font)
{
    TextRendering::TextMeshGenerator::DiscardAll();
    Texture* texture = font->GetTexture();
    Object::DestroyAndFree(font);
    Object::DestroyAndFree(texture);
}

void SetPadding(GUIStyle& style, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    style.m_Padding.m_Left = left;
    style.m_Padding.m_Right = right;
    style.m_Padding.m_Top = top;
    style.m_Padding.m_Bottom = bottom;
}

void ExpectSize(const Vector2f& size, float w, float h, const char* label)
{
    EXPECT_FLOAT_EQ(size.x, w) << label;
    EXPECT_FLOAT_EQ(size.y, h) << label;
}

// Display 0 fresh, the default font DejaVu Sans at 14 and the fixed-advance module in the slot.
class GUIStyleMeasure : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Font = LoadDejaVu(14);
        SetGUIDefaultFont(m_Font->GetInstanceID());
        SetITextRendering(&m_Text);
        m_Image = MakeTestTexture(40, 20);
    }
    void TearDown() override
    {
        SetITextRendering(nullptr);
        SetGUIDefaultFont(0);
        DisplayGUIState& state = GetGUIState(0);
        state.color = state.contentColor = state.backgroundColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        state.enabled = 1;
        state.pixelsPerPoint = 1.0f;
        state.clip.entries.clear();
        Object::DestroyAndFree(m_Image);
        FreeDejaVu(m_Font);
    }

    FixedAdvanceText m_Text;
    Font* m_Font = nullptr;
    Texture2D* m_Image = nullptr;
};
} // namespace

TEST_F(GUIStyleMeasure, CalcSizeByImagePosition)
{
    const float line = m_Font->GetLineSpacing();
    const int32_t image = m_Image->GetInstanceID();
    struct Case
    {
        const char* label;
        int32_t imagePosition;
        const char* text;
        int32_t image;
        float fixedWidth, fixedHeight;
        float w, h;
    };
    // Padding 3 + 5 across, 2 + 4 down; the image is 40 x 20, "ab" 14 x 14.
    const Case cases[] = {
        {"empty content is one line high", 0, "", 0, 0, 0, 8.0f, line + 6.0f},
        {"text", 0, "abcd", 0, 0, 0, 4 * kAdvance + 8.0f, kLine + 6.0f},
        {"two lines", 3, "ab\nabc", 0, 0, 0, 3 * kAdvance + 8.0f, 2 * kLine + 6.0f},
        {"image left of text", 0, "ab", image, 0, 0, 40 + 14 + 8.0f, 20 + 6.0f},
        {"image above text", 1, "ab", image, 0, 0, 40 + 8.0f, 20 + 14 + 6.0f},
        {"image only", 2, "ab", image, 0, 0, 40 + 8.0f, 20 + 6.0f},
        {"text only", 3, "ab", image, 0, 0, 14 + 8.0f, 14 + 6.0f},
        {"image only without image", 2, "", 0, 0, 0, 8.0f, 6.0f},
        {"unknown position", 7, "ab", image, 0, 0, 8.0f, 6.0f},
        {"fixed width", 0, "abcd", 0, 50, 0, 50.0f, kLine + 6.0f},
        {"fixed height", 0, "abcd", 0, 0, 9, 4 * kAdvance + 8.0f, 9.0f},
        {"both fixed", 0, "abcd", image, 50, 9, 50.0f, 9.0f},
    };
    for (const Case& c : cases)
    {
        GUIStyle style;
        SetPadding(style, 3, 5, 2, 4);
        style.m_ImagePosition = c.imagePosition;
        style.m_FixedWidth = c.fixedWidth;
        style.m_FixedHeight = c.fixedHeight;
        OwnedContent content(c.text, "", c.image);
        ExpectSize(style.CalcSize(content.content), c.w, c.h, c.label);
    }
}

// An image is fitted by the tighter constraint, keeping its proportions: a height limit as the
// measuring rule has it, a width limit (the case the rule leaves open) by the same factor.
TEST_F(GUIStyleMeasure, CalcSizeWithConstraintsFitsTheImage)
{
    const int32_t image = m_Image->GetInstanceID();
    struct Case
    {
        const char* label;
        int32_t imagePosition;
        Vector2f constraints;
        float w, h;
    };
    const Case cases[] = {
        {"left, no constraint", 0, {0, 0}, 54, 20},
        {"left, height limit", 0, {0, 10}, 14 + 20, 14},
        {"left, loose height", 0, {0, 30}, 54, 20},
        {"left, width limit", 0, {34, 0}, 34, 14},
        {"left, width tighter than height", 0, {34, 18}, 34, 14},
        {"left, height tighter than width", 0, {44, 5}, 14 + 10, 14},
        {"left, no room beside the text", 0, {10, 0}, 14, 14},
        {"above, height limit", 1, {0, 24}, 20, 24},
        {"above, width limit", 1, {20, 0}, 20, 24},
        {"above, width tighter than height", 1, {20, 30}, 20, 24},
    };
    for (const Case& c : cases)
    {
        GUIStyle style;
        style.m_ImagePosition = c.imagePosition;
        OwnedContent content("ab", "", image);
        const Vector2f size = style.CalcSizeWithConstraints(content.content, c.constraints);
        ExpectSize(size, c.w, c.h, c.label);
        // Wherever the text itself fits, the image is made to fit beside or above it.
        if (c.constraints.x >= 14.0f)
        {
            EXPECT_LE(size.x, c.constraints.x) << c.label;
        }
    }
}

TEST_F(GUIStyleMeasure, HeightAndMinimumAndMaximumWidth)
{
    GUIStyle style;
    SetPadding(style, 3, 5, 2, 4);
    style.m_WordWrap = true;
    OwnedContent words("aaa bbb ccc");
    // Measured in (0, 0, width, 1000) less the padding: 38 - 8 leaves room for "aaa " on each line.
    EXPECT_FLOAT_EQ(style.CalcHeight(words.content, 38.0f), 3 * kLine + 6.0f);
    EXPECT_FLOAT_EQ(m_Text.lastSettings.wrapWidth, 30.0f);
    EXPECT_FLOAT_EQ(style.CalcHeight(words.content, 1000.0f), kLine + 6.0f);
    OwnedContent withImage("aaa", "", m_Image->GetInstanceID());
    EXPECT_FLOAT_EQ(style.CalcHeight(withImage.content, 1000.0f), 20 + 6.0f);
    style.m_ImagePosition = 1;
    EXPECT_FLOAT_EQ(style.CalcHeight(withImage.content, 1000.0f), 20 + kLine + 6.0f);
    style.m_FixedHeight = 11.0f;
    EXPECT_FLOAT_EQ(style.CalcHeight(withImage.content, 1000.0f), 11.0f);

    struct Case
    {
        const char* label;
        bool wordWrap;
        int32_t imagePosition;
        int32_t image;
        float fixedWidth;
        float min, max;
    };
    const int32_t image = m_Image->GetInstanceID();
    // "abcdefgh" is 56 wide; padding 8.
    const Case cases[] = {
        {"word wrap", true, 0, 0, 0, 32 + 8, 56 + 8},
        {"no wrap", false, 0, 0, 0, 56 + 8, 56 + 8},
        {"image left", true, 0, image, 0, 32 + 40 + 8, 56 + 40 + 8},
        {"image above", true, 1, image, 0, 40 + 8, 56 + 8},
        {"image only", true, 2, image, 0, 40 + 8, 40 + 8},
        {"fixed width", true, 0, image, 70, 70, 70},
    };
    for (const Case& c : cases)
    {
        GUIStyle measured;
        SetPadding(measured, 3, 5, 2, 4);
        measured.m_WordWrap = c.wordWrap;
        measured.m_ImagePosition = c.imagePosition;
        measured.m_FixedWidth = c.fixedWidth;
        OwnedContent content("abcdefgh", "", c.image);
        float low = -1.0f, high = -1.0f;
        measured.CalcMinMaxWidth(content.content, &low, &high);
        EXPECT_FLOAT_EQ(low, c.min) << c.label;
        EXPECT_FLOAT_EQ(high, c.max) << c.label;
    }
    // Without a text module the outputs stay as they were.
    SetITextRendering(nullptr);
    GUIStyle plain;
    float low = -1.0f, high = -2.0f;
    plain.CalcMinMaxWidth(words.content, &low, &high);
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, -2.0f);
    EXPECT_EQ(plain.GetNumCharactersThatFitWithinWidth(words.content.m_Text, 100.0f), 0);
    EXPECT_EQ(plain.CalcSize(words.content), Vector2f(0.0f, 0.0f));
}

TEST_F(GUIStyleMeasure, ColourScaleAndWrapWidthOfTheRequest)
{
    DisplayGUIState& state = GetGUIState(0);
    state.color = ColorRGBA(0.5f, 1.0f, 1.0f, 1.0f);
    state.contentColor = ColorRGBA(1.0f, 0.5f, 1.0f, 1.0f);
    state.enabled = 0;
    state.pixelsPerPoint = 2.0f;
    GUIClipEntry top = {};
    top.transformScale = 1.5f;
    state.clip.entries.push_back(top);
    GUIStyle style;
    style.m_Normal.m_TextColor = ColorRGBA(1.0f, 1.0f, 0.5f, 1.0f);
    style.m_WordWrap = true;
    style.m_Alignment = 5;
    style.m_FontSize = 12;
    style.m_FontStyle = 2;
    style.m_RichText = false;
    OwnedContent content("abc", "", m_Image->GetInstanceID());
    // Image left of text in (0, 0, 100, 10): the 40 x 20 image fits at half size, 20 wide.
    style.GetCursorPixelPosition(Rectf(0.0f, 0.0f, 100.0f, 10.0f), content.content, 0);
    const TextRendering::TextMeshSettings& s = m_Text.lastSettings;
    EXPECT_EQ(s.color, ColorRGBA8(128, 128, 128, 128));
    EXPECT_FLOAT_EQ(s.pixelsPerPoint, 3.0f);
    EXPECT_FLOAT_EQ(s.wrapWidth, 80.0f);
    EXPECT_EQ(s.anchor, 5);
    EXPECT_EQ(s.alignment, 3);
    EXPECT_EQ(s.size, 12);
    EXPECT_EQ(s.style, 2);
    EXPECT_FALSE(s.richText);
    EXPECT_EQ(m_Text.lastFont, m_Font);
    EXPECT_FLOAT_EQ(s.tabSize, 16.0f);
    EXPECT_TRUE(s.pixelCorrect);
    EXPECT_FLOAT_EQ(s.lineSpacing, 1.0f);
    EXPECT_EQ(m_Text.lastText, "abc");
    // Image only with word wrap: no layout is asked for.
    style.m_ImagePosition = 2;
    const int before = m_Text.requests;
    EXPECT_EQ(style.GetCursorPixelPosition(Rectf(0.0f, 0.0f, 100.0f, 10.0f), content.content, 1),
              Vector2f(0.0f, 0.0f));
    EXPECT_EQ(m_Text.requests, before);
}

// An image with a zero side counts as none: no division by it, no NaN in any rectangle or width.
TEST_F(GUIStyleMeasure, AnImageWithAZeroSideIsNoImage)
{
    Texture2D* flat = MakeTestTexture(8, 0);
    ASSERT_EQ(flat->GetDataHeight(), 0);
    OwnedContent content("ab", "", flat->GetInstanceID());
    EXPECT_EQ(GUIContentImageSize(content.content), Vector2f(0.0f, 0.0f));
    GUIStyle style;
    style.m_WordWrap = true;
    ExpectSize(style.CalcSize(content.content), 14, 14, "measured as text only");
    style.GetCursorPixelPosition(Rectf(0.0f, 0.0f, 100.0f, 30.0f), content.content, 0);
    EXPECT_FLOAT_EQ(m_Text.lastSettings.wrapWidth, 100.0f);

    Vector2f image(8.0f, 0.0f);
    GUIContentLayout layout;
    LayoutGUIContent(Rectf(0.0f, 0.0f, 100.0f, 30.0f), image, Vector2f(14.0f, 14.0f), 0, 0,
                     Vector2f(0.0f, 0.0f), layout);
    EXPECT_EQ(image, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(layout.imageRect.width, 0.0f);
    EXPECT_FLOAT_EQ(layout.totalWidth, 14.0f);
    EXPECT_FLOAT_EQ(layout.textRect.x, 0.0f);
    EXPECT_FLOAT_EQ(layout.textRect.y, 0.0f);
    EXPECT_FLOAT_EQ(layout.totalHeight, 14.0f);
    Object::DestroyAndFree(flat);
}

TEST_F(GUIStyleMeasure, ContentLayoutAlignsAndFitsTheImage)
{
    struct Case
    {
        const char* label;
        int32_t imagePosition, alignment;
        Vector2f image, text;
        Rectf imageRect, textRect;
    };
    const Rectf R(10.0f, 20.0f, 50.0f, 30.0f);
    const Case cases[] = {
        {"centred text", 3, 4, {0, 0}, {20, 10}, {0, 0, 0, 0}, {25, 30, 20, 10}},
        {"bottom right", 3, 8, {0, 0}, {20, 10}, {0, 0, 0, 0}, {40, 40, 20, 10}},
        {"alignment 9 is the top left", 3, 9, {0, 0}, {20, 10}, {0, 0, 0, 0}, {10, 20, 20, 10}},
        {"negative alignment is the top left", 3, -1, {0, 0}, {20, 10}, {0, 0, 0, 0}, {10, 20, 20, 10}},
        // 101 x 61 scaled by min(30 / 61, 50 / 101), each side rounded to a whole pixel.
        {"large image only", 2, 0, {101, 61}, {0, 0}, {10, 20, 50, 30}, {0, 0, 0, 0}},
        {"small image is not scaled up", 2, 4, {10, 10}, {0, 0}, {30, 30, 10, 10}, {0, 0, 0, 0}},
        // Beside 14 of text: min(30 / 61, 36 / 101) gives 36 x 21.74, rounded to 36 x 22.
        {"large image left of text", 0, 0, {101, 61}, {14, 14}, {10, 20, 36, 22}, {47, 24, 14, 14}},
        {"image above text, centred", 1, 1, {20, 10}, {14, 14}, {25, 20, 20, 10}, {28, 30, 14, 14}},
    };
    for (const Case& c : cases)
    {
        Vector2f image = c.image;
        GUIContentLayout layout;
        LayoutGUIContent(R, image, c.text, c.imagePosition, c.alignment, Vector2f(0.0f, 0.0f), layout);
        EXPECT_FLOAT_EQ(layout.imageRect.x, c.imageRect.x) << c.label;
        EXPECT_FLOAT_EQ(layout.imageRect.y, c.imageRect.y) << c.label;
        EXPECT_FLOAT_EQ(layout.imageRect.width, c.imageRect.width) << c.label;
        EXPECT_FLOAT_EQ(layout.imageRect.height, c.imageRect.height) << c.label;
        EXPECT_FLOAT_EQ(layout.textRect.x, c.textRect.x) << c.label;
        EXPECT_FLOAT_EQ(layout.textRect.y, c.textRect.y) << c.label;
        EXPECT_FLOAT_EQ(layout.textRect.width, c.textRect.width) << c.label;
    }
    // The content offset moves everything.
    Vector2f image(0.0f, 0.0f);
    GUIContentLayout layout;
    LayoutGUIContent(R, image, Vector2f(20.0f, 10.0f), 3, 0, Vector2f(3.0f, -2.0f), layout);
    EXPECT_FLOAT_EQ(layout.textRect.x, 13.0f);
    EXPECT_FLOAT_EQ(layout.textRect.y, 18.0f);
}

TEST_F(GUIStyleMeasure, CursorsWithContentAndClipOffsets)
{
    GUIStyle style;
    SetPadding(style, 2, 2, 3, 3);
    style.m_ContentOffset = Vector2f(5.0f, 6.0f);
    style.m_ClipOffset = Vector2f(1.0f, 1.0f);
    OwnedContent content("abc\ndef");
    const Rectf rect(10.0f, 20.0f, 100.0f, 40.0f);
    // The text's top left is the padded corner (12, 23); both offsets are added.
    EXPECT_EQ(style.GetCursorPixelPosition(rect, content.content, 2), Vector2f(12 + 14 + 6.0f, 23 + 7.0f));
    EXPECT_EQ(style.GetCursorPixelPosition(rect, content.content, 5),
              Vector2f(12 + 7 + 6.0f, 23 + 14 + 7.0f));
    EXPECT_EQ(style.GetCursorStringIndex(rect, content.content, Vector2f(12 + 14 + 6.0f, 23 + 7.0f)), 2);
    EXPECT_EQ(style.GetCursorStringIndex(rect, content.content, Vector2f(12 + 7 + 6.0f, 23 + 14 + 7.0f)), 5);
    // Characters that fit: the width less the padding (a newline has no advance, so one line).
    OwnedContent line("abcdef");
    EXPECT_EQ(style.GetNumCharactersThatFitWithinWidth(line.content.m_Text, 4 + 3 * kAdvance + 6.0f), 3);
    OwnedContent empty("");
    GUIStyle imageOnly;
    imageOnly.m_WordWrap = true;
    imageOnly.m_ImagePosition = 2;
    EXPECT_EQ(imageOnly.GetCursorStringIndex(rect, content.content, Vector2f(50.0f, 30.0f)), 0);
}

TEST_F(GUIStyleMeasure, LineHeightFontsAndTheDefaultFont)
{
    const float spacing = m_Font->GetLineSpacing();
    struct Case
    {
        int32_t fontSize;
        float lineHeight;
    };
    const Case cases[] = {
        {0, spacing}, {28, spacing * 2.0f}, {500, spacing * 500 / 14}, {600, spacing * 500 / 14}};
    for (const Case& c : cases)
    {
        GUIStyle style;
        style.m_FontSize = c.fontSize;
        EXPECT_FLOAT_EQ(style.GetLineHeight(), c.lineHeight) << c.fontSize;
    }
    // The style's own font wins over the default.
    Font* own = LoadDejaVu(20);
    GUIStyle style;
    style.m_Font = own->GetInstanceID();
    EXPECT_EQ(style.GetFont(), own);
    EXPECT_FLOAT_EQ(style.GetLineHeight(), own->GetLineSpacing());
    // A reference to something that is not a font falls back.
    style.m_Font = m_Image->GetInstanceID();
    EXPECT_EQ(style.GetFont(), m_Font);
    FreeDejaVu(own);

    // Cleared: the built-in font is asked for, which is absent until fonts are read from resources.
    SetGUIDefaultFont(0);
    LogCapture capture;
    EXPECT_EQ(style.GetFont(), nullptr);
    EXPECT_EQ(style.GetLineHeight(), 0.0f);
    EXPECT_TRUE(capture.Contains("Couldn't load default font or font material!", kLogModeLog));
}

namespace
{
// Pixel width of a string as the font's glyph records give it: the sum of the advances (a dynamic
// font has no kerning table).
float FontWidth(Font& font, const char* text, int32_t size)
{
    float width = 0.0f;
    for (const char* p = text; *p != 0; ++p)
        width += font.GlyphAdvance(*p, size, 0, nullptr, 1.0f);
    return width;
}

// A laid-out text's height: the first line's ascent, then the line spacing per further line, down to
// the last line's descent, on whole pixels.
float TextHeight(const Font& font, int32_t lines)
{
    const TextRendering::FontBody& body = font.GetBody();
    return std::round(body.m_Ascent) - std::round(body.m_Descent) +
           static_cast<float>(lines - 1) * std::round(font.GetLineSpacing());
}
} // namespace

// Through the real module on a dynamic font: sizes are its glyph advances and line metrics.
TEST(GUIStyleMeasureFreeType, SizesComeFromTheFace)
{
    Font* font = LoadDejaVu(14);
    SetGUIDefaultFont(font->GetInstanceID());
    InitializeTextRenderingModule();
    GUIStyle style;
    SetPadding(style, 4, 4, 2, 2);
    OwnedContent label("WAVE Typography");
    const Vector2f size = style.CalcSize(label.content);
    EXPECT_FLOAT_EQ(size.x, FontWidth(*font, "WAVE Typography", 0) + 8.0f);
    EXPECT_FLOAT_EQ(size.y, TextHeight(*font, 1) + 4.0f);
    style.m_FontSize = 28;
    const float large = style.CalcSize(label.content).x;
    EXPECT_FLOAT_EQ(large, FontWidth(*font, "WAVE Typography", 28) + 8.0f);
    EXPECT_GT(large, 2.0f * size.x - 16.0f - 8.0f);
    // Wrapped at the space when the width holds each word but not both.
    style.m_FontSize = 0;
    style.m_WordWrap = true;
    EXPECT_FLOAT_EQ(style.CalcHeight(label.content, FontWidth(*font, "Typography", 0) + 8.0f + 2.0f),
                    TextHeight(*font, 2) + 4.0f);
    EXPECT_EQ(
        style.GetNumCharactersThatFitWithinWidth(label.content.m_Text, FontWidth(*font, "WAVE", 0) + 8.0f),
        4);
    CleanupTextRenderingModule();
    SetGUIDefaultFont(0);
    FreeDejaVu(font);
}
