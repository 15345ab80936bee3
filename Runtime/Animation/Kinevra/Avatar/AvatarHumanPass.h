#pragma once

#include "Runtime/Animation/Kinevra/Avatar/AvatarRuntimeRecords.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"

// A humanoid avatar's blended muscle pose turned into its bones, in the order the animator runs them:
// retargeting onto the human skeleton (with the foot goals), the IK pass, then the avatar skeleton's local
// pose with the limb twist spread. Each does nothing for an avatar without a human skeleton.
namespace kinevra
{
// singleHumanPose: the output's human pose is a copy of humanPoseBase; otherwise humanPose is the body
// pose and a copy of humanPoseBase supplies the final muscles and goals.
void RetargetHumanPose(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, bool singleHumanPose);
// Plants the foot goal on the remembered foot while body and animated foot are nearly still and lets it
// follow at a rate tied to their speed; then spreads the feet apart. foot is kLeftFootGoal or
// kRightFootGoal.
void PlaceFootGoal(int32_t foot, const AvatarConstant& constant, const AvatarInput& input,
                   AvatarMemory& memory, const AvatarWorkspace& workspace, AvatarOutput& output);
// Look-at and goals of humanPoseBase on the human skeleton; the goals' weights are spent afterwards.
// computeGoalHints fills each goal's hint from the unsolved pose.
void SolveHumanIK(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                  AvatarMemory& memory, AvatarWorkspace& workspace, bool computeGoalHints);
// The avatar skeleton's local pose (output skeletonPose) from the solved human pose, the avatar's root
// at the memory's root transform.
void ApplyHumanIK(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                  AvatarMemory& memory, AvatarWorkspace& workspace);
} // namespace kinevra
