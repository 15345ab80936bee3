#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

class UTF16String;

// The interface through which engine code reaches the text rendering module; null when the module is
// absent. Fonts and generated text belong to the module: they are opaque here.
namespace TextRendering
{
class Font;
class TextGenerator;

// What a piece of text is laid out with; every field takes part in the generator cache's key.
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

class ITextRendering
{
public:
    ITextRendering() = default;
    ITextRendering(const ITextRendering&) = delete;
    ITextRendering& operator=(const ITextRendering&) = delete;
    virtual ~ITextRendering() = default;

    // The laid-out text; cached, so it stays valid until a few other texts were asked for. Null without
    // a font.
    virtual const TextGenerator* GetGenerator(const UTF16String& text, const TextGenerationSettings& settings) = 0;
    // Where the cursor before the character of the index stands, for the text placed in the rectangle.
    virtual Vector2f GetCursorPosition(const TextGenerator& generator, const Rectf& rect, int32_t index) = 0;
    // The cursor index nearest to a point, for the text placed in the rectangle.
    virtual int32_t GetCursorIndex(const TextGenerator& generator, const Rectf& rect, const Vector2f& point) = 0;
    virtual void Reserved4() {}
    // How many characters from the start fit into the width on one line.
    virtual int32_t GetCharactersThatFit(Font* font, const UTF16String& text, int32_t fontSize, int32_t fontStyle,
                                         float width) = 0;
};
} // namespace TextRendering
