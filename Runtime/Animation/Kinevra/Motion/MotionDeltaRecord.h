#pragma once

#include "Runtime/Animation/Kinevra/Constants/Math.h"
#include "Runtime/Animation/Kinevra/Human/HumanPose.h"

#include <cstdint>

// What one evaluation moved: the root's motion over the evaluated span, the root group's transforms and
// the two foot groups. Mixers accumulate records by weight, transitions and layers blend two of them.
namespace kinevra
{
struct alignas(16) MotionDeltaRecord
{
    // Written by the producer; never copied or blended here.
    float elapsedTime = 0;
    float4 velocity;
    // Axis times angle, per second.
    float4 angularVelocity;
    // motionX1 is the root transform.
    xform motionX0;
    xform motionX1;
    xform motionX2;
    xform motionX3;
    xform leftFootX;
    xform rightFootX;
    xform leftFootDeltaX;
    xform rightFootDeltaX;
    // Linear and angular speed of each foot; combined by maximum.
    float leftFootValues[2] = {};
    float rightFootValues[2] = {};
    float gravityWeight = 0;
    float pivotFollowWeight = 0;
    xform rootOffsetX;
    // Where the clip's target prediction puts the matched target.
    xform targetX;
};

// Bit 0 of the flags argument of the masked operations.
constexpr int32_t kMotionForceRoot = 1;

void MotionDeltaRecordReset(MotionDeltaRecord& record);
// The start of a weighted accumulation: rotations all-zero so the first source sets the hemisphere.
void MotionDeltaRecordClearForAccumulation(MotionDeltaRecord& record);
// Keeps motionX0, motionX1 and the two weights.
void MotionDeltaRecordResetKeepRoot(MotionDeltaRecord& record);

// The masked operations handle the root group when forceRoot is set or the mask has the root, and the
// foot groups and the pivot weight only withFeet; without either flag they do nothing.
void MotionDeltaRecordCopy(MotionDeltaRecord& destination, const MotionDeltaRecord& source, int32_t forceRoot,
                           bool withFeet, const HumanPoseMask& mask);
void MotionDeltaRecordAccumulate(MotionDeltaRecord& accumulator, const MotionDeltaRecord& source,
                                 int32_t forceRoot, bool withFeet, const HumanPoseMask& mask, float w);
// Fills the weight missing below 1 with the identity before renormalising the rotations; velocities and
// translations stay weighted sums.
void MotionDeltaRecordAccumulateEnd(MotionDeltaRecord& accumulator, int32_t forceRoot, bool withFeet,
                                    const HumanPoseMask& mask, const float* weightSum);
// A copy from w = 1 on.
void MotionDeltaRecordBlend(MotionDeltaRecord& destination, const MotionDeltaRecord& source,
                            int32_t forceRoot, bool withFeet, const HumanPoseMask& mask, float w);
} // namespace kinevra
