#pragma once

#include "Runtime/Animation/Kinevra/Constants/Human.h"

// Spreads limb twist over the segments: each of the eight limb bones keeps a fraction of its twist and
// its child takes the rest while keeping its orientation. scratchPose is overwritten.
namespace kinevra
{
void HumanDistributeTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose);
// bone and child are human bones; factor is the share of the twist bone keeps.
void ScaleBoneTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int32_t bone,
                    int32_t child, float factor);
} // namespace kinevra
