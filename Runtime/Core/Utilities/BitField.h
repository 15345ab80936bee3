#pragma once

#include <cstdint>

// A 32-bit mask, one bit per layer or option.
struct BitField
{
    uint32_t m_Bits = 0;

    BitField() = default;
    constexpr explicit BitField(uint32_t bits) : m_Bits(bits) {}

    bool Test(int bit) const { return (m_Bits >> bit) & 1u; }
    friend constexpr bool operator==(const BitField& a, const BitField& b) { return a.m_Bits == b.m_Bits; }
};
