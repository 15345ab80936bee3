#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Modules/ITextRendering.h"

#include <cstdint>

class UTF16String;

namespace TextRendering
{
// One corner of a glyph quad: the text vertex format generator meshes are drawn with. Positions are
// relative to the text's anchor point, y down.
struct TextVertex
{
    Vector3f position;
    ColorRGBA8 color;
    Vector2f uv;
};

// Plain text laid out in lines: its size, its anchor, where every cursor position lies and one quad per
// visible character. Lines break at newlines and, with a wrap width, at the last space before the width.
class TextGenerator
{
public:
    TextGenerator();

    // Lays the text out; without a loaded font everything is empty.
    void Populate(const UTF16String& text, const TextGenerationSettings& settings);

    float width;
    float height;
    // The alignment the text hangs from, 0..8 as the settings gave it.
    int32_t anchor;
    float lineHeight;
    int32_t characterCount;
    // characterCount + 1 cursor positions (before each character, and after the last), relative to the
    // anchor point: x of the position, y of the top of its line.
    dynamic_array<Vector2f> cursorPositions;
    // The first character index of each line.
    dynamic_array<int32_t> lineStarts;
    // Four per visible character.
    dynamic_array<TextVertex> vertices;
};

// Where in the rectangle the generator's anchor lies (the point its vertices are relative to).
Vector2f TextAnchorPoint(const TextGenerator& generator, const Rectf& rect);

// The pixel size text of a requested size is laid out at: 0 asks for the font's own size.
float TextPixelSize(const Font& font, int32_t fontSize);
// A character's advance, a pair's kerning and the line height at a pixel size, on the grid of the scale.
float ScaledAdvance(Font& font, uint16_t character, float pixelSize, float scale);
float ScaledKerning(Font& font, uint16_t left, uint16_t right, float pixelSize, float scale);
float ScaledLineHeight(const Font& font, float pixelSize);
} // namespace TextRendering
