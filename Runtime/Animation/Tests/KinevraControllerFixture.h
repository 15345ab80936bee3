/*
 * Builds a complete ControllerConstant in memory, with no asset read. The work runs top down: a
 * parent record is allocated first, then its arrays are hung on it through helpers that set an
 * OffsetPtr and its count together. Layers, states, nodes and parameters refer to one another by
 * plain index or id, so a change to one place has to be matched by hand in the others. Nothing
 * here frees a record, so the allocator passed in must outlive the constant and owns its memory.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"

#include <initializer_list>

// A small controller constant made in code: one layer on one machine with a 1-D tree state ("Move":
// root, leaves on clips 0 and 1), a clip state ("Jump", clip 2, simple directional tree with one leaf
// pair), transitions both ways, an any-state transition to an entry selector, and one float and one
// trigger parameter.
namespace kinevra_test
{
using namespace kinevra;

// Makes two allocations, a table of n OffsetPtrs and one contiguous block of n records, and points
// entry i at record i. The return value is the first record, so callers can index it directly
// (states[1], nodes[2]) without going through the table, or use it as a single object when n is 1.
template <typename T>
T* NewPointerArray(OffsetPtr<OffsetPtr<T>>& data, uint32_t& count, uint32_t n, memory::Allocator& allocator)
{
    OffsetPtr<T>* pointers = NewRecords<OffsetPtr<T>>(allocator, n);
    data.Set(pointers);
    count = n;
    T* records = NewRecords<T>(allocator, n);
    for (uint32_t i = 0; i < n; ++i)
        pointers[i].Set(records + i);
    return records;
}

// Copies the list into a new block and stores its length as the count. T is deduced from both the
// OffsetPtr and the list, so a list of plain int literals for a uint32_t array needs the explicit
// NewArray<uint32_t>, or deduction fails.
template <typename T>
T* NewArray(OffsetPtr<T>& data, uint32_t& count, std::initializer_list<T> values, memory::Allocator& allocator)
{
    T* elements = NewRecords<T>(allocator, values.size());
    uint32_t i = 0;
    for (const T& value : values)
        elements[i++] = value;
    data.Set(elements);
    count = static_cast<uint32_t>(values.size());
    return elements;
}

// Covers the clip ids 0 to 2 used by the leaves below; a leaf with a higher id needs a larger
// count.
constexpr uint32_t kFixtureClipCount = 3;

inline ControllerConstant* MakeSampleControllerConstant(memory::Allocator& a)
{
    ControllerConstant* constant = NewRecords<ControllerConstant>(a, 1);
    LayerConstant* layer = NewPointerArray(constant->m_LayerArray, constant->m_LayerCount, 1, a);
    layer->m_StateMachineIndex = 0;
    layer->m_StateMachineMotionSetIndex = 0;
    // Sets the lowest and the highest bit of the second word.
    layer->m_BodyMask.words[1] = 0x80000001u;
    // The mask record has to be attached before the next line, which reaches m_Data through
    // m_SkeletonMask. The blend data, values and default values below follow the same order.
    layer->m_SkeletonMask.Set(NewRecords<SkeletonMask>(a, 1));
    NewArray(layer->m_SkeletonMask->m_Data, layer->m_SkeletonMask->m_Count, {SkeletonMaskElement{77, 0.5f}}, a);
    layer->m_Binding = 0xB0001u;
    layer->m_LayerBlendingMode = 1;
    layer->m_DefaultWeight = 0.75f;
    layer->m_IKPass = false;
    layer->m_SyncedLayerAffectsTiming = true;

    StateMachineConstant* machine =
        NewPointerArray(constant->m_StateMachineArray, constant->m_StateMachineCount, 1, a);
    machine->m_MotionSetCount = 1;
    // Starts in the second state, so a start index taken from here differs from a zeroed one.
    machine->m_DefaultState = 1;
    StateConstant* states = NewPointerArray(machine->m_StateConstantArray, machine->m_StateCount, 2, a);

    // State 0: a 1-D tree.
    StateConstant& move = states[0];
    move.m_NameID = 0x1111u;
    move.m_PathID = 0x2222u;
    move.m_FullPathID = 0x2222u;
    move.m_SpeedParamID = 0x5151u;
    move.m_Speed = 1.5f;
    move.m_CycleOffset = 0.25f;
    move.m_Loop = true;
    // One entry per motion set, each an index into m_BlendTreeConstantArray. Its length matches
    // the m_MotionSetCount of 1 set above.
    NewArray<int32_t>(move.m_BlendTreeConstantIndexArray, move.m_BlendTreeIndexCount, {0}, a);
    BlendTreeConstant* tree = NewPointerArray(move.m_BlendTreeConstantArray, move.m_BlendTreeCount, 1, a);
    BlendTreeNodeConstant* nodes = NewPointerArray(tree->m_NodeArray, tree->m_NodeCount, 3, a);
    nodes[0].m_BlendType = kBlendSimple1D;
    nodes[0].m_BlendEventID = 0xF00Du;
    // Children are positions in m_NodeArray: node 0 is the root, nodes 1 and 2 are its leaves.
    NewArray<uint32_t>(nodes[0].m_ChildIndices, nodes[0].m_ChildCount, {1, 2}, a);
    nodes[0].m_Blend1dData.Set(NewRecords<Blend1dDataConstant>(a, 1));
    // Thresholds run parallel to the child indices, so node 1 sits at 0 and node 2 at 1. The
    // parameter 0xF00D defaults to 0.5, halfway between them.
    NewArray<float>(nodes[0].m_Blend1dData->m_ChildThresholdArray, nodes[0].m_Blend1dData->m_ChildCount,
                    {0.0f, 1.0f}, a);
    nodes[1].m_ClipID = 0;
    nodes[1].m_Duration = 1.25f;
    nodes[2].m_ClipID = 1;
    nodes[2].m_Duration = 0.5f;
    nodes[2].m_Mirror = true;
    TransitionConstant* toJump = NewPointerArray(move.m_TransitionConstantArray, move.m_TransitionCount, 1, a);
    toJump->m_DestinationState = 1;
    toJump->m_TransitionDuration = 0.2f;
    toJump->m_HasExitTime = true;
    toJump->m_ExitTime = 2.0f;
    toJump->m_InterruptionSource = 3;
    ConditionConstant* condition =
        NewPointerArray(toJump->m_ConditionConstantArray, toJump->m_ConditionCount, 1, a);
    condition->m_ConditionMode = 4;
    // The same id as the tree's blend parameter, so one float serves both the blend and this
    // condition.
    condition->m_EventID = 0xF00Du;
    condition->m_EventThreshold = 0.5f;

    // State 1: a 2-D tree over two leaves.
    StateConstant& jump = states[1];
    jump.m_NameID = 0x3333u;
    jump.m_FullPathID = 0x4444u;
    jump.m_Mirror = true;
    NewArray<int32_t>(jump.m_BlendTreeConstantIndexArray, jump.m_BlendTreeIndexCount, {0}, a);
    BlendTreeConstant* jumpTree = NewPointerArray(jump.m_BlendTreeConstantArray, jump.m_BlendTreeCount, 1, a);
    BlendTreeNodeConstant* jumpNodes = NewPointerArray(jumpTree->m_NodeArray, jumpTree->m_NodeCount, 3, a);
    jumpNodes[0].m_BlendType = kBlendSimpleDirectional2D;
    NewArray<uint32_t>(jumpNodes[0].m_ChildIndices, jumpNodes[0].m_ChildCount, {1, 2}, a);
    Blend2dDataConstant* blend2d = NewRecords<Blend2dDataConstant>(a, 1);
    jumpNodes[0].m_Blend2dData.Set(blend2d);
    NewArray(blend2d->m_ChildPositionArray, blend2d->m_ChildCount, {Vector2f(0, 1), Vector2f(1, 0)}, a);
    NewArray(blend2d->m_ChildMagnitudeArray, blend2d->m_ChildMagnitudeCount, {1.0f, 1.0f}, a);
    // A flattened 2 by 2 table where entry i * 2 + j is position j minus position i. For i = 0 and
    // j = 1 that is (1, 0) - (0, 1) = (1, -1), and the diagonal is zero. Moving a child position
    // means recomputing these.
    NewArray(blend2d->m_ChildPairVectorArray, blend2d->m_ChildPairVectorCount,
             {Vector2f(0, 0), Vector2f(1, -1), Vector2f(-1, 1), Vector2f(0, 0)}, a);
    NewArray(blend2d->m_ChildPairAvgMagInvArray, blend2d->m_ChildPairAvgMagInvCount, {0.0f, 2.0f, 2.0f, 0.0f}, a);
    MotionNeighborList* lists = NewRecords<MotionNeighborList>(a, 2);
    blend2d->m_ChildNeighborListArray.Set(lists);
    blend2d->m_ChildNeighborListCount = 2;
    // Neighbours are child positions, not node indices: child 0 lists child 1 and child 1 lists
    // child 0.
    NewArray<uint32_t>(lists[0].m_NeighborArray, lists[0].m_Count, {1}, a);
    NewArray<uint32_t>(lists[1].m_NeighborArray, lists[1].m_Count, {0}, a);
    jumpNodes[1].m_ClipID = 2;
    jumpNodes[2].m_ClipID = 1;
    TransitionConstant* back = NewPointerArray(jump.m_TransitionConstantArray, jump.m_TransitionCount, 1, a);
    back->m_DestinationState = 0;
    back->m_ExitTime = 0.9f;
    back->m_HasExitTime = true;

    TransitionConstant* any =
        NewPointerArray(machine->m_AnyStateTransitionConstantArray, machine->m_AnyStateTransitionCount, 1, a);
    // Lies outside the state indices 0 and 1 of this machine.
    any->m_DestinationState = 30000;
    any->m_CanTransitionToSelf = true;
    SelectorStateConstant* selector =
        NewPointerArray(machine->m_SelectorStateConstantArray, machine->m_SelectorStateCount, 1, a);
    selector->m_IsEntry = true;
    selector->m_FullPathID = 0x6666u;
    SelectorTransitionConstant* entry =
        NewPointerArray(selector->m_TransitionConstantArray, selector->m_TransitionCount, 1, a);
    entry->m_Destination = 1;
    NewPointerArray(entry->m_ConditionConstantArray, entry->m_ConditionCount, 1, a)->m_EventID = 0xBEEFu;

    constant->m_Values.Set(NewRecords<ValueArrayConstant>(a, 1));
    // The last field of a value is its slot in the default array for its type. Triggers use the
    // bool array, so the float and the trigger can both have slot 0, with defaults 0.5 and false.
    NewArray(constant->m_Values->m_ValueArray, constant->m_Values->m_Count,
             {ValueConstant{0xF00Du, kFloatType, 0}, ValueConstant{0xBEEFu, kTriggerType, 0}}, a);
    constant->m_DefaultValues.Set(NewRecords<ValueArray>(a, 1));
    NewArray(constant->m_DefaultValues->m_FloatValues, constant->m_DefaultValues->m_FloatCount, {0.5f}, a);
    NewArray(constant->m_DefaultValues->m_BoolValues, constant->m_DefaultValues->m_BoolCount, {false}, a);
    return constant;
}
} // namespace kinevra_test
