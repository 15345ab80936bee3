#pragma once

#include <cstdint>

class CallLayerGLES;
struct GfxTextureParams;

// Sampling on the texture bound to the target of the active unit.
void ApplySamplerParameters(CallLayerGLES& layer, uint32_t target, const GfxTextureParams& params,
                            int srgbDecode);
// Swizzle sources by the engine's numbering (0 red ... 3 alpha, 4 zero, 5 one).
void SetTextureSwizzle(CallLayerGLES& layer, uint32_t target, int r, int g, int b, int a);

// A sampler object; the filter takes the column without mipmaps.
uint32_t CreateSampler(CallLayerGLES& layer, int filter, int wrapU, int wrapV, int wrapW, int anisotropy);
// 0 and 0xFFFFFFFF are not deleted; the name becomes 0xFFFFFFFF.
void DeleteSampler(CallLayerGLES& layer, uint32_t& sampler);

// The sampler key of SetTextureState: filter in bits 0-1, then wrap U, V and W two bits each.
inline uint32_t MakeSamplerKey(int filter, int wrapU, int wrapV, int wrapW)
{
    return (filter & 3) | ((wrapU & 3) << 2) | ((wrapV & 3) << 4) | ((wrapW & 3) << 6);
}
