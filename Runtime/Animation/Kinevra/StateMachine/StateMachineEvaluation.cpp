/*
 * Advances a state machine by one frame: it times the current state, looks for a requested jump or
 * a transition that fires, moves the blend forward and sends weights, times and events to the
 * mixers. EvaluateStateMachine wraps the caller's records in a MachineFrame and runs Evaluate,
 * while StartStateMachine only connects and evaluates the current state. The memory record carries
 * indices, times and blend progress between frames; the frame object lives for one call. Messages
 * to the dispatcher can end the controller's validity, so the code tests for an abort after them.
 */
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kinevra
{
namespace
{
// Length of a state that stands still. Dividing by it gives a step of 0, but 0 times infinity is
// not a number, so products with it are avoided below.
constexpr float kEndlessDuration = std::numeric_limits<float>::infinity();

enum StateConditionMode : uint32_t
{
    // These numbers are stored in the conditions, so they must keep their values. 5 is not in use
    // and EvaluateCondition rejects it.
    kModeIf = 1,
    kModeIfNot = 2,
    kModeGreater = 3,
    kModeLess = 4,
    kModeEquals = 6,
    kModeNotEqual = 7,
};

// The mixers of a machine the graph gave none: no inputs, so nothing is weighted.
class UnwiredMixers final : public StateMachineMixers
{
public:
    uint32_t GetLeafInputCount(uint32_t, int32_t) const override { return 0; }
    float GetLeafWeight(uint32_t, int32_t, uint32_t) const override { return 0; }
    void SetLeafWeight(uint32_t, int32_t, uint32_t, float) override {}
    void SetFallbackInUse(uint32_t, int32_t, bool) override {}
    void SetSideWeights(uint32_t, float, float) override {}
    void ConnectLeaf(uint32_t, int32_t, uint32_t, uint32_t) override {}
    void SetLeafSettings(uint32_t, int32_t, uint32_t, const StateLeafSettings&) override {}
    uint32_t GetLeafEvent(uint32_t, int32_t, uint32_t) const override { return kStateEventNone; }
    void SetLeafEvent(uint32_t, int32_t, uint32_t, uint32_t) override {}
    void SetLeafTime(uint32_t, int32_t, uint32_t, const StateLeafTime&) override {}
    bool IsFrozen(uint32_t) const override { return false; }
    void Freeze(uint32_t, bool) override {}
    void Rewire(uint32_t) override {}
};

const ValueConstant* FindMachineParameter(const ValueArrayConstant* constant, uint32_t id)
{
    // Id 0 means that no parameter was named, so it is not searched for.
    const int32_t index = id != 0 ? FindValueIndex(constant, id) : -1;
    return index >= 0 ? &constant->m_ValueArray[index] : nullptr;
}

// On a missing id, another type or an index out of range, out is left untouched. Callers rely on
// this by putting the fallback value in out beforehand.
bool FindFloatParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, float& out)
{
    const ValueConstant* value = values != nullptr ? FindMachineParameter(constant, id) : nullptr;
    if (value == nullptr || value->m_Type != kFloatType || value->m_Index >= values->m_FloatCount)
        return false;
    out = values->m_FloatValues[value->m_Index];
    return true;
}

bool FindBoolParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, bool& out)
{
    const ValueConstant* value = values != nullptr ? FindMachineParameter(constant, id) : nullptr;
    if (value == nullptr || (value->m_Type != kBoolType && value->m_Type != kTriggerType) ||
        value->m_Index >= values->m_BoolCount)
        return false;
    out = values->m_BoolValues[value->m_Index];
    return true;
}

// One evaluation's context: the records handed in and what the frame has found so far.
struct MachineFrame
{
    // These are references, so the frame writes straight into the caller's records and must not
    // outlive them.
    const StateMachineConstant& constant;
    const StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    StateMachineMixers& mixers;

    const StateConstant& State(uint32_t index) const { return *constant.m_StateConstantArray[index]; }
    bool Aborted() const { return IsStateMachineAborted(input); }

    // Tells whether a side plays anything for a motion set. The current side of an interrupted
    // transition counts as weighted whatever its inputs say, because the frozen blend stands in
    // for them.
    bool HasWeightedInput(uint32_t motionSet, int32_t side) const
    {
        if (side == kCurrentSide && memory.m_InInterruptedTransition)
            return true;
        const uint32_t count = mixers.GetLeafInputCount(motionSet, side);
        for (uint32_t i = 0; i < count; ++i)
            if (mixers.GetLeafWeight(motionSet, side, i) != 0)
                return true;
        return false;
    }

    // Gives every positively weighted leaf of a side that event code.
    void MarkWeightedLeaves(int32_t side, uint32_t event, bool onlyUnmarked)
    {
        for (uint32_t k = 0; k < constant.m_MotionSetCount; ++k)
        {
            const uint32_t count = mixers.GetLeafInputCount(k, side);
            for (uint32_t i = 0; i < count; ++i)
            {
                if (mixers.GetLeafWeight(k, side, i) <= 0)
                    continue;
                if (!onlyUnmarked || mixers.GetLeafEvent(k, side, i) == kStateEventNone)
                    mixers.SetLeafEvent(k, side, i, event);
            }
        }
    }

    // Only call this for conditions that have just passed: that test has already checked the
    // parameter's index, which is used here unchecked.
    void ConsumeTriggers(const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const ConditionConstant& condition = *conditions[i];
            if (condition.m_ConditionMode != kModeIf)
                continue;
            const ValueConstant* value = FindMachineParameter(workspace.m_Values, condition.m_EventID);
            // Sets a flag for the trigger and leaves its value alone, so later conditions in this
            // evaluation still read it as set.
            if (value != nullptr && value->m_Type == kTriggerType && workspace.m_TriggerResetFlags != nullptr)
                workspace.m_TriggerResetFlags[value->m_Index] = true;
        }
    }

    uint32_t ResolveDestination(uint32_t destination);
    void ConnectStateClips(uint32_t stateIndex, int32_t side);
    float UpdateStateLeaves(const StateConstant& state, int32_t side);
    void EvaluateState(uint32_t stateIndex, int32_t side, bool restart);
    bool ScanTransitions(const OffsetPtr<OffsetPtr<TransitionConstant>>& list, uint32_t count, uint32_t limit,
                         float current, float previous, int32_t sourceIndex);
    void Evaluate();

    // What the scan found.
    bool fired = false;
    float lastOvershoot = 0;
};

// Follows selectors until a plain state index is reached. An abort, the no-destination mark, an
// unknown selector or a selector with no passing transition all give state 0.
uint32_t MachineFrame::ResolveDestination(uint32_t destination)
{
    for (;;)
    {
        if (Aborted() || destination == 0xFFFFFFFFu)
            return 0;
        if (destination < kSelectorStateBase)
            return destination;
        const uint32_t selectorIndex = destination - kSelectorStateBase;
        if (selectorIndex >= constant.m_SelectorStateCount)
            return 0;
        const SelectorStateConstant& selector = *constant.m_SelectorStateConstantArray[selectorIndex];
        // Adds to the 1 that ScanTransitions wrote: a route through an exit and then an entry
        // selector ends as 1 + 4 + 2 = 7.
        memory.m_TransitionType |= selector.m_IsEntry ? 2u : 4u;
        StateMachineDispatcher* dispatcher = input.m_Dispatcher;
        if (dispatcher != nullptr && dispatcher->HasBehaviours())
        {
            dispatcher->SendStateMachineMessage(selector.m_IsEntry ? kStateMachineEnter : kStateMachineExit,
                                                selector.m_FullPathID, input.m_LayerIndex);
            // The message may have made the controller invalid, so nothing more is read from the
            // selector after an abort.
            if (Aborted())
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        for (uint32_t t = 0; t < selector.m_TransitionCount && taken == nullptr; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            // Stays true for a transition without conditions, which is then taken at once.
            // EvaluateTransition treats a plain transition with neither conditions nor exit time
            // the other way round.
            bool all = true;
            for (uint32_t c = 0; c < transition.m_ConditionCount && all; ++c)
                all = EvaluateCondition(*transition.m_ConditionConstantArray[c], workspace.m_Values,
                                        input.m_Values);
            if (all)
                taken = &transition;
        }
        if (taken == nullptr)
            return 0;
        ConsumeTriggers(taken->m_ConditionConstantArray, taken->m_ConditionCount);
        destination = taken->m_Destination;
    }
}

// Connects the clips of a state's tree to the inputs of one side, in node order. UpdateStateLeaves
// later addresses the inputs by leaf ordinal, so both must number the clip nodes alike.
void MachineFrame::ConnectStateClips(uint32_t stateIndex, int32_t side)
{
    const StateConstant& state = State(stateIndex);
    for (uint32_t k = 0; k < constant.m_MotionSetCount; ++k)
    {
        const uint32_t count = mixers.GetLeafInputCount(k, side);
        uint32_t next = 0;
        if (const BlendTreeConstant* tree = GetBlendTreeConstant(state, k))
        {
            for (uint32_t n = 0; n < tree->m_NodeCount && next < count; ++n)
            {
                const BlendTreeNodeConstant& node = *tree->m_NodeArray[n];
                if (node.m_ClipID != kNoClip)
                    mixers.ConnectLeaf(k, side, next++, node.m_ClipID);
            }
        }
        // Inputs left over are given no clip, so that nothing of an earlier state stays connected.
        for (; next < count; ++next)
            mixers.ConnectLeaf(k, side, next, kNoClip);
    }
}

// Evaluates the state's blend trees, writes weight and settings of each leaf, and returns the
// blended clip length in seconds at speed 1. The result is 0 when no tree contributes.
float MachineFrame::UpdateStateLeaves(const StateConstant& state, int32_t side)
{
    bool mirror = state.m_Mirror;
    FindBoolParameter(workspace.m_Values, input.m_Values, state.m_MirrorParamID, mirror);
    float cycle = state.m_CycleOffset;
    FindFloatParameter(workspace.m_Values, input.m_Values, state.m_CycleOffsetParamID, cycle);
    cycle = std::clamp(cycle, 0.0f, 1.0f);
    // A mirrored state is shifted by half a cycle, on top of its own offset and that of the leaf.
    const float half = mirror ? 0.5f : 0.0f;
    const BlendTreeWorkspaceSet* trees = workspace.m_BlendTrees;
    float base = 0;
    for (uint32_t k = 0; k < constant.m_MotionSetCount; ++k)
    {
        const uint32_t count = mixers.GetLeafInputCount(k, side);
        // Cleared first because the leaf list may leave out leaves; without this they would keep
        // last frame's weight.
        for (uint32_t i = 0; i < count; ++i)
            mixers.SetLeafWeight(k, side, i, 0);
        const BlendTreeConstant* tree = GetBlendTreeConstant(state, k);
        if (tree == nullptr || trees == nullptr || k >= trees->m_MotionSetCount)
            continue;
        BlendTreeInputs& inputs = *trees->m_Inputs[k];
        BlendTreeLeafList& leaves = *trees->m_Leaves[k];
        inputs.m_Values = workspace.m_Values;
        inputs.m_ValueArray = input.m_Values;
        EvaluateBlendTreeWeights(*tree, inputs, leaves, *trees->m_Scratch[k], input.m_Clips,
                                 input.m_ClipCount);
        // The list ends at its capacity or at the first entry without a clip, whichever comes
        // first.
        for (uint32_t l = 0; l < leaves.m_Capacity && leaves.m_Leaves[l].m_ClipID != kNoClip; ++l)
        {
            const BlendTreeLeaf& leaf = leaves.m_Leaves[l];
            const uint32_t ordinal = static_cast<uint32_t>(leaf.m_LeafOrdinal);
            if (ordinal >= count)
                continue;
            mixers.SetLeafWeight(k, side, ordinal, leaf.m_Weight);
            // The mirror flags combine as exclusive or, so a mirrored leaf in a mirrored state
            // plays unmirrored.
            mixers.SetLeafSettings(k, side, ordinal,
                                   StateLeafSettings{&state, state.m_Speed * leaf.m_SpeedFactor,
                                                     leaf.m_Mirror != mirror,
                                                     half + cycle + leaf.m_CycleOffset});
        }
        // Later motion sets override earlier ones by their weight.
        float factor = 1;
        // With lengths 2 and 4 and weights 1 and 0.25, the first set adds 2 * 0.75 = 1.5 and the
        // second 4 * 0.25 = 1, so the state lasts 2.5. Sets without a tree for this state do not
        // reduce the others.
        for (uint32_t j = k + 1; j < constant.m_MotionSetCount; ++j)
            if (GetBlendTreeConstant(state, j) != nullptr)
                factor *= 1 - input.m_MotionSetWeights[j];
        base += factor * leaves.m_WeightedLength * input.m_MotionSetWeights[k];
    }
    return base;
}

// Moves one side's state forward by the frame and passes the new time to its leaves. The blend
// trees are evaluated first, because the step in normalized time depends on the length they give.
void MachineFrame::EvaluateState(uint32_t stateIndex, int32_t side, bool restart)
{
    const StateConstant& state = State(stateIndex);
    const bool next = side == kNextSide;
    float base = UpdateStateLeaves(state, side);
    // A state that plays nothing lasts one second, which also keeps the divisions below from
    // dividing by zero.
    if (base == 0)
        base = 1;
    if (next)
        memory.m_NextStateBaseDuration = base;
    float modifier = 1;
    FindFloatParameter(workspace.m_Values, input.m_Values, state.m_SpeedParamID, modifier);
    (next ? memory.m_NextStateSpeedModifier : memory.m_CurrentStateSpeedModifier) = modifier;
    // The sign of the state's own speed is dropped here, as it is already in the leaf settings. A
    // negative input speed or modifier still runs the time backwards.
    const float speed = input.m_Speed * modifier * std::fabs(state.m_Speed);
    const float duration = speed == 0 ? kEndlessDuration : base / std::fabs(speed);
    const float delta = speed * input.m_DeltaTime / base;
    // Holds last frame's time up to the end of this method and this frame's time afterwards.
    // Evaluate depends on that when it reads the field as the current time.
    float& stored = next ? memory.m_NextStatePreviousTime : memory.m_CurrentStatePreviousTime;
    StateRequest* request = input.m_Request;
    // A transition's pending start, or a requested jump whose destination starts this frame.
    const float offset =
        request != nullptr && duration != kEndlessDuration ? request->m_TimeOffset / duration : 0.0f;
    float time;
    // State id 0 means a start without a search by id: either a transition that fired this frame,
    // or a request that moves the current state to another time.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        time = request->m_NormalizedTime + offset;
        // The previous time is set one step behind the new start, so the leaves see a normal frame
        // and not a leap from the old time.
        stored = time - delta;
        memory.m_ActiveGotoState = false;
        request->m_TimeOffset = 0;
    }
    else if (restart && request != nullptr)
    {
        time = memory.m_NextStatePreviousTime + offset;
        stored = time - delta;
        request->m_TimeOffset = 0;
    }
    else
        time = stored + delta;

    const uint32_t event = input.m_EvaluationMode == 1 ? kStateEventEnter : kStateEventUpdate;
    const StateLeafTime leafTime{&state,
                                 &memory,
                                 time,
                                 stored,
                                 duration,
                                 modifier,
                                 input.m_EvaluationMode,
                                 state.m_WriteDefaultValues,
                                 state.m_IKOnFeet};
    for (uint32_t k = 0; k < constant.m_MotionSetCount; ++k)
    {
        const bool hasTree = GetBlendTreeConstant(state, k) != nullptr;
        bool anyPositive = false;
        const uint32_t count = hasTree ? mixers.GetLeafInputCount(k, side) : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const float weight = mixers.GetLeafWeight(k, side, i);
            if (weight == 0)
                continue;
            anyPositive |= weight > 0;
            // An event already on the leaf is kept, so this only fills in where none was set this
            // frame.
            if (weight > 0 && mixers.GetLeafEvent(k, side, i) == kStateEventNone)
                mixers.SetLeafEvent(k, side, i, event);
            mixers.SetLeafTime(k, side, i, leafTime);
        }
        // Without default values, a state that plays nothing here keeps the pose it had.
        const bool fallback = !state.m_WriteDefaultValues && !anyPositive;
        mixers.SetFallbackInUse(k, side, fallback);
        output.m_UsesFallbackInput = fallback;
    }
    // Filled only when empty, because a transition or jump that started this frame has already
    // written the enter event.
    uint32_t& sideEvent = next ? output.m_NextEvent : output.m_CurrentEvent;
    if (sideEvent == kStateEventNone)
        sideEvent = event;
    // Must come after the leaf times are sent, since they carry the old value as the previous
    // time.
    stored = time;
    (next ? memory.m_NextStateDuration : memory.m_CurrentStateDuration) = duration;
    // Gathered over both sides, so one state that wants it is enough; Evaluate clears it at the
    // start of the frame.
    output.m_IKOnFeet |= state.m_IKOnFeet;
}

// Tries the first limit entries of a list and starts the first transition that passes. It sets
// fired, which ends the search in Evaluate, and records in memory the transition's index and its
// source state, or -1 for the any-state list.
bool MachineFrame::ScanTransitions(const OffsetPtr<OffsetPtr<TransitionConstant>>& list, uint32_t count,
                                   uint32_t limit, float current, float previous, int32_t sourceIndex)
{
    count = std::min(count, limit);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *list[i];
        const TransitionResult result =
            EvaluateTransition(transition, current, previous, workspace.m_Values, input.m_Values);
        lastOvershoot = result.overshoot;
        if (!result.passed)
            continue;
        // While no transition runs, one that leads back to the current state is skipped unless it
        // allows that. The stored destination is compared, before selectors are followed.
        if (!transition.m_CanTransitionToSelf && !memory.m_InTransition &&
            transition.m_DestinationState == memory.m_CurrentStateIndex)
            continue;
        // Done before the destination is resolved, so the triggers of this transition are flagged
        // even when a selector message aborts the evaluation.
        ConsumeTriggers(transition.m_ConditionConstantArray, transition.m_ConditionCount);
        fired = true;
        memory.m_InTransition = true;
        memory.m_TransitionType = 1;
        const uint32_t destination = ResolveDestination(transition.m_DestinationState);
        // A destination outside the state table falls back to state 0.
        memory.m_NextStateIndex = destination < constant.m_StateCount ? destination : 0;
        if (Aborted())
            return true;
        memory.m_TransitionIndex = static_cast<int32_t>(i);
        memory.m_TransitionSourceStateIndex = sourceIndex;
        memory.m_TransitionTime = 0;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : current;
        // Together with the request's state id 0, this makes EvaluateState start the next state at
        // the transition's offset later in the same frame.
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = transition.m_HasFixedDuration;
        if (StateRequest* request = input.m_Request)
        {
            request->m_StateID = 0;
            request->m_NormalizedTime = transition.m_TransitionOffset;
            // The part of the frame that lies past the exit time is handed on in seconds: an
            // overshoot of 0.05 on a state of 2 seconds is 0.1. An endless state gives 0, as
            // multiplying by infinity could yield no number.
            request->m_TimeOffset = memory.m_CurrentStateDuration == kEndlessDuration
                                        ? 0.0f
                                        : result.overshoot * memory.m_CurrentStateDuration;
        }
        output.m_NextEvent = kStateEventEnter;
        return true;
    }
    return false;
}

// The pass in which a transition's own list is scanned, by the active transition's interruption source
// and where it came from (0 any state, 1 the current state, 2 the next state).
int32_t InterruptionPassOf(int32_t source, int32_t kind)
{
    // The any-state list is scanned in pass 0 for every source. Further down, -1 means that the
    // list holding the active transition is not among those scanned.
    if (kind == 0)
        return 0;
    switch (source)
    {
    case 1:
        return kind == 1 ? 1 : -1;
    case 2:
        return kind == 2 ? 1 : -1;
    case 3:
        return kind == 1 ? 1 : 2;
    case 4:
        return kind == 2 ? 1 : 2;
    default:
        return -1;
    }
}

// Order matters throughout: the current state is timed before transitions are tested, as they
// compare its old and new time, and the next state is timed only after the search has settled
// which one it is.
void MachineFrame::Evaluate()
{
    const uint32_t motionSets = constant.m_MotionSetCount;
    float* autoWeights =
        memory.m_MotionSetAutoWeightArray.IsNull() ? nullptr : memory.m_MotionSetAutoWeightArray.Get();
    const uint32_t autoCount = autoWeights != nullptr ? std::min(memory.m_MotionSetCount, motionSets) : 0;
    output.m_Interrupted = false;
    // Without states there is nothing to play, so the motion sets are switched off and no state
    // table is read.
    if (constant.m_StateCount == 0)
    {
        for (uint32_t k = 0; k < autoCount; ++k)
            autoWeights[k] = 0;
        return;
    }
    output.m_TransitionFinished = false;
    output.m_IKOnFeet = false;
    output.m_CurrentEvent = output.m_NextEvent = output.m_InterruptEvent = kStateEventNone;
    // Removes last frame's events from weighted leaves, since EvaluateState fills in only leaves
    // that have none. Frozen motion sets are left as they are.
    for (uint32_t k = 0; k < motionSets; ++k)
    {
        if (mixers.IsFrozen(k))
            continue;
        for (int32_t side : {kCurrentSide, kNextSide})
        {
            const uint32_t count = mixers.GetLeafInputCount(k, side);
            for (uint32_t i = 0; i < count; ++i)
                if (mixers.GetLeafWeight(k, side, i) > 0)
                    mixers.SetLeafEvent(k, side, i, kStateEventNone);
        }
    }
    // The frame that finished a transition had already moved the memory on to the new state, but
    // left the mixers as they were. They are rewired here, before the current side is used.
    if (memory.m_CleanAfterTransition)
    {
        for (uint32_t k = 0; k < motionSets; ++k)
            mixers.Rewire(k);
        memory.m_CleanAfterTransition = false;
        memory.m_InInterruptedTransition = false;
    }
    if (memory.m_CurrentStateIndex >= constant.m_StateCount)
        memory.m_CurrentStateIndex = 0;
    // The current side needs its clips when nothing on it has weight, as on a first frame, or
    // after a graph reset. A frozen blend is not reconnected.
    if ((motionSets != 0 && !HasWeightedInput(0, kCurrentSide)) ||
        (memory.m_ResetPlayableGraph && !memory.m_InInterruptedTransition))
        ConnectStateClips(memory.m_CurrentStateIndex, kCurrentSide);
    // Full weight to the current state is the starting point; the end of this method changes it
    // when a transition runs.
    for (uint32_t k = 0; k < motionSets; ++k)
        mixers.SetSideWeights(k, 1, 0);

    // Saved now because EvaluateState overwrites the field, and the exit-time tests need both the
    // old and the new time.
    const float previousCurrentTime = memory.m_CurrentStatePreviousTime;
    // Under a frozen blend the current state is not advanced. Its old and new time are then equal,
    // so none of its exit times can be crossed, though transitions without one can still fire.
    if (!memory.m_InInterruptedTransition)
        EvaluateState(memory.m_CurrentStateIndex, kCurrentSide, false);
    else
    {
        const StateConstant& state = State(memory.m_CurrentStateIndex);
        float modifier = 1;
        FindFloatParameter(workspace.m_Values, input.m_Values, state.m_SpeedParamID, modifier);
        const float speed = std::fabs(input.m_Speed * modifier * std::fabs(state.m_Speed));
        memory.m_CurrentStateDuration =
            speed == 0 ? kEndlessDuration : memory.m_NextStateBaseDuration / speed;
        output.m_CurrentEvent = kStateEventUpdate;
    }

    // Keeps the next state's values before a jump or a new transition can replace them below.
    if (memory.m_InTransition)
    {
        memory.m_InterruptedStateIndex = memory.m_NextStateIndex;
        memory.m_InterruptedStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_InterruptedStateDuration = memory.m_NextStateDuration;
        memory.m_InterruptedStateSpeedModifier = memory.m_NextStateSpeedModifier;
    }
    for (uint32_t k = 0; k < autoCount; ++k)
        autoWeights[k] = HasWeightedInput(k, kCurrentSide) ? 1.0f : 0.0f;

    // The transition active when the frame began decides how its progress is counted.
    const TransitionConstant* active = GetActiveTransition(constant, memory);
    const bool activeFixed = active != nullptr && active->m_HasFixedDuration;

    bool jumped = false;
    StateRequest* request = input.m_Request;
    // A request with state id 0 has been handled in EvaluateState by now, unless the blend is
    // frozen. When no state has the requested id, the flag stays set and the normal search goes
    // on.
    if (memory.m_ActiveGotoState && request != nullptr)
    {
        const int32_t target = FindStateByHash(constant, request->m_StateID);
        if (target != -1)
        {
            const bool wasInTransition = memory.m_InTransition;
            memory.m_ActiveGotoState = false;
            // A dynamic transition has no record in the constant, so both indices become -1 and
            // the search below is skipped until it has finished.
            memory.m_InTransition = memory.m_InDynamicTransition = true;
            memory.m_NextStateIndex = static_cast<uint32_t>(target);
            memory.m_TransitionIndex = memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedTime;
            memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_FixedTransition = request->m_FixedDuration;
            memory.m_NextStatePreviousTime = request->m_NormalizedTime + request->m_TransitionTime;
            output.m_Interrupted = wasInTransition;
            output.m_NextEvent = kStateEventEnter;
            jumped = true;
        }
    }
    // Without a dispatcher the frame ends here: no transition is searched for and no blend is
    // moved forward.
    if (input.m_Dispatcher == nullptr)
        return;

    if (!jumped && !memory.m_InDynamicTransition)
    {
        const bool wasInTransition = memory.m_InTransition;
        const int32_t source = active != nullptr ? active->m_InterruptionSource : 0;
        // Two passes without an active transition: the any-state list, then the current state's.
        // During one, its interruption source decides: sources 1 and 2 give two passes, 3 and 4
        // give three, anything else gives none.
        int32_t passes = 2;
        if (active != nullptr)
            passes = source == 1 || source == 2 ? 2 : source == 3 || source == 4 ? 3 : 0;
        const int32_t kind =
            active == nullptr                                                                         ? -1
            : IsAnyStateTransition(memory)                                                            ? 0
            : memory.m_TransitionSourceStateIndex == static_cast<int32_t>(memory.m_CurrentStateIndex) ? 1
                                                                                                      : 2;
        const bool ordered = active != nullptr && active->m_OrderedInterruption && wasInTransition;
        // With ordering on, the search goes no further than the list the active transition came
        // from. -1 sets no such bound.
        const int32_t own = ordered ? InterruptionPassOf(source, kind) : -1;
        const uint32_t activeIndex = static_cast<uint32_t>(memory.m_TransitionIndex);
        const uint32_t currentIndex = memory.m_CurrentStateIndex;
        const uint32_t nextIndex = memory.m_NextStateIndex;
        const float nextTime = memory.m_NextStatePreviousTime;
        // Works back one frame from the next state's last time, because only that one time is
        // stored.
        const float nextPrevious =
            memory.m_NextStateDuration == 0
                ? nextTime
                : nextTime - input.m_DeltaTime * input.m_Speed / memory.m_NextStateDuration;
        for (int32_t pass = 0; pass < passes && !fired; ++pass)
        {
            if (ordered && own >= 0 && pass > own)
                break;
            // Example: source 1 with the active transition at index 2 of the current state's list.
            // Pass 0 tries the whole any-state list and pass 1 only entries 0 and 1. A list of the
            // next state is tried in full.
            const uint32_t limit = ordered && pass == own && kind != 2 ? activeIndex : 0xFFFFFFFFu;
            if (pass == 0)
            {
                ScanTransitions(constant.m_AnyStateTransitionConstantArray,
                                constant.m_AnyStateTransitionCount, limit, memory.m_CurrentStatePreviousTime,
                                previousCurrentTime, -1);
            }
            else
            {
                // Which list this pass scans: the current state's or the next state's.
                bool scanNext = false;
                if (active != nullptr)
                    scanNext = source == 2 || (source == 3 && pass == 2) || (source == 4 && pass == 1);
                if (scanNext && nextIndex < constant.m_StateCount)
                {
                    const StateConstant& state = State(nextIndex);
                    ScanTransitions(state.m_TransitionConstantArray, state.m_TransitionCount, limit, nextTime,
                                    nextPrevious, static_cast<int32_t>(nextIndex));
                }
                else if (!scanNext)
                {
                    const StateConstant& state = State(currentIndex);
                    ScanTransitions(state.m_TransitionConstantArray, state.m_TransitionCount, limit,
                                    memory.m_CurrentStatePreviousTime, previousCurrentTime,
                                    static_cast<int32_t>(currentIndex));
                }
            }
            // Following a selector may have ended the controller, in which case the rest of the
            // frame is dropped.
            if (Aborted())
                return;
        }
        // Uses the value saved before the search, because a transition that fires sets the flag in
        // memory itself.
        output.m_Interrupted = fired && wasInTransition;
    }

    if (output.m_Interrupted)
    {
        output.m_InterruptEvent = kStateEventExit;
        // The blend on screen is frozen once and becomes the current side. A second interruption
        // keeps that frozen blend until the transition has finished.
        if (!memory.m_InInterruptedTransition)
        {
            for (uint32_t k = 0; k < motionSets; ++k)
                mixers.Freeze(k, output.m_IKOnFeet);
            memory.m_InInterruptedTransition = true;
        }
    }

    if (!memory.m_InTransition)
        return;
    const bool started = fired || jumped;
    // Has to come before EvaluateState, which writes weights and times to the inputs connected
    // here.
    if (started || memory.m_ResetPlayableGraph)
        ConnectStateClips(memory.m_NextStateIndex, kNextSide);
    const bool seconds = memory.m_FixedTransition || activeFixed;
    const float unit =
        seconds ? 1.0f : (memory.m_CurrentStateDuration == 0 ? 1.0f : memory.m_CurrentStateDuration);
    // A transition that fired this frame gets no full step, as only its overshoot has passed. In
    // relative mode time is divided by the current state's length, so a standing state gives a
    // step of 0.
    const float step = fired ? 0.0f : input.m_DeltaTime * input.m_Speed / unit;
    // Overshoot is in normalized time of the source state, so a duration in seconds needs it
    // multiplied by that state's length; 1 replaces an endless length.
    const float overshootWeight =
        seconds ? (memory.m_CurrentStateDuration == kEndlessDuration ? 1.0f : memory.m_CurrentStateDuration)
                : 1.0f;
    // Progress runs from 0 to 1. With 0.1 seconds on a state of 2 seconds and a relative duration
    // of 0.25, the step is 0.05 and progress grows by 0.2. A duration of 0 adds 1 and finishes in
    // this frame.
    memory.m_TransitionTime += memory.m_TransitionDuration == 0
                                   ? 1.0f
                                   : (step + lastOvershoot * overshootWeight) / memory.m_TransitionDuration;
    EvaluateState(memory.m_NextStateIndex, kNextSide, started && memory.m_InDynamicTransition);
    // Replaces the event EvaluateState has just given these leaves, so that the first frame of a
    // state reports an enter event.
    if (started)
        MarkWeightedLeaves(kNextSide, kStateEventEnter, false);

    // Progress can pass 1 in the last step, and the weights must stay between 0 and 1.
    const float a = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    for (uint32_t k = 0; k < motionSets; ++k)
    {
        // When only one side plays in a motion set, that side gets full weight and the set's own
        // weight fades instead: up with a for the next state, down with 1 - a for the current.
        // When both play, the sides are cross-faded and the set keeps its weight of 1.
        const bool current = HasWeightedInput(k, kCurrentSide);
        const bool next = HasWeightedInput(k, kNextSide);
        if (next && !current)
        {
            if (k < autoCount)
                autoWeights[k] = a;
            mixers.SetSideWeights(k, 0, 1);
        }
        else if (current && !next)
        {
            if (k < autoCount)
                autoWeights[k] = 1 - a;
            mixers.SetSideWeights(k, 1, 0);
        }
        else
            mixers.SetSideWeights(k, 1 - a, a);
    }

    if (memory.m_TransitionTime >= 1)
    {
        output.m_TransitionFinished = true;
        // The exit values must be copied before the current ones are overwritten further down.
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStatePreviousTime = memory.m_CurrentStatePreviousTime;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        memory.m_ExitStateSpeedModifier = memory.m_CurrentStateSpeedModifier;
        output.m_CurrentEvent = kStateEventExit;
        // Marks the leaves of the state being left; they are still on the current side, as the
        // mixers are not rewired in this frame.
        MarkWeightedLeaves(kCurrentSide, kStateEventExit, false);
        memory.m_InTransition = false;
        memory.m_TransitionTime = 0;
        memory.m_TransitionIndex = memory.m_TransitionSourceStateIndex = -1;
        memory.m_TransitionOffset = 0;
        memory.m_InDynamicTransition = false;
        // The next state becomes the current one with its time, length and speed modifier, so it
        // goes on where the blend left it.
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
        // Defers the rewiring to the next evaluation, so this frame still outputs both sides with
        // their events.
        memory.m_CleanAfterTransition = true;
    }
}

// The fallback is shared by all machines without mixers, which works because it holds no data. The
// stored pointer must really be a StateMachineMixers, since the cast does not check it.
StateMachineMixers& MixersOf(StateMachineOutput& output)
{
    static UnwiredMixers s_None;
    return output.m_Mixers != nullptr ? *static_cast<StateMachineMixers*>(output.m_Mixers) : s_None;
}
} // namespace

// Answers false whenever it cannot decide: an unknown mode, missing values, an unknown parameter,
// an index out of range or a mode that does not suit the type.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant,
                       const ValueArray* values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode != kModeIf && mode != kModeIfNot && mode != kModeGreater && mode != kModeLess &&
        mode != kModeEquals && mode != kModeNotEqual)
        return false;
    const ValueConstant* value =
        values != nullptr ? FindMachineParameter(constant, condition.m_EventID) : nullptr;
    if (value == nullptr)
        return false;
    const float threshold = condition.m_EventThreshold;
    switch (value->m_Type)
    {
    case kInt32Type:
    {
        if (value->m_Index >= values->m_IntCount)
            return false;
        const float v = static_cast<float>(values->m_IntValues[value->m_Index]);
        // Ints take the four comparing modes; the plain if and if-not modes fail for them.
        return mode == kModeEquals     ? v == threshold
               : mode == kModeNotEqual ? v != threshold
               : mode == kModeGreater  ? v > threshold
               : mode == kModeLess     ? v < threshold
                                       : false;
    }
    case kBoolType:
    case kTriggerType:
    {
        if (value->m_Index >= values->m_BoolCount)
            return false;
        const bool v = values->m_BoolValues[value->m_Index];
        return mode == kModeIf ? v : mode == kModeIfNot ? !v : false;
    }
    case kFloatType:
    {
        if (value->m_Index >= values->m_FloatCount)
            return false;
        const float v = values->m_FloatValues[value->m_Index];
        // Floats have no equality test, so the equals and not-equal modes are false here.
        return mode == kModeGreater ? v > threshold : mode == kModeLess ? v < threshold : false;
    }
    default:
        return false;
    }
}

TransitionResult EvaluateTransition(const TransitionConstant& transition, float currentTime,
                                    float previousTime, const ValueArrayConstant* constant,
                                    const ValueArray* values)
{
    // Starts as false for a transition without conditions, so that one with neither conditions nor
    // exit time does not fire by itself.
    TransitionResult result{transition.m_ConditionCount != 0, 0.0f};
    const float c = currentTime;
    const float p = previousTime;
    if (transition.m_HasExitTime)
    {
        const float e = transition.m_ExitTime;
        result.passed = false;
        // Above 1 the exit time is one point in total normalized time: 2.5 is crossed halfway
        // through the third loop and not again while time runs forward.
        if (e > 1)
        {
            if (p < e && c >= e)
                result = {true, c - e};
        }
        else
        {
            // Below 1 the exit time fires once per loop of the state.
            const float ip = std::trunc(p);
            const float ic = std::trunc(c);
            // Measured from the loop the frame began in: exit 0.9 with a step from 0.85 to 1.05
            // passes with an overshoot of 0.15.
            if (p - ip < e && c - ip >= e)
                result = {true, c - ip - e};
            else if (ip != ic && p - ic < e && c - ic >= e)
                result = {true, c - ic - e};
        }
        if (!result.passed)
            return result;
    }
    else if (transition.m_ConditionCount == 0)
        return result;
    // All conditions must hold in the same frame in which the exit time is crossed. With no
    // conditions the loop does not run and the exit time alone decides.
    for (uint32_t i = 0; i < transition.m_ConditionCount; ++i)
    {
        result.passed = EvaluateCondition(*transition.m_ConditionConstantArray[i], constant, values);
        if (!result.passed)
            break;
    }
    return result;
}

// Without a dispatcher a machine never counts as aborted.
bool IsStateMachineAborted(const StateMachineInput& input)
{
    return input.m_Dispatcher != nullptr && !input.m_Dispatcher->IsControllerValid();
}

// Accepts the full path, path or name id. The first state in table order wins when several match,
// and -1 means that none does.
int32_t FindStateByHash(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t s = 0; s < constant.m_StateCount; ++s)
    {
        const StateConstant& state = *constant.m_StateConstantArray[s];
        if (state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id)
            return static_cast<int32_t>(s);
    }
    return -1;
}

// Finds the record of the running transition from the two indices in memory. The answer is null
// without a transition, for a jump, and for indices outside the tables.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant,
                                              const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex == -1)
        return nullptr;
    const uint32_t index = static_cast<uint32_t>(memory.m_TransitionIndex);
    // A source of -1 with a valid index means the any-state list.
    if (memory.m_TransitionSourceStateIndex == -1)
        return index < constant.m_AnyStateTransitionCount
                   ? constant.m_AnyStateTransitionConstantArray[index].Get()
                   : nullptr;
    const uint32_t source = static_cast<uint32_t>(memory.m_TransitionSourceStateIndex);
    if (source >= constant.m_StateCount)
        return nullptr;
    const StateConstant& state = *constant.m_StateConstantArray[source];
    return index < state.m_TransitionCount ? state.m_TransitionConstantArray[index].Get() : nullptr;
}

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace)
{
    MachineFrame frame{constant, input, output, memory, workspace, MixersOf(output)};
    frame.Evaluate();
}

// Prepares the first pose: only the current side is connected and evaluated, and no request by
// state id or transition is looked at.
void StartStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                       StateMachineOutput& output, StateMachineMemory& memory,
                       StateMachineWorkspace& workspace)
{
    if (constant.m_StateCount == 0)
        return;
    MachineFrame frame{constant, input, output, memory, workspace, MixersOf(output)};
    if (memory.m_CurrentStateIndex >= constant.m_StateCount)
        memory.m_CurrentStateIndex = 0;
    // The clips are connected first because EvaluateState writes weights and times to those
    // inputs.
    frame.ConnectStateClips(memory.m_CurrentStateIndex, kCurrentSide);
    frame.EvaluateState(memory.m_CurrentStateIndex, kCurrentSide, false);
    float* autoWeights =
        memory.m_MotionSetAutoWeightArray.IsNull() ? nullptr : memory.m_MotionSetAutoWeightArray.Get();
    // Runs over the smaller of the two counts, so neither the weight array nor the machine's
    // motion sets are overrun. A set with nothing to play starts at 0.
    for (uint32_t k = 0;
         autoWeights != nullptr && k < std::min(memory.m_MotionSetCount, constant.m_MotionSetCount); ++k)
        autoWeights[k] = frame.HasWeightedInput(k, kCurrentSide) ? 1.0f : 0.0f;
}
} // namespace kinevra
