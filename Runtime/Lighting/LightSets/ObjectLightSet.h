#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"

#include <cstdint>

class SharedLightData;
struct CulledLightList;
struct LightImportance;
struct SphericalHarmonicsL2;

// The attenuation of the built-in lookup texture at the squared distance over the squared range: the
// shader's falloff, faded linearly to 0 between 80 % and 100 % of the range.
float LightAttenuationForTexture(float sqrDistanceOverSqrRange);
// 1 / (1 + 25 d² / r²) for four lights at once, with no fade.
void LightAttenuation4(const float sqrDistances[4], const float sqrRanges[4], float out[4]);
float GetRenderModeImportanceBias(int32_t renderMode);
// The render and shadow code test a light's bake category through it.
inline bool IsNonZero(int value)
{
    return value != 0;
}

// Appends the object's light set to the buffer and returns its offset there: the main directional light,
// the per-pixel lights up to the request's limit, up to four per-vertex lights (eight for a vertex-lit
// request), the rest folded into the set's SH, and the cross-fade weights of the lights at the edges of
// the groups. excludeFading drops the fading lights of the list first.
uint32_t BuildObjectLightSet(ForwardLightSetBuffer& buffer, const LightImportance* lights, uint32_t count,
                             const CulledLightList& culled, const RenderNode& node, bool excludeFading,
                             const ForwardLightRequest& request, float shadowFade);
// Adds the light to the SH as a directional light seen from the object's bounds, weighted.
void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight);

// The light-assignment service: the set of the node's list.
uint32_t AssignForwardLights(const ForwardLightAssignmentInput& input, ForwardLightSetBuffer& lightSets);
