/*
 * Lays out a text in lines and produces cursor positions, line starts and one quad per visible
 * character. Populate first breaks the text using rounded advances and kerning, then shifts each
 * line by its own width according to the anchor and emits the vertices. The result is relative to
 * an anchor point with y growing downwards from the first line. TextAnchorPoint supplies that
 * point inside a rectangle, using the height and anchor Populate stored, so it has to be called
 * afterwards.
 */
#include "Runtime/Sprites/Text/TextGenerator.h"

#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Sprites/Text/Font.h"

#include <algorithm>
#include <cmath>

namespace TextRendering
{
namespace
{
// Anchors 0 to 8 go row by row, left, centre, right; any other value is treated as left.
const float kHorizontalFactor[9] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};

float HorizontalFactor(int32_t anchor)
{
    return anchor >= 0 && anchor < 9 ? kHorizontalFactor[anchor] : 0.0f;
}

// Units to pixels at the size, rounded to the pixel grid the text is drawn on.
float OnGrid(float units, const Font& font, float pixelSize, float scale)
{
    // Rounding happens in scaled pixels and the result is divided back: 1000 units at size 16,
    // scale 2 and 2048 units per em give 15.625, rounded to 16, so 8. The scale must not be 0.
    const float pixels = units * pixelSize * scale / static_cast<float>(font.GetUnitsPerEM());
    return std::floor(pixels + 0.5f) / scale;
}
} // namespace

float TextPixelSize(const Font& font, int32_t fontSize)
{
    // A size of 0 or less selects the font's own.
    return static_cast<float>(fontSize > 0 ? fontSize : font.GetFontSize());
}

float ScaledAdvance(Font& font, uint16_t character, float pixelSize, float scale)
{
    return OnGrid(static_cast<float>(font.GetAdvanceUnits(character)), font, pixelSize, scale);
}

float ScaledKerning(Font& font, uint16_t left, uint16_t right, float pixelSize, float scale)
{
    const int32_t units = font.GetKerningUnits(left, right);
    return units != 0 ? OnGrid(static_cast<float>(units), font, pixelSize, scale) : 0.0f;
}

float ScaledLineHeight(const Font& font, float pixelSize)
{
    // Guards the division below. A spacing of 20 for font size 16 becomes 40 at pixel size 32.
    if (font.GetFontSize() <= 0)
        return 0.0f;
    return font.GetLineSpacing() * pixelSize / static_cast<float>(font.GetFontSize());
}

TextGenerator::TextGenerator()
    : width(0.0f), height(0.0f), anchor(0), lineHeight(0.0f), characterCount(0), cursorPositions(kMemFont),
      lineStarts(kMemFont), vertices(kMemFont)
{
}

void TextGenerator::Populate(const UTF16String& text, const TextGenerationSettings& settings)
{
    width = height = lineHeight = 0.0f;
    anchor = settings.alignment;
    characterCount = text.length;
    cursorPositions.clear();
    lineStarts.clear();
    vertices.clear();
    Font* font = settings.font;
    // Without a loaded font the arrays stay empty, so there is not even a cursor position, while
    // anchor and characterCount are already set.
    if (font == nullptr || !font->IsLoaded())
        return;
    const float pixelSize = TextPixelSize(*font, settings.fontSize);
    const float scale = settings.scale > 0.0f ? settings.scale : 1.0f;
    lineHeight = ScaledLineHeight(*font, pixelSize);
    const int32_t n = text.length;
    // The extra entry is the cursor position after the last character.
    cursorPositions.resize_uninitialized(static_cast<size_t>(n) + 1);
    dynamic_array<float> advances(static_cast<size_t>(n), kMemTempAlloc);
    dynamic_array<float> lineWidths(kMemTempAlloc);

    // Break into lines; a wrap goes back to the character after the last space and lays it out again.
    int32_t lineStart = 0;
    int32_t lastBreak = -1;
    float widthAtBreak = 0.0f;
    float pen = 0.0f;
    for (int32_t i = 0; i < n;)
    {
        const uint16_t c = text.text[i];
        if (c == '\n')
        {
            // The newline belongs to the line it ends: its cursor sits at that line's end and it
            // takes no width.
            cursorPositions[i].x = pen;
            advances[i] = 0.0f;
            lineStarts.push_back(lineStart);
            lineWidths.push_back(pen);
            lineStart = i + 1;
            lastBreak = -1;
            pen = 0.0f;
            ++i;
            continue;
        }
        float advance = ScaledAdvance(*font, c, pixelSize, scale);
        // The first character of a line has no left neighbour on that line, so it gets no kerning.
        if (i > lineStart)
            advance += ScaledKerning(*font, text.text[i - 1], c, pixelSize, scale);
        // Spaces may overhang, and a word with no break before it on its line runs past the width.
        // With width 50, advances of 10 and no kerning, "aaa bbb" overflows at the second b (50 +
        // 10), returns to index 4 and closes a line of width 30. Clearing lastBreak keeps the same
        // break from being taken twice.
        if (settings.wrapWidth > 0.0f && c != ' ' && pen + advance > settings.wrapWidth && lastBreak > lineStart)
        {
            lineStarts.push_back(lineStart);
            lineWidths.push_back(widthAtBreak);
            lineStart = i = lastBreak;
            lastBreak = -1;
            pen = 0.0f;
            continue;
        }
        cursorPositions[i].x = pen;
        advances[i] = advance;
        if (c == ' ')
        {
            // Taken before the space is added, so a wrapped line's width leaves that space out.
            widthAtBreak = pen;
            lastBreak = i + 1;
        }
        pen += advance;
        ++i;
    }
    // The last line is added unconditionally: an empty text has one line, and a text ending in a
    // newline has an empty last one.
    lineStarts.push_back(lineStart);
    lineWidths.push_back(pen);
    cursorPositions[n].x = pen;

    // Place the lines: each hangs from the anchor by its own width; y is the top of the line.
    const float factor = HorizontalFactor(anchor);
    const size_t lineCount = lineStarts.size();
    for (size_t l = 0; l < lineCount; ++l)
    {
        const int32_t begin = lineStarts[l];
        // The last line runs to n + 1 so that the final cursor position is shifted as well.
        const int32_t end = l + 1 < lineCount ? lineStarts[l + 1] : n + 1;
        // A centred line of width 30 starts at -15.
        const float offset = -factor * lineWidths[l];
        const float top = static_cast<float>(l) * lineHeight;
        width = std::max(width, lineWidths[l]);
        for (int32_t i = begin; i < end; ++i)
        {
            cursorPositions[i].x += offset;
            cursorPositions[i].y = top;
            // Spaces and control characters get a cursor position but no quad; testing i == n
            // first avoids reading past the text.
            if (i == n || text.text[i] <= ' ')
                continue;
            const float x0 = cursorPositions[i].x;
            const float x1 = x0 + advances[i];
            const float y1 = top + lineHeight;
            // Clockwise from the top left, the quad spans the advance and the full line height,
            // not the glyph's shape; its texture coordinates are all 0.
            const Vector3f corners[4] = {Vector3f(x0, top, 0.0f), Vector3f(x1, top, 0.0f), Vector3f(x1, y1, 0.0f),
                                         Vector3f(x0, y1, 0.0f)};
            for (const Vector3f& corner : corners)
                vertices.push_back(TextVertex{corner, settings.color, Vector2f(0.0f, 0.0f)});
        }
    }
    height = static_cast<float>(lineCount) * lineHeight;
}

// The x matches the shift Populate gave each line, and the y places the whole block. In a
// rectangle at (0, 0) of 100 by 50, a text of height 20 with anchor 4 goes to (50, 15). A block
// taller than the rectangle starts above it when centred or at the bottom.
Vector2f TextAnchorPoint(const TextGenerator& generator, const Rectf& rect)
{
    const float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    const float th = generator.height;
    switch (generator.anchor)
    {
    case 0:
        return Vector2f(x, y);
    case 1:
        return Vector2f(x + w / 2.0f, y);
    case 2:
        return Vector2f(x + w, y);
    case 3:
        return Vector2f(x, y + (h - th) / 2.0f);
    case 4:
        return Vector2f(x + w / 2.0f, y + (h - th) / 2.0f);
    case 5:
        return Vector2f(x + w, y + (h - th) / 2.0f);
    case 6:
        return Vector2f(x, y + h - th);
    case 7:
        return Vector2f((2.0f * x + w) / 2.0f, y + h - th);
    case 8:
        return Vector2f(x + w, y + h - th);
    default:
        // An anchor outside 0 to 8 ignores the rectangle's position.
        return Vector2f(0.0f, 0.0f);
    }
}
} // namespace TextRendering
