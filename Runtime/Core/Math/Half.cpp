/*
 * Converts between single and half precision on the bit patterns. FloatToHalf looks up the float's
 * exponent field in a table, merges in the shifted mantissa and rounds off one extra bit;
 * HalfToFloat rebuilds the float case by case.
 */
#include "Runtime/Core/Math/Half.h"

#include <cstring>

namespace
{
constexpr uint32_t Entry(uint32_t bits, uint32_t shift)
{
    return bits | (shift << 16);
}

constexpr std::array<uint32_t, 256> BuildFloatToHalfTable()
{
    std::array<uint32_t, 256> table{};
    for (int field = 0; field < 256; ++field)
    {
        const int e = field - 127;
        if (field == 255)
            table[field] = Entry(0xF800, 12);
        else if (e <= -26)
            table[field] = Entry(0, 24);
        else if (e <= -15)
            table[field] = Entry(0x400u >> (-15 - e), static_cast<uint32_t>(-2 - e));
        else if (e <= 15)
            table[field] = Entry(static_cast<uint32_t>(e + 15) << 11, 12);
        else
            table[field] = Entry(0xF800, 24);
    }
    return table;
}

} // namespace

// Built at compile time, so it is ready before any converter runs.
constexpr std::array<uint32_t, 256> FloatToHalfTable = BuildFloatToHalfTable();

uint16_t FloatToHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t entry = FloatToHalfTable[exponent];
    // The shifted mantissa stays below the base's bits, so the or acts as an addition: 1.0 has the
    // base 0x7800, and (0x7800 + 1) >> 1 is 0x3C00.
    const uint32_t v = (mantissa >> ((entry >> 16) & 0xFFu)) | entry;
    // A NaN gets a mantissa bit set, or one whose payload is shifted away would turn into
    // infinity. Other values round by the added 1, whose carry may reach the exponent: 65520
    // becomes infinity.
    uint32_t h;
    if (exponent == 255 && mantissa != 0)
        h = ((v >> 1) & 0x7FFFu) | 0x100u;
    else
        h = ((v & 0xFFFFu) + 1) >> 1;
    return static_cast<uint16_t>(h | sign);
}

float HalfToFloat(uint16_t h)
{
    const uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    uint32_t bits;
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A subnormal half is a normal float: shift the mantissa up to its leading one.
        exponent = 113;
        // For 0x0001 the mantissa moves ten places and the exponent drops to 103, which is 2^-24.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}
