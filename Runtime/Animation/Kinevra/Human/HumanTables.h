#pragma once

#include "Runtime/Animation/Kinevra/Constants/Human.h"
#include "Runtime/Animation/Kinevra/Human/HumanPose.h"

// The fixed humanoid vocabulary: bones, muscles and how they drive each bone's three rotation axes,
// fingers, translation offsets and limb goals. Look-ups take indices in range (callers pass constants).
namespace kinevra
{
enum HumanBone : int32_t
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kUpperChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

enum HumanGoalIndex : int32_t
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
};

enum
{
    kFingerCount = 5,
    kPhalanxCount = 3,
    kFingerMuscleCount = 4,
};

// Body muscles of a bone in axis slots z, y, x (slot 2 is the twist axis); -1 where the axis is held at 0.
extern const int32_t kHumanBoneMuscles[kHumanBoneCount][3];
// Finger muscles of each phalanx in slots z, y, x.
extern const int32_t kPhalanxMuscles[kPhalanxCount][3];

// {end, top, middle} human bones of a goal.
struct HumanGoalBones
{
    int32_t end, top, middle, unused;
};
extern const HumanGoalBones kHumanGoalBones[kHumanGoalCount];

// Bone and reference bone of each translation offset.
extern const int32_t kTDoFBones[kHumanTDoFCount][2];

const char* FingerName(int32_t i);
const char* PhalanxName(int32_t i);
const char* FingerMuscleName(int32_t i);
const char* HumanBoneName(int32_t i);
const char* MuscleName(int32_t i);

// The bone of a translation offset, -1 outside 0..7.
int32_t TDoFBone(int32_t i);
HumanPoseMask FullHumanPoseMask();
bool MaskHasLeftFootGoal(const HumanPoseMask& mask);
bool MaskHasRightFootGoal(const HumanPoseMask& mask);
// The constant the target matching right-multiplies onto a goal's rotation.
float4 GoalOrientationOffset(int32_t goal);
} // namespace kinevra
