#pragma once

#include "Runtime/Animation/Kinevra/Human/HumanPose.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

namespace kinevra
{
struct SkeletonMask;
}

// What an avatar mask holds: weighted transform paths and thirteen body-part switches.
struct AvatarMaskElement
{
    core::string path;
    float weight = 1;
};

enum AvatarMaskBodyPart : int
{
    kMaskRoot = 0,
    kMaskBody,
    kMaskHead,
    kMaskLeftLeg,
    kMaskRightLeg,
    kMaskLeftArm,
    kMaskRightArm,
    kMaskLeftFingers,
    kMaskRightFingers,
    kMaskLeftFootGoal,
    kMaskRightFootGoal,
    kMaskLeftHandGoal,
    kMaskRightHandGoal,
    kMaskBodyPartCount
};

struct AvatarMaskData
{
    dynamic_array<AvatarMaskElement> elements{kMemAnimation};
    // Non-zero is on.
    int32_t bodyParts[kMaskBodyPartCount] = {};
};

using kinevra::HumanPoseMask;

// The mask of the elements' path hashes and weights, in element order; null without elements.
kinevra::SkeletonMask* CreateSkeletonMaskFromAvatarMask(const AvatarMaskData& mask,
                                                        kinevra::memory::Allocator& allocator);
HumanPoseMask HumanPoseMaskFromAvatarMask(const AvatarMaskData& mask);
