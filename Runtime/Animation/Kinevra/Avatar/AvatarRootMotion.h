#pragma once

#include "Runtime/Animation/Kinevra/Avatar/AvatarRuntimeRecords.h"

// Turning a frame's motion record into the avatar's root transform. A humanoid also keeps a pivot between
// its feet, weighted towards the foot that moves less, and corrects the root's horizontal travel so that
// the previous pivot does not slide.
namespace kinevra
{
// Humanoids only (nothing otherwise): corrects the record's velocity for the feet pivot, updates the
// memory's pivot and weight, and places the candidate root in the workspace's avatarX.
void EvaluateAvatarRootX(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                         AvatarWorkspace& workspace, AvatarOutput& output);
// Moves rootX by the record's delta, its translation scaled by the human scale for a humanoid.
void AdvanceAvatarRoot(const AvatarConstant& constant, const AvatarInput& input, const AvatarOutput& output,
                       xform& rootX, AvatarWorkspace& workspace);
} // namespace kinevra
