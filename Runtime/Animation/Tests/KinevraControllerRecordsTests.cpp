/*
 * Checks the functions that create and destroy a controller's input, runtime memory and workspace.
 * Each test builds its constant in a separate ChainedAllocator and gives the functions under test
 * a counting allocator, so LiveCount covers their allocations alone. Objects are created, compared
 * with the fixture's values and destroyed, after which the live count must be back to zero. The
 * last test repeats this with an allocator that runs dry at a different request each time.
 */
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerRecords.h"
#include "Runtime/Animation/Tests/KinevraControllerFixture.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"

#include <gtest/gtest.h>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// Fails every request from the given one on, so each partial creation path runs.
class FailingAfter final : public memory::Allocator
{
public:
    // With allowed = 2, the first two requests are forwarded and the third and all later ones
    // return null. The budget never refills, not even when memory is given back.
    explicit FailingAfter(size_t allowed) : m_Allowed(allowed) {}
    void* Allocate(size_t size, size_t align) override
    {
        if (m_Allowed == 0)
            return nullptr;
        --m_Allowed;
        return inner.Allocate(size, align);
    }
    // Frees reach the same inner allocator that served the requests, so its live count stays
    // balanced after a failure.
    void Deallocate(void* pointer) override { inner.Deallocate(pointer); }
    CountingAllocator inner;

private:
    size_t m_Allowed;
};

// The fixture with a second layer, a second machine without trees and no motion sets, and bools.
ControllerConstant* MakeTwoMachineController(memory::Allocator& a)
{
    ControllerConstant* constant = MakeSampleControllerConstant(a);
    // Replaces the sample's layer table and count. The new layers carry only the weights set here,
    // so the sample's masks, blending mode and 0.75 weight no longer apply.
    LayerConstant* layers = NewPointerArray(constant->m_LayerArray, constant->m_LayerCount, 2, a);
    layers[0].m_DefaultWeight = 1.0f;
    layers[1].m_DefaultWeight = 0.25f;
    OffsetPtr<StateMachineConstant>* machines = NewRecords<OffsetPtr<StateMachineConstant>>(a, 2);
    // Keeps the sample's machine as entry 0 by pointing the new table at the existing record. This
    // has to happen before m_StateMachineArray is redirected below, since the old table is read
    // here.
    machines[0].Set(constant->m_StateMachineArray[0].Get());
    StateMachineConstant* plain = NewRecords<StateMachineConstant>(a, 1);
    NewPointerArray(plain->m_StateConstantArray, plain->m_StateCount, 2, a);
    plain->m_DefaultState = 1;
    machines[1].Set(plain);
    constant->m_StateMachineArray.Set(machines);
    constant->m_StateMachineCount = 2;
    constant->m_StateMachineArray[0]->m_MotionSetCount = 3;
    for (uint32_t s = 0; s < 2; ++s)
    {
        StateConstant& state = *constant->m_StateMachineArray[0]->m_StateConstantArray[s];
        // Three entries to match the three motion sets. Sets 0 and 2 share tree 0, and -1 gives
        // set 1 no tree.
        NewArray<int32_t>(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeIndexCount, {0, -1, 0}, a);
    }
    // Replaces both sample parameters, so ids 0xF00D and 0xBEEF no longer appear in the value
    // list. The bool and the two triggers take slots 0, 1 and 2 of one bool array, which is why
    // three defaults follow for them; the trigger with id 3 starts true. The float still uses the
    // sample's 0.5.
    NewArray(constant->m_Values->m_ValueArray, constant->m_Values->m_Count,
             {ValueConstant{1, kFloatType, 0}, ValueConstant{2, kBoolType, 0}, ValueConstant{3, kTriggerType, 1},
              ValueConstant{4, kTriggerType, 2}},
             a);
    NewArray(constant->m_DefaultValues->m_BoolValues, constant->m_DefaultValues->m_BoolCount, {false, true, false}, a);
    return constant;
}
} // namespace

// Creates runtime memory and compares it with the constant it came from: weights per layer,
// parameter defaults, and the start state of each machine. The expected numbers come straight from
// MakeTwoMachineController and have to change with it.
TEST(KinevraControllerRecords, MemoryStartsFromTheConstantsDefaults)
{
    memory::ChainedAllocator blob(kMemAnimation);
    const ControllerConstant* constant = MakeTwoMachineController(blob);
    CountingAllocator allocator;
    ControllerRuntimeMemory* memory = CreateControllerRuntimeMemory(*constant, allocator);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->m_LayerCount, 2u);
    EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.25f);
    ASSERT_FALSE(memory->m_Values.IsNull());
    EXPECT_EQ(memory->m_Values->m_FloatValues[0], 0.5f);
    // Slot 1 is the only true default, so this fails if the bools are merely zeroed.
    EXPECT_TRUE(memory->m_Values->m_BoolValues[1]);
    EXPECT_EQ(memory->m_FirstEval, 0);
    EXPECT_FALSE(memory->m_InPlayback);
    ASSERT_EQ(memory->m_StateMachineCount, 2u);
    const StateMachineMemory& first = *memory->m_StateMachineMemory[0];
    EXPECT_EQ(first.m_CurrentStateIndex, 1u);
    // No transition is running at the start, so both the transition and its source state are -1.
    EXPECT_EQ(first.m_TransitionIndex, -1);
    EXPECT_EQ(first.m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(first.m_TransitionType, 1u);
    ASSERT_EQ(first.m_MotionSetCount, 3u);
    EXPECT_EQ(first.m_MotionSetAutoWeightArray[2], 0.0f);
    // No motion sets: no auto weights.
    EXPECT_TRUE(memory->m_StateMachineMemory[1]->m_MotionSetAutoWeightArray.IsNull());
    DestroyControllerRuntimeMemory(memory, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

// Checks that buffers are sized for the worst case over a machine's states and motion sets, not
// for the state it starts in.
TEST(KinevraControllerRecords, WorkspaceIsSizedByTheLargestTreeAndTheBooleans)
{
    memory::ChainedAllocator blob(kMemAnimation);
    const ControllerConstant* constant = MakeTwoMachineController(blob);
    CountingAllocator allocator;
    ControllerEvaluationWorkspace* workspace = CreateControllerEvaluationWorkspace(*constant, allocator);
    ASSERT_NE(workspace, nullptr);
    ASSERT_EQ(workspace->m_StateMachineCount, 2u);
    EXPECT_NE(workspace->m_BooleanScratch, nullptr);
    EXPECT_NE(workspace->m_MotionSetWeights, nullptr);
    ASSERT_NE(workspace->m_EventModes, nullptr);
    EXPECT_EQ(workspace->m_EventModes[0] | workspace->m_EventModes[1], 0u) << "no state gathers at weight 0";
    const StateMachineWorkspace& trees = *workspace->m_StateMachineWorkspaces[0];
    // Each tree has three nodes, two of them leaves; the expected capacity is the node count.
    EXPECT_EQ(trees.m_LeafCapacity, 3u);
    ASSERT_EQ(trees.m_BlendTrees->m_MotionSetCount, 3u);
    // Index 1 is -1 in both states' tree tables, yet a full-size buffer of 3 is expected here too.
    EXPECT_EQ(trees.m_BlendTrees->m_Scratch[1]->m_Count, 3u);
    EXPECT_EQ(trees.m_BlendTrees->m_Leaves[2]->m_Capacity, 3u);
    // A machine without motion sets or trees: an empty set.
    const StateMachineWorkspace& plain = *workspace->m_StateMachineWorkspaces[1];
    EXPECT_EQ(plain.m_LeafCapacity, 0u);
    EXPECT_EQ(plain.m_BlendTrees->m_Inputs, nullptr);
    EXPECT_EQ(workspace->m_StateMachineOutputs[1]->m_CurrentEvent, 128u);
    EXPECT_EQ(workspace->m_StateMachineOutputs[1]->m_InterruptEvent, 128u);
    // The pointer alone does not show a buffer's size, so the recorded requests are searched for
    // one of 3 bytes with alignment 1: one byte for each of the three bool defaults. Adding a bool
    // or trigger to the fixture changes the size to look for.
    bool sawBooleans = false;
    for (const CountingAllocator::Request& request : allocator.requests)
        sawBooleans = sawBooleans || (request.size == 3 && request.align == 1);
    EXPECT_TRUE(sawBooleans);
    DestroyControllerEvaluationWorkspace(workspace, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);

    // Both lookups give null for different reasons: entry 1 holds -1, while 7 is past the end of
    // the three-entry table.
    EXPECT_EQ(GetBlendTreeConstant(*constant->m_StateMachineArray[0]->m_StateConstantArray[0], 1), nullptr);
    EXPECT_EQ(GetBlendTreeConstant(*constant->m_StateMachineArray[0]->m_StateConstantArray[0], 7), nullptr);
}

// With every count at zero, creation still returns valid objects, and the optional arrays inside
// them stay null instead of being empty allocations.
TEST(KinevraControllerRecords, EmptyControllersAndNullRecords)
{
    memory::ChainedAllocator blob(kMemAnimation);
    const ControllerConstant* empty = NewRecords<ControllerConstant>(blob, 1);
    CountingAllocator allocator;
    ControllerEvaluationInput* input = CreateControllerEvaluationInput(*empty, allocator);
    ControllerRuntimeMemory* memory = CreateControllerRuntimeMemory(*empty, allocator);
    ControllerEvaluationWorkspace* workspace = CreateControllerEvaluationWorkspace(*empty, allocator);
    ASSERT_TRUE(input != nullptr && memory != nullptr && workspace != nullptr);
    EXPECT_EQ(input->m_Speed, 1.0f);
    EXPECT_EQ(input->m_LayerRequests, nullptr);
    EXPECT_TRUE(memory->m_StateMachineMemory.IsNull() && memory->m_LayerWeights.IsNull());
    EXPECT_TRUE(workspace->m_StateMachineWorkspaces == nullptr && workspace->m_BooleanScratch == nullptr &&
                workspace->m_MotionSetWeights == nullptr);
    DestroyControllerEvaluationInput(input, allocator);
    DestroyControllerRuntimeMemory(memory, allocator);
    DestroyControllerEvaluationWorkspace(workspace, allocator);
    // Destroying null must do nothing. The out-of-memory test relies on this, since it passes on
    // whatever the create calls returned.
    DestroyControllerEvaluationInput(nullptr, allocator);
    DestroyControllerRuntimeMemory(nullptr, allocator);
    DestroyControllerEvaluationWorkspace(nullptr, allocator);
    DestroyStateMachineWorkspace(nullptr, allocator);
    DestroyBlendTreeWorkspaceSet(nullptr, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

// One budget is shared by the three create calls in order, so small values stop inside the input
// and larger ones reach the runtime memory and then the workspace. Budget k makes request k + 1
// fail, so the loop covers failures at requests 1 to 64; if creation ever needs more, the bound
// has to grow with it.
TEST(KinevraControllerRecords, RunningOutOfMemoryPartWayLeavesNothingBehind)
{
    memory::ChainedAllocator blob(kMemAnimation);
    // Built once from its own allocator, so the fixture spends none of the budget.
    const ControllerConstant* constant = MakeTwoMachineController(blob);
    for (size_t allowed = 0; allowed < 64; ++allowed)
    {
        // Adds the budget to any failure message, which tells which request failed.
        SCOPED_TRACE(allowed);
        FailingAfter allocator(allowed);
        ControllerEvaluationInput* input = CreateControllerEvaluationInput(*constant, allocator);
        ControllerRuntimeMemory* memory = CreateControllerRuntimeMemory(*constant, allocator);
        ControllerEvaluationWorkspace* workspace = CreateControllerEvaluationWorkspace(*constant, allocator);
        DestroyControllerEvaluationInput(input, allocator);
        DestroyControllerRuntimeMemory(memory, allocator);
        DestroyControllerEvaluationWorkspace(workspace, allocator);
        EXPECT_EQ(allocator.inner.LiveCount(), 0u);
    }
}
