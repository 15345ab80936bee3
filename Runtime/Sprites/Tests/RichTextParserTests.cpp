#include "Runtime/Sprites/Text/RichTextParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TextRendering;

namespace
{
struct ExpectedSpan
{
    int32_t start, length;
    uint32_t flags;
};

dynamic_array<RichTextSpan> ParseMarkup(const std::u16string& text)
{
    dynamic_array<RichTextSpan> spans(kMemTempAlloc);
    ParseRichText(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), spans);
    return spans;
}

// Where tags are found and what they are; markup that does not nest is no markup at all.
TEST(RichTextParserTest, TagsNestOrTheTextIsLiteral)
{
    struct Case
    {
        const char16_t* text;
        std::vector<ExpectedSpan> spans;
    };
    const Case cases[] = {
        {u"a<b>x</b>c", {{1, 3, 0x1}, {5, 4, 0x8001}}},
        {u"<B>x</B>", {{0, 3, 0x1}, {4, 4, 0x8001}}},
        {u"<b>a<i>b</i></b>", {{0, 3, 0x1}, {4, 3, 0x2}, {8, 4, 0x8002}, {12, 4, 0x8001}}},
        {u"<size=20>s</size>", {{0, 9, 0x8}, {10, 7, 0x8008}}},
        {u"<material=2>m</material>", {{0, 12, 0x10}, {13, 11, 0x8010}}},
        // An opening tag without its closing one, a closing one alone, a mismatch: literal.
        {u"<b>x", {}},
        {u"x</b>", {}},
        {u"<i>a</b>", {}},
        {u"<b><i>a</b></i>", {}},
        // Names that are not tags, and a '<' at the end.
        {u"<bold>a</bold>", {}},
        {u"a < b", {}},
        {u"x<", {}},
        // "x" and friends are tag names outside a quad, but no style: they never nest.
        {u"<x>a", {}},
    };
    for (const Case& test : cases)
    {
        const std::u16string text(test.text);
        const dynamic_array<RichTextSpan> spans = ParseMarkup(text);
        ASSERT_EQ(test.spans.size(), spans.size()) << std::string(text.begin(), text.end());
        for (size_t i = 0; i < spans.size(); ++i)
        {
            EXPECT_EQ(test.spans[i].start, spans[i].start) << std::string(text.begin(), text.end()) << " " << i;
            EXPECT_EQ(test.spans[i].length, spans[i].length) << std::string(text.begin(), text.end()) << " " << i;
            EXPECT_EQ(test.spans[i].flags, spans[i].flags) << std::string(text.begin(), text.end()) << " " << i;
        }
    }
}

// Colours parse as HTML colours, quoted or not; what does not parse is white.
TEST(RichTextParserTest, ColoursParseOrBecomeWhite)
{
    struct Case
    {
        const char16_t* text;
        ColorRGBA8 color;
    };
    const Case cases[] = {
        {u"<color=#ff0000>r</color>", ColorRGBA8(255, 0, 0, 255)},
        {u"<color=\"#00ff0080\">g</color>", ColorRGBA8(0, 255, 0, 128)},
        {u"<color='blue'>b</color>", ColorRGBA8(0, 0, 255, 255)},
        {u"<color=#zz>w</color>", ColorRGBA8(255, 255, 255, 255)},
        {u"<color=>w</color>", ColorRGBA8(255, 255, 255, 255)},
    };
    for (const Case& test : cases)
    {
        const std::u16string text(test.text);
        const dynamic_array<RichTextSpan> spans = ParseMarkup(text);
        ASSERT_EQ(2u, spans.size()) << std::string(text.begin(), text.end());
        EXPECT_EQ(uint32_t(kSpanColor), spans[0].flags);
        EXPECT_EQ(test.color.r, spans[0].color.r) << std::string(text.begin(), text.end());
        EXPECT_EQ(test.color.g, spans[0].color.g) << std::string(text.begin(), text.end());
        EXPECT_EQ(test.color.b, spans[0].color.b) << std::string(text.begin(), text.end());
        EXPECT_EQ(test.color.a, spans[0].color.a) << std::string(text.begin(), text.end());
    }
}

// A quad reads its attributes and closes itself with a zero-length partner; a material out of range
// is kept for the layout to refuse.
TEST(RichTextParserTest, AQuadCarriesItsAttributesAndItsPartner)
{
    const std::u16string text = u"a<quad material=9 size=30 foo x=0.5 y=0 width=0.5 height=1>b";
    const dynamic_array<RichTextSpan> spans = ParseMarkup(text);
    ASSERT_EQ(2u, spans.size());
    const RichTextSpan& quad = spans[0];
    EXPECT_EQ(1, quad.start);
    EXPECT_EQ(int32_t(text.size()) - 2, quad.length);
    EXPECT_EQ(uint32_t(kSpanQuad | kSpanMaterial | kSpanSize), quad.flags);
    EXPECT_EQ(9, quad.material);
    EXPECT_EQ(30, quad.size);
    EXPECT_FLOAT_EQ(0.5f, quad.quad.x);
    EXPECT_FLOAT_EQ(0.0f, quad.quad.y);
    EXPECT_FLOAT_EQ(0.5f, quad.quad.width);
    EXPECT_FLOAT_EQ(1.0f, quad.quad.height);
    EXPECT_EQ(1, spans[1].start);
    EXPECT_EQ(0, spans[1].length);
    EXPECT_EQ(quad.flags | kSpanClosing, spans[1].flags);
    EXPECT_EQ(9, spans[1].material);

    // A bare quad takes the whole unit square.
    const dynamic_array<RichTextSpan> bare = ParseMarkup(u"<quad >");
    ASSERT_EQ(2u, bare.size());
    EXPECT_EQ(uint32_t(kSpanQuad), bare[0].flags);
    EXPECT_EQ(7, bare[0].length);
    EXPECT_FLOAT_EQ(1.0f, bare[0].quad.height);
}
} // namespace
