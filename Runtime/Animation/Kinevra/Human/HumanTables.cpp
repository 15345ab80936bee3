/*
 * Backs the humanoid vocabulary with constant arrays and thin accessors that hold no mutable
 * state. The arrays are tied together by position alone: a HumanBone value picks a row of muscle
 * numbers, and a muscle number picks its display name. Reordering an enum or one array therefore
 * means reordering its partners too. The masks and goal offsets are computed on each call instead
 * of being stored.
 */
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"

#include <cstring>

namespace kinevra
{
// Rows follow HumanBone, and each muscle from 0 to 54 appears in exactly one slot. Row 3,
// kLeftLowerLeg, is {24, -1, 25}: muscle 24 stretches about z, 25 twists about x, and y stays at
// 0. The feet hold their second muscle in the y slot, although its name says twist.
const int32_t kHumanBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {21, 22, 23}, {29, 30, 31}, {24, -1, 25}, {32, -1, 33}, {26, 27, -1}, {34, 35, -1},
    {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {12, 13, 14}, {37, 38, -1}, {46, 47, -1},
    {39, 40, 41}, {48, 49, 50}, {42, -1, 43}, {51, -1, 52}, {44, 45, -1}, {53, 54, -1}, {28, -1, -1},
    {36, -1, -1}, {15, 16, -1}, {17, 18, -1}, {19, 20, -1},
};

// The first phalanx has a stretch and a spread, the other two only a stretch. Spread is muscle 1,
// so their numbers are 2 and 3.
const int32_t kPhalanxMuscles[kPhalanxCount][3] = {{0, 1, -1}, {2, -1, -1}, {3, -1, -1}};

// Rows follow HumanGoalIndex, and the fourth value of each repeats the end bone.
const HumanGoalBones kHumanGoalBones[kHumanGoalCount] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand},
};

// The offset index selects the row: 3 gives kNeck measured against kUpperChest.
const int32_t kTDoFBones[kHumanTDoFCount][2] = {
    {kSpine, kHips},
    {kChest, kSpine},
    {kUpperChest, kChest},
    {kNeck, kUpperChest},
    {kLeftUpperLeg, kHips},
    {kRightUpperLeg, kHips},
    {kLeftShoulder, kUpperChest},
    {kRightShoulder, kUpperChest},
};

namespace
{
const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched",
                                                            "3 Stretched"};
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg",  "RightLowerLeg",
    "LeftFoot",      "RightFoot",    "Spine",         "Chest",         "UpperChest",
    "Neck",          "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",      "RightHand",
    "LeftToes",      "RightToes",    "LeftEye",       "RightEye",      "Jaw",
};
// Must keep the numbering kHumanBoneMuscles uses: entry 24 is the left lower leg's stretch, the
// number in that bone's z slot.
const char* const kMuscleNames[kHumanDoFCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "UpperChest Front-Back",
    "UpperChest Left-Right",
    "UpperChest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};

// Stored content was authored against this exact pattern, a few ulps above the square root of a half.
float HalfRootTwoAsStored()
{
    // Copying the bits keeps the exact pattern, with no decimal literal to be rounded.
    const uint32_t bits = 0x3F3504F7u;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

// The text is a string literal that lives for the whole program, so callers have nothing to free.
const char* FingerName(int32_t i)
{
    return kFingerNames[i];
}
const char* PhalanxName(int32_t i)
{
    return kPhalanxNames[i];
}
const char* FingerMuscleName(int32_t i)
{
    return kFingerMuscleNames[i];
}
const char* HumanBoneName(int32_t i)
{
    return kHumanBoneNames[i];
}
const char* MuscleName(int32_t i)
{
    return kMuscleNames[i];
}

// Unlike the name look-ups, this one tests its index: 0 gives kSpine, while -1 and 8 both give -1.
int32_t TDoFBone(int32_t i)
{
    return i >= 0 && i < kHumanTDoFCount ? kTDoFBones[i][0] : -1;
}

HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.words[0] = 0xFFFFFFFFu;
    mask.words[1] = 0xFFFFFFFFu;
    // The six low bits, which with the two full words set bits 0 to 69.
    mask.words[2] = 63;
    return mask;
}

bool MaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    // Goal bits are consecutive in HumanGoalIndex order, so the left foot, index 0, sits on the
    // first one.
    return mask.Test(kMaskFirstGoalBit + kLeftFootGoal);
}

bool MaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskFirstGoalBit + kRightFootGoal);
}

float4 GoalOrientationOffset(int32_t goal)
{
    const float h = HalfRootTwoAsStored();
    switch (goal)
    {
    case kLeftFootGoal:
    case kRightFootGoal:
        // A third of a turn about (1, -1, 1): w is 0.5, the cosine of 60 degrees.
        return float4(0.5f, -0.5f, 0.5f, 0.5f);
    case kLeftHandGoal:
        // A half turn about the diagonal between x and z, since w is 0.
        return float4(h, 0, h, 0);
    default:
        // A quarter turn about y. The right hand ends here, as does any value outside the four
        // goals.
        return float4(0, h, 0, h);
    }
}
} // namespace kinevra
