#pragma once

#include "Platform/Brenic/ObjectModel.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// The class library's String methods, as static functions on managed strings: comparisons are ordinal
// (code unit by code unit), a null string argument where a string is required raises
// ArgumentNullException, a null receiver NullReferenceException.

namespace brenic
{
struct Strings
{
    typedef Ref<System::String> S;

    static S FromUtf8(const char* text);
    static core::string ToUtf8(S text); // empty for null
    static S Empty();

    static bool IsNullOrEmpty(S text) { return !text || text->GetLength() == 0; }
    static bool Equals(S a, S b);
    static S Concat(S a, S b);
    static S Concat(S a, S b, S c);
    static S Substring(S text, int32_t start, int32_t length);
    static S Substring(S text, int32_t start) { return Substring(text, start, text->GetLength() - start); }
    static int32_t IndexOf(S text, S value, int32_t start = 0);
    static int32_t IndexOf(S text, char16_t value, int32_t start = 0);
    static int32_t LastIndexOf(S text, S value);
    static bool StartsWith(S text, S value);
    static bool EndsWith(S text, S value);
    static bool Contains(S text, S value) { return IndexOf(text, value) >= 0; }
    static S Replace(S text, S oldValue, S newValue);
    static S Remove(S text, int32_t start, int32_t count);
    static S Insert(S text, int32_t start, S value);
    // White space at both ends removed (the receiver when there is none).
    static S Trim(S text);
    static Ref<Array<S>> Split(S text, char16_t separator);
};
} // namespace brenic
