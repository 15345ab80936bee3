/*
 * Turns markup in a UTF-16 text into a flat list of spans, one per tag. ParseRichText scans for
 * '<', matches a name against the tag table, reads the value or a quad's attributes into the span
 * and jumps past the tag. Nests then checks the whole list with a stack, and one misplaced tag
 * discards every span. Text that matches no tag form is skipped without error.
 */
#include "Runtime/Sprites/Text/RichTextParser.h"

#include "Runtime/Core/Math/ColorUtility.h"

#include <cstdlib>

namespace TextRendering
{
namespace
{
// The order is shared with kTagNames and kTagFlags, which are indexed by these values; a new name
// needs an entry at the same place in both.
enum TagName
{
    kTagBold,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagNameCount,
};

const char* const kTagNames[kTagNameCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
// The last four names are quad attributes and have no flag of their own.
const uint32_t kTagFlags[kTagNameCount] = {kSpanBold, kSpanItalic, kSpanColor, kSpanSize, kSpanMaterial, kSpanQuad,
                                           0, 0, 0, 0};

uint8_t LowerLowByte(uint16_t unit)
{
    const uint8_t c = uint8_t(unit);
    return c >= 'A' && c <= 'Z' ? uint8_t(c + ('a' - 'A')) : c;
}

// Whether the name stands at position, case ignored; end is one past its last unit.
bool NameAt(const uint16_t* text, int32_t length, int32_t position, const char* name, int32_t& end)
{
    int32_t at = position;
    for (const char* c = name; *c != 0; ++c, ++at)
        if (at >= length || LowerLowByte(text[at]) != uint8_t(*c))
            return false;
    // Written on a full match alone; after a failure the caller's value is unchanged.
    end = at;
    return true;
}

// A value of at most 63 units as narrow text, a quoted one without its quotes.
void ValueText(const uint16_t* text, int32_t begin, int32_t end, char (&out)[64])
{
    // Needs more than two units, so "5" in quotes becomes 5 while an empty pair of quotes stays as
    // it is.
    if (end - begin > 2 && (text[begin] == '\'' || text[begin] == '"') && text[end - 1] == text[begin])
    {
        ++begin;
        --end;
    }
    // Stops at 63 to leave room for the terminating zero; longer values are cut.
    int32_t count = 0;
    for (int32_t i = begin; i < end && count < 63; ++i)
        out[count++] = char(uint8_t(text[i]));
    out[count] = 0;
}

// Numbers are read as far as they parse: "20px" gives 20 and a value without digits gives 0. Names
// without a case here, such as b and i, ignore their value.
void ApplyValue(RichTextSpan& span, int32_t name, const char* value)
{
    switch (name)
    {
    case kTagColor:
        // An unparsable colour leaves white.
        ParseColorString(value, span.color);
        break;
    case kTagSize:
        span.size = int32_t(std::strtol(value, nullptr, 10));
        break;
    case kTagMaterial:
        span.material = int32_t(std::strtol(value, nullptr, 10));
        break;
    case kTagX:
        span.quad.x = std::strtof(value, nullptr);
        break;
    case kTagY:
        span.quad.y = std::strtof(value, nullptr);
        break;
    case kTagWidth:
        span.quad.width = std::strtof(value, nullptr);
        break;
    case kTagHeight:
        span.quad.height = std::strtof(value, nullptr);
        break;
    default:
        break;
    }
}

// A quad's attributes from position up to its '>'; the position ends on the '>' or the text's end.
void ReadQuadAttributes(const uint16_t* text, int32_t length, int32_t& position, RichTextSpan& span)
{
    while (position < length && text[position] != '>')
    {
        int32_t name = 0, end = 0;
        for (; name < kTagNameCount; ++name)
            if (NameAt(text, length, position, kTagNames[name], end) && end < length && text[end] == '=')
                break;
        if (name == kTagNameCount)
        {
            // Steps over spaces and unknown text one unit at a time until a known name directly
            // followed by '=' begins.
            ++position;
            continue;
        }
        const int32_t begin = end + 1;
        int32_t stop = begin;
        // A value ends at the first space or '>', even inside quotes.
        while (stop < length && text[stop] != ' ' && text[stop] != '>')
            ++stop;
        char value[64];
        ValueText(text, begin, stop, value);
        ApplyValue(span, name, value);
        // The rectangle values need no flag since kSpanQuad covers them. A quad with size=20 and
        // x=0.5 ends up with 0x20 | 0x8 = 0x28.
        if (name == kTagColor || name == kTagSize || name == kTagMaterial)
            span.flags |= kTagFlags[name];
        position = stop;
    }
}

// Each closing tag must carry exactly the flags of the innermost open one, so b, i, /b, /i fails
// at /b. An explicit closing quad fails too, because the quad's own partner has already closed it.
bool Nests(const dynamic_array<RichTextSpan>& spans)
{
    dynamic_array<uint32_t> open(kMemTempAlloc);
    for (const RichTextSpan& span : spans)
    {
        if ((span.flags & kSpanClosing) == 0)
            open.push_back(span.flags);
        else if (open.empty() || open.back() != (span.flags & ~uint32_t(kSpanClosing)))
            return false;
        else
            open.pop_back();
    }
    return open.empty();
}
} // namespace

void ParseRichText(const uint16_t* text, int32_t length, dynamic_array<RichTextSpan>& spans)
{
    spans.clear();
    int32_t i = 0;
    while (i < length)
    {
        if (text[i] != '<' || i + 1 >= length)
        {
            ++i;
            continue;
        }
        const bool closing = text[i + 1] == '/';
        const int32_t nameStart = i + (closing ? 2 : 1);
        int32_t name = 0, end = 0;
        for (; name < kTagNameCount; ++name)
        {
            if (!NameAt(text, length, nameStart, kTagNames[name], end) || end >= length)
                continue;
            // The unit after the name must end it, which keeps "<bold>" from matching b. A closing
            // tag takes no value, and a space is accepted after quad alone, so "<b >" is plain
            // text.
            const uint16_t next = text[end];
            if ((next == '=' && !closing) || next == '>' || (next == ' ' && name == kTagQuad))
                break;
        }
        if (name == kTagNameCount)
        {
            // Moves one unit, not past the name, so that in "<<b>" the second '<' is still found.
            ++i;
            continue;
        }

        RichTextSpan span;
        span.start = i;
        // Names that are no style (x, y, width, height) keep the closing bit either way.
        span.flags = kTagFlags[name] | (closing || kTagFlags[name] == 0 ? uint32_t(kSpanClosing) : 0u);
        int32_t position = end;
        if (text[position] == '=')
        {
            int32_t stop = position + 1;
            // A value outside a quad's attribute list runs to the '>', spaces included.
            while (stop < length && text[stop] != '>')
                ++stop;
            char value[64];
            ValueText(text, position + 1, stop, value);
            ApplyValue(span, name, value);
            position = stop;
        }
        else if (name == kTagQuad && !closing)
            ReadQuadAttributes(text, length, position, span);
        // Up to and with the '>', or to the end of an unfinished tag.
        span.length = (position < length ? position + 1 : length) - i;
        // For "<size=20>" at index 3 the '>' is at 11, so the length is 11 + 1 - 3 = 9.
        spans.push_back(span);
        if (name == kTagQuad && !closing)
        {
            // The copy keeps every flag of the opening span, as Nests compares them all.
            RichTextSpan partner = span;
            partner.flags |= kSpanClosing;
            partner.length = 0;
            spans.push_back(partner);
        }
        // The length is at least 1, so the scan always advances, and a '<' inside a tag is not
        // looked at again.
        i += span.length;
    }
    if (!Nests(spans))
        spans.clear();
}
} // namespace TextRendering
