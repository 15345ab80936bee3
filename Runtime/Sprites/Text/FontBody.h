#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Sprites/Text/FontFaceCache.h"
#include "Runtime/Sprites/Text/FontPacking.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>
#include <utility>

namespace TextRendering
{
class Font;

// One glyph at one size, style and scale.
struct CharacterInfo
{
    DECLARE_SERIALIZE_TYPE("CharacterInfo")
    static constexpr uint64_t kMinStreamedSize = 44;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The character code after mapping; -1 as stored means the position in the table.
    int32_t index = -1;
    // In 0..1; dynamic glyphs have a negative height.
    Rectf uv = Rectf(0, 0, 0, 0);
    // Relative to the pen on the base line: left bearing, top, width and a negative height.
    Rectf vert = Rectf(0, 0, 0, 0);
    // Pen advance in pixel units, before tracking.
    float advance = 0;
    int32_t size = 0;
    int32_t style = 0;
    float scale = 1;
    int32_t lastUsedFrame = 0;
    // Stored transposed in the texture.
    bool flipped = false;
};

// The glyph index's order by (index, size, style, scale); lookups need all four equal. Inline: every
// glyph lookup of a layout runs them.
inline bool GlyphKeyLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.style != b.style)
        return a.style < b.style;
    return a.scale < b.scale;
}
inline bool SameGlyphKey(const CharacterInfo& a, const CharacterInfo& b)
{
    return a.index == b.index && a.size == b.size && a.style == b.style && a.scale == b.scale;
}
// The order as a function object, so that searches and sorts inline it.
struct GlyphKeyOrder
{
    bool operator()(const CharacterInfo& a, const CharacterInfo& b) const { return GlyphKeyLess(a, b); }
};

// Kerning between two character codes, as stored: ((first, second), amount).
typedef std::pair<std::pair<uint16_t, uint16_t>, float> KerningEntry;

// Style bits of a glyph request.
enum FontStyleBits : int32_t
{
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
};

// What a static font dropped of a request, as bits of the caller's flag word.
enum FontOverrideBits : uint32_t
{
    kFontOverrideSize = 1,
    kFontOverrideStyle = 2,
};

// A font's glyph tables and face data, apart from the object so that includers of the font need none
// of it.
struct FontBody
{
    FontBody(MemLabelIdentifier label, Font* font);

    // Sorted by first, then second.
    dynamic_array<KerningEntry> m_KerningValues;
    float m_Tracking = 1;
    // Pixels kept free right of and below each glyph of a dynamic texture.
    int32_t m_CharacterSpacing = 0;
    // Pixels baked around each glyph of a dynamic texture.
    int32_t m_CharacterPadding = 1;
    int32_t m_AsciiStartOffset = 0;
    // 0 none, 1 upper case, 2 lower case, -2 a dynamic font.
    int32_t m_ConvertCase = 0;
    // Negative only between reading a grid font and its post-load conversion.
    float m_PixelScale = 0.1f;
    dynamic_array<CharacterInfo> m_CharacterRects;
    // Not stored: sorted by (index, size, style, scale) and unique by it.
    dynamic_array<CharacterInfo> m_GlyphIndex;
    Font* owner;
    dynamic_array<char> m_FontData;
    dynamic_array<core::string> m_FontNames;
    dynamic_array<PPtr<Font>> m_FallbackFonts;
    FontPacking m_Packing;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0;
    float m_Descent = 0;
    // 0..3: how glyphs are hinted when rendered.
    int32_t m_FontRenderingMode = 0;
    FontFaceCache m_FaceCache;
};

constexpr int32_t kDynamicFontConvertCase = -2;
// Larger requests are served at this size.
constexpr int32_t kMaxFontSize = 500;
} // namespace TextRendering
