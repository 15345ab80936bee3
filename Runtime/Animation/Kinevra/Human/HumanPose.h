#pragma once

#include "Runtime/Animation/Kinevra/Constants/Math.h"

#include <cstdint>

namespace kinevra
{
enum
{
    kHumanGoalCount = 4,
    kHandDoFCount = 20,
    kHumanDoFCount = 55,
    kHumanTDoFCount = 8,
};

struct HumanGoal
{
    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr uint64_t kMinStreamedSize = 64;
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
    float3 m_HintT;
    float m_HintWeightT = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HandPose
{
    static const char* GetTypeString() { return "HandPose"; }
    xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A humanoid pose in muscle space; a clip stores the change of pose over its length.
struct HumanPose
{
    static const char* GetTypeString() { return "HumanPose"; }
    xform m_RootX;
    float3 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kHumanDoFCount] = {};
    float3 m_TDoFArray[kHumanTDoFCount];
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The 70 bits of a masked pose operation: bit 0 the root, 1 + k body muscle k, 56..59 the goals, 60 and 61
// the left and right hand muscles, 62..69 the translation offsets.
struct HumanPoseMask
{
    uint32_t words[3] = {};
    bool Test(int bit) const { return (words[bit / 32] >> (bit % 32)) & 1u; }
    void Set(int bit) { words[bit / 32] |= 1u << (bit % 32); }
};

constexpr int kMaskRootBit = 0;
constexpr int kMaskFirstMuscleBit = 1;
constexpr int kMaskFirstGoalBit = 56;
constexpr int kMaskLeftHandBit = 60;
constexpr int kMaskRightHandBit = 61;
constexpr int kMaskFirstTDoFBit = 62;
} // namespace kinevra
