/*
 * Builds the four-number decode vector for a texture's usage mode, either from fixed constants or
 * with an intensity folded into the multiplier. Both functions switch on the same modes and share
 * the precomputed gamma constants and GammaToLinear; unlisted modes get the neutral (1, 1, 0, 0).
 */
#include "Runtime/Images/TextureDecodeValues.h"

#include <cmath>

namespace
{
// Stored constants for 2^2.2 and 5^2.2, one step above the nearest floats.
const float kTwoToGamma = 4.5947938f;
const float kFiveToGamma = 34.493244f;

// Follows the sRGB curve below 1 and a plain 2.2 power above it, with 1 returned exactly.
float GammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}
} // namespace

Vector4f GetTextureDecodeValues(int32_t usageMode, bool linearColorSpace)
{
    switch (usageMode)
    {
    case 1:
    case 7: return Vector4f(linearColorSpace ? kTwoToGamma : 2.0f, 1.0f, 0.0f, 0.0f);
    case 2:
    case 5: return Vector4f(linearColorSpace ? kFiveToGamma : 5.0f, linearColorSpace ? 2.2f : 1.0f, 0.0f, 1.0f);
    case 4: return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
    default: return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}

Vector4f GetTextureDecodeValuesWithIntensity(int32_t usageMode, int32_t textureIsSRGB, int32_t activeColorSpace,
                                             float intensity)
{
    const float i = activeColorSpace == 1 ? GammaToLinear(intensity) : intensity;
    switch (usageMode)
    {
    case 0: return Vector4f(i, 1.0f, 0.0f, 0.0f);
    case 1:
    case 7:
    {
        // Doubling comes before the conversion, so intensity 1 gives GammaToLinear(2), about 4.59,
        // which matches kTwoToGamma.
        const float x = 2.0f * intensity;
        return Vector4f(textureIsSRGB ? GammaToLinear(x) : x, 1.0f, 0.0f, 0.0f);
    }
    case 2:
    case 5:
        if (textureIsSRGB)
            return Vector4f(GammaToLinear(intensity) * kFiveToGamma, 2.2f, 0.0f, 1.0f);
        return Vector4f(5.0f * i, 1.0f, 0.0f, 1.0f);
    case 4: return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
    default: return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}
