/*
 * Converts numbers to and from text without using the locale, and doubles to integers with defined
 * results at the edges. Formatting builds the full text in a local buffer, and Finish copies what
 * fits to the caller; the float and double versions share FormatFloat and differ in the exponent
 * limit they pass. Parsing leaves the digits to std::from_chars and handles blanks and a leading
 * plus itself.
 */
#include "Platform/Brenic/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace brenic
{
namespace
{
// Cuts the text to fit and always terminates it: "Infinity" into 4 bytes gives "Inf" and returns
// 3. bufferSize must be at least 1, which the callers check.
int Finish(const char* text, int length, char* buffer, int bufferSize)
{
    if (length >= bufferSize)
        length = bufferSize - 1;
    std::memcpy(buffer, text, static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

// Shortest round-trip digits and decimal exponent, then the managed layout: plain digits for exponents
// from -4 up to below the type's precision, exponent form outside.
template <typename T>
int FormatFloat(T value, int exponentLimit, char* buffer, int bufferSize)
{
    if (bufferSize <= 0)
        return 0;
    if (std::isnan(value))
        return Finish("NaN", 3, buffer, bufferSize);
    if (std::isinf(value))
        return value > 0 ? Finish("Infinity", 8, buffer, bufferSize) : Finish("-Infinity", 9, buffer, bufferSize);
    // Zero is handled apart so that the sign of negative zero is kept.
    if (value == 0)
        return std::signbit(value) ? Finish("-0", 2, buffer, bufferSize) : Finish("0", 1, buffer, bufferSize);

    char scientific[64];
    // Without a precision argument to_chars gives the fewest digits that read back to the same
    // value.
    const std::to_chars_result result =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    *result.ptr = '\0';
    char digits[32];
    int digitCount = 0;
    const char* p = scientific;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // The scientific form always leads with one digit, then an optional point and the rest.
    digits[digitCount++] = *p++;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits[digitCount++] = *p;
    const int exponent = std::atoi(p + 1);

    char text[64];
    int length = 0;
    if (negative)
        text[length++] = '-';
    // With a limit of 7, 1234567 (exponent 6) stays plain and 12345678 (exponent 7) becomes
    // "1.2345678E+07".
    if (exponent < -4 || exponent >= exponentLimit)
    {
        text[length++] = digits[0];
        if (digitCount > 1)
        {
            text[length++] = '.';
            for (int i = 1; i < digitCount; ++i)
                text[length++] = digits[i];
        }
        length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "E%c%02d",
                                exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    else if (exponent < 0)
    {
        text[length++] = '0';
        text[length++] = '.';
        // For 0.00123 the exponent is -3: two zeros follow the point, then the digits 123.
        for (int i = -1; i > exponent; --i)
            text[length++] = '0';
        for (int i = 0; i < digitCount; ++i)
            text[length++] = digits[i];
    }
    else
    {
        // Runs until both the integer part and the digits are used up: digits 15 with exponent 3
        // give "1500", digits 125 with exponent 1 give "12.5".
        for (int i = 0; i <= exponent || i < digitCount; ++i)
        {
            if (i == exponent + 1)
                text[length++] = '.';
            text[length++] = i < digitCount ? digits[i] : '0';
        }
    }
    return Finish(text, length, buffer, bufferSize);
}

const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    return text;
}
} // namespace

int32_t FloatToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    // The range is tested before the cast, because converting an out-of-range double is undefined
    // in C++. Both limits are exact as doubles.
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int FormatInt32(int32_t value, char* buffer, int bufferSize)
{
    char text[16];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return bufferSize > 0 ? Finish(text, static_cast<int>(result.ptr - text), buffer, bufferSize) : 0;
}

int FormatSingle(float value, char* buffer, int bufferSize)
{
    return FormatFloat(value, 7, buffer, bufferSize);
}

int FormatDouble(double value, char* buffer, int bufferSize)
{
    return FormatFloat(value, 15, buffer, bufferSize);
}

bool ParseInt32(const char* text, int32_t* value)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    const char* begin = SkipBlanks(text);
    if (*begin == '+')
        ++begin;
    const char* end = begin + std::strlen(begin);
    const std::from_chars_result result = std::from_chars(begin, end, *value);
    // Only blanks may follow the number. Use *value only after true: for "12x" it already holds
    // 12.
    return result.ec == std::errc() && *SkipBlanks(result.ptr) == '\0';
}

bool ParseDouble(const char* text, double* value)
{
    const char* begin = SkipBlanks(text);
    if (*begin == '+')
        ++begin;
    const char* end = begin + std::strlen(begin);
    // Also reads exponent forms and the "NaN" and "Infinity" that FormatDouble writes; "1e999" is
    // out of range and gives false.
    const std::from_chars_result result = std::from_chars(begin, end, *value);
    return result.ec == std::errc() && *SkipBlanks(result.ptr) == '\0';
}
} // namespace brenic
