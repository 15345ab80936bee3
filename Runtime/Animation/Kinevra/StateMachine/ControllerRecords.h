#pragma once

#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineRecords.h"

#include <cstdint>

// The records a bound controller needs beside its constant: what each evaluation is asked, the memory
// kept between frames (which the animator may copy and restore) and the scratch of every evaluation.
namespace kinevra
{
// A layer's pending jump to a state.
struct StateRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_TimeOffset = 0;
    bool m_FixedDuration = false;
};

struct ControllerEvaluationInput
{
    float m_Speed = 1.0f;
    // Filled by the controller evaluation.
    const void* m_First = nullptr;
    const void* m_Second = nullptr;
    StateRequest* m_LayerRequests = nullptr;
};

struct ControllerEvaluationWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    // One byte per boolean or trigger value of the parameters.
    bool* m_BooleanScratch = nullptr;
    uint32_t m_StateMachineCount = 0;
    int32_t* m_MotionSetWeights = nullptr;
    // Per state machine: bit 0 gathers the current state's clip events, bit 1 the next state's, even
    // where their weight is 0.
    uint32_t* m_EventModes = nullptr;
};

// Creators give null when out of memory (with nothing left allocated); destroyers accept null.
ControllerEvaluationInput* CreateControllerEvaluationInput(const ControllerConstant& constant,
                                                           memory::Allocator& allocator);
void DestroyControllerEvaluationInput(ControllerEvaluationInput* input, memory::Allocator& allocator);
ControllerRuntimeMemory* CreateControllerRuntimeMemory(const ControllerConstant& constant,
                                                       memory::Allocator& allocator);
void DestroyControllerRuntimeMemory(ControllerRuntimeMemory* memory, memory::Allocator& allocator);
ControllerEvaluationWorkspace* CreateControllerEvaluationWorkspace(const ControllerConstant& constant,
                                                                   memory::Allocator& allocator);
void DestroyControllerEvaluationWorkspace(ControllerEvaluationWorkspace* workspace, memory::Allocator& allocator);
} // namespace kinevra
