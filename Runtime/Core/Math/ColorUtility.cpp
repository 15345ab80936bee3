/*
 * Turns a colour temperature or a text into a colour, and relays the active colour space from an
 * installed callback. A temperature goes through fitted quotients of polynomials, and each channel
 * is then saturated. A text starting with # is decoded as hex digits; other text is compared with
 * the entries of a fixed name table. The callback pointer is the one piece of mutable state.
 */
#include "Runtime/Core/Math/ColorUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
float Saturate(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

struct NamedColor
{
    const char* name;
    ColorRGBA8 colour;
};

const NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},       {"cyan", {0, 255, 255, 255}},        {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},  {"lime", {0, 255, 0, 255}},          {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},    {"green", {0, 128, 0, 255}},         {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},      {"teal", {0, 128, 128, 255}},        {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    // The loop ends with the shorter string, so this holds only when both have ended: "red" does
    // not match "redder".
    return *a == *b;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

ActiveColorSpaceQuery s_ActiveColorSpaceQuery = nullptr;
} // namespace

ColorRGBA ColorTemperatureToRGB(float kelvin)
{
    // The fits take thousands of kelvin: 6500 gives 6.5, which is still on the low side of the
    // 6.57 switch.
    const float x = kelvin < 1000.0f ? 1.0f : std::min(kelvin, 40000.0f) / 1000.0f;
    const float x2 = x * x;
    float red, green, blue;
    if (x < 6.57f)
    {
        red = 1.0f;
        green = (414.271f * x - 399.809f + 111.543f * x2) / (164.143f * x + 2779.24f + 84.7356f * x2);
    }
    else
    {
        red = (0.216422f * x + 1.35651f + 0.000633715f * x2) / (0.918711f * x - 3.24223f);
        green = (734.616f * x + 1370.38f + 0.689955f * x2) / (1699.87f * x - 4625.69f);
    }
    if (x > 6.57f)
        blue = 1.0f;
    else
        blue = (348.963f - 523.53f * x + 183.62f * x2) / (2848.82f - 214.52f * x + 78.8614f * x2);
    // Saturation is needed because the fits leave the range: at 1400 K the blue numerator is about
    // 348.96 - 732.94 + 359.90 = -24.08, which becomes 0.
    return ColorRGBA(Saturate(red), Saturate(green), Saturate(blue), 1.0f);
}

bool ParseColorString(const char* text, ColorRGBA8& out)
{
    out = ColorRGBA8(255, 255, 255, 255);
    if (text == nullptr)
        return false;

    if (text[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
            if (EqualsIgnoringCase(text, named.name))
            {
                out = named.colour;
                return true;
            }
        return false;
    }

    const size_t length = std::strlen(text);
    // Nine characters are # and eight digits, the most that the digits buffer can hold.
    if (length > 9)
        return false;
    // Every digit is checked here, so HexValue cannot return -1 when the bytes are built below.
    for (size_t i = 1; i < length; ++i)
        if (HexValue(text[i]) < 0)
            return false;

    // #RGB and #RGBA double each digit.
    char digits[8];
    size_t digitCount = length - 1;
    if (length == 4 || length == 5)
    {
        // #F80 becomes FF8800, that is 255, 136, 0.
        for (size_t i = 0; i < digitCount; ++i)
            digits[2 * i] = digits[2 * i + 1] = text[1 + i];
        digitCount *= 2;
    }
    else if (length == 7 || length == 9)
        std::memcpy(digits, text + 1, digitCount);
    else
        return false;

    // Alpha stays 255 when the text gives only three channels.
    uint8_t bytes[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < digitCount / 2; ++i)
        bytes[i] = static_cast<uint8_t>(HexValue(digits[2 * i]) * 16 + HexValue(digits[2 * i + 1]));
    out = ColorRGBA8(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    s_ActiveColorSpaceQuery = query;
}

int GetActiveColorSpace()
{
    return s_ActiveColorSpaceQuery != nullptr ? s_ActiveColorSpaceQuery() : -1;
}
