#pragma once

#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"

// A humanoid joint's rotation as three degree-of-freedom values in the frame of its Axes record, and
// back. Nodes without axes use the half-angle tangent vector of their rotation.
namespace kinevra
{
enum AxesType : uint32_t
{
    kAxesSwingAfterRoll = 1,
    kAxesRollAfterSwing = 2,
    kAxesEulerAngles = 3,
    // Any other code is a plain half-angle tangent triple.
};

// The dof triple of the node's local rotation in x, y, z (w 0); in limit units when the node has axes.
float4 RotationToDof(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
// Writes pose.q[node] from the triple; t and s are left alone.
void DofToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& dof, int32_t node);
} // namespace kinevra
