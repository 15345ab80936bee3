#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Modules/ITextRendering.h"

#include <cstdint>

class UTF16String;

// The operations of the text rendering module. The engine's module slot holds the core's opaque
// interface; every text module derives from this one, so the slot's pointer is one of these.
namespace TextRendering
{
class Font;
class TextGenerator;

// What a piece of text is laid out with; every field takes part in the layout cache's key.
struct TextGenerationSettings
{
    Font* font = nullptr;
    // 0..8, row by row from the top left.
    int32_t alignment = 0;
    // 3: the horizontal alignment is taken from the anchor.
    int32_t alignmentMode = 3;
    bool richText = false;
    int32_t tabSize = 1;
    ColorRGBA8 color = ColorRGBA8(255, 255, 255, 255);
    // 0: no word wrap.
    float wrapWidth = 0.0f;
    float pixelCorrection = 16.0f;
    float lineSpacing = 1.0f;
    // Pixels per GUI point: glyphs are placed on this grid.
    float scale = 1.0f;
    // 0: the font's own size.
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
};

class ITextRenderingModule : public ITextRendering
{
public:
    ITextRenderingModule() = default;
    ITextRenderingModule(const ITextRenderingModule&) = delete;
    ITextRenderingModule& operator=(const ITextRenderingModule&) = delete;

    // The laid-out text; cached, so it stays valid until a few other texts were asked for. Null without
    // a loaded font.
    virtual const TextGenerator* GetGenerator(const UTF16String& text,
                                              const TextGenerationSettings& settings) = 0;
    // Where the cursor before the character of the index stands, for the text placed in the rectangle.
    virtual Vector2f GetCursorPosition(const TextGenerator& generator, const Rectf& rect, int32_t index) = 0;
    // The cursor index nearest to a point, for the text placed in the rectangle.
    virtual int32_t GetCursorIndex(const TextGenerator& generator, const Rectf& rect,
                                   const Vector2f& point) = 0;
    // Forgets every cached layout, for text to be laid out again against new glyph data.
    virtual void DiscardGenerators() {}
    // How many characters from the start fit into the width on one line.
    virtual int32_t GetCharactersThatFit(Font* font, const UTF16String& text, int32_t fontSize,
                                         int32_t fontStyle, float width) = 0;
};

// The module in the engine's slot, or null.
ITextRenderingModule* GetTextRenderingModule();
} // namespace TextRendering
