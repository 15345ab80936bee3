#pragma once

#include "Runtime/Animation/Kinevra/Avatar/AvatarRuntimeRecords.h"

// Turns a frame's final motion record into the avatar's new root: the candidate root of this evaluation
// (with a humanoid's feet pivot) and the move of the remembered root by the frame's delta.
namespace kinevra
{
// Humanoids only: keeps the pivot between the feet from sliding and writes the workspace's avatarX.
void PrepareRootMotion(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                       AvatarWorkspace& workspace, MotionDeltaRecord& motion);
// root = root * {delta translation times the human scale, delta rotation}, in the root's own scale.
void IntegrateRootMotion(const AvatarConstant& constant, const MotionDeltaRecord& motion, xform& root);
// The human scale of a humanoid avatar, 1 for any other.
float AvatarHumanScale(const AvatarConstant& constant);
} // namespace kinevra
