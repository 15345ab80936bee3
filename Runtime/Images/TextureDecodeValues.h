#pragma once

#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

// The four values shaders decode a texture's data with, from its usage mode: a multiplier, an exponent,
// an additive term, and 1 when alpha carries the scale.
Vector4f GetTextureDecodeValues(int32_t usageMode, bool linearColorSpace);
// The same with an intensity folded in, for reflection probes. textureIsSRGB is the texture's stored colour
// space when the active one is linear, else 0; activeColorSpace 1 is linear.
Vector4f GetTextureDecodeValuesWithIntensity(int32_t usageMode, int32_t textureIsSRGB, int32_t activeColorSpace,
                                             float intensity);
