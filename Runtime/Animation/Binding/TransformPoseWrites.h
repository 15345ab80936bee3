#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include <cstdint>

// World-space poses written into a transform hierarchy's local arrays, with the change bits of the
// systems that watch the written subtree. Main thread.

// Brings a world position and rotation into the space below node (callers pass the parent of the node
// they write), undoing the chain from the root down.
void InverseTransformThroughParents(const TransformHierarchy& hierarchy, uint32_t node, Vector3f& position,
                                    Quaternionf& rotation);
// Sets the node's local translation, rotation and scale so that its world pose is the given one; the
// scale columns are the world pose's scale and shear without its rotation. True when any changed.
bool SetWorldPositionAndRotation(TransformHierarchy& hierarchy, uint32_t node, const Vector3f& position,
                                 const Quaternionf& rotation, const Vector4f scaleColumns[3]);

// Angles (radians) with R = Rz(z) Ry(y) Rx(x) for a unit quaternion, by the polynomial arc tangent below;
// y is pi/2 or -pi/2 with z 0 where x and z turn about one axis.
Vector3f QuaternionToEulerXYZ(const Quaternionf& q);
// The arc tangent by a degree-13 polynomial on [-1, 1] and its reflection outside.
float PolynomialAtan(float t);
float PolynomialAtan2(float y, float x);
