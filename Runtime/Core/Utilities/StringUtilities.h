#pragma once

#include "Runtime/Core/Strings/StringArray.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Text helpers used across the engine. Engine strings returned carry the String label unless said
// otherwise; the case-insensitive forms fold only A to Z.

// printf-style formatting; output beyond 10,239 characters is cut.
core::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
int FormatBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VFormatBuffer(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Placeholder formatting: "{0}" to "{9}" take the C-string arguments (at most 10, ended by a null);
// "{{" and "}}" give single braces.
core::string FormatString(const char* text, ...) __attribute__((sentinel));
// "511 B", "0.5 KB", "0.5 MB", "0.50 GB"; "Unknown" for negative counts.
core::string FormatBytes(int64_t bytes);

core::string IntToString(int32_t value);
core::string UnsignedIntToString(uint32_t value);
core::string Int64ToString(int64_t value);
core::string UInt64ToString(uint64_t value);
core::string DoubleToString(double value);
int64_t StringToInt(const char* text);
uint64_t StringToUInt64(const char* text);
// Sign, digits and an optional fraction, no exponent; used receives the characters consumed.
float ParseFloatSimple(const char* text, size_t* used = nullptr);

int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, size_t n);
bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);

core::string ConcatCStrings(const char* a, const char* b);
core::string ConcatStringAndCString(const core::string& a, const char* b);
// The separator appears only when both sides are non-empty.
core::string JoinWithSeparator(const core::string& a, const char* separator, const core::string& b);
// The text without the leading and trailing characters of the set.
core::string Trim(const core::string& text, const char* characters = " \t\r\n");
// Non-empty pieces between separators; with maximumParts k > 1 the k-th piece is the rest of the text.
void Split(const core::string& text, char separator, StringArray& out, int maximumParts = 0);
StringArray SplitByCharacter(const char* text, size_t length, char separator);

// Two lower-case digits per byte, high nibble first; no NUL is written.
void BytesToHexString(const void* bytes, size_t count, char* out);
// Reads 2 * count characters into count bytes; the digits are not validated.
void HexStringToBytes(const char* characters, size_t count, void* out);
