#pragma once

#include <cstdint>

// Number conversions of managed code, the same on every machine.

namespace brenic
{
// Float to a 32-bit integer: truncated toward zero, NaN gives 0, values out of range saturate.
int32_t FloatToInt32(double value);

// Culture-invariant number text ('.' as the decimal point, no grouping). Floats: the shortest text that
// reads back to the same value; "NaN", "Infinity", "-Infinity"; exponent form ("1E+15", "1E-05") when the
// decimal exponent is below -4 or at least 15 (7 for floats). Returns the length written (buffers of 32 bytes suffice).
int FormatInt32(int32_t value, char* buffer, int bufferSize);
int FormatSingle(float value, char* buffer, int bufferSize);
int FormatDouble(double value, char* buffer, int bufferSize);

// Invariant parsing of a whole text (leading and trailing blanks allowed); false when it is no number or
// out of range.
bool ParseInt32(const char* text, int32_t* value);
bool ParseDouble(const char* text, double* value);
} // namespace brenic
