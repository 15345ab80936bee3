#pragma once

#include <cstddef>

// Stands in for the conversions between the platform's strings and engine strings. Platform strings are
// always valid UTF-8 here: text that is not becomes the empty string, as the platform refuses to make a
// string of it. The results are the given text itself or a static empty string: nothing is allocated,
// the caller copies what it keeps.

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUTF8(const char* text, size_t length);

// A UTF-8 C string as a platform string; null or malformed text gives the empty string.
const char* CStringToNSString(const char* text);
const char* EngineStringToNSString(const char* engineText);
// A platform string (null for nil) as an engine string's text; nil or malformed text gives "".
const char* NSStringToEngineString(const char* platformText);
