/*
 * Holds the animation state kept from one evaluation to the next, for the avatar, for one state
 * machine and for a whole controller. A ControllerRuntimeMemory reaches its state machine
 * memories, layer weights and values through offset pointers, so it must be moved together with
 * them as one block. AvatarMemory has no pointers and can be copied alone.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"

namespace kinevra
{
// The avatar's evaluation state between frames.
struct alignas(16) AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    // Starts true, unlike the controller's field of the same name, which is an integer starting at
    // 0.
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    // State indices are unsigned and start at 0, so a default record does not mark them as unset;
    // the two signed transition indices below start at -1.
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    uint32_t m_InterruptedStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceStateIndex = -1;
    uint32_t m_TransitionType = 1;
    float m_CurrentStatePreviousTime = 0;
    float m_NextStatePreviousTime = 0;
    float m_InterruptedStatePreviousTime = 0;
    float m_ExitStatePreviousTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_NextStateBaseDuration = 0;
    float m_ExitStateDuration = 0;
    float m_InterruptedStateDuration = 0;
    float m_CurrentStateSpeedModifier = 0;
    float m_NextStateSpeedModifier = 0;
    float m_ExitStateSpeedModifier = 0;
    float m_InterruptedStateSpeedModifier = 0;
    float m_TransitionStartTime = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
    bool m_FixedTransition = false;
    bool m_CleanAfterTransition = false;
    bool m_ResetPlayableGraph = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ControllerRuntimeMemory
{
    uint32_t m_StateMachineCount = 0;
    // Two levels of offsets: each element is measured from its own address in the array, so
    // copying the array without its targets would leave the elements pointing elsewhere.
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    int32_t m_FirstEval = 0;
    bool m_InPlayback = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

static_assert(sizeof(AvatarMemory) == 176 && offsetof(AvatarMemory, m_Pivot) == 144 &&
                  offsetof(AvatarMemory, m_PivotWeight) == 160 && offsetof(AvatarMemory, m_SkeletonPoseOutputReady) == 165,
              "AvatarMemory layout");
// The seven flags fill bytes 112 to 118, and one byte of padding rounds the size up to 120, a
// multiple of 8.
static_assert(sizeof(StateMachineMemory) == 120 && offsetof(StateMachineMemory, m_TransitionOffset) == 108 &&
                  offsetof(StateMachineMemory, m_ResetPlayableGraph) == 118,
              "StateMachineMemory layout");
static_assert(sizeof(ControllerRuntimeMemory) == 48 && offsetof(ControllerRuntimeMemory, m_Values) == 32 &&
                  offsetof(ControllerRuntimeMemory, m_FirstEval) == 40 &&
                  offsetof(ControllerRuntimeMemory, m_InPlayback) == 44,
              "ControllerRuntimeMemory layout");
} // namespace kinevra
