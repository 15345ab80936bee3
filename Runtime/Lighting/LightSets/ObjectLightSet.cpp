/*
 * Sorts the lights affecting one object into a main light, per-pixel lights, per-vertex lights and
 * spherical harmonics, and stores the result as a variable-size record in a shared byte buffer.
 * AssignForwardLights hands over to BuildObjectLightSet, which appends a header, picks the groups
 * in list order, joins the pointers and fills the fades. A record holds the header, the light
 * pointers, then one fade per light, so the counts must be final before the fades are addressed.
 * Callers get an offset instead of a pointer, because a growing buffer may move its storage.
 */
#include "Runtime/Lighting/LightSets/ObjectLightSet.h"

#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/ForwardLightsPerObject.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kMaxForwardVertexLights = 4;
constexpr int kMaxVertexLitLights = 8;
// Importance gap between a light's two neighbours below which it cross-fades; a gap of exactly
// 1000 gives no fade.
constexpr float kImportanceBand = 1000.0f;

// The reference holds only until the buffer next grows, so take it after AppendHeader and not
// before.
ForwardObjectLights& SetAt(ForwardLightSetBuffer& buffer, uint32_t offset)
{
    return *reinterpret_cast<ForwardObjectLights*>(buffer.data() + offset);
}

const CulledLight** LightsOf(ForwardObjectLights& set)
{
    return const_cast<const CulledLight**>(set.Lights());
}

// The start of the fades depends on the counts in the header; called before the final counts are
// set, this would point into the pointer area.
float* FadesOf(ForwardObjectLights& set)
{
    return const_cast<float*>(set.Occlusion());
}

// Room for a set of `lights` pointers; the set's header is written and its counts are zero.
uint32_t AppendHeader(ForwardLightSetBuffer& buffer, int32_t lights, const float* sh)
{
    const uint32_t offset = uint32_t(buffer.size());
    buffer.resize_uninitialized(offset + ForwardObjectLightsSize(lights));
    // The header is composed on the stack and copied in whole, because the resize leaves the new
    // bytes uninitialised. The pointers and fades behind it stay undefined until the caller writes
    // them.
    ForwardObjectLights header;
    if (sh != nullptr)
        std::memcpy(header.coefficients, sh, sizeof(header.coefficients));
    else
        std::memset(header.coefficients, 0, sizeof(header.coefficients));
    header.mainLight = nullptr;
    header.mainLightOcclusion = 1.0f;
    header.pixelLightCount = 0;
    header.vertexLightCount = 0;
    header.lastPixelLightFade = 1.0f;
    header.vertexLightFade = 1.0f;
    std::memcpy(buffer.data() + offset, &header, sizeof(header));
    return offset;
}

// The set's size follows its final count: the buffer is trimmed to it.
void TrimTo(ForwardLightSetBuffer& buffer, uint32_t offset)
{
    const ForwardObjectLights& set = SetAt(buffer, offset);
    const int32_t count = set.LightCount();
    // The fades follow the pointers of the final count.
    buffer.resize_uninitialized(offset + ForwardObjectLightsSize(count));
}

// Places a light between its neighbours: 0 when it ties with the next one, close to 1 when it ties
// with the previous one. Importances 900, 600, 400 give 200 / 500.001, about 0.4. A light about to
// swap places with its successor has therefore already faded out. The 0.001 prevents a division by
// zero for equal values. Both neighbours must exist, which InFadeBand checks.
float CrossFade(const LightImportance* list, uint32_t index)
{
    const float t = (list[index].importance - list[index + 1].importance) /
                    (list[index - 1].importance - list[index + 1].importance + 0.001f);
    return std::clamp(t, 0.0f, 1.0f);
}

// The signed 64-bit index lets -1, meaning no light, fail the first test, and a count of 0 gives
// the bound -1 instead of wrapping around.
bool InFadeBand(const LightImportance* list, uint32_t count, int64_t index)
{
    return index >= 1 && index < int64_t(count) - 1 &&
           list[index - 1].importance - list[index + 1].importance < kImportanceBand;
}

const LightProbeData* ProbesOf(const ForwardLightRequest& request)
{
    return request.sceneLighting.probes;
}

// When this holds, tetrahedronIndex is read as the index of a probe, not of a tetrahedron.
bool NamesSingleProbe(const RenderNode& node)
{
    return (node.rendererFlags & BaseRenderer::kFixedLightProbeBit) != 0;
}

void FillLightOcclusionFades(ForwardObjectLights& set, const RenderNode& node, const ForwardLightRequest& request,
                             float shadowFade)
{
    const LightProbeData* probes = ProbesOf(request);
    const RenderNodeProbeInterpolation& sample = node.probeInterpolation;
    const bool singleProbe = NamesSingleProbe(node);
    // One probe's stored occlusion is used as it stands; a sample's blend takes the shadow fade.
    auto occlusion = [&](int32_t index) {
        // A light without a probe occlusion index counts as unoccluded.
        if (index == -1)
            return 1.0f;
        if (singleProbe)
            return ProbeOcclusionOfProbe(probes, sample.tetrahedronIndex, index);
        // Occlusion 0.5 with a shadow fade of 0.3 gives 0.8; 0.9 would give 1.2 and is capped at
        // 1.
        return std::clamp(ProbeOcclusionAt(probes, sample, index) + shadowFade, 0.0f, 1.0f);
    };
    set.mainLightOcclusion = set.mainLight != nullptr ? occlusion(set.mainLight->probeOcclusionLightIndex) : 1.0f;
    const CulledLight** lights = LightsOf(set);
    float* fades = FadesOf(set);
    for (int32_t i = 0; i < set.LightCount(); ++i)
        fades[i] = occlusion(lights[i]->probeOcclusionLightIndex);
}

void AddProbeLighting(ForwardObjectLights& set, const RenderNode& node, const ForwardLightRequest& request)
{
    const LightProbeData* probes = ProbesOf(request);
    if (probes == nullptr)
        return;
    float coefficients[27];
    if (NamesSingleProbe(node))
        EvaluateProbe(*probes, node.probeInterpolation.tetrahedronIndex, coefficients);
    else
        InterpolateProbes(*probes, node.probeInterpolation, coefficients);
    // Added, not assigned, because BuildObjectLightSet has already folded leftover lights into
    // these coefficients.
    for (int k = 0; k < 27; ++k)
        set.coefficients[k] += coefficients[k];
}

// Needs final counts and pointers, as it walks both. Without the probe flag, mainLightOcclusion
// keeps the 1 set by AppendHeader.
void FinishFades(ForwardObjectLights& set, const RenderNode& node, const ForwardLightRequest& request, float shadowFade)
{
    if ((request.objectFlags & ForwardLightRequest::kLightProbes) != 0)
    {
        AddProbeLighting(set, node, request);
        FillLightOcclusionFades(set, node, request, shadowFade);
        return;
    }
    float* fades = FadesOf(set);
    for (int32_t i = 0; i < set.LightCount(); ++i)
        fades[i] = 1.0f;
}

SphericalHarmonicsL2& SHOf(ForwardObjectLights& set)
{
    // The cast lets AddLightToSH write straight into the record, which works only while both
    // layouts have the same size.
    static_assert(sizeof(set.coefficients) == sizeof(SphericalHarmonicsL2));
    return *reinterpret_cast<SphericalHarmonicsL2*>(set.coefficients);
}
} // namespace

// The input is a squared ratio, so 0.64 stands for 80 % of the range, and the fade is linear in
// squared distance. At x = 0.82 the falloff 1 / 21.5 is halved to about 0.023.
float LightAttenuationForTexture(float x)
{
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < 0.64000005f)
        return a;
    if (x > 1.0f)
        return 0.0f;
    return a * (1.0f - (x - 0.64000005f) / 0.35999995f);
}

// A squared distance of 4 with a squared range of 100 gives 1 / (1 + 1) = 0.5. At the full range
// the result is still 1 / 26, so callers must not expect 0 there.
void LightAttenuation4(const float sqrDistances[4], const float sqrRanges[4], float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 1.0f / (1.0f + (25.0f / sqrRanges[i]) * sqrDistances[i]);
}

// Uses the mode values that BuildObjectLightSet reads as forced per pixel (1) and never per pixel
// (2).
float GetRenderModeImportanceBias(int32_t renderMode)
{
    return renderMode == 1 ? 1000.0f : renderMode == 2 ? -1000.0f : 0.0f;
}

void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    Vector3f direction;
    ColorRGBA color = light.m_FinalColor;
    if (light.m_Type == kLightDirectional)
    {
        direction = -light.GetForward();
    }
    else
    {
        const Vector3f v = light.GetPosition() - bounds.m_Center;
        const float v2 = Dot(v, v);
        // A light sitting at the bounds' centre has no direction; the zero vector avoids dividing
        // by zero.
        direction = v2 > 1e-30f ? v * (1.0f / std::sqrt(v2)) : Vector3f(0, 0, 0);
        const float d2 = v2;
        const float h2 = Dot(bounds.m_Extent, bounds.m_Extent);
        const float range = light.GetEffectiveRange();
        const float r2 = range * range;
        // The distance is not taken below the bounds' half diagonal, so a light inside the object
        // does not flood it with full intensity. With range 10, squared distance 100 and squared
        // half diagonal 400, this is 1 / 101, and the step below scales it by 100 / 400 because
        // the object outgrows the light.
        float atten = 1.0f / (1.0f + (25.0f / r2) * std::max(d2, h2));
        if (h2 > r2)
            atten *= r2 / h2;
        color = ColorRGBA(color.r * atten, color.g * atten, color.b * atten, color.a * atten);
    }
    sh.AddDirectionalLight(direction, ColorRGBA(color.r * weight, color.g * weight, color.b * weight, color.a * weight));
}

uint32_t BuildObjectLightSet(ForwardLightSetBuffer& buffer, const LightImportance* lights, uint32_t count,
                             const CulledLightList& culled, const RenderNode& node, bool excludeFading,
                             const ForwardLightRequest& request, float shadowFade)
{
    const uint8_t flags = request.objectFlags;
    const CulledLight* entries = culled.entries.data();
    if ((flags & ForwardLightRequest::kVertexLitSubShader) != 0)
    {
        const int32_t n = int32_t(std::min<uint32_t>(count, kMaxVertexLitLights));
        // The count is already final here, so the record needs no trimming. It has no main light
        // and its SH stays zero.
        const uint32_t offset = AppendHeader(buffer, n, nullptr);
        ForwardObjectLights& set = SetAt(buffer, offset);
        set.vertexLightCount = n;
        for (int32_t i = 0; i < n; ++i)
            LightsOf(set)[i] = &entries[lights[i].lightIndex];
        if ((flags & ForwardLightRequest::kLightProbes) != 0)
            FillLightOcclusionFades(set, node, request, shadowFade);
        else
            for (int32_t i = 0; i < n; ++i)
                FadesOf(set)[i] = 1.0f;
        return offset;
    }

    // Declared at function scope because lights is redirected into it and read until the end;
    // later indices, cut included, refer to the filtered list.
    dynamic_array<LightImportance> kept(kMemTempAlloc);
    if (excludeFading)
    {
        kept.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            if (!entries[lights[i].lightIndex].isFading)
                kept.push_back(lights[i]);
        lights = kept.data();
        count = uint32_t(kept.size());
    }

    // Room for every light of the list plus the one a cross-fade may insert; trimmed at the end.
    const float* startSH = (flags & ForwardLightRequest::kLightProbes) != 0 ? nullptr : request.sceneLighting.ambient;
    // With probes the SH starts at zero, since FinishFades adds the probe lighting; otherwise it
    // starts from the scene's ambient.
    const uint32_t offset = AppendHeader(buffer, int32_t(count) + 1, startSH);
    ForwardObjectLights* set = &SetAt(buffer, offset);
    const uint32_t layerBit = 1u << (node.layer & 31);
    // This runs even when kOnlyDirectional skips the loop below, so it is then the only source of
    // a main light.
    if (culled.hasMainLight && !culled.entries.empty() && (entries[0].cullingMask & layerBit) != 0 &&
        !entries[0].hasCookie)
        set->mainLight = &entries[0];

    // Pixel lights go to the front of the pointer array, vertex lights to a scratch area after the room
    // for every pixel light; they are joined below.
    const CulledLight* pixel[64];
    const CulledLight* vertex[kMaxForwardVertexLights + 1];
    dynamic_array<const CulledLight*> manyPixel(kMemTempAlloc);
    // The stack array serves up to 64 lights; longer lists move to the temporary allocation.
    const CulledLight** pixelLights = pixel;
    if (count > 64)
    {
        manyPixel.resize_uninitialized(count);
        pixelLights = manyPixel.data();
    }
    int32_t pixelCount = 0, vertexCount = 0;
    int64_t cut = -1;
    const int32_t limit = request.pixelLightCount;
    SphericalHarmonicsL2& sh = SHOf(*set);
    if ((flags & ForwardLightRequest::kOnlyDirectional) == 0)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t index = lights[i].lightIndex;
            if (set->mainLight != nullptr && index == 0)
                continue;
            const CulledLight& light = entries[index];
            const int32_t mode = light.renderMode;
            // With no main light yet, the first suitable directional light of the list takes the
            // role and uses up no pixel slot.
            if (set->mainLight == nullptr && light.type == CulledLight::kDirectional && mode != 2 && !light.hasCookie)
            {
                set->mainLight = &light;
                continue;
            }
            // Mode 1 ignores the limit but still counts towards it: with a limit of 2, two such
            // lights leave no pixel slot for mode 0.
            const bool candidate = (flags & ForwardLightRequest::kNoForwardAdd) == 0 &&
                                   (mode == 1 || (mode == 0 && pixelCount < limit));
            if (candidate)
            {
                pixelLights[pixelCount++] = &light;
                // Remembers the light that filled the last slot. A forced light is not recorded,
                // as it keeps its slot whatever its importance.
                if (pixelCount == limit && mode != 1)
                    cut = int64_t(i);
                continue;
            }
            // Lightmapped objects get neither vertex lights nor SH from the lights left over.
            if ((flags & ForwardLightRequest::kLightmapped) != 0)
                continue;
            if (light.type == CulledLight::kDirectional || vertexCount > 3)
            {
                if (light.light != nullptr)
                    AddLightToSH(node.worldBounds, *light.light, sh, 1.0f);
            }
            else
            {
                vertex[vertexCount++] = &light;
            }
        }
        // Taken before the cross-fade inserts a light, because the index j below counts places in
        // the list, where that light appears once.
        const int32_t pixelBefore = pixelCount, vertexBefore = vertexCount;
        bool insertedIntoFull = false;
        if (cut != -1 && InFadeBand(lights, count, cut))
        {
            const float t = CrossFade(lights, uint32_t(cut));
            set->lastPixelLightFade = t;
            if ((flags & ForwardLightRequest::kLightmapped) == 0)
            {
                const CulledLight& light = entries[lights[cut].lightIndex];
                if (light.type == CulledLight::kDirectional)
                {
                    // The share t stays with the pixel light and the remainder goes to the SH, so
                    // the two sum to the full light.
                    if (light.light != nullptr)
                        AddLightToSH(node.worldBounds, *light.light, sh, 1.0f - t);
                }
                else
                {
                    // The fading pixel light also becomes the first vertex light. The others move
                    // back one place, and with four already present the last one drops out.
                    insertedIntoFull = vertexCount == kMaxForwardVertexLights;
                    for (int32_t v = std::min(vertexCount, kMaxForwardVertexLights - 1); v > 0; --v)
                        vertex[v] = vertex[v - 1];
                    vertex[0] = &light;
                    vertexCount = std::min(vertexCount + 1, kMaxForwardVertexLights);
                }
            }
        }
        if (vertexCount >= 1)
        {
            // Position of the last vertex light, counting pixel and vertex lights only: 2 pixel
            // and 4 vertex lights give 5, or 4 if the insertion pushed the fourth out.
            const int64_t j = int64_t(pixelBefore) + vertexBefore - 1 - (insertedIntoFull ? 1 : 0);
            set->vertexLightFade = InFadeBand(lights, count, j) ? CrossFade(lights, uint32_t(j)) : 1.0f;
        }
    }
    // The header's counts decide where the fades sit; the pointers are written once they are final.
    set->pixelLightCount = pixelCount;
    set->vertexLightCount = vertexCount;
    const CulledLight** out = LightsOf(*set);
    for (int32_t i = 0; i < pixelCount; ++i)
        out[i] = pixelLights[i];
    for (int32_t i = 0; i < vertexCount; ++i)
        out[pixelCount + i] = vertex[i];
    FinishFades(*set, node, request, shadowFade);
    // Must follow the final counts, which determine the size that is kept.
    TrimTo(buffer, offset);
    return offset;
}

uint32_t AssignForwardLights(const ForwardLightAssignmentInput& input, ForwardLightSetBuffer& lightSets)
{
    // Without a culling result the count is forced to 0, yet a record with ambient or probe
    // lighting is still appended.
    static const CulledLightList s_NoLights;
    const CulledLightList& culled = input.culledLights != nullptr ? *input.culledLights : s_NoLights;
    return BuildObjectLightSet(lightSets, input.lights, input.culledLights != nullptr ? input.lightCount : 0, culled,
                               *input.node, input.offScreen, *input.request, input.shadowFade);
}
