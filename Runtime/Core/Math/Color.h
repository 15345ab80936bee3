#pragma once

#include <cstdint>

// Linear float colour; nominally 0..1 but never clamped on storage.
struct ColorRGBA
{
    float r, g, b, a;

    ColorRGBA() = default;
    constexpr ColorRGBA(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    friend constexpr bool operator==(const ColorRGBA& x, const ColorRGBA& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};
static_assert(sizeof(ColorRGBA) == 16);

// 8-bit colour; the bytes r, g, b, a lie in memory in this order.
struct ColorRGBA8
{
    uint8_t r, g, b, a;

    ColorRGBA8() = default;
    constexpr ColorRGBA8(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    friend constexpr bool operator==(const ColorRGBA8& x, const ColorRGBA8& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};
static_assert(sizeof(ColorRGBA8) == 4);

// Clamped to [0, 1], scaled by 255 and rounded half up; NaN gives 0.
inline uint8_t NormalizedFloatToByte(float v)
{
    // Written so that a NaN fails both comparisons and lands on 0.
    const float clamped = v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

inline void ColorRGBAToColorRGBA8(ColorRGBA8& out, const ColorRGBA& c)
{
    out.r = NormalizedFloatToByte(c.r);
    out.g = NormalizedFloatToByte(c.g);
    out.b = NormalizedFloatToByte(c.b);
    out.a = NormalizedFloatToByte(c.a);
}
