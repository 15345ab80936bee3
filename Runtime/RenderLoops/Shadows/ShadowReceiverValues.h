#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class GfxDevice;
struct ShaderPassContext;
struct ShadowCullInput;

// Built-in keyword indices of the shadow variants.
enum ShadowKeyword : int
{
    kKeywordShadowsDepth = 5,
    kKeywordShadowsScreen = 6,
    kKeywordShadowsCube = 7,
    kKeywordShadowsSoft = 8,
    kKeywordShadowsSplitSpheres = 9,
    kKeywordShadowsSingleCascade = 10,
};

// Light types as culled lights carry them.
enum : int32_t
{
    kShadowLightSpot = 0,
    kShadowLightDirectional = 1,
    kShadowLightPoint = 2,
};

// The keywords that pick the receivers' shadow variant: soft for shadow type 2 when allowed, split
// spheres for a stable-fit directional light, and one of screen, cube (point lights) or depth.
void SetShadowKeywords(ShaderPassContext& context, int32_t lightType, int32_t shadowType,
                       int32_t projectionMode, bool screenSpace, bool softAllowed);
void ClearShadowKeywords(ShaderPassContext& context);

// The cascade values of a directional light's map on the device's built-in block; cascade 0's matrix
// is the loop's to set.
void SetCascadeShadowValues(GfxDevice& device, const Matrix4x4f worldToShadow[4], int32_t cascadeCount,
                            const float splitDistances[5], const Vector4f splitSpheres[4],
                            ShaderPassContext& context);

// (1 - strength, far / distance, fade scale, fade offset): shadows fade out over the last fifth of the
// shadow distance before fadeEnd; no fade end means no fade.
Vector4f ComputeLightShadowData(float farClip, float strength, float shadowDistance, float fadeEnd);

// The fade sphere's centre and whether it is used, with the distance and fade end the loops keep.
Vector4f GetShadowFadeCenterAndType(const ShadowCullInput& input, float& shadowDistance, float& fadeEnd);
