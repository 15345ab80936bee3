#pragma once

#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"

#include <cstdint>

class Animator;
struct BoneMatrixRequest;

// Skin matrices from the pose of an animator that keeps no transforms for its bones. Runs on a worker
// after the animator's evaluation job.

// The animator's skeleton in world space, with the world rotation of one node, and the temporary pose
// to release when the query had to build one.
struct AnimatorSkinningPose
{
    const kinevra::SkeletonPose* global = nullptr;
    kinevra::float4 nodeRotation{0, 0, 0, 1};
    kinevra::SkeletonPose* temporary = nullptr;
};

// False without a pose to read: the animator keeps its transform hierarchy or has no bound avatar.
// Before the first write of a pose the avatar's default pose stands at the animator's place.
bool GetAnimatorSkinningPose(const Animator& animator, int32_t node, AnimatorSkinningPose& pose);
void ReleaseAnimatorSkinningPose(kinevra::SkeletonPose* temporary);

// Fills request->output: mode 1 the bones' world matrices, otherwise the skin matrices relative to the
// root bone (rotation and translation only) times the shared mesh's bind poses. Without an animated
// pose every matrix is the identity, so the mesh shows its bind pose rather than stale data.
void AnimatedPoseSkinningJob(BoneMatrixRequest* request);
