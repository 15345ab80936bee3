/*
 * Checks conversion between UTF-8 and UTF-16 at two levels: whole-string calls that report success
 * and a length, and cursor-based calls that report why and where they stopped. The two directions
 * are not symmetric. Four-byte input becomes a single U+FFFD, while a surrogate pair is written as
 * four bytes; a lone surrogate is written as three bytes that the opposite direction rejects.
 */
#include "Runtime/Core/Strings/UTF8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<UTF16> ToUTF16(const std::string& text, bool* ok)
{
    // One unit per input byte is enough, since even a four-byte sequence yields one unit.
    std::vector<UTF16> output(text.size() + 1);
    // A marker the call must overwrite; left alone, it would give 99 units and fail the
    // comparison. Failing cases expect 0, even after valid leading text.
    size_t units = 99;
    *ok = UTF8ToUTF16(text.data(), text.size(), output.data(), &units);
    output.resize(units);
    return output;
}

std::string ToUTF8(const std::vector<UTF16>& units, bool* ok)
{
    // Four bytes per unit is more than enough: a single unit needs at most three, and a pair four.
    std::string output(units.size() * 4 + 1, '\0');
    size_t bytes = 99;
    *ok = UTF16ToUTF8(units.data(), units.size(), output.data(), &bytes);
    output.resize(bytes);
    return output;
}
} // namespace

TEST(UTF8, ToUTF16Cases)
{
    const struct
    {
        const char* name;
        std::string input;
        bool ok;
        std::vector<UTF16> units;
    } cases[] = {
        {"ascii", "Ab", true, {'A', 'b'}},
        {"two bytes", "\xc3\xa9", true, {0x00E9}},
        {"three bytes", "\xe2\x82\xac", true, {0x20AC}},
        {"U+10000 becomes U+FFFD", "\xf0\x90\x80\x80", true, {0xFFFD}},
        {"emoji becomes U+FFFD", "x\xf0\x9f\x98\x80y", true, {'x', 0xFFFD, 'y'}},
        {"encoded surrogate is illegal", "\xed\xa0\x80", false, {}},
        {"overlong zero", std::string("\xc0\x80", 2), false, {}},
        {"five-byte sequence", "\xf8\x88\x80\x80\x80", false, {}},
        {"lone continuation", "a\x80", false, {}},
        {"cut-off sequence is dropped", "ab\xe2\x82", true, {'a', 'b'}},
        {"empty", "", true, {}},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected result, so a call that never sets it fails.
        bool ok = !c.ok;
        EXPECT_EQ(ToUTF16(c.input, &ok), c.units) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
    }
}

TEST(UTF8, CursorsStopAtTheFailingSequence)
{
    const UTF8 input[] = {'a', 0xE2, 0x82};
    const UTF8* source = input;
    UTF16 output[4];
    UTF16* target = output;
    // E2 announces three bytes but two remain. The source stays on E2, not at the end, so the
    // whole sequence can be retried with more input.
    EXPECT_EQ(ConvertUTF8toUTF16(&source, input + 3, &target, false), sourceExhausted);
    EXPECT_EQ(source, input + 1);
    EXPECT_EQ(target, output + 1);

    const UTF8 illegal[] = {'a', 0xC0, 0x80};
    source = illegal;
    target = output;
    // Both bytes of C0 80 are present, so this is illegal and not exhausted.
    EXPECT_EQ(ConvertUTF8toUTF16(&source, illegal + 3, &target, true), sourceIllegal);
    EXPECT_EQ(source, illegal + 1);
}

TEST(UTF8, ToUTF8Cases)
{
    const struct
    {
        const char* name;
        std::vector<UTF16> units;
        // One literal is split before its letter a, which a hex escape would otherwise absorb as
        // another digit.
        std::string bytes;
    } cases[] = {
        {"two bytes", {0x00E9}, "\xc3\xa9"},
        {"pair", {0xD83D, 0xDE00}, "\xf0\x9f\x98\x80"},
        {"lone low surrogate", {0xDC00}, "\xed\xb0\x80"},
        {"high surrogate then letter",
         {0xD800, 'a'},
         "\xed\xa0\x80"
         "a"},
        {"high surrogate last", {'a', 0xD800}, "a\xed\xa0\x80"},
        {"BMP edge", {0xFFFF}, "\xef\xbf\xbf"},
    };
    for (const auto& c : cases)
    {
        bool ok = false;
        EXPECT_EQ(ToUTF8(c.units, &ok), c.bytes) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

TEST(UTF8, StrictUTF16RefusesUnpairedSurrogatesAndTargetLimits)
{
    const UTF16 lowAlone[] = {'a', 0xDC00};
    const UTF16* source = lowAlone;
    UTF8 output[8];
    UTF8* target = output;
    EXPECT_EQ(ConvertUTF16toUTF8(&source, lowAlone + 2, &target, output + 8, false), sourceIllegal);
    EXPECT_EQ(source, lowAlone + 1);
    EXPECT_EQ(target, output + 1);

    const UTF16 highThenLetter[] = {0xD800, 'b'};
    source = highThenLetter;
    target = output;
    // The source stays on the high surrogate, not on the letter that exposes it.
    EXPECT_EQ(ConvertUTF16toUTF8(&source, highThenLetter + 2, &target, output + 8, false), sourceIllegal);
    EXPECT_EQ(source, highThenLetter);

    const UTF16 euro[] = {'x', 0x20AC};
    source = euro;
    target = output;
    // After x, two bytes are left and 20AC needs three. Neither cursor moves past x, so no partial
    // sequence is counted.
    EXPECT_EQ(ConvertUTF16toUTF8(&source, euro + 2, &target, output + 3, true), targetExhausted);
    EXPECT_EQ(source, euro + 1);
    EXPECT_EQ(target, output + 1);
}

// Pairs sit on both sides of each limit: E0 9F 80 would encode a value below U+0800 in three
// bytes, while E0 A0 80 is U+0800 itself. ED 9F BF is U+D7FF, the last before the surrogates, and
// F4 8F BF BF is U+10FFFF.
TEST(UTF8, LegalityTable)
{
    const struct
    {
        std::vector<UTF8> bytes;
        bool legal;
    } cases[] = {
        {{0x41}, true},
        {{0x80}, false},
        {{0xC1, 0x80}, false},
        {{0xC2, 0x80}, true},
        {{0xE0, 0x9F, 0x80}, false},
        {{0xE0, 0xA0, 0x80}, true},
        {{0xED, 0x9F, 0xBF}, true},
        {{0xED, 0xA0, 0x80}, false},
        {{0xF0, 0x8F, 0x80, 0x80}, false},
        {{0xF0, 0x90, 0x80, 0x80}, true},
        {{0xF4, 0x8F, 0xBF, 0xBF}, true},
        {{0xF4, 0x90, 0x80, 0x80}, false},
        {{0xF5, 0x80, 0x80, 0x80}, false},
        {{0xC3, 0x28}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLegalUTF8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.legal)
            << std::hex << int(c.bytes[0]);
    const UTF8 five[] = {0xF8, 0x80, 0x80, 0x80, 0x80};
    EXPECT_FALSE(isLegalUTF8(five, 5));
}
