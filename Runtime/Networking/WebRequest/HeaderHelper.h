#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Networking/WebRequest/WebRequestTypes.h"

// One header: its name keeps the letter case of its first insertion.
struct WebHeaderPair
{
    WebHeaderPair() : name(kMemWebRequest), value(kMemWebRequest) {}
    core::string name;
    core::string value;
};

typedef dynamic_array<WebHeaderPair> WebHeaderList;

// The header list of a request or of one response: names unique ignoring ASCII case, in insertion order.
class HeaderHelper
{
public:
    HeaderHelper() : m_Headers(kMemWebRequest) {}

    // What a caller may set: 32 for a bad name, 33 for a bad value, 34 for a name the engine reserves.
    WebRequestError SetRequestHeader(const char* name, const char* value, bool replace);
    // No validation: for the engine's own headers and the response parser. Without replace a second
    // value of a name is appended after a comma.
    void SetHeader(const char* name, const char* value, bool replace);
    // Null when absent.
    const core::string* FindHeader(const char* name) const;
    // Response header text: "Name: value" lines ended by LF or CR LF; a repeated name collects its values.
    void ParseHeaders(const char* text, size_t length);

    const WebHeaderList& GetHeaders() const { return m_Headers; }
    void Clear() { m_Headers.clear(); }

    static bool IsValidHeaderName(const char* name);
    static bool IsValidHeaderValue(const char* value);
    static bool IsReservedHeaderName(const char* name);

private:
    WebHeaderList m_Headers;
};
