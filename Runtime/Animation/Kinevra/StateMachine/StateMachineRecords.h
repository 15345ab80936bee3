#pragma once

#include "Runtime/Animation/Kinevra/BlendTree/BlendTreeWeights.h"
#include "Runtime/Animation/Kinevra/Constants/Memories.h"
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineConstants.h"

#include <cstdint>

// The run-time records one state machine of a bound controller works on: its memory between frames, its
// blend-tree scratch per motion set and its output.
namespace kinevra
{
struct BlendTreeWorkspaceSet
{
    BlendTreeInputs** m_Inputs = nullptr;
    BlendTreeLeafList** m_Leaves = nullptr;
    BlendTreeScratch** m_Scratch = nullptr;
    uint32_t m_MotionSetCount = 0;
};

struct StateMachineWorkspace
{
    BlendTreeWorkspaceSet* m_BlendTrees = nullptr;
    // Set by the controller playable before each evaluation.
    const ValueArrayConstant* m_Values = nullptr;
    bool* m_TriggerResetFlags = nullptr;
    uint32_t m_LeafCapacity = 0;
};

struct StateMachineOutput
{
    uint32_t m_CurrentEvent = 128;
    uint32_t m_NextEvent = 128;
    uint32_t m_InterruptEvent = 128;
    // The per-motion-set state mixers (a StateMachineMixers).
    void* m_Mixers = nullptr;
    bool m_IKOnFeet = false;
    bool m_UsesFallbackInput = false;
    bool m_Interrupted = false;
    bool m_TransitionFinished = false;
};

// Creators give null when out of memory (with nothing left allocated); destroyers accept null.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
BlendTreeWorkspaceSet* CreateBlendTreeWorkspaceSet(uint32_t motionSetCount, uint32_t nodeCount, uint32_t leafCapacity,
                                                   memory::Allocator& allocator);
void DestroyBlendTreeWorkspaceSet(BlendTreeWorkspaceSet* set, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

// The largest node count of a tree any state plays in any motion set; 0 when no state has a tree.
uint32_t GetLargestBlendTreeNodeCount(const StateMachineConstant& constant);
} // namespace kinevra
