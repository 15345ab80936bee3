/*
 * Pins down the exact results of the text, number, hash, bit array and platform helpers, mostly
 * through tables of inputs and expected outputs. The cases favour the edges: empty input, limits,
 * missing arguments, and the points where a unit or a word count changes. The tests share no
 * state, and a table row that fails prints its input, so a new case usually needs only a new row.
 */
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/DataUtilities.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/PlatformIdentity.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Converts to standard strings so that a whole list can be compared with a braced list in one
// check.
std::vector<std::string> ToStd(const StringArray& pieces)
{
    std::vector<std::string> result;
    for (const core::string& piece : pieces)
        result.emplace_back(piece.c_str());
    return result;
}
} // namespace

TEST(StringUtilities, FormatStringPlaceholders)
{
    // The argument list has no count and ends at the nullptr, which must always be passed.
    EXPECT_EQ(FormatString("a{0}b{1}", "x", "y", nullptr), "axby");
    EXPECT_EQ(FormatString("{{0}}", "x", nullptr), "{0}");
    // A number without an argument leaves the placeholder as it is, whereas a name in the braces
    // gives nothing and text after a colon is ignored.
    EXPECT_EQ(FormatString("{5}", "x", "y", nullptr), "{5}");
    EXPECT_EQ(FormatString("{name}", "x", nullptr), "");
    EXPECT_EQ(FormatString("{1:xyz}", "x", "y", nullptr), "y");
    EXPECT_EQ(FormatString("keep {0} as is", nullptr), "keep {0} as is");
    EXPECT_EQ(FormatString("} and {1}{0}", "a", "b", nullptr), "} and ba");
    // A placeholder cut off by the end of the text is still filled in.
    EXPECT_EQ(FormatString("open {0", "a", nullptr), "open a");
    EXPECT_EQ(FormatString("{9}{0}", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", nullptr), "90");
    const std::string large(3000, 'z');
    // Well past any small buffer, so an argument's length must not be cut.
    EXPECT_EQ(std::string(FormatString("[{0}]", large.c_str(), nullptr).c_str()), "[" + large + "]");
}

TEST(StringUtilities, FormatAndNumbers)
{
    EXPECT_EQ(Format("%d-%s", 7, "x"), "7-x");
    const std::string huge(20000, 'q');
    // Format, unlike FormatString, cuts its result, here from 20000 to 10239 characters.
    EXPECT_EQ(Format("%s", huge.c_str()).size(), 10239u);

    // The unit changes at half of the next one: 511 stays in bytes and 512 becomes 0.5 KB. Just
    // below the next change 524287 rounds to 512.0 KB. Gigabytes get two decimals, and a negative
    // size is unknown.
    const struct
    {
        long long bytes;
        const char* text;
    } sizes[] = {
        {-1, "Unknown"},          {0, "0 B"},         {511, "511 B"},          {512, "0.5 KB"},
        {524287, "512.0 KB"},     {524288, "0.5 MB"}, {536870911, "512.0 MB"}, {536870912, "0.50 GB"},
        {3221225472LL, "3.00 GB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(FormatBytes(s.bytes), s.text) << s.bytes;

    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(UnsignedIntToString(4294967295u), "4294967295");
    // Written as a subtraction because 9223372036854775808 on its own does not fit a long long.
    EXPECT_EQ(Int64ToString(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(UInt64ToString(18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(DoubleToString(1.5), "1.500000");
    EXPECT_EQ(StringToInt("-123abc"), -123);
    EXPECT_EQ(StringToUInt64("18446744073709551615"), 18446744073709551615ULL);

    // used is the number of characters read. Exponents are not understood, so 1e5 stops after the
    // 1, and text without a number gives 0 with nothing used.
    const struct
    {
        const char* text;
        float value;
        size_t used;
    } floats[] = {
        {"-2.5x", -2.5f, 4}, {"12.", 12.f, 3}, {"+0.25", 0.25f, 5}, {"1e5", 1.f, 1}, {"abc", 0.f, 0}};
    for (const auto& f : floats)
    {
        // Starts at a value no row expects, so a call that never writes it is noticed.
        size_t used = 99;
        EXPECT_FLOAT_EQ(ParseFloatSimple(f.text, &used), f.value) << f.text;
        EXPECT_EQ(used, f.used) << f.text;
    }
}

TEST(StringUtilities, ComparisonsFoldOnlyAsciiLetters)
{
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    EXPECT_LT(StrCmp("abc", "abd"), 0);
    EXPECT_GT(StrCmp("\xe9", "a"), 0); // unsigned bytes
    EXPECT_EQ(StrICmp("BatchMode", "batchmode"), 0);
    // These two bytes differ by 0x20, just like an ASCII letter and its other case, but lie
    // outside ASCII and must stay different.
    EXPECT_NE(StrICmp("\xc9", "\xe9"), 0);
    EXPECT_LT(StrICmp("abc", "ABCD"), 0);
    EXPECT_EQ(StrNICmp("HelloWorld", "helloThere", 5), 0);
    EXPECT_NE(StrNICmp("Hello", "help", 4), 0);
    // The limit may exceed both lengths; the comparison ends with the strings.
    EXPECT_EQ(StrNICmp("ab", "AB", 10), 0);
    EXPECT_TRUE(BeginsWith("prefix-rest", "prefix"));
    EXPECT_FALSE(BeginsWith("pre", "prefix"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("PREFIX-rest", "prefix"));
    EXPECT_TRUE(EndsWith("file.txt", 8, ".txt", 4));
    // A suffix longer than the text must give false before any bytes in front of the text are
    // read.
    EXPECT_FALSE(EndsWith("txt", 3, ".txt", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("FILE.TXT", 8, ".txt", 4));
    EXPECT_FALSE(EndsWithCaseInsensitive("file.tx", 7, ".txt", 4));
}

TEST(StringUtilities, JoinTrimSplit)
{
    EXPECT_EQ(ConcatCStrings("ab", "cd"), "abcd");
    const core::string labelled("left", kMemTempAlloc);
    // The result takes over the label of its left operand, and so the kind of memory it lives in.
    EXPECT_EQ(ConcatStringAndCString(labelled, "right").get_memory_label(), kMemTempAlloc);
    EXPECT_EQ(JoinWithSeparator("a", "/", "b"), "a/b");
    // The separator appears only between two non-empty parts.
    EXPECT_EQ(JoinWithSeparator("", "/", "b"), "b");
    EXPECT_EQ(JoinWithSeparator("a", "/", ""), "a");
    EXPECT_EQ(Trim("  x y  ", " "), "x y");
    EXPECT_EQ(Trim("    ", " "), "");
    EXPECT_EQ(Trim("\txy\n"), "xy");

    // A maximum of 0 sets no limit; otherwise the last piece takes the rest unsplit, so a,b,c with
    // 2 gives a and b,c. Empty pieces are dropped and do not use up the maximum, as ,,a,b with 2
    // shows.
    const struct
    {
        const char* text;
        int maximum;
        std::vector<std::string> pieces;
    } splits[] = {
        {",a,,b", 0, {"a", "b"}}, {"a,b,c", 2, {"a", "b,c"}},
        {"a,b,c", 1, {"a,b,c"}},  {"a,b,", 0, {"a", "b"}},
        {",,a,b", 2, {"a", "b"}}, {"", 0, {}},
        {"abc", 3, {"abc"}},      {"a,b,c,d", 3, {"a", "b", "c,d"}},
        {"a,,", 2, {"a", ","}}, // the rest keeps its separators
    };
    for (const auto& s : splits)
    {
        StringArray out;
        Split(s.text, ',', out, s.maximum);
        EXPECT_EQ(ToStd(out), s.pieces) << s.text << " " << s.maximum;
    }
    EXPECT_EQ(ToStd(SplitByCharacter("/a//bc/", 7, '/')), (std::vector<std::string>{"a", "bc"}));
    // The length rules, not the terminator: 3 characters cover only a/b.
    EXPECT_EQ(ToStd(SplitByCharacter("a/b/c", 3, '/')), (std::vector<std::string>{"a", "b"}));
}

TEST(StringUtilities, HexGuidAndHashText)
{
    const unsigned char bytes[] = {0x00, 0x1f, 0xa0, 0xff};
    // Two digits for each of the four bytes, and the terminator.
    char hex[9] = {};
    BytesToHexString(bytes, 4, hex);
    EXPECT_STREQ(hex, "001fa0ff");
    unsigned char back[4] = {};
    // The count is in bytes, not digits, and both letter cases are accepted.
    HexStringToBytes("001FA0fF", 4, back);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);

    EXPECT_EQ(GUIDToString(GUID{{1, 0, 0, 0}}), ("1" + std::string(31, '0')).c_str());
    // Each word is written lowest digit first, so 0x12345678 comes out as 87654321.
    EXPECT_EQ(GUIDToString(GUID{{0x12345678, 0, 0, 0xabcdef01}}),
              ("87654321" + std::string(16, '0') + "10fedcba").c_str());
    // Each word has a bit of its own, so 15 shows that all four take part in the hash.
    EXPECT_EQ(HashGUID(GUID{{1, 2, 4, 8}}), 15u);

    struct Hash16
    {
        unsigned char bytes[16];
    } hash = {{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0, 0, 0, 0, 0, 0, 0, 0xff}};
    // Bytes are written in order with the high digit first, unlike the digits of a GUID word.
    EXPECT_EQ(Hash128ToString(hash), "0123456789abcdef00000000000000ff");

    const GUID a = GenerateGUID();
    const GUID b = GenerateGUID();
    EXPECT_TRUE(a.IsValid());
    EXPECT_NE(a, b);
    EXPECT_EQ(GUIDToString(a).size(), 32u);
}

TEST(StringUtilities, ChecksumTimeAndBits)
{
    const char text[] = "123456789";
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), text, 9)), 0xCBF43926u);
    // Feeding the data in pieces gives the same checksum.
    uint32_t crc = CRC32Begin();
    crc = CRC32Update(crc, text, 4);
    crc = CRC32Update(crc, text + 4, 5);
    EXPECT_EQ(CRC32End(crc), 0xCBF43926u);
    // With no data the final inversion undoes the starting value of all ones, which leaves 0.
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), "", 0)), 0u);
    // Whole eight-byte blocks and the bytes after them, at every length and start: the same checksum as
    // the bit-at-a-time definition.
    unsigned char bytes[40];
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    for (size_t start = 0; start < 4; ++start)
    {
        for (size_t length = 0; start + length <= sizeof(bytes); ++length)
        {
            // The reference goes through the data a bit at a time from all ones, and ~expected
            // below is the final inversion.
            uint32_t expected = 0xFFFFFFFFu;
            for (size_t i = start; i < start + length; ++i)
            {
                expected ^= bytes[i];
                for (int bit = 0; bit < 8; ++bit)
                    expected = (expected & 1) != 0 ? (expected >> 1) ^ 0xEDB88320u : expected >> 1;
            }
            EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), bytes + start, length)), ~expected)
                << "start " << start << ", length " << length;
        }
    }

    EXPECT_EQ(PosixTimeToTicks(0), 621355968000000000LL);
    // One second is ten million ticks.
    EXPECT_EQ(PosixTimeToTicks(1), 621355968010000000LL);

    EXPECT_EQ(BitArrayWordCount(0), 0u);
    EXPECT_EQ(BitArrayWordCount(32), 1u);
    // The count rounds up, so the 33rd bit needs a second word.
    EXPECT_EQ(BitArrayWordCount(33), 2u);
    uint32_t source[2] = {0xF0F0F0F0u, 0x1u};
    uint32_t destination[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    // Clears in the destination the bits set in the source: all ones without 0xF0F0F0F0 leaves
    // 0x0F0F0F0F.
    BitArrayRemove(source, 33, destination);
    EXPECT_EQ(destination[0], 0x0F0F0F0Fu);
    EXPECT_EQ(destination[1], 0xFFFFFFFEu);
    BitArrayCopy(source, 33, destination);
    // Copying replaces the former 0xFFFFFFFE instead of merging with it.
    EXPECT_EQ(destination[1], 1u);
    BitArrayClear(destination, 33);
    EXPECT_EQ(destination[0] | destination[1], 0u);

    int value = 0;
    PointerAndSize pair{&value, 4};
    ClearPointerAndSize(pair);
    EXPECT_EQ(pair.pointer, nullptr);
    EXPECT_EQ(pair.size, 0u);
}

TEST(PlatformIdentity, ConstantAnswersAndLanguageCodes)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_FALSE(IsPlatformInRange3To5(GetRuntimePlatform()));
    EXPECT_TRUE(IsPlatformInRange3To5(3));
    // Both ends of the range belong to it.
    EXPECT_TRUE(IsPlatformInRange3To5(5));
    EXPECT_FALSE(IsPlatformInRange3To5(6));
    EXPECT_EQ(GetPlatformName(), "iPhonePlayer");
    EXPECT_TRUE(SupportsAccelerometer());
    EXPECT_TRUE(SupportsGyroscope());

    // Numbers without a code, negative ones included, give an empty string.
    const struct
    {
        int number;
        const char* code;
    } languages[] = {{0, "af"},  {6, "zh"},  {10, "en"}, {17, "he"}, {26, "no"}, {30, "ru"},
                     {31, "hr"}, {34, "es"}, {39, "vi"}, {40, ""},   {42, ""},   {-1, ""}};
    for (const auto& l : languages)
        EXPECT_EQ(GetLanguageCode(l.number), l.code) << l.number;
}
