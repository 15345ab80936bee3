/*
 * Packs linear RGB into 32-bit texels, with a shared exponent or a common multiplier in the top
 * byte; channels that are negative or not finite count as zero.
 */
#include "Platform/Enlighten/EnlightenOutput.h"

#include <algorithm>
#include <cmath>

namespace Enlighten
{
uint32_t EncodeRGB9E5(const float rgb[3])
{
    constexpr int kMantissaBits = 9;
    constexpr int kBias = 15;
    constexpr float kMax = 65408.0f;
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::isfinite(rgb[i]) ? std::clamp(rgb[i], 0.0f, kMax) : 0.0f;
    const float largest = std::max({c[0], c[1], c[2]});
    if (largest <= 0.0f)
        return 0;
    int exponent = std::max(-kBias - 1, int(std::floor(std::log2(largest)))) + 1 + kBias;
    float scale = std::ldexp(1.0f, exponent - kBias - kMantissaBits);
    // Rounding can carry to 512, too large for nine bits: 0.9999 does so at exponent 15 and
    // becomes 256 at exponent 16.
    if (int(std::lround(largest / scale)) == (1 << kMantissaBits))
    {
        ++exponent;
        scale *= 2.0f;
    }
    uint32_t packed = uint32_t(exponent) << 27;
    for (int i = 0; i < 3; ++i)
        packed |= uint32_t(std::min<long>(std::lround(c[i] / scale), 511)) << (9 * i);
    return packed;
}

uint32_t EncodeRGBM(const float rgb[3])
{
    // Range 8: the multiplier goes to alpha.
    constexpr float kRange = 8.0f;
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::isfinite(rgb[i]) ? std::clamp(rgb[i] / kRange, 0.0f, 1.0f) : 0.0f;
    float m = std::max({c[0], c[1], c[2], 1e-6f});
    // Rounded up so that no channel exceeds m: (4, 2, 0) gives a multiplier byte of 128 and colour
    // bytes 254, 127 and 0.
    m = std::ceil(m * 255.0f) / 255.0f;
    uint32_t packed = uint32_t(std::lround(m * 255.0f)) << 24;
    for (int i = 0; i < 3; ++i)
        packed |= uint32_t(std::lround(std::clamp(c[i] / m, 0.0f, 1.0f) * 255.0f)) << (8 * i);
    return packed;
}
} // namespace Enlighten
