/*
 * Pins down how JsonReadTransfer converts each kind of JSON value to each C++ type, how it finds
 * members, versions and arrays, and how it reports text that does not parse. Conversion tests go
 * through ReadAs; for integers the starting value is one that no case expects, so a result of 0 is
 * told apart from an untouched target. Other tests drive the reader directly because its state
 * matters: DidReadLastField speaks of the latest transfer, and GetVersion of the member currently
 * entered.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>
#include <rapidjson/error/error.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Reads member "v" of {"v": <jsonValue>} into a target that starts at initial.
template <typename T>
T ReadAs(const std::string& jsonValue, T initial, uint32_t metaFlags = 0)
{
    const std::string text = "{\"v\":" + jsonValue + "}";
    JsonReadTransfer reader(text.c_str());
    T value = initial;
    reader.Transfer(value, "v", metaFlags);
    // Holds for values of the wrong kind too: a member counts as read once its name is found, even
    // if the conversion yields only 0.
    EXPECT_TRUE(reader.DidReadLastField()) << jsonValue;
    return value;
}

template <typename T>
struct ConversionCase
{
    const char* json;
    T expected;
};

// Callers name T themselves: it cannot be deduced from the braced cases, and a starting value such
// as 9 would make it int instead of int8_t.
template <typename T>
void ExpectConversions(std::initializer_list<ConversionCase<T>> cases, T initial, uint32_t metaFlags = 0)
{
    for (const ConversionCase<T>& c : cases)
        EXPECT_EQ(ReadAs<T>(c.json, initial, metaFlags), c.expected) << c.json;
}
} // namespace

TEST(JsonReadTransfer, SignedIntegersTruncateOrSaturateThroughThirtyTwoUnsignedBits)
{
    // Negative integers pass through, but fractions and large numbers go by way of an unsigned
    // 32-bit value. So -2.5 stops at 0, 3000000000 wraps to 3000000000 - 4294967296 = -1294967296,
    // and anything from 4294967296 up stops at all bits set, which reads as -1.
    ExpectConversions<int32_t>({{"-7", -7},
                                {"3.9", 3},
                                {"-2.5", 0},
                                {"4294967296", -1},
                                {"1e20", -1},
                                {"3000000000", -1294967296},
                                {"1e3", 1000},
                                {"NaN", 0},
                                {"Infinity", -1},
                                {"\"42abc\"", 42},
                                {"\"  -12\"", -12},
                                {"\"x\"", 0},
                                {"true", 0},
                                {"false", 0},
                                {"null", 0},
                                {"{}", 0},
                                {"[1]", 0}},
                               99);
    // Narrower types keep the low bits of the 32-bit result: 300 - 256 = 44, -129 + 256 = 127, and
    // 200.7 is cut to 200 and then wraps to 200 - 256 = -56.
    ExpectConversions<int8_t>({{"300", 44}, {"-129", 127}, {"200.7", -56}, {"\"-3\"", -3}}, 9);
    ExpectConversions<int16_t>({{"70000", 4464}, {"-32768", -32768}, {"true", 0}}, 9);
}

TEST(JsonReadTransfer, UnsignedIntegersTakeBooleansOnlyUnderTheBooleanFlag)
{
    // Negative numbers stop at 0 instead of wrapping, while numbers that are too large still lose
    // their upper bits, so 300 becomes 44.
    ExpectConversions<uint8_t>({{"-1", 0}, {"300", 44}, {"255.9", 255}, {"\"7\"", 7}, {"true", 0}, {"null", 0}}, 9);
    // The flag adds booleans without limiting numbers: 2 stays 2.
    ExpectConversions<uint8_t>({{"true", 1}, {"false", 0}, {"2", 2}}, 9, kMetaShowAsCheckBox);
    // The flag has no effect on this wider type: true still reads as 0.
    ExpectConversions<uint16_t>({{"70000", 4464}, {"65535", 65535}, {"-5", 0}, {"true", 0}}, 9, kMetaShowAsCheckBox);
    // At full width a number that is too large saturates; 4294967296 would be 0 if it wrapped.
    ExpectConversions<uint32_t>(
        {{"4294967295", 4294967295u}, {"4294967296", 4294967295u}, {"-1", 0}, {"1e20", 4294967295u}, {"\"12\"", 12}},
        9);
}

TEST(JsonReadTransfer, FloatingPointTargetsReadNumbersAndSimpleDecimalText)
{
    // Text conversion takes a sign, digits and a fraction but no exponent and no leading blanks,
    // so "1.5e3" stops at 1.5 and " 1.5" gives 0, although integer text may start with blanks.
    // 16777217 is 2^24 + 1, which a float cannot hold, and rounds to 16777216.
    ExpectConversions<float>({{"1.5", 1.5f},
                              {"\"1.5e3\"", 1.5f},
                              {"\" 1.5\"", 0.0f},
                              {"\"-2.25\"", -2.25f},
                              {"16777217", 16777216.0f},
                              {"-Infinity", -std::numeric_limits<float>::infinity()},
                              {"Inf", std::numeric_limits<float>::infinity()},
                              {"true", 0.0f},
                              {"null", 0.0f},
                              {"[]", 0.0f}},
                             9.0f);
    // Checked apart from the table because NaN never equals itself, so EXPECT_EQ would fail on a
    // correct result.
    EXPECT_TRUE(std::isnan(ReadAs<float>("NaN", 0.0f)));
    EXPECT_TRUE(std::isnan(ReadAs<double>("-NaN", 0.0)));
    // Text passes through float even for a double target, so "0.1" arrives as the widened 0.1f,
    // while the bare number 0.1 keeps full precision.
    ExpectConversions<double>({{"0.1", 0.1},
                               {"\"0.1\"", static_cast<double>(0.1f)},
                               {"-Infinity", -std::numeric_limits<double>::infinity()},
                               {"Infinity", std::numeric_limits<double>::infinity()},
                               {"18446744073709551615", 18446744073709551615.0},
                               {"false", 0.0},
                               {"{}", 0.0}},
                              9.0);
}

TEST(JsonReadTransfer, BooleansFromEveryKind)
{
    // Text counts as true only when it spells the word, in the letter cases tried here; "yes" and
    // "1" do not. A number is true unless it equals zero, which makes NaN true as well.
    ExpectConversions<bool>({{"true", true},
                             {"\"TRUE\"", true},
                             {"\"True\"", true},
                             {"\"yes\"", false},
                             {"\"1\"", false},
                             {"0.0", false},
                             {"2", true},
                             {"-0.5", true},
                             {"NaN", true},
                             {"null", false},
                             {"{}", false}},
                            true);
    // The table above starts from true, so its true results could also come from an untouched
    // target; the second check here starts from false to rule that out.
    EXPECT_FALSE(ReadAs<bool>("false", true));
    EXPECT_TRUE(ReadAs<bool>("true", false));
}

TEST(JsonReadTransfer, StringsFromEveryKind)
{
    // Whole numbers keep all their digits, fractions get six decimals, and null, objects and
    // arrays replace the old text with an empty one. The comparison ends at the first zero byte,
    // so the case with an escaped zero pins down only the text before it.
    const struct
    {
        const char* json;
        const char* expected;
    } cases[] = {
        {"\"text\"", "text"},
        {"12", "12"},
        {"-5", "-5"},
        {"4294967295", "4294967295"},
        {"-9000000000", "-9000000000"},
        {"18446744073709551615", "18446744073709551615"},
        {"1.5", "1.500000"},
        {"true", "true"},
        {"false", "false"},
        {"null", ""},
        {"{}", ""},
        {"[\"a\"]", ""},
        {"\"a\\u0000b\"", "a"},
        {"\"\\u00e9\"", "\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ReadAs<core::string>(c.json, core::string("old")).c_str(), c.expected) << c.json;
}

TEST(JsonReadTransfer, SixtyFourBitIntegersKeepTheirBitPattern)
{
    const int64_t min = std::numeric_limits<int64_t>::min();
    const int64_t max = std::numeric_limits<int64_t>::max();
    // An integer above the signed range keeps its 64 bits, so 18446744073709551615, all bits set,
    // becomes -1. Fractions are cut toward zero and saturate at the signed limits, so -1.9 gives
    // -1, where a 32-bit target would give 0.
    ExpectConversions<int64_t>({{"-1", -1},
                                {"9223372036854775807", max},
                                {"18446744073709551615", -1},
                                {"1.9", 1},
                                {"-1.9", -1},
                                {"1e300", max},
                                {"-1e300", min},
                                {"NaN", 0},
                                {"\"-123x\"", -123},
                                {"true", 0},
                                {"null", 0},
                                {"{}", 0},
                                {"[5]", 0}},
                               99);
    // The integer -1 keeps its bit pattern and becomes the maximum, but the fraction -1.5 takes
    // the floating-point path and stops at 0.
    ExpectConversions<uint64_t>({{"18446744073709551615", std::numeric_limits<uint64_t>::max()},
                                 {"-1", std::numeric_limits<uint64_t>::max()},
                                 {"-1.5", 0},
                                 {"1e300", std::numeric_limits<uint64_t>::max()},
                                 {"\"18446744073709551615\"", std::numeric_limits<uint64_t>::max()}},
                                99);
}

// The first sixteen digits are read as eight bytes, lowest first: 0807060504030201 is
// 0x0102030405060708, or 72623859790382856. Further characters are ignored; fewer digits, a
// character among the sixteen that is no hexadecimal digit, or a value that is not text gives 0.
TEST(JsonReadTransfer, HexadecimalIntegersUnderTheFlag)
{
    // The first two digits give the least significant byte.
    ExpectConversions<int64_t>({{"\"0807060504030201\"", 72623859790382856},
                                {"\"FFFFFFFFFFFFFFFF\"", -1},
                                {"\"0100000000000000\"", 1},
                                {"\"0100000000000000ff\"", 1},
                                {"\"01000000000000\"", 0},
                                {"\"010000000000000g\"", 0},
                                {"\"0x00000000000000\"", 0},
                                {"\"\"", 0},
                                {"1", 0},
                                {"null", 0}},
                               99, kMetaHexInteger);
    // Lower-case digits work too, and the final pair 7f lands in the top byte.
    ExpectConversions<uint64_t>({{"\"ffffffffffffff7f\"", 0x7fffffffffffffffull}}, 99, kMetaHexInteger);
}

TEST(JsonReadTransfer, AbsentMembersLeaveTheTargetAndAnyFoundMemberCounts)
{
    JsonReadTransfer reader("{\"a\":true,\"b\":1}");
    int32_t value = 5;
    reader.Transfer(value, "missing");
    EXPECT_FALSE(reader.DidReadLastField());
    EXPECT_EQ(value, 5);
    // The contrast to the absent member: this one is found but holds a boolean, so the target
    // changes from 5 to 0.
    reader.Transfer(value, "a");
    EXPECT_TRUE(reader.DidReadLastField());
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(reader.HasMember("b"));
    // Names are matched with their letter case.
    EXPECT_FALSE(reader.HasMember("B"));
}

TEST(JsonReadTransfer, FirstOfDuplicateMembersIsRead)
{
    JsonReadTransfer reader("{\"a\":1,\"a\":2}");
    int32_t value = 0;
    reader.Transfer(value, "a");
    EXPECT_EQ(value, 1);
}

namespace
{
struct RenamedRecord
{
    int32_t current = 0;
    // This name is the key for old field names, so it must equal the type string passed to
    // RegisterFieldNameConversion.
    static const char* GetTypeString() { return "JsonRenamedRecord"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(current, "m_Current");
    }
};
} // namespace

TEST(JsonReadTransfer, OldFieldNamesOfTheEnclosingTypeAreTriedInRegistrationOrder)
{
    // Registered first, so m_Oldest wins when both old names are present and the second case gives
    // 4. The current name is looked up before either, which gives 6 in the third.
    RegisterFieldNameConversion("JsonRenamedRecord", "m_Oldest", "m_Current");
    RegisterFieldNameConversion("JsonRenamedRecord", "m_Older", "m_Current");
    const struct
    {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"{\"r\":{\"m_Older\":5}}", 5},
        {"{\"r\":{\"m_Older\":5,\"m_Oldest\":4}}", 4},
        {"{\"r\":{\"m_Older\":5,\"m_Current\":6}}", 6},
        {"{\"r\":{\"m_Unrelated\":5}}", -1},
    };
    for (const auto& c : cases)
    {
        JsonReadTransfer reader(c.text);
        RenamedRecord record;
        record.current = -1;
        reader.Transfer(record, "r");
        EXPECT_EQ(record.current, c.expected) << c.text;
    }

    // At the top level there is no enclosing type, and HasMember never looks at old names.
    JsonReadTransfer reader("{\"m_Older\":5}");
    int32_t value = -1;
    reader.Transfer(value, "m_Current");
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(reader.HasMember("m_Current"));
}

TEST(JsonReadTransfer, VersionIsLookedUpOncePerMember)
{
    // An object without the member and a value that is no object both count as version 1, but a
    // null version is present and converts to 0. Text and numbers are accepted, and 2.7 is cut to
    // 2.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"{\"v\":{}}", 1},
        {"{\"v\":{\"serializedVersion\":\"2\"}}", 2},
        {"{\"v\":{\"serializedVersion\":3}}", 3},
        {"{\"v\":{\"serializedVersion\":2.7}}", 2},
        {"{\"v\":{\"serializedVersion\":null}}", 0},
        {"{\"v\":5}", 1},
    };
    for (const auto& c : cases)
    {
        JsonReadTransfer reader(c.text);
        ASSERT_TRUE(reader.EnterMember("v", 0, "Versioned"));
        EXPECT_EQ(reader.GetVersion(), c.expected) << c.text;
        reader.LeaveMember();
    }

    // The version belongs to the level entered: "w" has none and gets 1, neither the root's 4 nor
    // the 2 just seen in "v". Each EnterMember needs its LeaveMember, or "w" would be looked up
    // inside "v".
    JsonReadTransfer reader("{\"serializedVersion\":\"4\",\"v\":{\"serializedVersion\":\"2\"},\"w\":{}}");
    EXPECT_EQ(reader.GetVersion(), 4);
    reader.EnterMember("v", 0, "Versioned");
    EXPECT_EQ(reader.GetVersion(), 2);
    EXPECT_EQ(reader.GetVersion(), 2);
    reader.LeaveMember();
    reader.EnterMember("w", 0, "Versioned");
    EXPECT_EQ(reader.GetVersion(), 1);
    reader.LeaveMember();
}

TEST(JsonReadTransfer, ArraysResizeToTheDocumentAndRefuseOtherValues)
{
    LogCapture log;
    JsonReadTransfer reader("{\"list\":[1,2,3],\"none\":null,\"empty\":[],\"number\":7,\"object\":{\"a\":1},"
                            "\"checks\":[true,false,2]}");
    dynamic_array<int32_t> values(kMemTempAlloc);
    for (int32_t v : {9, 9, 9, 9, 9, 9})
        values.push_back(v);
    reader.TransferArray(values, "list");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 3);

    // The name is found, so the member counts as read, yet the list keeps its three elements and
    // the refusal shows only in the log.
    reader.TransferArray(values, "number");
    EXPECT_TRUE(reader.DidReadLastField());
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(log.Count("Unexpected node type."), 1);
    reader.TransferArray(values, "object");
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(log.Count("Unexpected node type."), 2);

    reader.TransferArray(values, "missing");
    EXPECT_FALSE(reader.DidReadLastField());
    EXPECT_EQ(values.size(), 3u);
    // Null is not refused like the number above: it reads as an empty array and clears the list.
    reader.TransferArray(values, "none");
    EXPECT_EQ(values.size(), 0u);
    // Puts an element back, so that the size of 0 below is the work of the empty array and not
    // left over from the null.
    values.push_back(4);
    reader.TransferArray(values, "empty");
    EXPECT_EQ(values.size(), 0u);

    // Elements are read under the array field's flags.
    dynamic_array<uint8_t> checks(kMemTempAlloc);
    reader.TransferArray(checks, "checks", kMetaShowAsCheckBox);
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0], 1);
    EXPECT_EQ(checks[1], 0);
    EXPECT_EQ(checks[2], 2);
    // The same document without the flag: the first element, true, now reads as 0.
    reader.TransferArray(checks, "checks");
    EXPECT_EQ(checks[0], 0);
}

TEST(JsonReadTransfer, NewArraysTakeTheReadersLabelAndListsEndWithExactCapacity)
{
    // The third argument is the memory label that an array made without one takes over; "owned"
    // has its own label and keeps it.
    JsonReadTransfer reader("{\"two\":[1,2],\"three\":[\"a\",\"b\",\"c\"]}", 0, kMemSerialization);
    dynamic_array<int32_t> fresh;
    reader.TransferArray(fresh, "two");
    EXPECT_EQ(fresh.get_memory_label(), kMemSerialization);
    EXPECT_EQ(fresh.capacity(), 2u);
    dynamic_array<int32_t> owned(kMemTempAlloc);
    owned.push_back(1);
    reader.TransferArray(owned, "two");
    EXPECT_EQ(owned.get_memory_label(), kMemTempAlloc);

    // Starts longer than the document's list on purpose: shrinking a vector with resize leaves its
    // capacity alone, so a capacity of 2 shows that the reader does more than that.
    std::vector<core::string> names(5);
    reader.TransferArray(names, "two");
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names.capacity(), 2u);
    EXPECT_STREQ(names[1].c_str(), "2");
    reader.TransferArray(names, "three");
    EXPECT_EQ(names.capacity(), 3u);
    EXPECT_STREQ(names[2].c_str(), "c");
}

TEST(JsonReadTransfer, OptionalMembersAreSkippedUnderTheOption)
{
    const char* text = "{\"a\":1}";
    for (uint32_t options : {0u, static_cast<uint32_t>(kLeaveOutOptionalFields)})
    {
        JsonReadTransfer reader(text, options);
        int32_t value = 5;
        // Under the option the member is passed over although the document has it: the target
        // keeps 5, and DidReadLastField reports false as for an absent member.
        reader.Transfer(value, "a", kMetaOptionalField);
        const bool skipped = options != 0;
        EXPECT_EQ(value, skipped ? 5 : 1);
        EXPECT_EQ(reader.DidReadLastField(), !skipped);
    }
}

TEST(JsonReadTransfer, TextThatDoesNotParseReadsAsNothingAndSaysWhy)
{
    // Offsets count characters from the start of the text and point at where parsing stopped: the
    // stray x after the closed object and its blank is at 8, the bad escape is at its backslash,
    // 6, and the unterminated string is reported at the end of the text, 19.
    const struct
    {
        const char* text;
        rapidjson::ParseErrorCode code;
        size_t offset;
    } cases[] = {
        {"", rapidjson::kParseErrorDocumentEmpty, 0},
        {"   ", rapidjson::kParseErrorDocumentEmpty, 3},
        {"{\"a\":1} x", rapidjson::kParseErrorDocumentRootNotSingular, 8},
        {"{\"a\":}", rapidjson::kParseErrorValueInvalid, 5},
        {"{\"a\" 1}", rapidjson::kParseErrorObjectMissColon, 5},
        {"{\"a\":1,}", rapidjson::kParseErrorObjectMissName, 7},
        {"[1 2]", rapidjson::kParseErrorArrayMissCommaOrSquareBracket, 3},
        {"{\"a\":\"unterminated}", rapidjson::kParseErrorStringMissQuotationMark, 19},
        {"{\"a\":\"\\x\"}", rapidjson::kParseErrorStringEscapeInvalid, 6},
        {"{\"a\":Infinit}", rapidjson::kParseErrorValueInvalid, 12},
        {"{\"a\":1.}", rapidjson::kParseErrorNumberMissFraction, 7},
        {"{\"a\":1", rapidjson::kParseErrorObjectMissCommaOrCurlyBracket, 6},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        JsonReadTransfer reader(c.text);
        EXPECT_TRUE(reader.HasParseError()) << c.text;
        EXPECT_EQ(reader.GetParseErrorCode(), c.code) << c.text;
        EXPECT_EQ(reader.GetParseErrorOffset(), c.offset) << c.text;
        int32_t value = 5;
        // Reads after a failed parse act as on an empty document: values and lists stay as they
        // were, and the version is 1.
        reader.Transfer(value, "a");
        EXPECT_FALSE(reader.DidReadLastField()) << c.text;
        EXPECT_EQ(value, 5);
        dynamic_array<int32_t> list(kMemTempAlloc);
        list.push_back(1);
        reader.TransferArray(list, "a");
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(reader.GetVersion(), 1);
        // The reader logs nothing by itself, so a caller has to ask HasParseError to learn of the
        // failure.
        EXPECT_TRUE(log.Entries().empty()) << c.text;
    }

    JsonReadTransfer valid("{}");
    EXPECT_FALSE(valid.HasParseError());
    EXPECT_EQ(valid.GetParseErrorCode(), 0);
}

TEST(JsonReadTransfer, RootsOtherThanObjectsHaveNoMembers)
{
    // All of these are valid documents, so there is no parse error; the member lookup simply finds
    // nothing.
    for (const char* text : {"[1]", "1", "\"a\"", "null"})
    {
        JsonReadTransfer reader(text);
        EXPECT_FALSE(reader.HasParseError()) << text;
        int32_t value = 5;
        reader.Transfer(value, "a");
        EXPECT_FALSE(reader.DidReadLastField()) << text;
        EXPECT_EQ(value, 5);
    }
}

TEST(JsonReadTransfer, ParsingInPlaceReadsFromTheCallersBuffer)
{
    // A writable array, because parsing in place decodes strings inside the buffer: the escaped
    // tab becomes a single character there. The buffer must also outlive the reader, whose strings
    // point into it.
    char text[] = "{\"name\":\"in\\tplace\",\"n\":3}";
    JsonReadTransfer reader(text, 0, kMemTempAlloc, true);
    core::string name;
    int32_t n = 0;
    reader.Transfer(name, "name");
    reader.Transfer(n, "n");
    EXPECT_STREQ(name.c_str(), "in\tplace");
    EXPECT_EQ(n, 3);
}

TEST(JsonReadTransfer, DeeplyNestedDocumentsParseAndFreeWithoutRecursion)
{
    // Deep enough to exhaust the call stack if parsing took one call per level. Destroying the
    // reader at the end of each pass is part of the test, since freeing could recurse just as
    // well.
    const int depth = 100000;
    std::string arrays = "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"b\":2}";
    std::string objects;
    for (int i = 0; i < depth; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(depth, '}');
    for (const std::string* text : {&arrays, &objects})
    {
        JsonReadTransfer reader(text->c_str());
        EXPECT_FALSE(reader.HasParseError()) << reader.GetParseErrorCode();
        EXPECT_TRUE(reader.HasMember("a"));
    }
    // The member "b" stands after the whole nest, so finding it shows that the lookup gets past a
    // deep value.
    JsonReadTransfer reader(arrays.c_str());
    int32_t b = 0;
    reader.Transfer(b, "b");
    EXPECT_EQ(b, 2);
}
