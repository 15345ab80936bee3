/*
 * Checks, stores and parses HTTP headers. Headers set by a caller pass through SetRequestHeader,
 * which validates name and value and refuses reserved names before it stores anything; response
 * text goes through ParseHeaders, which skips those checks. Both paths end in SetHeader, which
 * merges by name ignoring case, so the list holds one entry per name.
 */
#include "Runtime/Networking/WebRequest/HeaderHelper.h"

#include "Runtime/Core/Utilities/StringUtilities.h"

#include <cstring>

const char kWebRequestEngineVersion[] = "2017.1.0z3";

namespace
{
const char kSeparators[] = "()<>@,;:\\\"/[]?={}";

// Headers the transport or the engine owns; matched exactly, letter case included.
const char* const kReservedNames[] = {
    "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method",
    "Connection", "Content-Length", "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer",
    "TE", "Trailer", "Transfer-Encoding", "Upgrade", "Via", "X-Plimo-Version",
};

bool IsLineSpace(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

bool HeaderHelper::IsValidHeaderName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    for (const char* p = name; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The range check already refuses spaces, control characters and bytes above ASCII, so the
        // separator list needs only printable characters.
        if (c < 0x21 || c > 0x7E || std::strchr(kSeparators, c) != nullptr)
            return false;
    }
    return true;
}

// Walks the value once, tracking whether it is inside double quotes. An empty value is valid, a
// null one is not.
bool HeaderHelper::IsValidHeaderValue(const char* value)
{
    if (value == nullptr)
        return false;
    const size_t length = std::strlen(value);
    bool quoted = false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '"')
        {
            quoted = !quoted;
            continue;
        }
        if (c == '\\')
        {
            if (!quoted || i + 1 >= length)
                return false;
            // Skips the escaped character so that an escaped quote does not close the string:
            // "a\"b" is accepted, while "a\" is still open at the end and fails.
            ++i;
            continue;
        }
        if (c == '\r')
        {
            // Only a folded line: CR LF and a space or tab.
            if (i + 2 >= length || value[i + 1] != '\n' || !IsLineSpace(value[i + 2]))
                return false;
            // Lands on the space or tab; the loop's own step then moves past it.
            i += 2;
            continue;
        }
        if (!quoted && (c == '(' || c == ')'))
            return false;
        // A line feed or tab that was not consumed by a fold or an escape fails here too.
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return !quoted;
}

bool HeaderHelper::IsReservedHeaderName(const char* name)
{
    // The prefixes ignore letter case, unlike the table below. The name must not be null.
    if (StrNICmp(name, "sec-", 4) == 0 || StrNICmp(name, "proxy-", 6) == 0)
        return true;
    for (const char* reserved : kReservedNames)
    {
        if (std::strcmp(name, reserved) == 0)
            return true;
    }
    return false;
}

WebRequestError HeaderHelper::SetRequestHeader(const char* name, const char* value, bool replace)
{
    // The name check comes first because it also rejects null, which the reserved-name comparison
    // could not take. The order also decides which error is returned when several apply.
    if (!IsValidHeaderName(name))
        return kWebErrorMalformedHeader;
    if (!IsValidHeaderValue(value))
        return kWebErrorInvalidHeaderValue;
    if (IsReservedHeaderName(name))
        return kWebErrorHeaderNameRefused;
    SetHeader(name, value, replace);
    return kWebErrorOK;
}

void HeaderHelper::SetHeader(const char* name, const char* value, bool replace)
{
    for (WebHeaderPair& pair : m_Headers)
    {
        if (StrICmp(pair.name.c_str(), name) != 0)
            continue;
        if (replace)
            pair.value = value;
        else
        {
            // No space follows the comma: Accept with value a, then accept with value b, leaves
            // one header Accept with value a,b.
            pair.value.append(",");
            pair.value.append(value);
        }
        return;
    }
    WebHeaderPair* pair = m_Headers.emplace_back();
    pair->name = name;
    pair->value = value;
}

const core::string* HeaderHelper::FindHeader(const char* name) const
{
    for (const WebHeaderPair& pair : m_Headers)
    {
        // The result points into the list, so do not hold it across a change to the headers.
        if (StrICmp(pair.name.c_str(), name) == 0)
            return &pair.value;
    }
    return nullptr;
}

// Adds to the headers already present, so call Clear first when reusing the object for another
// response. The text needs no terminating NUL, as each scan is bounded by its length.
void HeaderHelper::ParseHeaders(const char* text, size_t length)
{
    const char* p = text;
    const char* const end = text + length;
    while (p < end && (IsLineSpace(*p) || *p == '\r' || *p == '\n'))
        ++p;
    core::string name(kMemWebRequest);
    core::string value(kMemWebRequest);
    while (p < end)
    {
        while (p < end && (*p == '\r' || *p == '\n'))
            ++p;
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        // The first colon splits the line, so later ones stay in the value: "Time: 10:30" gives
        // Time and 10:30. A status line such as "HTTP/1.1 200 OK" has none and is skipped.
        const char* colon = static_cast<const char*>(std::memchr(p, ':', size_t(lineEnd - p)));
        if (colon == nullptr)
        {
            // A line without a colon is skipped; none left in the text ends the parse.
            if (std::memchr(lineEnd, ':', size_t(end - lineEnd)) == nullptr)
                break;
            // Leaves p on the line feed, which the skip at the top of the loop consumes.
            p = lineEnd;
            continue;
        }
        name.assign(p, size_t(colon - p));
        const char* valueStart = colon + 1;
        const char* valueEnd = lineEnd;
        if (valueEnd > valueStart && valueEnd[-1] == '\r')
            --valueEnd;
        while (valueStart < valueEnd && IsLineSpace(*valueStart))
            ++valueStart;
        // An empty value replaces what the name held before instead of adding a bare comma: "X: a"
        // followed by "X:" leaves X empty.
        if (valueStart == valueEnd)
            SetHeader(name.c_str(), "", true);
        else
        {
            value.assign(valueStart, size_t(valueEnd - valueStart));
            SetHeader(name.c_str(), value.c_str(), false);
        }
        p = lineEnd;
    }
}
