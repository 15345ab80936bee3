/*
 * Runs one table of valid, malformed and null UTF-8 text through three conversion functions and
 * expects the same from each: valid text comes back unchanged, while a single bad sequence empties
 * the whole string, so "ok" before a cut character is lost too.
 */
#include "Platform/Foundation/StringConversion.h"

#include <gtest/gtest.h>

TEST(StringConversion, MalformedOrMissingTextBecomesTheEmptyString)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}, // two-byte forms
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},   // four-byte form
        {"\xC0\xAF", ""},                           // overlong "/"
        {"\xED\xA0\x80", ""},                       // a surrogate
        {"\xF4\x90\x80\x80", ""},                   // past U+10FFFF
        {"ok\xE2\x82", ""},                         // cut at the end
        {"\x80", ""},                               // a lone continuation byte
        {nullptr, ""},
    };
    for (const Case& c : cases)
    {
        // Streaming a null char pointer is not allowed, so the message uses a word for it.
        EXPECT_STREQ(CStringToNSString(c.text), c.expected) << (c.text ? c.text : "null");
        EXPECT_STREQ(NSStringToEngineString(c.text), c.expected);
        EXPECT_STREQ(EngineStringToNSString(c.text), c.expected);
    }
}
