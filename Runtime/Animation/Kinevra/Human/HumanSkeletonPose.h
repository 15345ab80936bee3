#pragma once

#include "Runtime/Animation/Kinevra/Constants/Human.h"
#include "Runtime/Animation/Kinevra/Human/HumanPose.h"

// Turning a muscle-space pose into one avatar's skeleton poses, and the body measures (centre of mass and
// body orientation) humanoid evaluation places the body by.
namespace kinevra
{
// work receives the scaled and placed root and goals; finalPose (may be null) supplies the goals, muscles,
// hands and translation offsets that replace bodyPose's once the hips are placed.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& bodyPose, const HumanPose* finalPose,
                             const xform& avatarX, HumanPose& work, SkeletonPose& localPose,
                             SkeletonPose& globalPose);
// Moves the muscles of absent spine, neck and shoulder bones onto their neighbours.
void HumanFoldMissingBones(const Human& human, HumanPose& pose);
void HumanSetBoneRotations(const Human& human, const HumanPose& pose, SkeletonPose& localPose);
void HumanSetBoneRotation(const Human& human, const HumanPose& pose, SkeletonPose& localPose, int32_t bone);
void HandSetBoneRotations(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose,
                          SkeletonPose& localPose);
// {centre of mass, body orientation, unit scale}.
xform HumanBodyX(const Human& human, const SkeletonPose& globalPose);
float3 HumanBoneMassPosition(const Human& human, const SkeletonPose& globalPose, int32_t bone);
// The human's own root rotation when the pose has no defined orientation (no width or no height).
float4 HumanBodyOrientation(const Human& human, const SkeletonPose& globalPose);
void HumanApplyTDoF(const Human& human, const HumanPose& pose, SkeletonPose& localPose,
                    SkeletonPose& globalPose);
} // namespace kinevra
