/*
 * Stores typed values through PrefsArrays in the engine's preference store, then reads them back,
 * compares the raw bytes, or plants hand-built strings and checks what the readers return and log.
 * Small helpers convert between managed strings and arrays and their standard library
 * counterparts, so expectations can be plain vectors. A global test environment puts hooks in
 * front of the three preference writes before the first test runs, and a single flag decides
 * whether those hooks refuse or forward. The fixture empties the store before and after each test,
 * so keys can be reused freely between tests.
 */
#include "Game/Progress/PrefsArrays.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Convert.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Typed values and arrays in preference strings: their byte layouts, defaults, damaged values and
// refused stores, on the engine's real preference store.

using brenic::Ref;
using Marrowtide::PrefsArrays;
using PlimoEngine::PlayerPrefs;
namespace PE = PlimoEngine;

namespace GamePrefsTests
{
Ref<System::String> Text(const std::string& text)
{
    // The text passes through c_str(), so it ends at the first zero byte; the strings built here
    // contain none.
    return brenic::Strings::FromUtf8(text.c_str());
}

std::string Utf8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

template <typename E>
Ref<brenic::Array<E>> ArrayOf(const std::vector<E>& values)
{
    Ref<brenic::Array<E>> array = brenic::NewArrayOf<E>(static_cast<int32_t>(values.size()));
    // Elements are copied one by one because std::vector<bool> packs its bits and has no data()
    // pointer; its proxy converts to a plain bool on assignment, so the same loop serves flags
    // too.
    for (size_t i = 0; i < values.size(); ++i)
        array->Data()[i] = values[i];
    return array;
}

template <typename E>
std::vector<E> VectorOf(Ref<brenic::Array<E>> array)
{
    // The array must not be null, since its data pointer and length are read directly. An empty
    // array gives an empty range and so an empty vector.
    return std::vector<E>(array->Data(), array->Data() + array->GetLength());
}

std::vector<std::string> Texts(Ref<brenic::Array<Ref<System::String>>> array)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < array->GetLength(); ++i)
        texts.push_back(Utf8(array->Data()[i]));
    return texts;
}

Ref<System::String> Base64(const std::vector<uint8_t>& bytes)
{
    // Builds a stored value by hand from tag and payload bytes, which lets a test plant contents
    // that the setters would not write.
    return System::Convert::ToBase64String(ArrayOf(bytes));
}

// The bytes behind a stored value (before a string array's separator).
std::vector<uint8_t> StoredBytes(const char* key)
{
    std::string text = Utf8(PlayerPrefs::GetString(Text(key)));
    // When there is no separator, find returns npos and substr keeps the whole text, so one helper
    // serves both plain arrays and string arrays. For a string array, the part kept is the tag and
    // the entry lengths.
    text = text.substr(0, text.find('|'));
    return VectorOf(System::Convert::FromBase64String(Text(text)));
}

std::vector<std::string> ErrorLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    // Keeps error entries only, in the order they were logged, so a comparison with a list checks
    // both the wording and that no further error followed.
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.logType == kLogTypeError)
            lines.push_back(entry.message);
    return lines;
}

// Refuses every preference write while set, as a full disk would; installed before any write resolves its
// internal call, and passing writes on to the engine otherwise.
bool s_RefuseStores = false;

// Each distinct argument list makes its own instantiation with its own s_Name. Two writes with the
// same argument types would share that name, and the later Install would redirect the earlier
// hook.
template <typename... A>
struct Refusing
{
    static inline const char* s_Name = nullptr;
    static bool Call(A... arguments)
    {
        if (s_RefuseStores)
            return false;
        // The engine's function is looked up by its bare name at call time, while the hook is
        // registered under the name plus its argument list. The cast is right only if A... matches
        // the engine function's parameters exactly and it returns bool.
        return reinterpret_cast<bool (*)(A...)>(brenic::ResolveInternalCall(s_Name))(arguments...);
    }
};

class RefusingStores : public testing::Environment
{
public:
    void SetUp() override
    {
        // The C++ types and the managed argument list describe the same signature twice and must
        // change together: the first shapes the function pointer, the second the registered name.
        Install<System::String*, int32_t>("PlimoEngine.PlayerPrefs::TrySetInt",
                                          "(System.String,System.Int32)");
        Install<System::String*, float>("PlimoEngine.PlayerPrefs::TrySetFloat",
                                        "(System.String,System.Single)");
        Install<System::String*, System::String*>("PlimoEngine.PlayerPrefs::TrySetSetString",
                                                  "(System.String,System.String)");
    }

private:
    template <typename... A>
    static void Install(const char* name, const char* arguments)
    {
        // Set before the hook is registered, because Call reads it whenever it forwards a write.
        Refusing<A...>::s_Name = name;
        // Static, one per instantiation, so the characters handed to AddInternalCall stay alive
        // after this function returns.
        static std::string signature;
        signature = std::string(name) + arguments;
        brenic::AddInternalCall(signature.c_str(), &Refusing<A...>::Call);
    }
};
// Registered during static initialization, ahead of the test run. GoogleTest takes ownership of
// the environment and deletes it, so nothing here may.
testing::Environment* const s_RefusingStores = testing::AddGlobalTestEnvironment(new RefusingStores);

class PrefsArraysTest : public testing::Test
{
protected:
    void SetUp() override { PlayerPrefs::DeleteAll(); }
    void TearDown() override
    {
        // Runs even when an assertion ends the test early, so a refusal switched on by one test
        // can't leak into the next.
        s_RefuseStores = false;
        PlayerPrefs::DeleteAll();
    }
};

TEST_F(PrefsArraysTest, MissingKeysGiveTheDefaults)
{
    const Ref<System::String> key = Text("missing");
    const PE::Quaternion rotation = PrefsArrays::GetQuaternion(key);
    // Components are compared as a vector so that a mismatch prints all of them. A missing
    // rotation is the identity, with w = 1, not all zeros.
    EXPECT_EQ((std::vector<float>{rotation.x, rotation.y, rotation.z, rotation.w}),
              (std::vector<float>{0, 0, 0, 1}));
    const PE::Color color = PrefsArrays::GetColorValue(key);
    EXPECT_EQ((std::vector<float>{color.r, color.g, color.b, color.a}), (std::vector<float>{0, 0, 0, 0}));
    const PE::Vector3 position = PrefsArrays::GetVector3(key);
    EXPECT_EQ((std::vector<float>{position.x, position.y, position.z}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(PrefsArrays::GetVector3(key, PE::Vector3::New(1, 2, 3)).z, 3.0f);
    EXPECT_EQ(PrefsArrays::GetIntArray(key)->GetLength(), 0);
    // The last two arguments are the fill value and the length of the default array: 7 and 3 give
    // {7, 7, 7}. Without them the default is an empty array, not null.
    EXPECT_EQ(VectorOf(PrefsArrays::GetIntArray(key, 7, 3)), (std::vector<int32_t>{7, 7, 7}));
    EXPECT_EQ(Texts(PrefsArrays::GetStringArray(key, Text("x"), 2)), (std::vector<std::string>{"x", "x"}));
    EXPECT_EQ(VectorOf(PrefsArrays::GetBoolArray(key, true, 2)), (std::vector<bool>{true, true}));
    EXPECT_EQ(PrefsArrays::GetStringArray(key)->GetLength(), 0);
    EXPECT_FALSE(PrefsArrays::GetBool(key));
    EXPECT_TRUE(PrefsArrays::GetBool(key, true));
    EXPECT_EQ(PrefsArrays::GetLong(key), 0);
    EXPECT_EQ(PrefsArrays::GetLong(key, -5), -5);
    // A present key never gives the default, even when its array is short.
    PrefsArrays::SetIntArray(key, ArrayOf<int32_t>({}));
    EXPECT_EQ(PrefsArrays::GetIntArray(key, 7, 3)->GetLength(), 0);
}

TEST_F(PrefsArraysTest, ArraysAreTaggedLittleEndianBuffers)
{
    // The empty int array is the tag alone.
    ASSERT_TRUE(PrefsArrays::SetIntArray(Text("ints"), ArrayOf<int32_t>({})));
    // The single byte 0x01 splits into the six-bit groups 000000 and 010000, which are A and Q,
    // and two padding signs complete the group of four.
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(Text("ints"))), "AQ==");
    EXPECT_EQ(PrefsArrays::GetIntArray(Text("ints"))->GetLength(), 0);

    ASSERT_TRUE(PrefsArrays::SetIntArray(Text("ints"), ArrayOf<int32_t>({1, -2, 0x01020304})));
    // Tag 1, then four bytes per element with the lowest first: -2 is 0xfffffffe and so begins
    // with 0xfe, and 0x01020304 comes out as 4, 3, 2, 1. No count is stored; the length follows
    // from the size, (13 - 1) / 4 = 3.
    EXPECT_EQ(StoredBytes("ints"), (std::vector<uint8_t>{1, 1, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 4, 3, 2, 1}));
    EXPECT_EQ(VectorOf(PrefsArrays::GetIntArray(Text("ints"))), (std::vector<int32_t>{1, -2, 0x01020304}));

    ASSERT_TRUE(PrefsArrays::SetFloatArray(Text("floats"), ArrayOf<float>({1.0f, -0.5f})));
    // Tag 0, then the IEEE bit patterns, lowest byte first: 1.0 is 0x3f800000 and -0.5 is
    // 0xbf000000.
    EXPECT_EQ(StoredBytes("floats"), (std::vector<uint8_t>{0, 0, 0, 0x80, 0x3f, 0, 0, 0, 0xbf}));

    ASSERT_TRUE(
        PrefsArrays::SetVector3Array(Text("points"), ArrayOf<PE::Vector3>({{1, 2, 3}, {-4, 5.5f, 6}})));
    // One tag byte plus two points of three four-byte floats: 1 + 2 * 3 * 4 = 25.
    EXPECT_EQ(StoredBytes("points").size(), 25u);
    EXPECT_EQ(StoredBytes("points")[0], 5);
    const std::vector<PE::Vector3> points = VectorOf(PrefsArrays::GetVector3Array(Text("points")));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ((std::vector<float>{points[1].x, points[1].y, points[1].z}), (std::vector<float>{-4, 5.5f, 6}));

    ASSERT_TRUE(PrefsArrays::SetQuaternion(Text("turn"), PE::Quaternion::New(0.5f, -0.5f, 0.25f, 0.75f)));
    EXPECT_EQ(StoredBytes("turn")[0], 0) << "a single rotation is a float array";
    const PE::Quaternion turn = PrefsArrays::GetQuaternion(Text("turn"));
    EXPECT_EQ((std::vector<float>{turn.x, turn.y, turn.z, turn.w}),
              (std::vector<float>{0.5f, -0.5f, 0.25f, 0.75f}));
    ASSERT_TRUE(PrefsArrays::SetColorArray(Text("colors"), ArrayOf<PE::Color>({{0.1f, 0.2f, 0.3f, 0.4f}})));
    EXPECT_EQ(StoredBytes("colors")[0], 7);
    EXPECT_EQ(PrefsArrays::GetColorArray(Text("colors"))->Data()[0].a, 0.4f);
    ASSERT_TRUE(PrefsArrays::SetVector2(Text("flat"), PE::Vector2::New(3, -1)));
    EXPECT_EQ(PrefsArrays::GetVector2(Text("flat")).y, -1.0f);

    // Flags: tag 2, the count, then eight to a byte, least significant bit first.
    std::vector<bool> flags(10, false);
    flags[0] = flags[3] = flags[8] = flags[9] = true;
    ASSERT_TRUE(PrefsArrays::SetBoolArray(Text("flags"), ArrayOf<bool>(flags)));
    // Flags 0 and 3 give 1 + 8 = 0x09 in the first byte; flags 8 and 9 are the two lowest bits of
    // the second, 0x03. The count 10 is needed because two bytes alone could mean anything from 9
    // to 16 flags.
    EXPECT_EQ(StoredBytes("flags"), (std::vector<uint8_t>{2, 10, 0, 0, 0, 0x09, 0x03}));
    EXPECT_EQ(VectorOf(PrefsArrays::GetBoolArray(Text("flags"))), flags);
    ASSERT_TRUE(PrefsArrays::SetBoolArray(Text("flags"), ArrayOf<bool>({})));
    // An empty flag array still carries its four-byte count, unlike the empty int array, which is
    // one byte long.
    EXPECT_EQ(StoredBytes("flags"), (std::vector<uint8_t>{2, 0, 0, 0, 0}));
    EXPECT_EQ(PrefsArrays::GetBoolArray(Text("flags"))->GetLength(), 0);
}

TEST_F(PrefsArraysTest, SingleValuesNeedEnoughElements)
{
    PrefsArrays::SetFloatArray(Text("short"), ArrayOf<float>({1, 2}));
    const PE::Vector3 position = PrefsArrays::GetVector3(Text("short"));
    EXPECT_EQ((std::vector<float>{position.x, position.y, position.z}), (std::vector<float>{0, 0, 0}));
    // The caller's default stands in for a missing key only. A value that is present but too short
    // reads as zeros, so x is 0 and not 7.
    EXPECT_EQ(PrefsArrays::GetVector3(Text("short"), PE::Vector3::New(7, 7, 7)).x, 0.0f) << "the key exists";
    // Two floats are just enough for a Vector2, so the same stored value that fails as a Vector3
    // reads normally here.
    EXPECT_EQ(PrefsArrays::GetVector2(Text("short")).y, 2.0f);
    PrefsArrays::SetFloatArray(Text("three"), ArrayOf<float>({1, 2, 3}));
    EXPECT_EQ(PrefsArrays::GetQuaternion(Text("three")).w, 1.0f) << "a short rotation is the identity";
    EXPECT_EQ(PrefsArrays::GetColorValue(Text("three")).a, 0.0f);
}

TEST_F(PrefsArraysTest, StringArraysHoldEntriesOfUpTo255CodeUnits)
{
    const std::string longest(255, 'a');
    const std::vector<std::string> entries = {"Carbine:1", "", "\xc3\xa9t\xc3\xa9", longest};
    Ref<brenic::Array<Ref<System::String>>> array = brenic::NewArrayOf<Ref<System::String>>(4);
    for (int32_t i = 0; i < 4; ++i)
        array->Data()[i] = Text(entries[static_cast<size_t>(i)]);
    ASSERT_TRUE(PrefsArrays::SetStringArray(Text("names"), array));
    // Tag 3, then one length byte per entry, which is why 255 is the limit. The third entry takes
    // five bytes in UTF-8 but counts as 3. The characters themselves follow the separator, which
    // StoredBytes cuts off.
    EXPECT_EQ(StoredBytes("names"), (std::vector<uint8_t>{3, 9, 0, 3, 255})) << "lengths in code units";
    EXPECT_EQ(Texts(PrefsArrays::GetStringArray(Text("names"))), entries);

    // Refused with one line and nothing written; the earlier value stays.
    const std::string stored = Utf8(PlayerPrefs::GetString(Text("names")));
    // One entry a single unit over the limit, and one null entry. Each comes after a valid first
    // entry, so the whole array has to be refused and not just cut short.
    for (Ref<System::String> bad : {Text(std::string(256, 'b')), Ref<System::String>()})
    {
        Ref<brenic::Array<Ref<System::String>>> refused = brenic::NewArrayOf<Ref<System::String>>(2);
        refused->Data()[0] = Text("fine");
        refused->Data()[1] = bad;
        LogCapture log;
        EXPECT_FALSE(PrefsArrays::SetStringArray(Text("names"), refused));
        EXPECT_EQ(ErrorLines(log).size(), 1u);
        EXPECT_EQ(Utf8(PlayerPrefs::GetString(Text("names"))), stored);
    }
    LogCapture log;
    EXPECT_FALSE(PrefsArrays::SetStringArray(Text("fresh"),
                                             ArrayOf<Ref<System::String>>({Text(std::string(256, 'c'))})));
    EXPECT_EQ(ErrorLines(log),
              (std::vector<std::string>{"A string array entry is longer than 255 characters: fresh"}));
    // With no earlier value to keep, a refused store must not create the key either.
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("fresh")));
}

// Each damaged value logs exactly one error line and reads as the empty result.
TEST_F(PrefsArraysTest, DamagedValuesLogOneLineAndReadEmpty)
{
    enum Reader
    {
        kFloats,
        kInts,
        kStrings,
        kFlags
    };
    // The payloads break one rule each. {0, 1, 2, 3} leaves three bytes after the tag where a
    // float needs four. {3, 4, 4} promises 4 + 4 = 8 characters but six follow. {2, 9, 0, 0, 0, 1}
    // counts nine flags, which need two bytes, and has one. Four 0xff bytes make the count -1.
    const struct
    {
        const char* what;
        // Held as raw text, not bytes, so that a case can also be invalid Base64 or lack the
        // separator.
        std::string stored;
        Reader reader;
        const char* line;
    } cases[] = {
        {"ints read as floats", Utf8(Base64({1, 1, 0, 0, 0})), kFloats,
         "damaged does not hold FloatValues data"},
        {"a length that is no whole element", Utf8(Base64({0, 1, 2, 3})), kFloats,
         "Corrupt preference value: damaged"},
        {"an empty value", "", kInts, "Corrupt preference value: damaged"},
        {"text that is no Base64", "not base64!", kInts, "Corrupt preference value: damaged"},
        {"a cut string array", Utf8(Base64({3, 4, 4})) + "|abcdef", kStrings,
         "Corrupt preference value: damaged"},
        {"a string array without separator", Utf8(Base64({3, 1})) + "a", kStrings,
         "Corrupt preference value: damaged"},
        {"a string array with no Base64 before it", "@@@@|abc", kStrings,
         "Corrupt preference value: damaged"},
        {"ints read as strings", Utf8(Base64({1})) + "|abc", kStrings, "damaged is not a string array"},
        {"ints read as flags", Utf8(Base64({1, 1, 0, 0, 0})), kFlags, "damaged is not a bool array"},
        {"flags fewer than their count", Utf8(Base64({2, 9, 0, 0, 0, 1})), kFlags,
         "Corrupt preference value: damaged"},
        {"a negative flag count", Utf8(Base64({2, 0xff, 0xff, 0xff, 0xff})), kFlags,
         "Corrupt preference value: damaged"},
        {"flags with no Base64", "AQ=*", kFlags, "Corrupt preference value: damaged"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerPrefs::SetString(Text("damaged"), Text(c.stored));
        // Capturing starts after the damaged value is stored, so the list holds only what the read
        // logs.
        LogCapture log;
        // Starts at a length no array can have, so a reader missing from the switch would fail the
        // check below.
        int32_t length = -1;
        switch (c.reader)
        {
        case kFloats:
            length = PrefsArrays::GetFloatArray(Text("damaged"))->GetLength();
            break;
        case kInts:
            length = PrefsArrays::GetIntArray(Text("damaged"))->GetLength();
            break;
        case kStrings:
            length = PrefsArrays::GetStringArray(Text("damaged"))->GetLength();
            break;
        case kFlags:
            length = PrefsArrays::GetBoolArray(Text("damaged"))->GetLength();
            break;
        }
        EXPECT_EQ(length, 0);
        EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{c.line}));
    }
    // The single values read through the same decoding.
    PlayerPrefs::SetString(Text("damaged"), Text("%%%%"));
    LogCapture log;
    // A damaged rotation falls back to the identity, just as a missing or short one does.
    EXPECT_EQ(PrefsArrays::GetQuaternion(Text("damaged")).w, 1.0f);
    EXPECT_EQ(ErrorLines(log).size(), 1u);
}

TEST_F(PrefsArraysTest, LongsAndBoolsSpreadOverIntegerPreferences)
{
    PrefsArrays::SetLong(Text("long"), -1);
    EXPECT_EQ(PrefsArrays::GetLong(Text("long")), -1);
    PrefsArrays::SetLong(Text("long"), int64_t{1} << 32);
    // The halves live under the key with _lo and _hi appended. 2 to the power 32 has a zero low
    // half and a high half of 1; the default 99 shows that the zero was really stored.
    EXPECT_EQ(PlayerPrefs::GetInt(Text("long_lo"), 99), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Text("long_hi"), 99), 1);
    EXPECT_EQ(PrefsArrays::GetLong(Text("long")), int64_t{1} << 32);
    // The bits are 0x80000000ffffffff, so the low half is stored as -1. It must be widened without
    // its sign: ORed in with sign extension, it would turn the high half to all ones and the
    // result to -1.
    PrefsArrays::SetLong(Text("long"), INT64_MIN + 0xffffffffLL);
    EXPECT_EQ(PrefsArrays::GetLong(Text("long")), INT64_MIN + 0xffffffffLL)
        << "a low half with its top bit set";
    int32_t low = 0, high = 0;
    PrefsArrays::SplitLong(-2, low, high);
    // -2 is 0xfffffffffffffffe: the low half 0xfffffffe is -2 as a signed integer, and the high
    // half is all ones, -1.
    EXPECT_EQ(low, -2);
    EXPECT_EQ(high, -1);

    EXPECT_TRUE(PrefsArrays::SetBool(Text("flag"), true));
    EXPECT_EQ(PlayerPrefs::GetInt(Text("flag"), 0), 1);
    EXPECT_TRUE(PrefsArrays::GetBool(Text("flag")));
    PlayerPrefs::SetInt(Text("flag"), 2);
    EXPECT_FALSE(PrefsArrays::GetBool(Text("flag"), true)) << "only 1 is true";
}

TEST_F(PrefsArraysTest, RefusedStoresAnswerFalseExceptSetLong)
{
    s_RefuseStores = true;
    EXPECT_FALSE(PrefsArrays::SetBool(Text("a"), true));
    EXPECT_FALSE(PrefsArrays::SetIntArray(Text("a"), ArrayOf<int32_t>({1})));
    EXPECT_FALSE(PrefsArrays::SetVector3(Text("a"), PE::Vector3::New(1, 2, 3)));
    EXPECT_FALSE(PrefsArrays::SetBoolArray(Text("a"), ArrayOf<bool>({true})));
    EXPECT_FALSE(PrefsArrays::SetStringArray(Text("a"), ArrayOf<Ref<System::String>>({Text("x")})));
    // SetLong reports a refused store by raising an exception, where the setters above return
    // false.
    EXPECT_EQ(RaisedName([] { PrefsArrays::SetLong(Text("a"), 5); }), "PlimoEngine.PlayerPrefsException");
    // A null array raises even while stores are refused; it is not reported as a failed store.
    EXPECT_EQ(RaisedName([] { PrefsArrays::SetIntArray(Text("a"), nullptr); }),
              "System.NullReferenceException");
    s_RefuseStores = false;
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("a")));
    // The same call succeeds once the flag is lowered, so the earlier false came from the refusal
    // and not from the arguments.
    EXPECT_TRUE(PrefsArrays::SetIntArray(Text("a"), ArrayOf<int32_t>({1})));
}

TEST_F(PrefsArraysTest, LogStoredTypeNamesTheTag)
{
    PrefsArrays::SetIntArray(Text("ints"), ArrayOf<int32_t>({1}));
    PrefsArrays::SetStringArray(Text("names"), ArrayOf<Ref<System::String>>({Text("x")}));
    PlayerPrefs::SetString(Text("empty"), Text(""));
    LogCapture log;
    PrefsArrays::LogStoredType(Text("ints"));
    PrefsArrays::LogStoredType(Text("names"));
    PrefsArrays::LogStoredType(Text("empty"));
    PrefsArrays::LogStoredType(Text("missing"));
    std::vector<std::string> lines;
    // Takes entries of all log types, not just errors, so the comparison also shows that the empty
    // value, which has no tag, and the missing key log nothing.
    for (const LogCapture::Entry& entry : log.Entries())
        lines.push_back(entry.message);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"ints holds IntValues data", "names holds StringValues data"}));
}
} // namespace GamePrefsTests
