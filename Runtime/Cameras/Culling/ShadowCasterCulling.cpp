/*
 * Narrows lists of visible indices, in place, to the renderers whose shadows matter to one light.
 * The three list functions run IsShadowCasterCandidate first, and the point and spot versions then
 * add the light's own shape test. One index picks both the node and its world box, so the two
 * arrays must be parallel. The filter's cullInput must be set, because the layer distances and the
 * far shadow plane are read through it.
 */
#include "Runtime/Cameras/Culling/ShadowCasterCulling.h"

#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"

namespace
{

Vector4f FarShadowPlaneAt(const ShadowCullInput& input, float w)
{
    const Vector4f& far = input.shadowDistancePlanes[kFarCullingPlane];
    return Vector4f(far.x, far.y, far.z, w);
}
} // namespace

bool IsShadowCasterCandidate(const ShadowCasterFilter& filter, const RendererCullNode& node,
                             const AABB& bounds)
{
    // The top two flag bits decide casting: either one set is enough. The null test also lets the
    // later tests, here and in the spot light's lambda, use node.renderer.
    if (node.flags >> 30 == 0u || node.renderer == nullptr)
        return false;
    if (filter.skipLightmappedCasters && node.renderer->GetLightmapIndex(0) != 0xFFFF)
        return false;
    if ((1u << (node.layer & 31u) & filter.lightCullingMask) == 0)
        return false;
    const ShadowCullInput& input = *filter.cullInput;
    const float distance = input.layerShadowCullDistances[node.layer & 31u];
    if (distance == 0.0f)
        return true;
    // Spherical mode measures to the box's centre, not its nearest point, and compares squares to
    // avoid a root: a centre offset by (3, 4, 0) gives 25, which passes a distance of 10 (100).
    if (input.sphericalLayerCulling)
        return SqrMagnitude(bounds.m_Center - input.cameraPosition) <= distance * distance;
    // Planar mode keeps the far shadow plane's normal and only moves the plane, so a layer's
    // distance is an offset added to farPlaneBase.
    const Vector4f plane = FarShadowPlaneAt(input, distance + input.farPlaneBase);
    return IntersectAABBPlaneBounds(bounds, &plane, 1);
}

void CullDirectionalShadowCasters(VisibleIndexList& list, const RendererCullNode* nodes, const AABB* bounds,
                                  const ShadowCasterFilter& filter)
{
    CompactVisibleIndices(list,
                          [&](int32_t i) { return IsShadowCasterCandidate(filter, nodes[i], bounds[i]); });
}

void CullPointShadowCasters(VisibleIndexList& list, const RendererCullNode* nodes, const AABB* bounds,
                            const ShadowCasterFilter& filter)
{
    CompactVisibleIndices(list,
                          [&](int32_t i)
                          {
                              return IsShadowCasterCandidate(filter, nodes[i], bounds[i]) &&
                                     IntersectAABBSphere(bounds[i], filter.lightSphere);
                          });
}

void CullSpotShadowCasters(VisibleIndexList& list, const RendererCullNode* nodes, const AABB* bounds,
                           const ShadowCasterFilter& filter)
{
    Matrix4x4f lightClip = filter.lightProjection;
    lightClip *= filter.worldToLight;
    CompactVisibleIndices(list,
                          [&](int32_t i)
                          {
                              if (!IsShadowCasterCandidate(filter, nodes[i], bounds[i]) ||
                                  !IntersectAABBFrustumFull(bounds[i], filter.lightPlanes))
                                  return false;
                              // Tighter in the renderer's own space: a rotated box's world bounds overstate
                              // it.
                              const RendererTransformInfo& info = nodes[i].renderer->GetTransformInfo();
                              // Appending the world matrix makes the extracted planes come out in
                              // the renderer's local space, where localAABB can be tested
                              // directly. This costs a matrix product per renderer, so it runs
                              // after the cheaper world-space tests.
                              Matrix4x4f rendererClip = lightClip;
                              rendererClip *= info.worldMatrix;
                              Vector4f planes[6];
                              FrustumPlanesFromMatrix(rendererClip, planes);
                              return IntersectAABBFrustumFull(info.localAABB, planes);
                          });
}

bool IsAABBInShadowCullVolume(const ShadowCullInput& input, const AABB& bounds)
{
    if (!input.useFadeSphere)
        return IntersectAABBPlaneBounds(bounds, &input.shadowDistancePlanes[kFarCullingPlane], 1);
    // A centre inside the sphere settles it without the box test; a box centred outside may still
    // reach in.
    if (SqrMagnitude(bounds.m_Center - input.fadeSphereCentre) < input.fadeSphereRadiusSq)
        return true;
    const Vector4f sphere(input.fadeSphereCentre.x, input.fadeSphereCentre.y, input.fadeSphereCentre.z,
                          input.fadeSphereRadius);
    return IntersectAABBSphere(bounds, sphere);
}
