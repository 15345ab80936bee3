/*
 * Checks the class library's text side: string building and string methods, composite formatting,
 * regular expressions, URIs and Base64. Most tests run a table of inputs through one call and
 * compare the UTF-8 result, with the input attached to a failure so the row can be found. Text and
 * Utf8 convert between C strings and managed strings at the edges. Refused input is checked
 * through RaisedClass or RaisedException, which run a lambda and hand back what it raised.
 */
#include "Platform/Brenic/ClassLibrary/Convert.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/Regex.h"
#include "Platform/Brenic/ClassLibrary/StringBuilder.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/ClassLibrary/Uri.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"
#include "Platform/Brenic/Tests/ClassLibraryTestClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using brenic::ClassOf;
using brenic::Ref;
using brenic::Strings;
using BrenicTesting::Args;
using BrenicTesting::Box;
using BrenicTesting::MessageOf;
using BrenicTesting::RaisedClass;
using BrenicTesting::RaisedException;
using BrenicTesting::Text;
using BrenicTesting::Unbox;
using BrenicTesting::Utf8;

namespace
{
// Wraps a C format string and a braced list of boxed values for FormatComposite. Nothing is caught
// here, so a format error reaches the caller's RaisedClass or RaisedException.
std::string Format(const char* format, std::initializer_list<Ref<System::Object>> values)
{
    return Utf8(brenic::FormatComposite(Text(format), Args(values)));
}
} // namespace

TEST(BrenicText, StringBuilderGrowsAndKeepsWhatWasAppended)
{
    // A capacity of 2 is too small for the ten characters that follow, so the appends have to grow
    // the buffer.
    Ref<System::Text::StringBuilder> builder = System::Text::StringBuilder::New(2);
    EXPECT_EQ(builder->get_Capacity(), 2);
    builder->Append(Text("a\xc3\xa9"))->Append(u'-')->Append(int32_t{-42})->AppendObject(Box<bool>(true));
    // A null object and a null string both append nothing, which the length check below confirms.
    builder->AppendObject(nullptr)->Append(Ref<System::String>(nullptr));
    EXPECT_EQ(Utf8(builder->ToString()), "a\xc3\xa9-"
                                         "-42True");
    // Length counts UTF-16 units, not UTF-8 bytes: a, the accented e and the dash are 3, "-42" is
    // 3 and "True" is 4, which makes 10. The UTF-8 form is 11 bytes long.
    EXPECT_EQ(builder->get_Length(), 10);
    builder->Clear();
    EXPECT_EQ(Utf8(builder->ToString()), "");
    EXPECT_EQ(RaisedClass([] { System::Text::StringBuilder::New(-1); }),
              ClassOf<System::ArgumentOutOfRangeException>());
}

TEST(BrenicText, StringMethodsAreOrdinal)
{
    Ref<System::String> text = Text("  one\ntwo\n\nthree \t");
    EXPECT_EQ(Utf8(Strings::Trim(text)), "one\ntwo\n\nthree");
    // Splits the untrimmed text, so the first piece keeps its leading spaces and the last its
    // trailing blank and tab. The two adjacent newlines leave an empty piece at index 2, which is
    // kept.
    Ref<brenic::Array<Ref<System::String>>> lines = Strings::Split(text, u'\n');
    ASSERT_EQ(lines->GetLength(), 4);
    EXPECT_EQ(Utf8(lines->Data()[2]), "");
    EXPECT_EQ(Utf8(lines->Data()[3]), "three \t");
    EXPECT_EQ(Utf8(Strings::Replace(Text("a.b.c"), Text("."), Text("::"))), "a::b::c");
    // The search starts at index 3, past the c at 2, and the result still counts from the start of
    // the string.
    EXPECT_EQ(Strings::IndexOf(Text("abcabc"), Text("c"), 3), 5);
    EXPECT_EQ(Strings::LastIndexOf(Text("abcabc"), Text("ab")), 3);
    EXPECT_TRUE(Strings::StartsWith(Text("abc"), Text("ab")));
    EXPECT_FALSE(Strings::StartsWith(Text("a"), Text("ab")));
    EXPECT_TRUE(Strings::EndsWith(Text("abc"), Text("")));
    EXPECT_EQ(Utf8(Strings::Insert(Text("ad"), 1, Text("bc"))), "abcd");
    EXPECT_EQ(Utf8(Strings::Remove(Text("abcd"), 1, 2)), "ad");
    // Start 1 plus length 2 ends at 3, beyond a string of length 2.
    EXPECT_EQ(RaisedClass([] { Strings::Substring(Text("ab"), 1, 2); }),
              ClassOf<System::ArgumentOutOfRangeException>());
    EXPECT_EQ(RaisedClass([] { Strings::StartsWith(Text("ab"), nullptr); }),
              ClassOf<System::ArgumentNullException>());
    // The first parameter stands for the instance, so null there raises NullReferenceException,
    // while a null argument, as in the check above, raises ArgumentNullException.
    EXPECT_EQ(RaisedClass([] { Strings::Trim(nullptr); }), ClassOf<System::NullReferenceException>());
}

TEST(BrenicText, CompositeFormattingOfItemsAlignmentAndNumberFormats)
{
    // Some rows need tracing. In "{{{0}}}" the outer pairs are escaped braces around one item. D4
    // counts digits without the sign, so -42 gives -0042. X shows the 32-bit two's complement
    // form, so -1 gives eight Fs. The double nearest 2.675 lies slightly below it; rounding to
    // fifteen digits first restores 2.675, and the half then rounds up to 2.68. With F0, -0.4
    // rounds to zero and loses its sign.
    const struct
    {
        const char* format;
        Ref<System::Object> value;
        const char* expected;
    } cases[] = {
        {"{0}", Box<int32_t>(-7), "-7"},
        {"[{0,5}]", Box<int32_t>(42), "[   42]"},
        {"[{0,-5}]", Box<int32_t>(42), "[42   ]"},
        {"{{{0}}}", Box<int32_t>(1), "{1}"},
        {"{0:D4}", Box<int32_t>(-42), "-0042"},
        {"{0:X}", Box<int32_t>(-1), "FFFFFFFF"},
        {"{0:x4}", Box<uint8_t>(171), "00ab"},
        {"{0:N0}", Box<int32_t>(1234567), "1,234,567"},
        {"{0:F1}", Box<float>(0.25f), "0.3"}, // halves round away from zero
        {"{0:F1}", Box<float>(-0.25f), "-0.3"},
        {"{0:F2}", Box<double>(2.675), "2.68"}, // fifteen digits first, as the class library does
        {"{0:F2}", Box<float>(1.0f), "1.00"},
        {"{0:F0}", Box<double>(-0.4), "0"},
        {"{0:F3}", Box<int32_t>(5), "5.000"},
        {"{0:N2}", Box<double>(-1234.5), "-1,234.50"},
        {"{0:P1}", Box<float>(0.125f), "12.5 %"},
        {"{0:E2}", Box<double>(12345.0), "1.23E+004"},
        {"{0:G3}", Box<double>(0.000012345), "1.23E-05"},
        {"{0:G3}", Box<double>(123.456), "123"},
        {"{0}", Box<float>(0.1f), "0.1"},
        {"{0}", Box<double>(1e15), "1E+15"},
        {"{0:F2}", Box<float>(std::numeric_limits<float>::quiet_NaN()), "NaN"},
        {"{0:0.00}", Box<double>(3.14159), "3.14"},
        {"{0:#,##0.0#}", Box<double>(12345.678), "12,345.68"},
        {"{0:00}", Box<int32_t>(7), "07"},
        {"{0}", Box<bool>(false), "False"},
        {"{0}", Box<char16_t>(u'x'), "x"},
        {"{0}{1}", Ref<System::Object>(nullptr), ""},
        {"<{0}>", Text("text"), "<text>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        // An exception in one row is caught and reported with its message, so the remaining rows
        // still run.
        System::Object* raised = RaisedException(
            [&] {
                // Every row gets a null second argument; the "{0}{1}" row uses it to show that
                // null items print as nothing.
                EXPECT_EQ(Format(c.format, {c.value, nullptr}), c.expected);
            });
        EXPECT_EQ(raised, nullptr) << MessageOf(raised);
    }
    // Objects without a text form of their own print their class's full name.
    EXPECT_EQ(Format("{0}", {brenic::New<BrenicTests::Tagged>()}), "BrenicTests.Tagged");
}

TEST(BrenicText, MalformedFormatsRaiseFormatException)
{
    // Each entry breaks one rule: a brace left open or standing alone, an index that is no number,
    // an alignment without a width, or a brace inside the format part. "{1}" is well formed but
    // points past the single argument.
    const char* malformed[] = {"{", "}", "{0", "{a}", "{0,}", "{0:{}", "{1}", "x}y"};
    for (const char* format : malformed)
    {
        SCOPED_TRACE(format);
        EXPECT_EQ(RaisedClass([&] { Format(format, {Box<int32_t>(1)}); }),
                  ClassOf<System::FormatException>());
    }
    // D applies to whole numbers, so a float is refused even though the format text itself is well
    // formed.
    EXPECT_EQ(RaisedClass([] { Format("{0:D}", {Box<float>(1.5f)}); }), ClassOf<System::FormatException>());
    EXPECT_EQ(
        RaisedClass([] { brenic::FormatComposite(nullptr, brenic::NewArrayOf<Ref<System::Object>>(0)); }),
        ClassOf<System::ArgumentNullException>());
}

TEST(BrenicText, RegexMatchesReplacesAndTurnsPatternErrorsIntoArgumentException)
{
    using System::Text::RegularExpressions::Regex;
    Ref<Regex> host =
        Regex::New(Text("^([a-z]+)://([^/]+)"), System::Text::RegularExpressions::kRegexIgnoreCase);
    EXPECT_TRUE(host->IsMatch(Text("HTTP://example.com/a")));
    EXPECT_FALSE(host->IsMatch(Text("example.com")));
    // A failed search still returns a Match object; success has to be read from get_Success, not
    // from a null check.
    Ref<System::Text::RegularExpressions::Match> match = host->FirstMatch(Text("see http://a.b/c"));
    EXPECT_FALSE(match->get_Success());
    match = Regex::New(Text("b+"))->FirstMatch(Text("aabbbc"));
    ASSERT_TRUE(match->get_Success());
    EXPECT_EQ(match->get_Index(), 2);
    EXPECT_EQ(Utf8(match->get_Value()), "bbb");
    // Both addresses are rewritten with their groups swapped, and the text between the matches is
    // carried over unchanged.
    EXPECT_EQ(Utf8(Regex::New(Text("(\\w+)@(\\w+)"))->Replace(Text("me@here, you@there"), Text("$2 at $1"))),
              "here at me, there at you");

    // An open group, an open character set, a repeat whose minimum exceeds its maximum, and a
    // repeat with nothing before it.
    const char* badPatterns[] = {"(", "[a-", "a{2,1}", "*"};
    for (const char* pattern : badPatterns)
    {
        SCOPED_TRACE(pattern);
        System::Object* raised = RaisedException([&] { Regex::New(Text(pattern)); });
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->GetClass(), ClassOf<System::ArgumentException>());
        EXPECT_NE(MessageOf(raised).find("Regular expression"), std::string::npos);
    }
    EXPECT_EQ(RaisedClass([] { Regex::New(nullptr); }), ClassOf<System::ArgumentNullException>());
    EXPECT_EQ(RaisedClass([] { Regex::New(Text("a"), 0x100); }),
              ClassOf<System::ArgumentOutOfRangeException>());
    // Compiled patterns live in engine memory until their finaliser runs.
    Regex::New(Text("x+"));
    // The order matters: the collection has to find the dropped pattern unreachable before its
    // finaliser can be drained. Nothing is compared afterwards; the step passes by completing.
    brenic::Collect();
    brenic::DrainFinalizers();
}

TEST(BrenicText, UriPartsAndRelativeResolution)
{
    using System::Uri;
    // Scheme and host are lowered and the default port 80 is left out of the text, yet get_Port
    // still reports it. Path, query and fragment stay as written.
    Ref<Uri> uri = Uri::New(Text("HTTP://Example.COM:80/a/b?q=1#top"), System::kUriAbsolute);
    EXPECT_TRUE(uri->get_IsAbsoluteUri());
    EXPECT_EQ(Utf8(uri->get_AbsoluteUri()), "http://example.com/a/b?q=1#top");
    EXPECT_EQ(Utf8(uri->get_Host()), "example.com");
    EXPECT_EQ(uri->get_Port(), 80);
    EXPECT_EQ(Utf8(Uri::New(Text("https://h.org"), System::kUriAbsolute)->get_AbsoluteUri()),
              "https://h.org/");
    EXPECT_EQ(Utf8(Uri::New(Text("http://h.org:8080/x"), System::kUriAbsolute)->get_AbsoluteUri()),
              "http://h.org:8080/x");

    // A relative path replaces everything after the base's last slash, so "g" takes the place of
    // "d;p?q". Each ".." removes one more segment, and those that would climb above the root are
    // dropped: "../../../g" ends at /g. In "g;x=1/../y" the whole segment "g;x=1" is removed,
    // parameter included.
    Ref<Uri> base = Uri::New(Text("http://a/b/c/d;p?q"), System::kUriAbsolute);
    const struct
    {
        const char* reference;
        const char* expected;
    } resolutions[] = {
        // RFC 3986 section 5.4's examples.
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g/"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"https://other/x", "https://other/x"},
    };
    for (const auto& c : resolutions)
    {
        SCOPED_TRACE(c.reference);
        // References with a leading slash are declared relative outright. The others leave the
        // kind open, because the table also holds an absolute reference.
        const int32_t kind = c.reference[0] == '/' ? System::kUriRelative : System::kUriRelativeOrAbsolute;
        Ref<Uri> reference = Uri::New(Text(c.reference), kind);
        EXPECT_EQ(Utf8(Uri::New(base, reference)->get_AbsoluteUri()), c.expected);
    }

    Ref<Uri> relative = Uri::New(Text("/only/path"), System::kUriRelative);
    EXPECT_FALSE(relative->get_IsAbsoluteUri());
    EXPECT_EQ(Utf8(relative->ToString()), "/only/path");
    // A relative URI can be printed as text but has no absolute form to give.
    EXPECT_EQ(RaisedClass([&] { relative->get_AbsoluteUri(); }),
              ClassOf<System::InvalidOperationException>());
    EXPECT_EQ(RaisedClass([] { Uri::New(Text("no scheme"), System::kUriAbsolute); }),
              ClassOf<System::UriFormatException>());
    // 99999 is above 65535, the highest port number.
    EXPECT_EQ(RaisedClass([] { Uri::New(Text("http://h:99999/"), System::kUriAbsolute); }),
              ClassOf<System::UriFormatException>());
    EXPECT_EQ(RaisedClass([] { Uri::New(Text("http://h/"), System::kUriRelative); }),
              ClassOf<System::UriFormatException>());
    // The first argument has to be absolute, since a relative URI gives nothing to resolve
    // against.
    EXPECT_EQ(RaisedClass([&] { Uri::New(relative, relative); }),
              ClassOf<System::ArgumentOutOfRangeException>());
}

namespace
{
// Copies by size rather than up to a terminator, so zero bytes inside the string survive.
Ref<brenic::Array<uint8_t>> Bytes(const std::string& bytes)
{
    Ref<brenic::Array<uint8_t>> array = brenic::NewArrayOf<uint8_t>(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = static_cast<uint8_t>(bytes[i]);
    return array;
}

std::string BytesOf(Ref<brenic::Array<uint8_t>> array)
{
    return std::string(reinterpret_cast<const char*>(array->Data()), static_cast<size_t>(array->GetLength()));
}
} // namespace

TEST(BrenicText, Base64RoundTripsEveryPaddingLengthAndAllByteValues)
{
    // The binary rows give their length because a literal holding a zero byte would otherwise be
    // cut at it. In the "++++" row the 24 bits fall into four groups of 111110, which is 62, the
    // index of '+'; all ones give 63, the index of '/'.
    const struct
    {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {std::string("\x00\xff\xfe\x01", 4), "AP/+AQ=="},
        {std::string("\xfb\xef\xbe", 3), "++++"},
        {std::string("\xff\xff\xff", 3), "////"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Utf8(System::Convert::ToBase64String(Bytes(c.bytes))), c.text);
        EXPECT_EQ(BytesOf(System::Convert::FromBase64String(Text(c.text))), c.bytes) << c.text;
    }
    // 256 bytes are 85 full groups of three and one left over, so this text also ends in two
    // padding signs.
    std::string every;
    for (int i = 0; i < 256; ++i)
        every += static_cast<char>(i);
    EXPECT_EQ(BytesOf(System::Convert::FromBase64String(System::Convert::ToBase64String(Bytes(every)))),
              every);
    // White space between the characters is skipped; unused low bits of the last group are dropped.
    EXPECT_EQ(BytesOf(System::Convert::FromBase64String(Text(" Zm9v\r\nYg= =\t"))), "foob");
    // Z is 25 and h is 33, or 011001 and 100001. The first eight bits are 01100110, the letter f,
    // and the remaining 0001 is discarded.
    EXPECT_EQ(BytesOf(System::Convert::FromBase64String(Text("Zh=="))), "f");
}

TEST(BrenicText, Base64RefusesTextOutsideTheFormat)
{
    // Besides foreign characters this covers misplaced padding: a letter after a padding sign,
    // data after a finished group, and more than two signs. '-' and '_' belong to the URL variant
    // of the alphabet and are refused here.
    const char* const badCharacters[] = {"Zm9v!A==", "Zm9-", "Zm9_", "Zg=a", "Zg==Zg==", "Z===", "===="};
    for (const char* bad : badCharacters)
    {
        System::Object* raised = RaisedException([&] { System::Convert::FromBase64String(Text(bad)); });
        ASSERT_NE(raised, nullptr) << bad;
        EXPECT_EQ(raised->GetClass(), ClassOf<System::FormatException>()) << bad;
        EXPECT_NE(MessageOf(raised).find("non-base 64 character"), std::string::npos) << bad;
    }
    // These hold valid characters, but their counts of 1, 3, 5 and 3 are not multiples of four,
    // which has a message of its own.
    for (const char* bad : {"Z", "Zm9", "Zm9vY", "Zg="})
    {
        System::Object* raised = RaisedException([&] { System::Convert::FromBase64String(Text(bad)); });
        ASSERT_NE(raised, nullptr) << bad;
        EXPECT_EQ(MessageOf(raised), "Invalid length for a Base-64 char array or string.") << bad;
    }
    EXPECT_EQ(RaisedClass([] { System::Convert::FromBase64String(nullptr); }),
              ClassOf<System::ArgumentNullException>());
    EXPECT_EQ(RaisedClass([] { System::Convert::ToBase64String(nullptr); }),
              ClassOf<System::ArgumentNullException>());
}
