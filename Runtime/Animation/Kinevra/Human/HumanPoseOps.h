#pragma once

#include "Runtime/Animation/Kinevra/Human/HumanPose.h"

// The algebra the avatar evaluation and the animator run on muscle-space poses. "Animated values" are the
// root, the goal transforms, the body and hand muscles and the translation offsets; look-at, goal weights
// and hints and the hands' grab values are touched by HumanPoseReset alone. A destination may be one of
// its sources.
namespace kinevra
{
void HumanPoseReset(HumanPose& pose);
void HumanPoseClearValues(HumanPose& pose);
// The start of a weighted accumulation: rotations all-zero so the first source sets the hemisphere.
void HumanPoseZero(HumanPose& pose);
void HumanPoseCopy(HumanPose& dst, const HumanPose& src, bool keepTransforms);
void HumanPoseCopyMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask);
void HumanPoseClearMasked(HumanPose& pose, const HumanPoseMask& mask);
// Resets what the mask leaves out: the root and goal transforms to identity, body muscles to 0.
void MaskHumanPose(HumanPose& pose, const HumanPoseMask& mask);
void HumanPoseAdd(HumanPose& dst, const HumanPose& a, const HumanPose& b);
void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b);
void HumanPoseScale(HumanPose& dst, const HumanPose& src, float w);
void HumanPoseAccumulate(HumanPose& acc, const HumanPose& src, float w);
// Fills the weight missing below 1 with the identity rotation.
void HumanPoseAccumulateEnd(HumanPose& acc, float weightSum);
// Override layer.
void HumanPoseBlend(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w);
// Additive layer.
void HumanPoseAddLayer(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w);
// Left-right mirror in place.
void HumanPoseMirror(HumanPose& pose);
} // namespace kinevra
