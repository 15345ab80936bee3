#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/Motion/MotionDeltaRecord.h"

// The motion of a muscle clip over one evaluated span, and its muscle-space pose at the current time.
namespace kinevra
{
// What a clip playable asks of one evaluation.
struct MuscleClipInput
{
    // Normalized: the playable's time over the clip length; may be negative or above 1.
    float time = 0;
    float previousTime = 0;
    // The sign is the direction; the magnitude divides the elapsed time.
    float speed = 1;
    bool mirror = false;
    float cycleOffset = 0;
    // Add the whole loops since time 0 to the reported current motion transform.
    bool includeCycles = false;
    // Report the motion transforms relative to the clip's start.
    bool removeStartOffset = false;
};

bool ClipHasMotionCurves(const ClipMuscleConstant& constant);
bool ClipHasRootCurves(const ClipMuscleConstant& constant);
// Goals, muscles, finger muscles and translation offsets.
bool ClipHasHumanCurves(const ClipMuscleConstant& constant);

// The current normalized time and whole cycles the motion and pose evaluations use.
float MuscleClipNormalizedTime(const ClipMuscleConstant& constant, const MuscleClipInput& input, float time,
                               float& wholeCycles);

// Rewrites the record from the values sampled at the previous and the current time. withFeet adds the foot
// goals and makes mirroring apply.
void EvaluateMuscleClipMotion(const ClipMuscleConstant& constant, const MuscleClipInput& input,
                              const float* previousValues, const float* currentValues,
                              MotionDeltaRecord& record, bool withFeet);
// The animated parts of the pose at the current time, placed at the record's root offset.
void EvaluateMuscleClipHumanPose(const ClipMuscleConstant& constant, const MuscleClipInput& input,
                                 const float* currentValues, const MotionDeltaRecord& record,
                                 HumanPose& pose);
} // namespace kinevra
