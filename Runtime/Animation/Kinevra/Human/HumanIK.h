#pragma once

#include "Runtime/Animation/Kinevra/Constants/Human.h"
#include "Runtime/Animation/Kinevra/Human/HumanPose.h"

// Look-at and limb goals on a humanoid's skeleton poses, run after the muscle pose has been turned into
// them. globalPose must match localPose on entry; scratchPose is overwritten with relative rotations.
namespace kinevra
{
// Look-at (clamp, body, head and eyes weights in m_LookAtWeight), then goal positions with stretch and
// hints, then goal rotations.
void HumanSolveIK(const Human& human, const HumanPose& pose, SkeletonPose& localPose,
                  SkeletonPose& globalPose, SkeletonPose& scratchPose);
// The turn to put before a bone's global rotation so the eyes at eyePosition, looking along lookAxis of
// eyeRotation, face target; weight scales its vector part.
float4 LookAtBoneRotation(const float3& bonePosition, const float3& eyePosition, const float4& eyeRotation,
                          const float3& lookAxis, const float3& target, float weight);
// Sets the goal's end bone to a global rotation and hands its excess twist to the middle bone.
void HumanSetGoalRotation(const Human& human, const float4& rotation, int32_t goal, SkeletonPose& localPose,
                          SkeletonPose& globalPose, SkeletonPose& scratchPose);
// Moves the end bone's twist (in degrees, ignored below threshold) onto the middle bone; the end keeps
// its rotation relative to the middle bone's parent.
void HumanTransferEndTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose,
                           int32_t middleBone, int32_t endBone, float threshold);
// The elbow for the hand goals; for the feet a point a quarter of the human's scale below the knee.
float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& globalPose, int32_t goal);
} // namespace kinevra
