/*
 * Builds and frees the records a state machine works on. The memory starts in the constant's
 * default state with no transition. The workspace holds one set of blend-tree inputs, leaves and
 * scratch per motion set, with scratch sized by the largest tree found in the constant, so one
 * workspace serves whichever state is playing. A creator that fails part-way releases what it made
 * before returning null, and each destroyer must be given the allocator its creator used.
 */
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineRecords.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

#include <algorithm>

namespace kinevra
{
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    StateMachineMemory* memory = NewRecords<StateMachineMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    // Index 0 could name a real entry, so -1 stands for no transition and no source state.
    memory->m_TransitionIndex = -1;
    memory->m_TransitionSourceStateIndex = -1;
    memory->m_TransitionType = 1;
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    if (constant.m_MotionSetCount != 0)
    {
        float* weights = NewRecords<float>(allocator, constant.m_MotionSetCount);
        if (weights == nullptr)
        {
            // The record is not yet visible to any caller, so it has to be freed here or it would
            // be lost.
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_MotionSetAutoWeightArray.Set(weights);
        // Set only once the array exists, so a non-zero count implies that there are weights to
        // index.
        memory->m_MotionSetCount = constant.m_MotionSetCount;
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array is null when the constant had no motion sets. It goes first because its pointer
    // lives in the record freed next.
    if (!memory->m_MotionSetAutoWeightArray.IsNull())
        allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

uint32_t GetLargestBlendTreeNodeCount(const StateMachineConstant& constant)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < constant.m_StateCount; ++s)
    {
        // A null state, or a motion set without a tree, adds nothing. Trees of 3, 7 and 5 nodes
        // give 7.
        const StateConstant* state = constant.m_StateConstantArray[s].Get();
        if (state == nullptr)
            continue;
        for (uint32_t m = 0; m < constant.m_MotionSetCount; ++m)
            if (const BlendTreeConstant* tree = GetBlendTreeConstant(*state, m))
                largest = std::max(largest, tree->m_NodeCount);
    }
    return largest;
}

BlendTreeWorkspaceSet* CreateBlendTreeWorkspaceSet(uint32_t motionSetCount, uint32_t nodeCount, uint32_t leafCapacity,
                                                   memory::Allocator& allocator)
{
    BlendTreeWorkspaceSet* set = NewRecords<BlendTreeWorkspaceSet>(allocator, 1);
    // With no motion sets the result is an empty set, not null, so callers can take null to mean
    // out of memory.
    if (set == nullptr || motionSetCount == 0)
        return set;
    set->m_Inputs = NewRecords<BlendTreeInputs*>(allocator, motionSetCount);
    set->m_Leaves = NewRecords<BlendTreeLeafList*>(allocator, motionSetCount);
    set->m_Scratch = NewRecords<BlendTreeScratch*>(allocator, motionSetCount);
    // Counted before the records exist so that a failure part-way frees what was made.
    set->m_MotionSetCount = motionSetCount;
    // If one of the three arrays is missing, the loop is never entered and the set goes straight
    // to the clean-up below.
    bool complete = set->m_Inputs != nullptr && set->m_Leaves != nullptr && set->m_Scratch != nullptr;
    for (uint32_t m = 0; complete && m < motionSetCount; ++m)
    {
        set->m_Inputs[m] = CreateBlendTreeInputs(allocator);
        set->m_Leaves[m] = CreateBlendTreeLeafList(leafCapacity, allocator);
        set->m_Scratch[m] = CreateBlendTreeScratch(nodeCount, allocator);
        complete = set->m_Inputs[m] != nullptr && set->m_Leaves[m] != nullptr && set->m_Scratch[m] != nullptr;
    }
    if (!complete)
    {
        // The destroyer walks the full count. If entry 1 of 3 fails, entry 2 was never filled, so
        // this relies on NewRecords handing out cleared pointers.
        DestroyBlendTreeWorkspaceSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyBlendTreeWorkspaceSet(BlendTreeWorkspaceSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t m = 0; m < set->m_MotionSetCount; ++m)
    {
        // An array may itself be missing after a failed creation, so each is tested before it is
        // indexed.
        if (set->m_Inputs != nullptr)
            DestroyBlendTreeInputs(set->m_Inputs[m], allocator);
        if (set->m_Leaves != nullptr)
            DestroyBlendTreeLeafList(set->m_Leaves[m], allocator);
        if (set->m_Scratch != nullptr)
            DestroyBlendTreeScratch(set->m_Scratch[m], allocator);
    }
    // The arrays go after their entries, which are reached through them, and the set goes last
    // because it holds the array pointers.
    allocator.Deallocate(set->m_Inputs);
    allocator.Deallocate(set->m_Leaves);
    allocator.Deallocate(set->m_Scratch);
    allocator.Deallocate(set);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = NewRecords<StateMachineWorkspace>(allocator, 1);
    if (workspace == nullptr)
        return nullptr;
    workspace->m_LeafCapacity = leafCapacity;
    workspace->m_BlendTrees = CreateBlendTreeWorkspaceSet(constant.m_MotionSetCount,
                                                          GetLargestBlendTreeNodeCount(constant), leafCapacity, allocator);
    if (workspace->m_BlendTrees == nullptr)
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Only the blend trees are owned here. m_Values and m_TriggerResetFlags are set from outside
    // and are not freed.
    DestroyBlendTreeWorkspaceSet(workspace->m_BlendTrees, allocator);
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator)
{
    return NewRecords<StateMachineOutput>(allocator, 1);
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    // Frees the record alone; m_Mixers is not followed.
    allocator.Deallocate(output);
}
} // namespace kinevra
