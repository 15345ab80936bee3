#pragma once

#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

struct RendererCullNode;
struct ShadowCullInput;

// One light's caster tests. The sphere is read for point lights, the matrices and planes for spot lights.
struct ShadowCasterFilter
{
    const ShadowCullInput* cullInput = nullptr;
    bool skipLightmappedCasters = false;
    uint32_t lightCullingMask = ~0u;
    // Centre and radius.
    Vector4f lightSphere = Vector4f(0, 0, 0, 0);
    Matrix4x4f worldToLight;
    Matrix4x4f lightProjection;
    Vector4f lightPlanes[6];
};

// Whether a record may throw a shadow into the camera's view: it casts, is not skipped for being
// lightmapped, is in the light's layers and within its layer's shadow cull distance.
bool IsShadowCasterCandidate(const ShadowCasterFilter& filter, const RendererCullNode& node,
                             const AABB& bounds);
// In-place compactions with each light type's tests after the candidate test: a directional light has
// none, a point light's sphere must touch the box, a spot light's frustum must hold it in world space and
// the renderer's local bounds in its own.
void CullDirectionalShadowCasters(VisibleIndexList& list, const RendererCullNode* nodes, const AABB* bounds,
                                  const ShadowCasterFilter& filter);
void CullPointShadowCasters(VisibleIndexList& list, const RendererCullNode* nodes, const AABB* bounds,
                            const ShadowCasterFilter& filter);
void CullSpotShadowCasters(VisibleIndexList& list, const RendererCullNode* nodes, const AABB* bounds,
                           const ShadowCasterFilter& filter);
// Within the shadow distance: the far shadow plane, or the fade sphere when one is used.
bool IsAABBInShadowCullVolume(const ShadowCullInput& input, const AABB& bounds);
