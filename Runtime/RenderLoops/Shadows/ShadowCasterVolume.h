#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

// The volume holding every point that can throw a shadow into a view: the view's planes that face the
// light (moved to pass through a positional light inside them) and the planes through the view's
// silhouette edges as the light sees them.

constexpr int kMaxShadowCasterCullingPlanes = 10;

// Planes of the frustum (left, right, bottom, top, near, far; inward) whose mask byte is set take part in
// no plane and no edge of their own. lightVector is a directional light's forward axis, else the light's
// position. The ends of a perspective frustum's edges are pulled towards the camera by nearScale and
// farScale. Gives the plane count, at most kMaxShadowCasterCullingPlanes.
int BuildShadowCasterCullingPlanes(bool orthographic, const Vector4f frustumPlanes[6],
                                   const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                   int32_t lightType, const Vector3f& lightVector, Vector4f* outPlanes,
                                   const uint8_t planeMask[6], float nearScale, float farScale);

// The plane through the edge that frustum planes a and b share (c picks its two ends) and the light,
// facing into both planes. False for a directional light that runs along the edge.
bool MakeSilhouettePlane(bool orthographic, const Vector4f frustumPlanes[6], const Matrix4x4f& clipToWorld,
                         const Vector3f& cameraPosition, int a, int b, int c, int32_t lightType,
                         float nearScale, float farScale, const Vector3f& lightVector, Vector4f& outPlane);
