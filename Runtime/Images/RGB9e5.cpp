/*
 * Packs three floats under one exponent chosen from the largest channel, and unpacks them with the
 * same scale.
 */
#include "Runtime/Images/RGB9e5.h"

#include <algorithm>
#include <cmath>

namespace
{
// The largest encodable value, 511/512 x 2^16; negatives and NaN become 0.
float ClampChannel(float v)
{
    return v > 0.0f ? std::min(v, 65408.0f) : 0.0f;
}
} // namespace

uint32_t EncodeRGB9e5(float r, float g, float b)
{
    const float rc = ClampChannel(r), gc = ClampChannel(g), bc = ClampChannel(b);
    const float largest = std::max({rc, gc, bc});
    // For a largest value of 1.0 the exponent is 16 and the scale 2^-8, giving mantissa 256.
    int32_t exponent =
        largest > 0.0f ? std::max(-16, static_cast<int32_t>(std::floor(std::log2(largest)))) + 16 : 0;
    double scale = std::ldexp(1.0, exponent - 24);
    // Rounding can reach 512, one past nine bits: 1.999 gives 512 at exponent 16, so it is stored
    // as 256 at exponent 17. The clamped maximum 65408 gives 511 at exponent 31, so the exponent
    // stays within five bits.
    if (static_cast<int32_t>(std::floor(largest / scale + 0.5)) == 512)
    {
        scale *= 2.0;
        ++exponent;
    }
    const auto mantissa = [scale](float v)
    { return static_cast<uint32_t>(std::floor(v / scale + 0.5)) & 0x1FF; };
    return mantissa(rc) | (mantissa(gc) << 9) | (mantissa(bc) << 18) |
           (static_cast<uint32_t>(exponent) << 27);
}

void DecodeRGB9e5(uint32_t packed, float* r, float* g, float* b)
{
    const float scale = std::ldexp(1.0f, static_cast<int32_t>(packed >> 27) - 24);
    *r = static_cast<float>(packed & 0x1FF) * scale;
    *g = static_cast<float>((packed >> 9) & 0x1FF) * scale;
    *b = static_cast<float>((packed >> 18) & 0x1FF) * scale;
}
