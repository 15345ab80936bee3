/*
 * Pins down the exact text that the JSON writer produces. Apart from two tests that drive a writer
 * directly, each test passes through WriteWith, which makes a fresh writer, lets a callback fill
 * it and returns the text. WriteField narrows this to a single value under the key "v".
 * Comparisons mostly cover the whole document, so key order, spacing and number form are all part
 * of what is checked. The reference test also installs a mapping for its own scope.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"
#include "Runtime/ScriptSerialization/Json/Tests/JsonTestSupport.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace
{
// The two option sets go to different places: options shape what the writer records, while
// textOptions shapes only the layout, where 1 selects the indented form.
std::string WriteWith(const std::function<void(JsonWriteTransfer&)>& fill, uint32_t options = 0, int textOptions = 0)
{
    JsonWriteTransfer writer(options);
    fill(writer);
    core::string text;
    writer.WriteText(text, textOptions);
    // Copies by length, so a zero byte in the output would reach the comparison instead of
    // silently ending it.
    return std::string(text.c_str(), text.size());
}

// T is deduced from the argument and selects how the writer treats the value, which is why callers
// spell out uint8_t(2): a bare 2 would be tested as an int. Taking the value by copy lets callers
// pass temporaries.
template <typename T>
std::string WriteField(T value, uint32_t metaFlags = 0)
{
    return WriteWith([&](JsonWriteTransfer& writer) { writer.Transfer(value, "v", metaFlags); });
}

// A structure whose byte and 64-bit members take their form from the enclosing field's flags.
struct FlagHolder
{
    // The value 2 keeps the two forms apart: it is written as 2 without the check-box flag and as
    // true with it.
    uint8_t byte = 2;
    int64_t wide = 1;
    static const char* GetTypeString() { return "FlagHolder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(byte, "byte");
        transfer.Transfer(wide, "wide");
    }
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();
} // namespace

TEST(JsonWriteTransfer, NumberTextFollowsTheShortestRoundTripForm)
{
    // Values are held as double and narrowed for the float rows. A float is printed with the
    // digits of its widened double, so 0.1 gives 0.10000000149011612. Negative zero loses its
    // sign, whole numbers gain ".0" unless they take an exponent, as in 1e30, and NaN and the
    // infinities appear as bare words, which strict JSON does not allow.
    const struct
    {
        double value;
        bool asFloat;
        const char* expected;
    } cases[] = {
        {1.0, true, "{\"v\":1.0}"},
        {0.1, true, "{\"v\":0.10000000149011612}"},
        {-0.0, true, "{\"v\":0.0}"},
        {-0.0, false, "{\"v\":0.0}"},
        {kNaN, true, "{\"v\":NaN}"},
        {kInfinity, true, "{\"v\":Infinity}"},
        {-kInfinity, false, "{\"v\":-Infinity}"},
        {2.0, false, "{\"v\":2.0}"},
        {100.0, false, "{\"v\":100.0}"},
        {1e30, false, "{\"v\":1e30}"},
        {1.5e-7, false, "{\"v\":1.5e-7}"},
        {-2.25, false, "{\"v\":-2.25}"},
    };
    for (const auto& c : cases)
    {
        // The cast has to happen before the call, since the argument type chooses the float or the
        // double path.
        const std::string text = c.asFloat ? WriteField(static_cast<float>(c.value)) : WriteField(c.value);
        EXPECT_EQ(text, c.expected) << c.value << (c.asFloat ? " as float" : " as double");
    }
}

TEST(JsonWriteTransfer, IntegersBooleansAndHexadecimalForms)
{
    EXPECT_EQ(WriteField(true), "{\"v\":true}");
    EXPECT_EQ(WriteField(false), "{\"v\":false}");
    EXPECT_EQ(WriteField(uint8_t(2)), "{\"v\":2}");
    // Two is as true as one: the check-box form tests for nonzero.
    EXPECT_EQ(WriteField(uint8_t(2), kMetaShowAsCheckBox), "{\"v\":true}");
    EXPECT_EQ(WriteField(uint8_t(0), kMetaShowAsCheckBox), "{\"v\":false}");
    EXPECT_EQ(WriteField(uint8_t(255)), "{\"v\":255}");
    EXPECT_EQ(WriteField(int8_t(-5)), "{\"v\":-5}");
    EXPECT_EQ(WriteField(int16_t(-30000)), "{\"v\":-30000}");
    // 65 is the character code of "A", so a 16-bit value mistaken for a character would show here.
    EXPECT_EQ(WriteField(uint16_t(65)), "{\"v\":65}");
    EXPECT_EQ(WriteField(std::numeric_limits<int32_t>::min()), "{\"v\":-2147483648}");
    EXPECT_EQ(WriteField(std::numeric_limits<uint32_t>::max()), "{\"v\":4294967295}");
    EXPECT_EQ(WriteField(int64_t(-1)), "{\"v\":-1}");
    // This minimum has no positive counterpart in int64_t, so formatting by negating first would
    // overflow.
    EXPECT_EQ(WriteField(std::numeric_limits<int64_t>::min()), "{\"v\":-9223372036854775808}");
    // Would come out as -1 if the value passed through a signed type.
    EXPECT_EQ(WriteField(std::numeric_limits<uint64_t>::max()), "{\"v\":18446744073709551615}");
    // Under the flag the 8 bytes travel in memory order, least significant first.
    EXPECT_EQ(WriteField(int64_t(72623859790382856), kMetaHexInteger), "{\"v\":\"0807060504030201\"}");
    EXPECT_EQ(WriteField(int64_t(-1), kMetaHexInteger), "{\"v\":\"ffffffffffffffff\"}");
    EXPECT_EQ(WriteField(uint64_t(1), kMetaHexInteger), "{\"v\":\"0100000000000000\"}");
}

TEST(JsonWriteTransfer, MembersAndElementsInheritTheEnclosingFieldsFlags)
{
    FlagHolder holder;
    EXPECT_EQ(WriteWith([&](JsonWriteTransfer& w) { w.Transfer(holder, "h"); }), "{\"h\":{\"byte\":2,\"wide\":1}}");
    // The members of the holder pass no flags of their own, so both changed forms can only come
    // from the flags on "h".
    EXPECT_EQ(WriteWith([&](JsonWriteTransfer& w) { w.Transfer(holder, "h", kMetaShowAsCheckBox | kMetaHexInteger); }),
              "{\"h\":{\"byte\":true,\"wide\":\"0100000000000000\"}}");

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (uint8_t b : {1, 0, 7})
        bytes.push_back(b);
    EXPECT_EQ(WriteWith([&](JsonWriteTransfer& w) { w.TransferArray(bytes, "a", kMetaShowAsCheckBox); }),
              "{\"a\":[true,false,true]}");
    EXPECT_EQ(WriteWith([&](JsonWriteTransfer& w) { w.TransferArray(bytes, "a"); }), "{\"a\":[1,0,7]}");
    // A sibling written after the flagged field is not affected.
    EXPECT_EQ(WriteWith(
                  [&](JsonWriteTransfer& w)
                  {
                      w.TransferArray(bytes, "a", kMetaShowAsCheckBox);
                      w.Transfer(holder.byte, "b");
                  }),
              "{\"a\":[true,false,true],\"b\":2}");
}

TEST(JsonWriteTransfer, StringsAreEscapedAsJsonRequiresAndNoFurther)
{
    const struct
    {
        // A std::string and not a char pointer, because the row with the embedded zero needs its
        // explicit length of 5.
        std::string value;
        const char* expected;
    } cases[] = {
        {"a\tb\"c", "{\"v\":\"a\\tb\\\"c\"}"},
        {"back\\slash/solidus", "{\"v\":\"back\\\\slash/solidus\"}"},
        {"\b\f\n\r", "{\"v\":\"\\b\\f\\n\\r\"}"},
        {"\x01", "{\"v\":\"\\u0001\"}"},
        {"\x1f\x0b", "{\"v\":\"\\u001F\\u000B\"}"},
        {"\xC3\xA9\xFF", "{\"v\":\"\xC3\xA9\xFF\"}"},
        {std::string("ab\0cd", 5), "{\"v\":\"ab\"}"},
        {"", "{\"v\":\"\"}"},
    };
    for (const auto& c : cases)
    {
        // Built from pointer and length so that the embedded zero gets as far as the writer.
        core::string value(c.value.data(), c.value.size());
        EXPECT_EQ(WriteField(value), c.expected) << c.value;
    }
}

TEST(JsonWriteTransfer, CompactAndPrettyDocumentForms)
{
    const auto nothing = [](JsonWriteTransfer&) {};
    // A writer that received no field still yields an object, and the indented form puts no line
    // break into it.
    EXPECT_EQ(WriteWith(nothing), "{}");
    EXPECT_EQ(WriteWith(nothing, 0, 1), "{}");

    int32_t one = 1;
    EXPECT_EQ(WriteWith([&](JsonWriteTransfer& w) { w.Transfer(one, "a"); }, 0, 1), "{\n    \"a\": 1\n}");

    // An empty array stays on one line as [] even in the indented form, while a filled object
    // opens a new level of four spaces.
    dynamic_array<int32_t> empty(kMemTempAlloc);
    FlagHolder holder;
    const auto nested = [&](JsonWriteTransfer& w)
    {
        w.TransferArray(empty, "list");
        w.Transfer(holder, "h");
        w.Transfer(one, "a");
    };
    EXPECT_EQ(WriteWith(nested), "{\"list\":[],\"h\":{\"byte\":2,\"wide\":1},\"a\":1}");
    EXPECT_EQ(WriteWith(nested, 0, 1), "{\n"
                                       "    \"list\": [],\n"
                                       "    \"h\": {\n"
                                       "        \"byte\": 2,\n"
                                       "        \"wide\": 1\n"
                                       "    },\n"
                                       "    \"a\": 1\n"
                                       "}");
}

TEST(JsonWriteTransfer, TextCanBeTakenTwiceAndFieldsKeepTheirOrder)
{
    JsonWriteTransfer writer;
    // Written as b, a, b: sorting would put a first, and merging equal keys would lose the second
    // b.
    int32_t b = 2, a = 1;
    writer.Transfer(b, "b");
    writer.Transfer(a, "a");
    writer.Transfer(b, "b");
    core::string first, second;
    // Taking the text must leave the recorded document intact, or the second call would give a
    // different result.
    writer.WriteText(first);
    writer.WriteText(second);
    EXPECT_STREQ(first.c_str(), "{\"b\":2,\"a\":1,\"b\":2}");
    EXPECT_STREQ(second.c_str(), first.c_str());
}

TEST(JsonWriteTransfer, OptionalFieldsAreLeftOutOnlyUnderTheOption)
{
    int32_t value = 3;
    FlagHolder holder;
    // The same fill runs under both options, so the two results differ only through the option.
    const auto fill = [&](JsonWriteTransfer& w)
    {
        w.Transfer(value, "kept");
        w.Transfer(value, "optional", kMetaOptionalField);
        // Inherited from the enclosing field the flag does not count.
        w.Transfer(holder, "h", kMetaOptionalField);
    };
    // Field "h" carries the flag itself and is dropped together with its members.
    EXPECT_EQ(WriteWith(fill, kLeaveOutOptionalFields), "{\"kept\":3}");
    EXPECT_EQ(WriteWith(fill, 0), "{\"kept\":3,\"optional\":3,\"h\":{\"byte\":2,\"wide\":1}}");
}

TEST(JsonWriteTransfer, SetVersionAddsTheVersionAsAString)
{
    // The version is quoted text, not a number, under the same key that the engine types below
    // use.
    EXPECT_EQ(WriteWith([](JsonWriteTransfer& w) { w.SetVersion(2); }), "{\"serializedVersion\":\"2\"}");
}

TEST(JsonWriteTransfer, EngineValueTypesTakeTheirMemberLayout)
{
    Rectf rect(1, 2, 3, 4);
    EXPECT_EQ(WriteField(rect), "{\"v\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}");

    Matrix4x4f identity;
    // Indices 0, 5, 10 and 15 are the multiples of 5 below 16, which form the diagonal.
    for (int i = 0; i < 16; ++i)
        identity.m_Data[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    identity.Get(0, 1) = 5.0f; // row 0, column 1: the fifth stored float
    std::string expected = "{\"v\":{";
    // Keys run row by row although the floats are stored column by column. The 5.0 at index 4 must
    // therefore appear as e01; a writer that followed storage order would put it under e10.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            expected += "\"e" + std::to_string(r) + std::to_string(c) + "\":";
            expected += r == 0 && c == 1 ? "5.0" : (r == c ? "1.0" : "0.0");
            // The last element closes both the matrix and the document instead of adding a comma.
            expected += r == 3 && c == 3 ? "}}" : ",";
        }
    EXPECT_EQ(WriteField(identity), expected);

    // 0xFFFF0020 is 4294901792, above the signed 32-bit range, so the mask has to be written
    // unsigned.
    EXPECT_EQ(WriteField(BitField(0xFFFF0020u)), "{\"v\":{\"serializedVersion\":\"2\",\"m_Bits\":4294901792}}");
    EXPECT_EQ(WriteField(ColorRGBA8(1, 2, 3, 255)), "{\"v\":{\"r\":1,\"g\":2,\"b\":3,\"a\":255}}");
    EXPECT_EQ(WriteField(ColorRGBA(1, 0.5f, 0, 1)), "{\"v\":{\"r\":1.0,\"g\":0.5,\"b\":0.0,\"a\":1.0}}");
    EXPECT_EQ(WriteField(Quaternionf(0, 0, 0, 1)), "{\"v\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0}}");
    EXPECT_EQ(WriteField(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6))),
              "{\"v\":{\"m_Center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"m_Extent\":{\"x\":4.0,\"y\":5.0,\"z\":6.0}}}");
    EXPECT_EQ(WriteField(RectOffset{1, -2, 3, -4}), "{\"v\":{\"m_Left\":1,\"m_Right\":-2,\"m_Top\":3,\"m_Bottom\":-4}}");

    AnimationCurve<float> curve;
    Keyframe<float> key(0.5f, 2.0f);
    // Only one slope is set, so exchanging the two slopes would change the text.
    key.outSlope = 1.0f;
    curve.AddKey(key);
    EXPECT_EQ(WriteField(curve), "{\"v\":{\"serializedVersion\":\"2\",\"m_Curve\":[{\"serializedVersion\":\"2\","
                                 "\"time\":0.5,\"value\":2.0,\"inSlope\":0.0,\"outSlope\":1.0}],"
                                 "\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4}}");
}

TEST(JsonWriteTransfer, GradientWritesEightKeysAndTimesThenModeAndCounts)
{
    // A default gradient counts two keys of each kind, yet all eight slots are written. Slots 0
    // and 1 are white and the rest zero; among the times only index 1 is nonzero, in both the
    // colour and the alpha row.
    Gradient gradient;
    std::string expected = "{\"v\":{\"serializedVersion\":\"2\",";
    for (int i = 0; i < 8; ++i)
        expected += "\"key" + std::to_string(i) + "\":" +
                    (i < 2 ? "{\"r\":1.0,\"g\":1.0,\"b\":1.0,\"a\":1.0}," : "{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":0.0},");
    for (const char* kind : {"ctime", "atime"})
        for (int i = 0; i < 8; ++i)
            expected += std::string("\"") + kind + std::to_string(i) + "\":" + (i == 1 ? "65535," : "0,");
    expected += "\"m_Mode\":0,\"m_NumColorKeys\":2,\"m_NumAlphaKeys\":2}}";
    EXPECT_EQ(WriteField(gradient), expected);
}

TEST(JsonWriteTransfer, GUIStyleWritesEveryMemberInOrder)
{
    // References inside a style are written as an instanceID member, not as the file and path pair
    // that TransferObjectReference gives.
    const std::string state = "{\"m_Background\":{\"instanceID\":0},\"m_TextColor\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":1.0}}";
    const std::string offset = "{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}";
    // Starts without a trailing comma, because each piece appended below brings its own leading
    // one.
    std::string expected = "{\"v\":{\"m_Name\":\"\"";
    for (const char* name :
         {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"})
        expected += std::string(",\"") + name + "\":" + state;
    for (const char* name : {"m_Border", "m_Margin", "m_Padding", "m_Overflow"})
        expected += std::string(",\"") + name + "\":" + offset;
    expected += ",\"m_Font\":{\"instanceID\":0},\"m_FontSize\":0,\"m_FontStyle\":0,\"m_Alignment\":0,"
                "\"m_WordWrap\":false,\"m_RichText\":true,\"m_TextClipping\":0,\"m_ImagePosition\":0,"
                "\"m_ContentOffset\":{\"x\":0.0,\"y\":0.0},\"m_FixedWidth\":0.0,\"m_FixedHeight\":0.0,"
                "\"m_StretchWidth\":true,\"m_StretchHeight\":false}}";
    EXPECT_EQ(WriteField(GUIStyle()), expected);

    GUIStyle style;
    // Two different IDs, so a background written in place of the font, or the reverse, would fail.
    style.m_Hover.m_Background = 31;
    style.m_Font = 17;
    const std::string text = WriteField(style);
    EXPECT_NE(text.find("\"m_Hover\":{\"m_Background\":{\"instanceID\":31}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"m_Font\":{\"instanceID\":17}"), std::string::npos) << text;
}

namespace
{
// Instance ID n lives in file 2 under path ID n + 100.
class OffsetMapping : public PersistentReferenceMapping
{
public:
    LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID) const override
    {
        // Instance 7 becomes file 2, path 107, and null stays null as two zeros.
        return instanceID == 0 ? LocalFileAndPathID{0, 0} : LocalFileAndPathID{2, instanceID + 100};
    }
    int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) const override
    {
        // The inverse: file 2, path 107 gives 7 again. File 0 gives null, and other pairs,
        // including file 2 with a path of 100 or less, give -1.
        return fileID == 2 && pathID > 100 ? static_cast<int32_t>(pathID - 100) : (fileID == 0 ? 0 : -1);
    }
};
} // namespace

TEST(JsonWriteTransfer, ObjectReferencesAreWrittenAsFileAndPathIDs)
{
    OffsetMapping mapping;
    ReferenceMappingGuard guard(mapping);
    const auto writeReference = [](int32_t instanceID, uint32_t options)
    { return WriteWith([&](JsonWriteTransfer& w) { w.TransferObjectReference(instanceID, "r"); }, options); };
    // Null is written as two zeros with or without the option.
    EXPECT_EQ(writeReference(0, 0), "{\"r\":{\"m_FileID\":0,\"m_PathID\":0}}");
    EXPECT_EQ(writeReference(0, kReadWriteFromSerializedFile), "{\"r\":{\"m_FileID\":0,\"m_PathID\":0}}");
    // Without the option the mapping is not used even though it is installed: the raw instance ID
    // goes into m_FileID and the path stays 0.
    EXPECT_EQ(writeReference(7, 0), "{\"r\":{\"m_FileID\":7,\"m_PathID\":0}}");
    EXPECT_EQ(writeReference(7, kReadWriteFromSerializedFile), "{\"r\":{\"m_FileID\":2,\"m_PathID\":107}}");
}

TEST(JsonWriteTransfer, WritingLogsNothing)
{
    // Created first, so it also captures what is logged while the sample is built.
    LogCapture log;
    JsonSample sample = MakeJsonSample();
    JsonWriteTransfer writer;
    sample.Transfer(writer);
    core::string text;
    writer.WriteText(text, 1);
    EXPECT_TRUE(log.Entries().empty());
    // A lower bound on the length, so the test cannot pass on an empty or cut-off document.
    EXPECT_GT(text.size(), 1000u);
}
