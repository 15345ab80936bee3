/*
 * Sizes, fills and compares light sets of variable length that share one byte buffer.
 */
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"

#include <cmath>
#include <cstring>

namespace
{
bool Near(float a, float b)
{
    return std::fabs(a - b) <= 0.000001f;
}
} // namespace

size_t ForwardObjectLightsSize(int32_t lightCount)
{
    // With 8-byte pointers the record takes 144 bytes, so 3 lights need 144 + 3 * 12 = 180,
    // rounded up to 184 to keep the next set's pointers aligned.
    const size_t raw =
        sizeof(ForwardObjectLights) + size_t(lightCount) * (sizeof(CulledLight*) + sizeof(float));
    const size_t align = alignof(ForwardObjectLights);
    return (raw + align - 1) / align * align;
}

uint32_t AppendAmbientLightSet(ForwardLightSetBuffer& lightSets, const float coefficients[27])
{
    // An offset stays valid when a later append moves the buffer; a pointer would not.
    const uint32_t offset = uint32_t(lightSets.size());
    lightSets.resize_uninitialized(offset + ForwardObjectLightsSize(0));
    ForwardObjectLights lights;
    std::memcpy(lights.coefficients, coefficients, sizeof(lights.coefficients));
    lights.mainLight = nullptr;
    lights.mainLightOcclusion = 1.0f;
    lights.pixelLightCount = 0;
    lights.vertexLightCount = 0;
    lights.lastPixelLightFade = 1.0f;
    lights.vertexLightFade = 1.0f;
    std::memcpy(lightSets.data() + offset, &lights, sizeof(lights));
    return offset;
}

bool LightSetsEqual(const ForwardObjectLights* a, const ForwardObjectLights* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || !Near(a->mainLightOcclusion, b->mainLightOcclusion) ||
        a->pixelLightCount != b->pixelLightCount || a->vertexLightCount != b->vertexLightCount)
        return false;
    // The counts match by now, so one index is valid in both sets and their occlusion factors
    // start equally far in.
    const int32_t count = a->LightCount();
    for (int32_t i = 0; i < count; ++i)
    {
        if (a->Lights()[i] != b->Lights()[i] || !Near(a->Occlusion()[i], b->Occlusion()[i]))
            return false;
    }
    return Near(a->lastPixelLightFade, b->lastPixelLightFade) && Near(a->vertexLightFade, b->vertexLightFade);
}
