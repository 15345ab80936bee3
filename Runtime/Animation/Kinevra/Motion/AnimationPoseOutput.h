#pragma once

#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"
#include "Runtime/Animation/Kinevra/Human/HumanPose.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Animation/Kinevra/Motion/MotionDeltaRecord.h"

#include <cstdint>

// Everything one evaluation node writes: its values with the mask of those written, its motion record and
// its human poses. The record owns what it points to.
namespace kinevra
{
struct AnimationPoseOutput
{
    ValueArray* values = nullptr;
    ValueArrayMask* writtenMask = nullptr;
    MotionDeltaRecord* motion = nullptr;
    bool motionWritten = false;
    HumanPose* humanPose = nullptr;
    HumanPose* humanPoseBase = nullptr;
    bool humanWritten = false;
};

// A motion record with bit 0 of hasMotion or with isHuman; two human poses with isHuman unless bit 0 of
// withoutBase is set. Null when memory runs out (nothing is kept then).
AnimationPoseOutput* CreateAnimationPoseOutput(const ValueArrayConstant& constant, uint32_t hasMotion,
                                               bool isHuman, uint32_t withoutBase,
                                               memory::Allocator& allocator);
void DestroyAnimationPoseOutput(AnimationPoseOutput* output, memory::Allocator& allocator);

void CopyAnimationPoseMotion(const AnimationPoseOutput& source, AnimationPoseOutput& destination,
                             int32_t forceRoot, bool withFeet, const HumanPoseMask& mask);
void CopyAnimationPoseHuman(const AnimationPoseOutput& source, AnimationPoseOutput& destination,
                            const HumanPoseMask& mask);
// The human poses only withFeet.
void CopyAnimationPoseOutput(const AnimationPoseOutput& source, AnimationPoseOutput& destination,
                             int32_t forceRoot, bool withFeet, const HumanPoseMask& mask);
void ResetAnimationPoseMotion(AnimationPoseOutput& output);
void ResetAnimationPoseHuman(AnimationPoseOutput& output);
} // namespace kinevra
