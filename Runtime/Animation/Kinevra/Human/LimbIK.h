#pragma once

#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"

// The three-joint limb operations (top, middle and end node) the humanoid IK pulls hands and feet with.
// Positions are in the skeleton's root space; each reads the global pose of the chain, changes only the
// nodes named and leaves refreshing the globals below them to the caller. A step whose axis or aim has no
// length leaves its joint as it was.
namespace kinevra
{
// Lengthens the middle and end bones by up to 1 + stretch.x once the target lies beyond 1 - stretch.x of
// the limb's reach.
void StretchLimbToGoal(const Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const float4& target,
                       const float4& stretch, SkeletonPose& local, SkeletonPose& global);
void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const float4& goal,
                      SkeletonPose& local, SkeletonPose& global, float weight);
// Turns the limb about its top-to-end axis so the middle joint bends towards the hint; fades out as the
// limb straightens to within fraction of its length.
void TwistLimbTowardHint(const Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const float4& hint,
                         SkeletonPose& local, SkeletonPose& global, float weight, float fraction);
// Turns rotation so the node's bone axis points where it would under reference, with the least twist.
void AlignBoneAxisTo(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node);
} // namespace kinevra
