/*
 * Gives GUI style tests text and textures of known size. The constructor builds a font by hand in
 * code, and the text module passes its calls on to TextMeshGenerator or to that font. Layout and
 * fitting swap the caller's font for this one, so results don't depend on the font a style names.
 * The caller's font, settings and text are recorded for tests to inspect.
 */
#include "Runtime/PlayerLoop/Tests/GUIStyleTestSupport.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

using TextRendering::TextMeshGenerator;

FixedAdvanceText::FixedAdvanceText()
{
    using TextRendering::Font;
    m_Font = static_cast<Font*>(Object::CreateObjectOfType(Font::GetClassTypeRecord(), 0, kMemBaseObject));
    m_Font->ResetDefaults();
    m_Font->SetFontSize(14);
    m_Font->SetLineSpacing(kLineHeight);
    TextRendering::FontBody& body = m_Font->GetBody();
    body.m_Ascent = 11;
    body.m_Descent = -3;
    // Codes 32 to 126 give 95 glyphs; a space gets an advance but no rectangle of its own.
    for (int32_t code = 32; code < 127; ++code)
    {
        TextRendering::CharacterInfo glyph;
        glyph.index = code;
        glyph.advance = kAdvance;
        if (code != 32)
        {
            // Starting at 11 with height -14, the quad ends at -3, matching the ascent and descent
            // above.
            glyph.vert = Rectf(0, 11, 6, -14);
            glyph.uv = Rectf(float(code) / 128, 0, 1.0f / 128, 1.0f / 16);
        }
        body.m_CharacterRects.push_back(glyph);
    }
    // Must follow the loop, as the glyphs were pushed straight into the body's array.
    m_Font->RebuildGlyphIndex();
}

FixedAdvanceText::~FixedAdvanceText()
{
    // Generators were acquired with m_Font, so they are discarded before the font is destroyed.
    TextMeshGenerator::DiscardAll();
    Object::DestroyAndFree(m_Font);
}

TextMeshGenerator* FixedAdvanceText::AcquireGenerator(const uint16_t* text, int32_t length,
                                                      TextRendering::Font* font,
                                                      const TextRendering::TextMeshSettings& settings)
{
    ++requests;
    lastFont = font;
    lastSettings = settings;
    // Each UTF-16 unit is narrowed to a char, so lastText is faithful for ASCII only.
    lastText.assign(text, text + length);
    return TextMeshGenerator::Acquire(text, length, m_Font, settings);
}

Vector2f FixedAdvanceText::CaretPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index)
{
    return TextMeshGenerator::CaretPosition(generator, rect, index);
}

int32_t FixedAdvanceText::CaretIndexAt(const TextMeshGenerator& generator, const Rectf& rect,
                                       const Vector2f& point)
{
    return TextMeshGenerator::CaretIndexAt(generator, rect, point);
}

void FixedAdvanceText::DiscardGenerators()
{
    TextMeshGenerator::DiscardAll();
}

int32_t FixedAdvanceText::CharactersFittingWidth(TextRendering::Font*, const uint16_t* text, int32_t length,
                                                 int32_t size, int32_t style, float width)
{
    return m_Font->CharactersFittingWidth(text, length, size, style, width);
}

OwnedContent::OwnedContent(const char* text, const char* tooltip, int32_t image)
{
    new (&content.m_Text) UTF16String(text, kMemUTF16String);
    new (&content.m_Tooltip) UTF16String(tooltip, kMemUTF16String);
    content.m_Image = image;
}

Texture2D* MakeTestTexture(int32_t width, int32_t height)
{
    Texture2D* texture = Texture2D::CreateFromCode();
    texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, -1);
    return texture;
}
