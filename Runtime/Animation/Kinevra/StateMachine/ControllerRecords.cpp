/*
 * Allocates and frees a controller's request input, runtime memory and evaluation workspace,
 * sizing each from the counts in the constant. A creator makes the outer record first and then
 * fills it; the memory and workspace creators hand an incomplete result to their own destroyer, so
 * cleanup is written once. This works because a count in a record is raised only when the array it
 * describes exists. The creators follow the constant's layer and machine pointers untested, so
 * those must be present, as ValidateControllerConstant requires.
 */
#include "Runtime/Animation/Kinevra/StateMachine/ControllerRecords.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"

#include <algorithm>
#include <cstring>

namespace kinevra
{
namespace
{
// Bools and triggers are counted together because both are kept in the boolean storage. A null
// constant gives 0, as the loop condition tests it first.
uint32_t BooleanValueCount(const ValueArrayConstant* values)
{
    uint32_t count = 0;
    for (uint32_t i = 0; values != nullptr && i < values->m_Count; ++i)
        if (values->m_ValueArray[i].m_Type == kBoolType || values->m_ValueArray[i].m_Type == kTriggerType)
            ++count;
    return count;
}
} // namespace

ControllerEvaluationInput* CreateControllerEvaluationInput(const ControllerConstant& constant,
                                                           memory::Allocator& allocator)
{
    ControllerEvaluationInput* input = NewRecords<ControllerEvaluationInput>(allocator, 1);
    // Without layers the request array stays null, and that is a complete result.
    if (input == nullptr || constant.m_LayerCount == 0)
        return input;
    input->m_LayerRequests = NewRecords<StateRequest>(allocator, constant.m_LayerCount);
    // The outer record is given back here, so a failure leaves nothing behind.
    if (input->m_LayerRequests == nullptr)
    {
        allocator.Deallocate(input);
        return nullptr;
    }
    return input;
}

void DestroyControllerEvaluationInput(ControllerEvaluationInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    allocator.Deallocate(input->m_LayerRequests);
    allocator.Deallocate(input);
}

ControllerRuntimeMemory* CreateControllerRuntimeMemory(const ControllerConstant& constant,
                                                       memory::Allocator& allocator)
{
    ControllerRuntimeMemory* memory = NewRecords<ControllerRuntimeMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    // Carries the first failure forward: once false, the remaining steps are skipped and the one
    // cleanup block at the end runs.
    bool complete = true;
    if (constant.m_StateMachineCount != 0)
    {
        OffsetPtr<StateMachineMemory>* machines =
            NewRecords<OffsetPtr<StateMachineMemory>>(allocator, constant.m_StateMachineCount);
        memory->m_StateMachineMemory.Set(machines);
        // The count follows the array and stays 0 when the allocation failed, because the
        // destroyer loops up to it.
        memory->m_StateMachineCount = machines != nullptr ? constant.m_StateMachineCount : 0;
        complete = machines != nullptr;
    }
    if (complete && constant.m_LayerCount != 0)
    {
        float* weights = NewRecords<float>(allocator, constant.m_LayerCount);
        memory->m_LayerWeights.Set(weights);
        memory->m_LayerCount = weights != nullptr ? constant.m_LayerCount : 0;
        complete = weights != nullptr;
    }
    // Without default values in the constant, the parameters keep what CreateValueArray gave them.
    if (complete && !constant.m_Values.IsNull())
    {
        ValueArray* values = CreateValueArray(*constant.m_Values, allocator);
        memory->m_Values.Set(values);
        complete = values != nullptr;
        if (values != nullptr && !constant.m_DefaultValues.IsNull())
            ValueArrayCopy(*constant.m_DefaultValues, *values);
    }
    for (uint32_t l = 0; complete && l < memory->m_LayerCount; ++l)
        memory->m_LayerWeights[l] = constant.m_LayerArray[l]->m_DefaultWeight;
    for (uint32_t m = 0; complete && m < memory->m_StateMachineCount; ++m)
    {
        StateMachineMemory* machine = CreateStateMachineMemory(*constant.m_StateMachineArray[m], allocator);
        // Stored before it is tested, so the destroyer finds each machine made so far. It also
        // visits the entries after a failed one, which therefore must start as null.
        memory->m_StateMachineMemory[m].Set(machine);
        complete = machine != nullptr;
    }
    if (!complete)
    {
        DestroyControllerRuntimeMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerRuntimeMemory(ControllerRuntimeMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The machines go before the array that holds the pointers to them, and the outer record goes
    // last.
    for (uint32_t m = 0; m < memory->m_StateMachineCount; ++m)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[m].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.Get());
    allocator.Deallocate(memory->m_StateMachineMemory.Get());
    allocator.Deallocate(memory);
}

ControllerEvaluationWorkspace* CreateControllerEvaluationWorkspace(const ControllerConstant& constant,
                                                                   memory::Allocator& allocator)
{
    ControllerEvaluationWorkspace* workspace = NewRecords<ControllerEvaluationWorkspace>(allocator, 1);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = constant.m_StateMachineCount;
    // One weight array serves machines of any size, so it takes the largest count: machines with
    // 1, 4 and 2 motion sets need 4 entries.
    uint32_t motionSets = 0;
    for (uint32_t m = 0; m < machines; ++m)
        motionSets = std::max(motionSets, constant.m_StateMachineArray[m]->m_MotionSetCount);
    const uint32_t booleans = BooleanValueCount(constant.m_Values.Get());
    workspace->m_StateMachineWorkspaces = NewRecords<StateMachineWorkspace*>(allocator, machines);
    workspace->m_StateMachineOutputs = NewRecords<StateMachineOutput*>(allocator, machines);
    workspace->m_BooleanScratch = NewRecords<bool>(allocator, booleans);
    workspace->m_MotionSetWeights = NewRecords<int32_t>(allocator, motionSets);
    workspace->m_EventModes = NewRecords<uint32_t>(allocator, machines);
    // A null array is a failure only where entries were wanted; a count of zero needs none.
    bool complete = (machines == 0 || (workspace->m_StateMachineWorkspaces != nullptr &&
                                       workspace->m_StateMachineOutputs != nullptr &&
                                       workspace->m_EventModes != nullptr)) &&
                    (booleans == 0 || workspace->m_BooleanScratch != nullptr) &&
                    (motionSets == 0 || workspace->m_MotionSetWeights != nullptr);
    // Set before the machine records are made, so that after a failure part way the destroyer
    // visits the ones already stored. If an array is missing the count stays 0 and the destroyer
    // skips its loop.
    if (complete)
        workspace->m_StateMachineCount = machines;
    for (uint32_t m = 0; complete && m < machines; ++m)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        // The leaf list holds as many leaves as the largest tree has nodes.
        const uint32_t largest = GetLargestBlendTreeNodeCount(machine);
        workspace->m_StateMachineWorkspaces[m] = CreateStateMachineWorkspace(machine, largest, allocator);
        workspace->m_StateMachineOutputs[m] = CreateStateMachineOutput(allocator);
        // Both pointers are stored before this test, so when only one of the pair was made it is
        // still freed.
        complete = workspace->m_StateMachineWorkspaces[m] != nullptr && workspace->m_StateMachineOutputs[m] != nullptr;
    }
    if (!complete)
    {
        DestroyControllerEvaluationWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerEvaluationWorkspace(ControllerEvaluationWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t m = 0; m < workspace->m_StateMachineCount; ++m)
    {
        // The loop reads both pointer arrays at the same index, so they can only be released after
        // it.
        DestroyStateMachineOutput(workspace->m_StateMachineOutputs[m], allocator);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[m], allocator);
    }
    allocator.Deallocate(workspace->m_EventModes);
    allocator.Deallocate(workspace->m_MotionSetWeights);
    allocator.Deallocate(workspace->m_BooleanScratch);
    allocator.Deallocate(workspace->m_StateMachineOutputs);
    allocator.Deallocate(workspace->m_StateMachineWorkspaces);
    allocator.Deallocate(workspace);
}
} // namespace kinevra
