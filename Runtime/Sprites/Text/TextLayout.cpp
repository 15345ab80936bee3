/*
 * Turns a UTF-16 text into four vertices per character, index lists per material, carets and line
 * records by walking it once with a pen. Prepare parses the spans, requests glyphs and sizes the
 * arrays, so it must come before Run; Bounds has its values only after Run. Characters are first
 * placed at the previous line's baseline (0 for the first line). When a line ends, at a newline or
 * by wrapping, its slots are shifted sideways for alignment and down by the line's offset. The
 * steps of Run share m_Index, which spans move past their tags.
 */
#include "Runtime/Sprites/Text/TextLayout.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/RichTextParser.h"
#include "Runtime/Textures/Base/Texture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace TextRendering
{
namespace
{
constexpr uint16_t kTab = 9;
constexpr uint16_t kNewLine = 10;
constexpr uint16_t kSpace = 32;
} // namespace

// Keeps the text pointer and the font reference without copying, so both must outlive the layout.
// A negative length counts as 0.
TextLayout::TextLayout(Font& font, const uint16_t* text, int32_t length, const TextLayoutSettings& settings)
    : m_Font(font), m_Text(text), m_Length(std::max(length, 0)), m_Settings(settings), m_Spans(kMemTempAlloc),
      m_Formats(kMemTempAlloc), m_Vertices(kMemTempAlloc), m_Carets(kMemTempAlloc), m_Advances(kMemTempAlloc),
      m_Sizes(kMemTempAlloc), m_Lines(kMemTempAlloc)
{
    for (dynamic_array<uint16_t>& indices : m_Indices)
        indices = dynamic_array<uint16_t>(kMemTempAlloc);
    if (m_Settings.pixelsPerPoint <= 0)
        m_Settings.pixelsPerPoint = 1;
    m_UnitPixels = m_Settings.pixelsPerPoint == 1;
    const int32_t size = m_Settings.size != 0 ? m_Settings.size : font.GetFontSize();
    m_EffectiveSize = int32_t(std::floor(float(size) + 0.5f));
}

// Converts a metric given at the font's own size: 15 at font size 16 becomes 30 at size 32, as
// long as kMaxFontSize is not reached. If either size is 0 the metric comes back unscaled.
float TextLayout::ScaledMetric(float metric, int32_t size) const
{
    const int32_t fontSize = m_Font.GetFontSize();
    if (size != 0 && fontSize != 0)
        return metric * float(std::min(size, kMaxFontSize)) / float(fontSize);
    return metric;
}

// Builds a glyph's corners relative to the pen. The font's rectangle has y upwards and the layout
// has it downwards, hence the negations: y 10 with height -12 gives top -10 and bottom 2.
TextLayout::PlacedGlyph TextLayout::PlaceGlyph(uint16_t code, int32_t size, int32_t style) const
{
    const float ppp = m_Settings.pixelsPerPoint;
    const CharacterInfo* glyph = m_Font.FindGlyph(code, size, style, nullptr, ppp);
    Rectf uv(0, 0, 0, 0), vert(0, 0, 0, 0);
    bool flipped = false;
    PlacedGlyph placed;
    placed.advance = 0;
    if (glyph != nullptr)
    {
        uv = glyph->uv;
        vert = glyph->vert;
        flipped = glyph->flipped;
        placed.advance = Round(glyph->advance * m_Tracking);
    }
    if (vert.width == 0)
    {
        vert.width = placed.advance;
        vert.height = 0;
    }
    placed.left = Round(vert.x);
    placed.right = Round(vert.x + vert.width);
    placed.top = Round(-vert.y);
    placed.bottom = Round(-(vert.y + vert.height));
    if (m_PadTexels)
    {
        // Without baked padding the quad takes in the texels' edges.
        const float half = 0.5f / ppp;
        placed.left -= half;
        placed.right += half;
        placed.top -= half;
        placed.bottom += half;
        // UV sizes can be negative, and the sign makes the rectangle grow outwards either way:
        // with a half texel of 0.01, x 0.5 and width -0.2 become 0.51 and -0.22.
        const float signX = uv.width < 0 ? -1.0f : 1.0f, signY = uv.height < 0 ? -1.0f : 1.0f;
        uv.x -= signX * m_TexelX;
        uv.width += 2 * signX * m_TexelX;
        uv.y -= signY * m_TexelY;
        uv.height += 2 * signY * m_TexelY;
    }
    placed.uvs[0] = Vector2f(uv.x, uv.y + uv.height);
    placed.uvs[1] = Vector2f(uv.x + uv.width, uv.y + uv.height);
    placed.uvs[2] = Vector2f(uv.x + uv.width, uv.y);
    placed.uvs[3] = Vector2f(uv.x, uv.y);
    if (flipped)
        std::swap(placed.uvs[0], placed.uvs[2]);
    return placed;
}

// The returned reference is short-lived: the next uncached code overwrites m_Uncached, and entries
// are refilled after a change of size or style. Codes from kCachedCodes up leave the cache's size
// and style as they were, which RunPlainGlyphs has to check for.
const TextLayout::PlacedGlyph& TextLayout::Glyph(uint16_t code, int32_t size, int32_t style)
{
    if (code >= kCachedCodes)
    {
        m_Uncached = PlaceGlyph(code, size, style);
        return m_Uncached;
    }
    if (size != m_CachedSize || style != m_CachedStyle)
    {
        std::memset(m_CachedCodes, 0, sizeof(m_CachedCodes));
        m_CachedSize = size;
        m_CachedStyle = style;
    }
    if (m_CachedCodes[code] == 0)
    {
        m_CachedGlyphs[code] = PlaceGlyph(code, size, style);
        m_CachedCodes[code] = 1;
    }
    return m_CachedGlyphs[code];
}

void TextLayout::Prepare()
{
    if (m_Settings.richText)
        ParseRichText(m_Text, m_Length, m_Spans);
    for (RichTextSpan& span : m_Spans)
    {
        // Sizes are settled before EnsureGlyphs is given the spans, so the glyphs are requested at
        // the size they are later placed at.
        if ((span.flags & kSpanSize) != 0 && span.size == 0)
            span.size = m_EffectiveSize;
        if ((span.flags & (kSpanMaterial | kSpanQuad)) == 0)
            continue;
        if (span.material >= kMaxMaterials || span.material < 0)
        {
            // A quad's closing partner carries the same material: the refusal is said once.
            if ((span.flags & kSpanClosing) == 0)
                LogReport(kLogModeWarning, m_Font.GetInstanceID(), "Only %d materials are allowed per TextMesh.",
                          int(kMaxMaterials));
            span.material = 0;
        }
        m_MaterialCount = std::max(m_MaterialCount, span.material + 1);
    }

    const float ppp = m_Settings.pixelsPerPoint;
    const uint16_t space = kSpace;
    m_Font.EnsureGlyphs(&space, 1, m_EffectiveSize, m_Settings.style, nullptr, 0, ppp);
    m_Font.EnsureGlyphs(m_Text, m_Length, m_EffectiveSize, m_Settings.style, m_Spans.data(),
                        int32_t(m_Spans.size()), ppp);

    const FontBody& body = m_Font.GetBody();
    m_Tracking = body.m_Tracking;
    // The texture is read only after the glyph requests, so the half texels come from its size as
    // those requests left it.
    if (body.m_CharacterPadding == 0)
        if (const Texture* texture =
                static_cast<const Texture*>(Object::IDToPointer(m_Font.ResolveTexture())))
        {
            m_PadTexels = true;
            m_TexelX = texture->GetDataWidth() > 0 ? 0.5f / float(texture->GetDataWidth()) : 0;
            m_TexelY = texture->GetDataHeight() > 0 ? 0.5f / float(texture->GetDataHeight()) : 0;
        }

    const float spaceAdvance = m_Font.GlyphAdvance(kSpace, m_EffectiveSize, m_Settings.style, nullptr, ppp);
    // The tab width is cut to a whole number: 4 spaces of 4.6 make 18, not 18.4. Tab divides by
    // it, so 0 or less is replaced by 4.
    m_TabWidth = spaceAdvance != 0 ? float(int32_t(m_Settings.tabSize * spaceAdvance)) : 4;
    if (m_TabWidth <= 0)
        m_TabWidth = 4;

    m_Count = m_Length;
    // Indices have 16 bits, and the end slot needs four vertices too. 16382 characters use 4 *
    // 16382 + 4 = 65532 vertices and pass; 16383 would need 65536, so such a text is cut to 16382.
    if (int64_t(4) * m_Count + 4 > 65535)
    {
        LogReport(kLogModeError, m_Font.GetInstanceID(),
                  "String too long for TextMeshGenerator. Cutting off characters.");
        m_Count = kMaxCharacters;
    }
    // The slot past the last character belongs to the newline that Run adds; its caret is the
    // position after the text.
    m_Vertices.resize_initialized(size_t(4) * size_t(m_Count + 1), UIVertex());
    m_Carets.resize_initialized(size_t(m_Count + 1), Vector2f(0, 0));
    m_Advances.resize_initialized(size_t(m_Count + 1), 0.0f);
    m_Sizes.resize_initialized(size_t(m_Count + 1), 0);
    // Room for every character's quad in the first list; other materials grow as they need.
    m_Indices[0].reserve(size_t(6) * size_t(m_Count));
    m_Pen = Vector3f(0, 0, 0);
    m_MinY = FLT_MAX;
    m_MaxY = 0;
    m_Formats.clear();
    // The base format is never popped by ApplySpans, so m_Formats.back() stays valid all through
    // Run.
    m_Formats.push_back(Format{m_Settings.style, m_Settings.color, m_EffectiveSize, 0});
}

// The loop goes one step past the text and treats that step as a newline, so the last line is
// aligned and measured like the others and an empty text still gets one line.
void TextLayout::Run()
{
    for (m_Index = 0; m_Index <= m_Count; ++m_Index)
    {
        ApplySpans();
        if (m_Index > m_Count)
            break;
        const uint16_t unit = m_Index < m_Count ? m_Text[m_Index] : kNewLine;
        const int32_t size = m_Formats.back().size;
        m_Sizes[m_Index] = size;
        // The caret's top moves only with the line and the size.
        if (size != m_CaretSize || m_Pen.y != m_CaretPenY)
        {
            m_CaretSize = size;
            m_CaretPenY = m_Pen.y;
            m_CaretTop = Round(m_Pen.y - ScaledMetric(m_Font.GetBody().m_Ascent, size));
        }
        m_Carets[m_Index] = Vector2f(Round(m_Pen.x), m_CaretTop);
        if (unit == kTab)
            Tab();
        else if (unit == kSpace)
            AddSpace();
        else if (unit == kNewLine)
            NewLine();
        else
        {
            AddCharacter(unit);
            // ApplySpans has used up the spans starting at or before m_Index, so the next one
            // bounds the stretch that shares a single format.
            const int32_t spanStart =
                m_NextSpan < int32_t(m_Spans.size()) ? m_Spans[m_NextSpan].start : m_Count;
            RunPlainGlyphs(std::min(spanStart, m_Count));
        }
    }
}

// Repeats the work of Run, AddCharacter, SetQuad and AddIndices in one loop that advances m_Index
// itself; Run then goes on behind the last character taken. A change to the placing of characters
// has to be made in both paths, or they would lay out the same text differently.
void TextLayout::RunPlainGlyphs(int32_t end)
{
    if (!m_Font.GetBody().m_KerningValues.empty())
        return;
    const Format& top = m_Formats.back();
    const int32_t size = top.size;
    const ColorRGBA8 color = top.color;
    // If the character before was not a cached code, the cache may still hold another format's
    // glyphs.
    if (size != m_CachedSize || top.style != m_CachedStyle)
        return;
    dynamic_array<uint16_t>& indices = m_Indices[std::clamp(top.material, 0, kMaxMaterials - 1)];
    const float wrapWidth = m_Settings.wrapWidth;
    while (m_Index + 1 < end)
    {
        const int32_t i = m_Index + 1;
        const uint16_t code = m_Text[i];
        if (code >= kCachedCodes || code == kTab || code == kSpace || code == kNewLine)
            return;
        if (m_CachedCodes[code] == 0)
        {
            m_CachedGlyphs[code] = PlaceGlyph(code, size, top.style);
            m_CachedCodes[code] = 1;
        }
        m_Index = i;
        m_Sizes[i] = size;
        if (size != m_CaretSize || m_Pen.y != m_CaretPenY)
        {
            m_CaretSize = size;
            m_CaretPenY = m_Pen.y;
            m_CaretTop = Round(m_Pen.y - ScaledMetric(m_Font.GetBody().m_Ascent, size));
        }
        m_Carets[i] = Vector2f(Round(m_Pen.x), m_CaretTop);

        const PlacedGlyph& glyph = m_CachedGlyphs[code];
        const float advance = glyph.advance;
        m_Advances[i] = advance;
        const float x = m_Pen.x, y = m_Pen.y, z = m_Pen.z;
        UIVertex* quad = m_Vertices.data() + size_t(i) * 4;
        quad[0] = UIVertex{Vector3f(x + glyph.left, y + glyph.top, z), color, glyph.uvs[0]};
        quad[1] = UIVertex{Vector3f(x + glyph.right, y + glyph.top, z), color, glyph.uvs[1]};
        quad[2] = UIVertex{Vector3f(x + glyph.right, y + glyph.bottom, z), color, glyph.uvs[2]};
        quad[3] = UIVertex{Vector3f(x + glyph.left, y + glyph.bottom, z), color, glyph.uvs[3]};
        const uint16_t base = uint16_t(4 * i);
        const size_t at = indices.size();
        indices.resize_uninitialized(at + 6);
        uint16_t* out = indices.data() + at;
        out[0] = uint16_t(base + 1);
        out[1] = uint16_t(base + 2);
        out[2] = base;
        out[3] = uint16_t(base + 2);
        out[4] = uint16_t(base + 3);
        out[5] = base;

        // No spaces inside a run, so no word starts here: the run's first character marked it.
        if (wrapWidth > 0 && m_Pen.x + advance > wrapWidth)
            WrapAtWordStart();
        // A wrap may just have moved the pen to the new line, so the advance is added only now.
        m_Pen.x += advance;
        m_LineWidth += advance;
        m_WordWidth += advance;
        m_PreviousCode = code;
    }
}

// Handles the tags at the current index and moves m_Index behind them; the loop also takes tags
// that follow each other directly. An opening span pushes a changed copy of the current format, so
// the closing one restores the old format by popping.
void TextLayout::ApplySpans()
{
    while (m_NextSpan < int32_t(m_Spans.size()) && m_Spans[m_NextSpan].start <= m_Index && m_Index <= m_Count)
    {
        const RichTextSpan& span = m_Spans[m_NextSpan++];
        if ((span.flags & kSpanClosing) != 0)
        {
            if (m_Formats.size() > 1)
                m_Formats.pop_back();
        }
        else
        {
            Format format = m_Formats.back();
            format.style |= int32_t(span.flags & (kSpanBold | kSpanItalic));
            if ((span.flags & kSpanColor) != 0)
                format.color = span.color;
            if ((span.flags & kSpanSize) != 0)
                format.size = span.size;
            if ((span.flags & kSpanMaterial) != 0)
                format.material = span.material;
            m_Formats.push_back(format);
        }
        int32_t first = span.start;
        if ((span.flags & (kSpanQuad | kSpanClosing)) == kSpanQuad && span.length > 0 && first < m_Count)
            AddQuad(span), ++first;
        const int32_t end = std::min(span.start + span.length, m_Count);
        // Tag characters keep their slots so that text indices remain caret indices. Size 0 and
        // advance 0 keep them from adding to the line's height or width.
        for (int32_t i = first; i < end; ++i)
        {
            Degenerate(i, m_Pen.x, m_Pen.y);
            m_Carets[i] = Vector2f(m_Pen.x, m_Pen.y);
            m_Advances[i] = 0;
            m_Sizes[i] = 0;
        }
        m_Index = std::max(m_Index, span.start + span.length);
    }
}

// Places an inline quad on the baseline, as high as the current size, with the width that keeps
// its rectangle's ratio: height 20 and a quad of 2 by 1 give 40. For size 0 the font size and then
// the ascent stand in; a quad height of 0 gives width 0.
void TextLayout::AddQuad(const RichTextSpan& span)
{
    const Format& top = m_Formats.back();
    float height = std::floor(float(top.size) + 0.5f);
    if (height == 0)
        height = float(m_Font.GetFontSize());
    if (height == 0)
        height = m_Font.GetBody().m_Ascent;
    const float width = span.quad.height != 0 ? std::floor(height * span.quad.width / span.quad.height + 0.5f) : 0;
    const int32_t i = span.start;
    const Rectf& q = span.quad;
    const Vector2f uvs[4] = {Vector2f(q.x, q.y + q.height), Vector2f(q.x + q.width, q.y + q.height),
                             Vector2f(q.x + q.width, q.y), Vector2f(q.x, q.y)};
    SetQuad(i, 0, -height, width, 0, uvs, top.color);
    AddIndices(i, top.material);
    m_Carets[i] = Vector2f(m_Pen.x, m_Pen.y);
    m_Advances[i] = width;
    m_Sizes[i] = int32_t(height);
    // MarkWordStart and WrapAtWordStart work on m_Index, so it points at the quad's slot during
    // both calls.
    const int32_t saved = m_Index;
    m_Index = i;
    MarkWordStart();
    if (m_Settings.wrapWidth > 0 && m_Pen.x + width > m_Settings.wrapWidth)
        WrapAtWordStart();
    m_Index = saved;
    m_Pen.x += width;
    m_LineWidth += width;
    m_WordWidth += width;
    m_PreviousCode = 0;
}

// The first visible item after spaces or tabs starts a word, and its index and pen x are kept as
// the place to break. Later characters of the word find no pending spaces and leave the mark
// alone.
void TextLayout::MarkWordStart()
{
    if (m_PendingSpaces <= 0)
        return;
    m_PendingSpaces = 0;
    m_WordMark = m_Index;
    m_MarkPenX = m_Pen.x;
}

// The order matters: kerning moves the pen before the quad is placed and the word marked, and the
// quad exists before a wrap, which shifts this slot too. The advance comes last, so that it counts
// from the new line after a wrap.
void TextLayout::AddCharacter(uint16_t code)
{
    const Format& top = m_Formats.back();
    const PlacedGlyph& glyph = Glyph(code, top.size, top.style);
    const float advance = glyph.advance;
    m_Advances[m_Index] = advance;

    const FontBody& body = m_Font.GetBody();
    float kerning = 0;
    if (!body.m_KerningValues.empty() && m_PreviousCode >= 0 &&
        m_Font.LookupKerning(uint16_t(m_PreviousCode), code, kerning))
    {
        const int32_t fontSize = m_Font.GetFontSize();
        if (m_EffectiveSize != 0 && top.size != 0 && fontSize != 0)
            kerning *= float(top.size) / float(fontSize);
        kerning = Round(kerning);
        m_Pen.x += kerning;
        m_LineWidth += kerning;
        m_WordWidth += kerning;
    }

    SetQuad(m_Index, glyph.left, glyph.top, glyph.right, glyph.bottom, glyph.uvs, top.color);
    AddIndices(m_Index, top.material);

    MarkWordStart();
    if (m_Settings.wrapWidth > 0 && m_Pen.x + advance > m_Settings.wrapWidth)
        WrapAtWordStart();
    m_Pen.x += advance;
    m_LineWidth += advance;
    m_WordWidth += advance;
    m_PreviousCode = code;
}

// A space may run past the wrap width; the next visible character decides on the break. The first
// of several spaces records the character before it, so a wrapped line is aligned without its
// trailing spaces: with spaces at 2 and 3, the word end is 1 and the next mark 4.
void TextLayout::AddSpace()
{
    const Format& top = m_Formats.back();
    const float advance = Glyph(kSpace, top.size, top.style).advance;
    m_Advances[m_Index] = advance;
    const Vector2f none[4] = {};
    SetQuad(m_Index, 0, 0, advance, 0, none, top.color);
    if (m_PendingSpaces++ == 0)
        m_WordEnd = m_Index - 1;
    m_LineWidth += advance;
    m_WordWidth = 0;
    m_Pen.x += advance;
}

void TextLayout::Tab()
{
    if (m_PendingSpaces++ == 0)
        m_WordEnd = m_Index - 1;
    // The next multiple of the tab width, a full step on if the pen already stands on one: with
    // width 16, both x 20 and x 16 go to 32.
    const float stop = Round(m_TabWidth * (std::floor(m_Pen.x / m_TabWidth) + 1));
    m_Advances[m_Index] = stop - m_Pen.x;
    Degenerate(m_Index, m_Pen.x, m_Pen.y);
    m_Pen.x = stop;
    m_LineWidth = stop;
    m_WordWidth = 0;
    if (m_Settings.wrapWidth > 0 && m_Settings.wrapWidth < stop)
        WrapAtWordStart();
}

// Alignment measures up to the last character but also shifts the newline's slot, so its caret
// stays with the line. FinishLine includes that slot too, which gives an empty line the height of
// the current size.
void TextLayout::NewLine()
{
    Degenerate(m_Index, m_Pen.x, m_Pen.y);
    m_Advances[m_Index] = 0;
    AlignLine(m_LineStart, m_Index - 1, m_LineStart, m_Index);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    FinishLine(m_LineStart, m_Index + 1);
    m_Pen.x = 0;
    m_LineWidth = 0;
    m_WordWidth = 0;
    m_PendingSpaces = 0;
    m_LineStart = m_Index + 1;
    m_WordMark = m_Index + 1;
    m_MarkPenX = 0;
    m_WordEnd = m_Index;
}

// Ends the line before the marked word and carries the word over. With width 50 and characters 10
// wide, "abc defg" overflows at e (50 + 10 > 50): the mark is d at x 40, so d and e move left by
// 40 and the pen goes from 50 to 10 before e's advance is added.
void TextLayout::WrapAtWordStart()
{
    int32_t wordEnd = m_WordEnd;
    if (m_WordMark == m_LineStart)
    {
        // One word longer than the line: it breaks before the character that overflows.
        m_WordMark = m_Index;
        m_MarkPenX = m_Pen.x;
        m_WordWidth = 0;
        wordEnd = m_Index - 1;
    }
    // A tab can record a word end beyond the mark, so the smaller of the two keeps the measured
    // part on the line being closed.
    AlignLine(m_LineStart, std::min(wordEnd, m_WordMark - 1), m_LineStart, m_WordMark - 1);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_MarkPenX);
    const float offset = FinishLine(m_LineStart, m_WordMark);
    // The carried slots were placed at the old pen height, so they need the offset FinishLine has
    // just added to the pen.
    Shift(m_WordMark, m_Index, -m_MarkPenX, offset);
    m_Pen.x -= m_MarkPenX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_WordMark;
    m_MarkPenX = 0;
}

// Measures from..to but moves shiftFrom..shiftLast, which can include spaces or a newline left out
// of the width. A line from 0 to 30 moves by 0, -15 or -30 for left, centre or right, which puts
// its left edge, middle or right edge at x = 0.
void TextLayout::AlignLine(int32_t from, int32_t to, int32_t shiftFrom, int32_t shiftLast)
{
    if (to < from || from > m_Count)
        return;
    const float start = m_Carets[from].x;
    const float end = m_Carets[to].x + m_Advances[to];
    float shift = 0;
    if (m_Settings.alignment == 0)
        shift = -start;
    else if (m_Settings.alignment == 2)
        shift = -end;
    else if (m_Settings.alignment == 1)
        shift = Round(-(start + end) / 2);
    Shift(shiftFrom, shiftLast, shift, 0);
}

// The largest size on the line is known only now, so its slots move down here and the pen ends on
// its baseline. With ascent 12, descent -3 and spacing 18 the leading is 3: the first baseline is
// at 12 and, at a line spacing factor of 1, the next is 3 + 12 + 3 = 18 lower, at 30.
float TextLayout::FinishLine(int32_t from, int32_t end)
{
    end = std::min(end, m_Count + 1);
    int32_t largest = 0;
    for (int32_t i = from; i < end; ++i)
        largest = std::max(largest, m_Sizes[i]);
    const FontBody& body = m_Font.GetBody();
    const float ascent = Round(ScaledMetric(body.m_Ascent, largest));
    const float descent = Round(ScaledMetric(body.m_Descent, largest));
    const float lineSpacing = Round(ScaledMetric(m_Font.GetLineSpacing(), largest));
    const float leading = lineSpacing - (ascent - descent);
    const float offset =
        m_Lines.empty() ? ascent : Round(m_Settings.lineSpacing * (leading + ascent - m_PreviousDescent));
    Shift(from, end - 1, 0, offset);
    m_Pen.y += offset;
    m_MinY = std::min(m_MinY, m_Pen.y - ascent);
    m_MaxY = std::max(m_MaxY, m_Pen.y - descent);
    m_PreviousDescent = descent;
    m_Lines.push_back(UILineInfo{from, int32_t(lineSpacing), m_Pen.y - ascent, leading});
    return offset;
}

void TextLayout::Degenerate(int32_t index, float x, float y)
{
    const Vector3f position(x, y, m_Pen.z);
    const ColorRGBA8 color = m_Formats.back().color;
    UIVertex* quad = m_Vertices.data() + size_t(index) * 4;
    for (int32_t corner = 0; corner < 4; ++corner)
        quad[corner] = UIVertex{position, color, Vector2f(0, 0)};
}

void TextLayout::SetQuad(int32_t index, float left, float top, float right, float bottom, const Vector2f (&uvs)[4],
                         ColorRGBA8 color)
{
    // The pen read once: the vertex stores could otherwise alias it.
    const float x = m_Pen.x, y = m_Pen.y, z = m_Pen.z;
    UIVertex* quad = m_Vertices.data() + size_t(index) * 4;
    quad[0] = UIVertex{Vector3f(x + left, y + top, z), color, uvs[0]};
    quad[1] = UIVertex{Vector3f(x + right, y + top, z), color, uvs[1]};
    quad[2] = UIVertex{Vector3f(x + right, y + bottom, z), color, uvs[2]};
    quad[3] = UIVertex{Vector3f(x + left, y + bottom, z), color, uvs[3]};
}

// Moves quads and carets together so that they never drift apart. Both ends are inclusive, and the
// range is cut to the existing slots.
void TextLayout::Shift(int32_t from, int32_t last, float dx, float dy)
{
    // Left-aligned lines and the first line's own offset often move nothing.
    if (dx == 0 && dy == 0)
        return;
    last = std::min(last, m_Count);
    for (int32_t i = std::max(from, 0); i <= last; ++i)
    {
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            Vector3f& position = m_Vertices[size_t(i) * 4 + size_t(corner)].position;
            position.x += dx;
            position.y += dy;
        }
        m_Carets[i].x += dx;
        m_Carets[i].y += dy;
    }
}

// Quad 5 starts at vertex 20 and adds 21, 22, 20 and 22, 23, 20. The casts lose nothing because
// Prepare limits the character count.
void TextLayout::AddIndices(int32_t index, int32_t material)
{
    dynamic_array<uint16_t>& indices = m_Indices[std::clamp(material, 0, kMaxMaterials - 1)];
    const uint16_t base = uint16_t(4 * index);
    const size_t at = indices.size();
    indices.resize_uninitialized(at + 6);
    uint16_t* out = indices.data() + at;
    out[0] = uint16_t(base + 1);
    out[1] = uint16_t(base + 2);
    out[2] = base;
    out[3] = uint16_t(base + 2);
    out[4] = uint16_t(base + 3);
    out[5] = base;
}

// Puts the rectangle where AlignLine put the lines: a widest line of 40 spans 0 to 40, -20 to 20
// or -40 to 0. Top and bottom are rounded to whole units even without pixel correction.
Rectf TextLayout::Bounds() const
{
    const float width = m_MaxLineWidth;
    const float minY = m_MinY == FLT_MAX ? 0 : std::floor(m_MinY + 0.5f);
    const float maxY = std::floor(m_MaxY + 0.5f);
    const float height = maxY - minY;
    switch (m_Settings.alignment)
    {
    case 0:
        return Rectf(0, minY, width, height);
    case 1:
        return Rectf(-width / 2, minY, width, height);
    case 2:
        return Rectf(-width, minY, std::fabs(width), height);
    default:
        return Rectf(0, minY, 0, height);
    }
}
} // namespace TextRendering
