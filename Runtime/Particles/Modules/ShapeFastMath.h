#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// The short approximations the shape code places particles with. Positions follow these formulas, not a
// library's last bits, so that a seed gives the same particles wherever the engine runs.
namespace ShapeFastMath
{
constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfPi = 1.5707963f;
constexpr float kPi = 3.1415927f;

// Cosine of an angle given in turns.
inline float CosTurns(float t)
{
    const float x = 0.25f - std::fabs(t - std::nearbyint(t));
    const float x2 = x * x;
    const float x4 = x2 * x2;
    return x * (6.283185f - 41.34166f * x2 + x4 * (81.60182f - 76.56862f * x2) + 39.657032f * (x4 * x4));
}
inline float SinTurns(float t)
{
    return CosTurns(t - 0.25f);
}
inline float Cos(float radians)
{
    return CosTurns(radians * 0.15915494f);
}
inline float Sin(float radians)
{
    return SinTurns(radians * 0.15915494f);
}

// x * (1 / sqrt(x)); zero and below give 0, where the product form would give NaN.
inline float Sqrt(float x)
{
    return x > 0.0f ? x * (1.0f / std::sqrt(x)) : 0.0f;
}

// 2 ^ (log2 x / 3) from the exponent and mantissa polynomials; x > 0.
inline float Cbrt(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const float e = float(int32_t((bits >> 23) & 0xFFu) - 127);
    const float f = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
    const float log2x = e + f * 1.4379071f + f * f * (f * 0.19438113f - 0.6322882f);
    float y = log2x / 3.0f;
    if (y < -127.0f)
        y = -127.0f;
    const float whole = std::floor(y);
    const float g = y - whole;
    const float power = std::bit_cast<float>(uint32_t(int32_t(whole) + 127) << 23);
    return power * (g * g * 0.31772992f + g * 0.6822701f + 1.0f);
}

inline float AtanUnit(float a)
{
    const float a2 = a * a;
    return a *
           (0.99999946f +
            a2 * (-0.3332646f +
                  a2 * (0.19881524f + a2 * (-0.13487266f +
                                            a2 * (0.08387136f + a2 * (-0.037013143f + a2 * 0.007862508f))))));
}

inline float Atan2(float y, float x)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;
    const float ay = std::fabs(y), ax = std::fabs(x);
    float angle = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
    if (x < 0.0f)
        angle = kPi - angle;
    return y < 0.0f ? -angle : angle;
}

inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace ShapeFastMath
