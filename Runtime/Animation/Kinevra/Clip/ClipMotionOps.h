#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/Motion/MotionDeltaRecord.h"

// The small operations the muscle-clip motion and pose evaluations and the clip playables share: clip time
// from a normalized time, transforms and poses read out of a clip's values, and the conversions between a
// transform delta and a motion record's velocities.
namespace kinevra
{
// The seven bindings of a group: T.x, T.y, T.z, then Q.x .. Q.w.
constexpr int32_t kMotionGroupBase = 0;
constexpr int32_t kRootGroupBase = 7;
constexpr int32_t kLeftFootGroupBase = 14;
constexpr int32_t kRightFootGroupBase = 21;

// Clip time in seconds. Looping clips take the fraction of u + cycleOffset (sign kept; +1 with addOne),
// the others u clamped to [0, 1]; a direction with its sign bit set plays backwards (1 - v).
float ClipTimeFromNormalized(bool loop, float& normalized, float& wholeCycles, bool addOne, float u,
                             float startTime, float stopTime, float cycleOffset, float direction);

// Missing curves read as zero translation and identity rotation; the rotation is normalised.
xform ClipGroupStartX(const ClipMuscleConstant& constant, int32_t base);
xform ClipGroupStopX(const ClipMuscleConstant& constant, int32_t base);
xform ClipGroupSampledX(const ClipMuscleConstant& constant, const float* sampled, int32_t base);

// Fill the root, goal transforms, muscles and translation offsets of the pose.
void HumanPoseFromSampledValues(const ClipMuscleConstant& constant, const float* sampled, HumanPose& pose);
// values points at the first start or the first stop of the constant's deltas.
void HumanPoseFromDeltaValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose);

void MotionDeltaToVelocities(MotionDeltaRecord& record, const xform& delta);
void MotionAngularVelocityFromDelta(MotionDeltaRecord& record, const float4& delta);
float3 MotionDeltaTranslation(const MotionDeltaRecord& record);
float4 MotionDeltaRotation(const MotionDeltaRecord& record);
xform MotionDeltaX(const MotionDeltaRecord& record);

// The rigid move (t, q) applied count times; the identity for count <= 0.
xform RepeatX(const float3& t, const float4& q, int32_t count);
// X moved by cycles whole loops of the start-to-stop motion, backwards when exactly one of cycles and
// direction is negative.
xform ApplyLoopCycles(const xform& x, const xform& start, const xform& stop, int32_t cycles, float direction);
// X moved by the delta, then the kept parts taken back from the reference.
void ApplyRootMotionDelta(xform& x, const float3& deltaT, const float4& deltaQ, const xform& reference,
                          bool keepOrientation, bool keepPositionY, bool keepPositionXZ);
} // namespace kinevra
