/*
 * Fills a JsonSample, writes it out as JSON text, reads that text into a second sample and
 * compares the two member by member. The sample's own Transfer drives both directions: it hands
 * its members to a JsonWriteTransfer and takes them back from a JsonReadTransfer, and both get the
 * same option bits. The sample comparison calls the smaller gradient, state and offset
 * comparisons. Floating-point values must match exactly, so digits lost in the text count as a
 * failure. NaN and the infinities go through a separate test as single named members.
 */
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"
#include "Runtime/ScriptSerialization/Json/Tests/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// memcmp covers the whole fixed arrays, so slots past m_NumColorKeys and m_NumAlphaKeys are
// compared too. A slot that the counts leave unused must still survive the trip.
void ExpectGradientsEqual(const Gradient& a, const Gradient& b)
{
    EXPECT_EQ(0, std::memcmp(a.m_Keys, b.m_Keys, sizeof(a.m_Keys)));
    EXPECT_EQ(0, std::memcmp(a.m_ColorTimes, b.m_ColorTimes, sizeof(a.m_ColorTimes)));
    EXPECT_EQ(0, std::memcmp(a.m_AlphaTimes, b.m_AlphaTimes, sizeof(a.m_AlphaTimes)));
    EXPECT_EQ(a.m_NumColorKeys, b.m_NumColorKeys);
    EXPECT_EQ(a.m_NumAlphaKeys, b.m_NumAlphaKeys);
    EXPECT_EQ(a.m_Mode, b.m_Mode);
}

void ExpectStatesEqual(const GUIStyleState& a, const GUIStyleState& b)
{
    EXPECT_EQ(a.m_Background, b.m_Background);
    EXPECT_EQ(a.m_TextColor, b.m_TextColor);
}

void ExpectOffsetsEqual(const RectOffset& a, const RectOffset& b)
{
    EXPECT_EQ(a.m_Left, b.m_Left);
    EXPECT_EQ(a.m_Right, b.m_Right);
    EXPECT_EQ(a.m_Top, b.m_Top);
    EXPECT_EQ(a.m_Bottom, b.m_Bottom);
}

// Single values use EXPECT, so one run reports several differing members. Lengths that guard an
// indexed loop use ASSERT, which returns without a value; the helper must therefore stay void.
// Such a failure leaves this helper but not the calling test, and the members after it go
// unchecked.
void ExpectSamplesEqual(const JsonSample& a, const JsonSample& b)
{
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.checkBox, b.checkBox);
    EXPECT_EQ(a.byte, b.byte);
    EXPECT_EQ(a.signedByte, b.signedByte);
    EXPECT_EQ(a.shortValue, b.shortValue);
    EXPECT_EQ(a.unsignedShort, b.unsignedShort);
    EXPECT_EQ(a.intValue, b.intValue);
    EXPECT_EQ(a.unsignedInt, b.unsignedInt);
    EXPECT_EQ(a.longValue, b.longValue);
    EXPECT_EQ(a.unsignedLong, b.unsignedLong);
    EXPECT_EQ(a.hexLong, b.hexLong);
    EXPECT_EQ(a.hexUnsignedLong, b.hexUnsignedLong);
    EXPECT_EQ(a.floatValue, b.floatValue);
    EXPECT_EQ(a.doubleValue, b.doubleValue);
    EXPECT_STREQ(a.text.c_str(), b.text.c_str());
    EXPECT_EQ(a.vector2, b.vector2);
    EXPECT_EQ(a.vector3, b.vector3);
    EXPECT_EQ(a.vector4, b.vector4);
    // Comparing bytes is stricter than comparing floats with ==: 0.0 and -0.0 differ here, while a
    // NaN with identical bits matches.
    EXPECT_EQ(0, std::memcmp(&a.rotation, &b.rotation, sizeof(a.rotation)));
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.color32, b.color32);
    EXPECT_EQ(0, std::memcmp(&a.rect, &b.rect, sizeof(a.rect)));
    EXPECT_EQ(a.bounds.m_Center, b.bounds.m_Center);
    EXPECT_EQ(a.bounds.m_Extent, b.bounds.m_Extent);
    EXPECT_EQ(0, std::memcmp(a.matrix.m_Data, b.matrix.m_Data, sizeof(a.matrix.m_Data)));
    EXPECT_EQ(a.mask, b.mask);
    // The counts must agree before the loop, because the index is bounded by a's count but also
    // used on b. With 3 keys in a and 2 in b, i = 2 would ask b for a key it does not have.
    ASSERT_EQ(a.curve.GetKeyCount(), b.curve.GetKeyCount());
    for (int i = 0; i < a.curve.GetKeyCount(); ++i)
        EXPECT_EQ(0, std::memcmp(&a.curve.GetKey(i), &b.curve.GetKey(i), sizeof(Keyframe<float>)));
    EXPECT_EQ(a.curve.GetPreInfinity(), b.curve.GetPreInfinity());
    EXPECT_EQ(a.curve.GetPostInfinity(), b.curve.GetPostInfinity());
    EXPECT_EQ(a.curve.GetRotationOrder(), b.curve.GetRotationOrder());
    ExpectGradientsEqual(a.gradient, b.gradient);
    ExpectOffsetsEqual(a.offset, b.offset);
    EXPECT_STREQ(a.style.m_Name.c_str(), b.style.m_Name.c_str());
    // Pointers to members let one loop check the eight states. A state missing from this list is
    // not compared.
    for (GUIStyleState GUIStyle::*state : {&GUIStyle::m_Normal, &GUIStyle::m_Hover, &GUIStyle::m_Active,
                                           &GUIStyle::m_Focused, &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover,
                                           &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused})
        ExpectStatesEqual(a.style.*state, b.style.*state);
    for (RectOffset GUIStyle::*offset : {&GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding,
                                         &GUIStyle::m_Overflow})
        ExpectOffsetsEqual(a.style.*offset, b.style.*offset);
    EXPECT_EQ(a.style.m_Font, b.style.m_Font);
    EXPECT_EQ(a.style.m_FontSize, b.style.m_FontSize);
    EXPECT_EQ(a.style.m_FontStyle, b.style.m_FontStyle);
    EXPECT_EQ(a.style.m_Alignment, b.style.m_Alignment);
    EXPECT_EQ(a.style.m_WordWrap, b.style.m_WordWrap);
    EXPECT_EQ(a.style.m_RichText, b.style.m_RichText);
    EXPECT_EQ(a.style.m_TextClipping, b.style.m_TextClipping);
    EXPECT_EQ(a.style.m_ImagePosition, b.style.m_ImagePosition);
    EXPECT_EQ(a.style.m_ContentOffset, b.style.m_ContentOffset);
    EXPECT_EQ(a.style.m_FixedWidth, b.style.m_FixedWidth);
    EXPECT_EQ(a.style.m_FixedHeight, b.style.m_FixedHeight);
    EXPECT_EQ(a.style.m_StretchWidth, b.style.m_StretchWidth);
    EXPECT_EQ(a.style.m_StretchHeight, b.style.m_StretchHeight);
    EXPECT_EQ(a.reference, b.reference);
    EXPECT_EQ(a.child.id, b.child.id);
    EXPECT_STREQ(a.child.name.c_str(), b.child.name.c_str());
    // The vectors from here on follow the same pattern as the curve: sizes first, since operator[]
    // does no bounds check on b.
    ASSERT_EQ(a.numbers.size(), b.numbers.size());
    for (size_t i = 0; i < a.numbers.size(); ++i)
        EXPECT_EQ(a.numbers[i], b.numbers[i]);
    ASSERT_EQ(a.checkBoxes.size(), b.checkBoxes.size());
    for (size_t i = 0; i < a.checkBoxes.size(); ++i)
        EXPECT_EQ(a.checkBoxes[i], b.checkBoxes[i]);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i)
        EXPECT_EQ(a.points[i], b.points[i]);
    ASSERT_EQ(a.names.size(), b.names.size());
    for (size_t i = 0; i < a.names.size(); ++i)
        EXPECT_STREQ(a.names[i].c_str(), b.names[i].c_str());
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i)
    {
        EXPECT_EQ(a.children[i].id, b.children[i].id);
        EXPECT_STREQ(a.children[i].name.c_str(), b.children[i].name.c_str());
    }
    ASSERT_EQ(a.gradients.size(), b.gradients.size());
    for (size_t i = 0; i < a.gradients.size(); ++i)
        ExpectGradientsEqual(a.gradients[i], b.gradients[i]);
}
} // namespace

// Covers four combinations, 2 text options times 2 transfer options, with a new writer, reader and
// pair of samples for each.
TEST(JsonRoundTrip, EveryFieldKindReadsBackWhatWasWritten)
{
    for (int textOptions : {0, 1})
    {
        for (uint32_t options : {0u, static_cast<uint32_t>(kReadWriteFromSerializedFile)})
        {
            JsonSample written = MakeJsonSample();
            JsonWriteTransfer writer(options);
            written.Transfer(writer);
            core::string text;
            writer.WriteText(text, textOptions);

            JsonReadTransfer reader(text.c_str(), options);
            // Being in the test body, this ASSERT ends the whole test, so a parse error also skips
            // the remaining combinations.
            ASSERT_FALSE(reader.HasParseError()) << text.c_str();
            JsonSample read;
            read.Transfer(reader);
            // Attaches the JSON to failures raised inside the helper, which alone would not tell
            // which combination they belong to.
            SCOPED_TRACE(text.c_str());
            ExpectSamplesEqual(read, written);
        }
    }
}

// NaN needs its own test because it is unequal to itself and would fail the EXPECT_EQ checks of
// the sample comparison.
TEST(JsonRoundTrip, NotANumberAndInfinitiesReadBack)
{
    float values[3] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
    JsonWriteTransfer writer;
    writer.Transfer(values[0], "nan");
    writer.Transfer(values[1], "inf");
    writer.Transfer(values[2], "minusInf");
    core::string text;
    writer.WriteText(text);
    JsonReadTransfer reader(text.c_str());
    // Zero is neither NaN nor infinite, so a member that the reader fails to fill cannot pass the
    // checks below.
    float read[3] = {0, 0, 0};
    reader.Transfer(read[0], "nan");
    reader.Transfer(read[1], "inf");
    reader.Transfer(read[2], "minusInf");
    EXPECT_TRUE(std::isnan(read[0]));
    // Equality also checks the sign: a minusInf read back as plus infinity would fail on the next
    // line.
    EXPECT_EQ(read[1], values[1]);
    EXPECT_EQ(read[2], values[2]);
}
