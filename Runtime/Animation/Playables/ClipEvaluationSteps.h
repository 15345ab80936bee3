#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipEvaluation.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMotion.h"
#include "Runtime/Animation/Kinevra/Clip/ClipValues.h"
#include "Runtime/Animation/Kinevra/Motion/AnimationPoseOutput.h"

// The steps around a clip's curve evaluation that a clip playable runs: clip time, making additive clips
// relative to their reference, spreading the start-to-stop difference of loop-blended clips over the
// cycle, and moving the root into a generic avatar's root-motion bone. Temporaries use the job label.
namespace kinevra
{
struct AvatarConstant;
struct SkeletonPose;

// Evaluates the curves at the normalized time mapped onto the clip; answers the normalized time used.
float EvaluateClipAtTime(const ClipMuscleConstant& constant, const MuscleClipInput& input,
                         ClipValueBuffer& output, ClipEvaluationCache& cache, float normalizedTime);

// The float values the output mask marks.
void ApplyCurveCorrections(const ClipMuscleConstant& constant, const ValueArrayConstant& valueConstant,
                           const ClipValueBindings& bindings, AnimationPoseOutput& output, bool additive,
                           bool loopBlend, float normalizedTime);
// The root transform of a generic clip; -1 skips a part.
void ApplyRootTransformCorrections(int32_t position, int32_t rotation, int32_t scale,
                                   const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                                   AnimationPoseOutput& output, float normalizedTime, bool additive,
                                   bool loopBlend);
// Every kind of value the output mask marks; nodeSlots holds a position, rotation and scale slot per node
// of the avatar's skeleton, -1 for none.
void ApplyValueArrayCorrections(const ClipMuscleConstant& constant, const ValueArrayConstant& valueConstant,
                                const ClipValueBindings& bindings, const AvatarConstant* avatar,
                                const int32_t* nodeSlots, AnimationPoseOutput& output, bool rootMotionWanted,
                                float normalizedTime, bool additive, bool loopBlend);
void ApplyRootMotionBone(const AvatarConstant& avatar, const int32_t* nodeSlots,
                         const MotionDeltaRecord& motion, ValueArray& values, ValueArray* start,
                         ValueArray* stop, bool loopBlend);
// The root carries x while the root-motion bone keeps its place in the world.
void MoveRootIntoBoneChain(const AvatarConstant& avatar, const int32_t* nodeSlots, const xform& x,
                           ValueArray& values, SkeletonPose& local, SkeletonPose& global);
// The clip's muscle pose into the output's pose (and its second pose), as a difference when additive.
void EvaluateClipHumanPose(const ClipMuscleConstant& constant, const MuscleClipInput& input,
                           const ClipValueBuffer& values, AnimationPoseOutput& output, bool additive);
} // namespace kinevra
