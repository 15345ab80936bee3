#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Sprites/Text/RichTextSpan.h"

#include <cmath>
#include <cstdint>

namespace TextRendering
{
class Font;

// One corner of a glyph quad; y grows downwards from the first line's top.
struct UIVertex
{
    Vector3f position;
    ColorRGBA8 color;
    Vector2f uv;
};

struct UILineInfo
{
    int32_t startCharIdx;
    // Line spacing at the line's size, truncated.
    int32_t height;
    float topY;
    float leading;
};

struct TextLayoutSettings
{
    ColorRGBA8 color = ColorRGBA8(255, 255, 255, 255);
    // 0: the font's size.
    int32_t size = 0;
    // 0: no wrapping.
    float wrapWidth = 0;
    bool richText = false;
    int32_t style = 0;
    float lineSpacing = 1;
    float pixelsPerPoint = 1;
    // In widths of a space.
    float tabSize = 4;
    // 0 left, 1 centre, 2 right.
    int32_t alignment = 0;
    bool pixelCorrect = false;
};

// Lays a UTF-16 text out into glyph quads, one slot of four vertices per character (tags and control
// characters get empty ones), triangle lists per material, the caret before every character and the
// line records. Lines are placed around x = 0 by their alignment.
class TextLayout
{
public:
    static constexpr int32_t kMaxMaterials = 8;
    static constexpr int32_t kMaxCharacters = 16382;

    TextLayout(Font& font, const uint16_t* text, int32_t length, const TextLayoutSettings& settings);
    // Spans, glyphs made available, tab width and the character count.
    void Prepare();
    void Run();
    Rectf Bounds() const;

    int32_t GetCharacterCount() const { return m_Count; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    const dynamic_array<UIVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<uint16_t>& GetIndices(int32_t material) const { return m_Indices[material]; }
    // One per character and one for the end.
    const dynamic_array<Vector2f>& GetCarets() const { return m_Carets; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    const dynamic_array<RichTextSpan>& GetSpans() const { return m_Spans; }

private:
    struct Format
    {
        int32_t style;
        ColorRGBA8 color;
        int32_t size;
        int32_t material;
    };

    // To whole pixels when pixel correct; run for every edge, advance and caret, so kept inline and free
    // of the division at one pixel per point.
    float Round(float value) const
    {
        if (!m_Settings.pixelCorrect)
            return value;
        if (m_UnitPixels)
            return std::floor(value + 0.5f);
        const float ppp = m_Settings.pixelsPerPoint;
        return std::floor(value * ppp + 0.5f) / ppp;
    }
    float ScaledMetric(float metric, int32_t size) const;
    // A glyph's quad relative to the pen, rounded as placed, its corners' UVs and its advance; zero
    // quad and advance for a glyph the font lacks.
    struct PlacedGlyph
    {
        float left, top, right, bottom, advance;
        Vector2f uvs[4];
    };
    PlacedGlyph PlaceGlyph(uint16_t code, int32_t size, int32_t style) const;
    // Codes below kCachedCodes are placed once per size and style of a layout.
    const PlacedGlyph& Glyph(uint16_t code, int32_t size, int32_t style);
    void ApplySpans();
    void AddCharacter(uint16_t code);
    // The characters after m_Index up to end that AddCharacter would place in one format without
    // kerning, in one loop; stops at anything else.
    void RunPlainGlyphs(int32_t end);
    void AddSpace();
    void Tab();
    void NewLine();
    void AddQuad(const RichTextSpan& span);
    void MarkWordStart();
    void WrapAtWordStart();
    void AlignLine(int32_t from, int32_t to, int32_t shiftFrom, int32_t shiftLast);
    float FinishLine(int32_t from, int32_t end);
    void Degenerate(int32_t index, float x, float y);
    void SetQuad(int32_t index, float left, float top, float right, float bottom, const Vector2f (&uvs)[4],
                 ColorRGBA8 color);
    void Shift(int32_t from, int32_t last, float dx, float dy);
    // Six indices of the character's quad onto the material's list.
    void AddIndices(int32_t index, int32_t material);

    Font& m_Font;
    const uint16_t* m_Text;
    int32_t m_Length;
    TextLayoutSettings m_Settings;
    int32_t m_EffectiveSize = 0;
    int32_t m_Count = 0;
    int32_t m_MaterialCount = 1;
    float m_TabWidth = 4;
    bool m_UnitPixels = true;
    // The font's advance factor and, without baked padding, the half texel its quads take in.
    float m_Tracking = 1;
    bool m_PadTexels = false;
    float m_TexelX = 0;
    float m_TexelY = 0;
    // The last caret's top, its size and pen height.
    int32_t m_CaretSize = -1;
    float m_CaretPenY = 0;
    float m_CaretTop = 0;
    static constexpr int32_t kCachedCodes = 128;
    int32_t m_CachedSize = -1;
    int32_t m_CachedStyle = -1;
    uint8_t m_CachedCodes[kCachedCodes] = {};
    PlacedGlyph m_CachedGlyphs[kCachedCodes];
    PlacedGlyph m_Uncached;

    dynamic_array<RichTextSpan> m_Spans;
    int32_t m_NextSpan = 0;
    dynamic_array<Format> m_Formats;
    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<uint16_t> m_Indices[kMaxMaterials];
    dynamic_array<Vector2f> m_Carets;
    dynamic_array<float> m_Advances;
    dynamic_array<int32_t> m_Sizes;
    dynamic_array<UILineInfo> m_Lines;

    int32_t m_Index = 0;
    int32_t m_PreviousCode = -1;
    int32_t m_WordMark = 0;
    float m_MarkPenX = 0;
    int32_t m_WordEnd = -1;
    int32_t m_LineStart = 0;
    int32_t m_PendingSpaces = 0;
    float m_MinY = 0;
    float m_MaxY = 0;
    float m_PreviousDescent = 0;
    float m_LineWidth = 0;
    float m_WordWidth = 0;
    float m_MaxLineWidth = 0;
    Vector3f m_Pen = Vector3f(0, 0, 0);
};
} // namespace TextRendering
