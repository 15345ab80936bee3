#pragma once

#include "Runtime/Animation/Kinevra/Constants/Math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The polynomial approximations the humanoid code evaluates per bone: cheaper than the library calls and
// identical on every platform, so solved poses match the stored content they were authored against.
namespace kinevra
{
namespace math
{
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;

// atan on [-1, 1]; beyond it through pi/2 - atan(1/|t|).
inline float FastAtan(float t)
{
    const float a = std::fabs(t);
    const bool inverted = a > 1.0f;
    const float u = inverted ? 1.0f / a : a;
    const float u2 = u * u;
    float r =
        u *
        (0.99999946f +
         u2 * (-0.33326459f +
               u2 * (0.19881524f +
                     u2 * (-0.13487266f + u2 * (0.083871357f + u2 * (-0.037013143f + u2 * 0.0078625083f))))));
    if (inverted)
        r = kHalfPi - r;
    return std::signbit(t) ? -r : r;
}

// A negative zero denominator counts as negative.
inline float FastAtan2(float n, float d)
{
    // A zero numerator has no angle of its own, not even over a zero denominator.
    const float r = n == 0.0f ? 0.0f : FastAtan(std::fabs(n / d));
    const float unsignedAngle = std::signbit(d) ? kPi - r : r;
    return std::signbit(n) ? -unsignedAngle : unsignedAngle;
}

// acos through atan, as the limb solver measures its joint angles.
inline float FastAcos(float k)
{
    const float r = FastAtan(std::sqrt(1.0f - k * k) / std::fabs(k));
    return k >= 0.0f ? r : kPi - r;
}

namespace detail
{
inline float SinePolynomial(float c)
{
    const float u = c * c;
    return c * (6.283185f + u * (-41.34166f + u * (81.60182f + u * (-76.56862f + u * 39.657032f))));
}
} // namespace detail

inline float FastCos(float h)
{
    const float a = h * (1.0f / (2.0f * kPi));
    return detail::SinePolynomial(0.25f - std::fabs(a - std::nearbyint(a)));
}

inline float FastSin(float h)
{
    const float a = h * (1.0f / (2.0f * kPi)) - 0.25f;
    return detail::SinePolynomial(0.25f - std::fabs(a - std::nearbyint(a)));
}

// x^4 for x >= 0 through base-2 logarithm and exponent polynomials.
inline float FastPow4(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const float exponent = float(int32_t((bits >> 23) & 0xFFu) - 127);
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof(m));
    m -= 1.0f;
    const float log2x = exponent + m * 1.4379071f + m * m * (0.19438113f * m - 0.6322882f);
    float y = 4.0f * log2x;
    if (!(y > -127.0f))
        y = -127.0f;
    const float i = std::floor(y);
    const float f = y - i;
    const uint32_t powerBits = uint32_t(int32_t(i) + 127) << 23;
    float power;
    std::memcpy(&power, &powerBits, sizeof(power));
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * power;
}
} // namespace math
} // namespace kinevra
