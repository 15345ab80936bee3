#include "Runtime/Particles/Rendering/ParticleRenderData.h"

#include <cmath>

void SetParticleSizeLimits(ParticleRenderData& data, float minSize, float maxSize, float viewWidth,
                           float farClip, bool orthographic)
{
    const float scale = orthographic ? viewWidth : -viewWidth / farClip;
    float lo = minSize * scale;
    float hi = maxSize * scale;
    if (!std::isfinite(lo))
        lo = 0.0f;
    if (!std::isfinite(hi))
        hi = -1.0f;
    if (orthographic)
    {
        data.minSizeOffset = lo;
        data.maxSizeOffset = hi;
        data.minSizeSlope = data.maxSizeSlope = 0.0f;
    }
    else
    {
        data.minSizeSlope = lo;
        data.maxSizeSlope = hi;
        data.minSizeOffset = data.maxSizeOffset = 0.0f;
    }
}
