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
    const uint32_t v = (mantissa >> ((entry >> 16) & 0xFFu)) | entry;
    uint32_t h;
    if (exponent == 255 && mantissa != 0)
        h = ((v >> 1) & 0x7FFFu) | 0x100u;
    else
        h = ((v & 0xFFFFu) + 1) >> 1;
    return static_cast<uint16_t>(h | sign);
}
