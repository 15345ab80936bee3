/*
 * Walks a controller constant and answers whether the counts, pointers and indices it visits fit
 * together, stopping at the first failure and changing nothing. ValidateControllerConstant checks
 * the top-level arrays and the parameters, then each state machine, then the layers that refer to
 * those machines. Machines lead to states, states to transitions and blend trees, and trees to
 * nodes, with the clip count handed down the whole path. The order matters: later steps
 * dereference what earlier ones have accepted.
 */
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"

namespace kinevra
{
namespace
{
// Destinations share one number range: below this base they index states, from it on they index
// selector states, so 30002 is selector 2.
constexpr uint32_t kSelectorStateBase = 30000;
// Has to be compared before the selector range is considered, because it also lies above the base.
constexpr uint32_t kNoDestination = 0xFFFFFFFFu;

// An empty array may have a null pointer, one with elements may not. The elements themselves are
// not looked at.
template <typename T>
bool ArrayPresent(uint32_t count, const OffsetPtr<T>& data)
{
    return count == 0 || !data.IsNull();
}

// Every element of a pointer array names a record.
template <typename T>
bool PointersPresent(uint32_t count, const OffsetPtr<OffsetPtr<T>>& data)
{
    // The array pointer has to pass first, since the loop below reads through it.
    if (!ArrayPresent(count, data))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (data[i].IsNull())
            return false;
    return true;
}

// With 5 states and 2 selectors, destinations 4, 30001 and the no-destination mark pass, while 5
// and 30002 fail.
bool DestinationValid(uint32_t destination, const StateMachineConstant& machine)
{
    if (destination == kNoDestination)
        return true;
    if (destination < kSelectorStateBase)
        return destination < machine.m_StateCount;
    return destination - kSelectorStateBase < machine.m_SelectorStateCount;
}

// Checks presence only. An unknown mode or parameter id is accepted, because EvaluateCondition
// answers false for both.
bool ConditionsValid(uint32_t count, const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions)
{
    return PointersPresent(count, conditions);
}

// Serves the lists of states and the any-state list alike. Destinations are checked against the
// tables of the whole machine, which is why it is passed along.
bool TransitionsValid(uint32_t count, const OffsetPtr<OffsetPtr<TransitionConstant>>& transitions,
                      const StateMachineConstant& machine)
{
    if (!PointersPresent(count, transitions))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *transitions[i];
        if (!DestinationValid(transition.m_DestinationState, machine) ||
            !ConditionsValid(transition.m_ConditionCount, transition.m_ConditionConstantArray))
            return false;
    }
    return true;
}

// Optional per-child tables are either absent or sized for every child (or every pair of children).
bool SizedOrEmpty(uint32_t count, uint64_t expected)
{
    return count == 0 || count == expected;
}

// With positionsNeeded the position table must hold exactly one entry per child; without it the
// table may also be empty.
bool Blend2dValid(const Blend2dDataConstant& data, uint32_t children, bool positionsNeeded)
{
    // Widened before multiplying: 65536 children give 4294967296 pairs, which would wrap to 0 in
    // 32 bits and no longer tell the size needed.
    const uint64_t pairs = static_cast<uint64_t>(children) * children;
    if (!ArrayPresent(data.m_ChildCount, data.m_ChildPositionArray) ||
        !ArrayPresent(data.m_ChildMagnitudeCount, data.m_ChildMagnitudeArray) ||
        !ArrayPresent(data.m_ChildPairVectorCount, data.m_ChildPairVectorArray) ||
        !ArrayPresent(data.m_ChildPairAvgMagInvCount, data.m_ChildPairAvgMagInvArray) ||
        !ArrayPresent(data.m_ChildNeighborListCount, data.m_ChildNeighborListArray))
        return false;
    if (positionsNeeded ? data.m_ChildCount != children : !SizedOrEmpty(data.m_ChildCount, children))
        return false;
    if (!SizedOrEmpty(data.m_ChildMagnitudeCount, children) || !SizedOrEmpty(data.m_ChildPairVectorCount, pairs) ||
        !SizedOrEmpty(data.m_ChildPairAvgMagInvCount, pairs) || !SizedOrEmpty(data.m_ChildNeighborListCount, children))
        return false;
    // Neighbour entries are child numbers, so each must be below the child count. The length of a
    // list is free and repeats are accepted.
    for (uint32_t i = 0; i < data.m_ChildNeighborListCount; ++i)
    {
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        if (!ArrayPresent(list.m_Count, list.m_NeighborArray))
            return false;
        for (uint32_t j = 0; j < list.m_Count; ++j)
            if (list.m_NeighborArray[j] >= children)
                return false;
    }
    return true;
}

// Looks at one node without recursing, since BlendTreeValid visits the nodes one by one. For node
// 2 of 6, children 3 to 5 pass, while 1, 2 and 6 fail.
bool NodeValid(const BlendTreeNodeConstant& node, uint32_t self, uint32_t nodeCount, uint32_t clipCount)
{
    if (!ArrayPresent(node.m_ChildCount, node.m_ChildIndices))
        return false;
    // Children lie after their parent, which also rules out cycles.
    for (uint32_t c = 0; c < node.m_ChildCount; ++c)
    {
        const uint32_t child = node.m_ChildIndices[c];
        if (child <= self || child >= nodeCount)
            return false;
    }
    const uint32_t children = node.m_ChildCount;
    // A node without children is a leaf and names a clip below clipCount or none. Its blend type
    // and blend data are not examined.
    if (children == 0)
        return node.m_ClipID == kNoClip || node.m_ClipID < clipCount;
    switch (node.m_BlendType)
    {
    case kBlendSimple1D:
        // Thresholds belong to children by position, hence the equal counts. The null test stands
        // first so that the record is read only when present.
        return !node.m_Blend1dData.IsNull() && node.m_Blend1dData->m_ChildCount == children &&
               ArrayPresent(children, node.m_Blend1dData->m_ChildThresholdArray);
    case kBlendSimpleDirectional2D:
    case kBlendFreeformDirectional2D:
    case kBlendFreeformCartesian2D:
        return !node.m_Blend2dData.IsNull() && Blend2dValid(*node.m_Blend2dData, children, true);
    case kBlendDirect:
        return !node.m_BlendDirectData.IsNull() && node.m_BlendDirectData->m_ChildCount == children &&
               ArrayPresent(children, node.m_BlendDirectData->m_ChildBlendEventIDArray);
    // A node with children must use one of the blend types above; any other value fails the whole
    // tree.
    default:
        return false;
    }
}

bool BlendTreeValid(const BlendTreeConstant& tree, uint32_t clipCount)
{
    if (!PointersPresent(tree.m_NodeCount, tree.m_NodeArray))
        return false;
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        if (!NodeValid(*tree.m_NodeArray[n], n, tree.m_NodeCount, clipCount))
            return false;
    return true;
}

// A filled index table must cover the motion sets of the machine, but an empty one is accepted:
// with 3 motion sets, 0, 3 or 4 entries pass and 2 fail. For an empty table GetBlendTreeConstant
// answers null.
bool StateValid(const StateConstant& state, const StateMachineConstant& machine, uint32_t clipCount)
{
    if (!TransitionsValid(state.m_TransitionCount, state.m_TransitionConstantArray, machine) ||
        !ArrayPresent(state.m_BlendTreeIndexCount, state.m_BlendTreeConstantIndexArray) ||
        !PointersPresent(state.m_BlendTreeCount, state.m_BlendTreeConstantArray))
        return false;
    // Motion sets index the state's tree table.
    if (state.m_BlendTreeIndexCount < machine.m_MotionSetCount && state.m_BlendTreeIndexCount != 0)
        return false;
    for (uint32_t i = 0; i < state.m_BlendTreeIndexCount; ++i)
    {
        const int32_t index = state.m_BlendTreeConstantIndexArray[i];
        // -1 stands for a motion set without a tree. The sign is tested before the cast, so only
        // non-negative values are compared with the tree count.
        if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= state.m_BlendTreeCount))
            return false;
    }
    for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
        if (!BlendTreeValid(*state.m_BlendTreeConstantArray[t], clipCount))
            return false;
    return true;
}

bool StateMachineValid(const StateMachineConstant& machine, uint32_t clipCount)
{
    if (!PointersPresent(machine.m_StateCount, machine.m_StateConstantArray) ||
        !PointersPresent(machine.m_SelectorStateCount, machine.m_SelectorStateConstantArray))
        return false;
    // A machine without states must keep 0 here. Otherwise the default has to be a state index; a
    // selector number is not accepted.
    if (machine.m_StateCount == 0 ? machine.m_DefaultState != 0 : machine.m_DefaultState >= machine.m_StateCount)
        return false;
    for (uint32_t s = 0; s < machine.m_StateCount; ++s)
        if (!StateValid(*machine.m_StateConstantArray[s], machine, clipCount))
            return false;
    if (!TransitionsValid(machine.m_AnyStateTransitionCount, machine.m_AnyStateTransitionConstantArray, machine))
        return false;
    // Selector transitions are a record type of their own, so TransitionsValid cannot take them;
    // the same destination and condition checks are repeated here.
    for (uint32_t s = 0; s < machine.m_SelectorStateCount; ++s)
    {
        const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[s];
        if (!PointersPresent(selector.m_TransitionCount, selector.m_TransitionConstantArray))
            return false;
        for (uint32_t t = 0; t < selector.m_TransitionCount; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            if (!DestinationValid(transition.m_Destination, machine) ||
                !ConditionsValid(transition.m_ConditionCount, transition.m_ConditionConstantArray))
                return false;
        }
    }
    return true;
}

// Triggers share the storage of booleans. An unknown type counts 0 values, which makes
// ParametersValid reject it, as no index is below 0.
uint32_t ValueCountOfType(const ValueArray& values, uint32_t type)
{
    switch (type)
    {
    case kFloatType:
        return values.m_FloatCount;
    case kInt32Type:
        return values.m_IntCount;
    case kBoolType:
    case kTriggerType:
        return values.m_BoolCount;
    case kPositionType:
        return values.m_PositionCount;
    case kQuaternionType:
        return values.m_QuaternionCount;
    case kScaleType:
        return values.m_ScaleCount;
    default:
        return 0;
    }
}

bool ValueArrayPresent(const ValueArray& values)
{
    return ArrayPresent(values.m_PositionCount, values.m_PositionValues) &&
           ArrayPresent(values.m_QuaternionCount, values.m_QuaternionValues) &&
           ArrayPresent(values.m_ScaleCount, values.m_ScaleValues) &&
           ArrayPresent(values.m_FloatCount, values.m_FloatValues) &&
           ArrayPresent(values.m_IntCount, values.m_IntValues) && ArrayPresent(values.m_BoolCount, values.m_BoolValues);
}

// Each parameter's type and index must lead to a slot in the default values. Two parameters may
// name the same slot, as that is not checked.
bool ParametersValid(const ControllerConstant& constant)
{
    if (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull())
        return false;
    const ValueArrayConstant& values = *constant.m_Values;
    const ValueArray& defaults = *constant.m_DefaultValues;
    if (!ArrayPresent(values.m_Count, values.m_ValueArray) || !ValueArrayPresent(defaults))
        return false;
    for (uint32_t i = 0; i < values.m_Count; ++i)
        if (values.m_ValueArray[i].m_Index >= ValueCountOfType(defaults, values.m_ValueArray[i].m_Type))
            return false;
    return true;
}
} // namespace

bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount)
{
    if (!PointersPresent(constant.m_LayerCount, constant.m_LayerArray) ||
        !PointersPresent(constant.m_StateMachineCount, constant.m_StateMachineArray) || !ParametersValid(constant))
        return false;
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        if (!StateMachineValid(*constant.m_StateMachineArray[m], clipCount))
            return false;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        if (layer.m_StateMachineIndex >= constant.m_StateMachineCount)
            return false;
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
        // An index must be below the count, so a machine with no motion sets cannot be used by a
        // layer. The machine lookup above relies on the index test before it.
        if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
            return false;
        // The mask is optional; when there is one, its data must be present unless its count is 0.
        if (!layer.m_SkeletonMask.IsNull() &&
            !ArrayPresent(layer.m_SkeletonMask->m_Count, layer.m_SkeletonMask->m_Data))
            return false;
    }
    return true;
}
} // namespace kinevra
