/*
 * Checks HeaderHelper in four areas: which request headers it accepts, what a value may contain,
 * how repeated names combine, and how response text becomes headers. The first two tests run
 * tables of inputs, where 0 means stored, 32 a refused name, 33 a refused value and 34 a reserved
 * name. The later ones read stored values back through Find. Each test builds its own helper, so
 * no state passes between them.
 */
#include "Runtime/Networking/WebRequest/HeaderHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Returns a marker for an absent header, so a missing name can be told from one stored with an
// empty value, as "B:" is in the parsing test.
std::string Find(const HeaderHelper& headers, const char* name)
{
    const core::string* value = headers.FindHeader(name);
    return value != nullptr ? std::string(value->c_str()) : std::string("<none>");
}
} // namespace

TEST(HeaderHelper, RequestHeaderNamesAreCheckedBeforeValuesAndReservedNames)
{
    struct Case
    {
        const char* name;
        const char* value;
        WebRequestError expected;
    };
    // The two proxy- rows show a prefix refused in either letter case, even with nothing after it.
    const Case cases[] = {
        {"Host", "example.com", 34},
        {"host", "example.com", 0}, // reserved names match with their letter case only
        {"X-Plimo-Version", "1", 34},
        {"Content-Length", "3", 34},
        {"Sec-Fetch-Mode", "cors", 34},
        {"PROXY-Authorization", "x", 34},
        {"proxy-", "x", 34},
        {"X-Custom", "fine", 0},
        {"", "x", 32},
        {"Bad Name", "x", 32},
        {"Bad:Name", "x", 32},
        {"Caf\xc3\xa9", "x", 32},
        {"Bad/Name", "x", 32},
        {"Bad{", "x", 32},
        // The name is checked first, the value before the reserved list.
        {"Bad Name", "\t", 32},
        {"Host", "\t", 33},
    };
    for (const Case& c : cases)
    {
        // A fresh helper per row makes the size check exact: 1 after acceptance, 0 after refusal,
        // so a refused header must leave nothing behind.
        HeaderHelper headers;
        EXPECT_EQ(headers.SetRequestHeader(c.name, c.value, true), c.expected) << "'" << c.name << "'";
        EXPECT_EQ(headers.GetHeaders().size(), c.expected == 0 ? 1u : 0u) << c.name;
    }
}

TEST(HeaderHelper, ValueRules)
{
    struct Case
    {
        const char* value;
        bool valid;
    };
    // A line break passes only as CR LF followed by a space or tab; a tab elsewhere is refused.
    // Parentheses need surrounding quotes, and a backslash passes only inside them.
    const Case cases[] = {
        {"", true},
        {"plain value", true},
        {"a\tb", false},
        {"first\r\n second", true},
        {"first\r\n\tsecond", true},
        {"first\r\nsecond", false},
        {"first\rx second", false},
        {"ends\r\n", false},
        {"ends\r", false},
        {"(comment)", false},
        {"\"(quoted)\"", true},
        {"\"unclosed", false},
        {"\"escaped \\\" quote\"", true},
        {"back\\slash", false},
        {"caf\xc3\xa9", false},
        {"\"caf\xc3\xa9\"", false},
        {"del\x7f", false},
        {"tilde~", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderHelper::IsValidHeaderValue(c.value), c.valid) << "'" << c.value << "'";
    HeaderHelper headers;
    // The name is valid and unreserved, so 33 can come only from the value.
    EXPECT_EQ(headers.SetRequestHeader("X-A", "(x)", true), 33u);
}

TEST(HeaderHelper, SetHeaderJoinsOrReplacesIgnoringCaseAndKeepsTheFirstName)
{
    HeaderHelper headers;
    headers.SetHeader("Accept", "a", false);
    headers.SetHeader("ACCEPT", "b", false);
    EXPECT_EQ(Find(headers, "accept"), "a,b");
    headers.SetHeader("accept", "c", true);
    EXPECT_EQ(Find(headers, "Accept"), "c");
    ASSERT_EQ(headers.GetHeaders().size(), 1u);
    EXPECT_STREQ(headers.GetHeaders()[0].name.c_str(), "Accept");
    EXPECT_EQ(Find(headers, "Missing"), "<none>");
}

TEST(HeaderHelper, ParsesResponseTextIntoHeaders)
{
    // Covers leading spaces, both line endings, a repeated name, an empty value and a line without
    // a colon. That line must not be joined to the next one as a name reaching up to the colon
    // after C. Trailing spaces stay in the value.
    const char text[] = "  Status: HTTP/1.1 200 OK\n"
                        "A: 1\r\n"
                        "A: 2\n"
                        "B:\n"
                        "no colon here\n"
                        "C:   spaced value  \r\n";
    HeaderHelper headers;
    headers.ParseHeaders(text, std::strlen(text));
    EXPECT_EQ(Find(headers, "Status"), "HTTP/1.1 200 OK");
    EXPECT_EQ(Find(headers, "A"), "1,2");
    EXPECT_EQ(Find(headers, "B"), "");
    EXPECT_EQ(Find(headers, "C"), "spaced value  ");
    EXPECT_EQ(headers.GetHeaders().size(), 4u);
    for (const WebHeaderPair& pair : headers.GetHeaders())
        EXPECT_EQ(std::string(pair.name.c_str()).find("no colon"), std::string::npos);
}

TEST(HeaderHelper, ParsingStopsWhenNoColonRemains)
{
    const char text[] = "X: 1\ntrailing words without a separator";
    HeaderHelper headers;
    headers.ParseHeaders(text, std::strlen(text));
    EXPECT_EQ(headers.GetHeaders().size(), 1u);
    HeaderHelper empty;
    empty.ParseHeaders("", 0);
    EXPECT_TRUE(empty.GetHeaders().empty());
}
