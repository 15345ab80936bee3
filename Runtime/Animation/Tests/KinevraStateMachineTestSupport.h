/*
 * Builds a small state machine in code and runs the evaluation on it, keeping a log that a test
 * can inspect. The constructor makes states, clips and parameter values; a test then edits states
 * or adds transitions, conditions and selectors, calls Start, and advances with Step. Start
 * creates the runtime records from the machine, so structural edits belong before it, and Step
 * needs the memory, workspace and output that Start leaves behind. Both pass the result of Input,
 * which points at the fixture's own members. Effects show up in the recording mixers, the
 * dispatcher's message list, the output and the trigger reset flags.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineEvaluation.h"
#include "Runtime/Animation/Tests/KinevraControllerFixture.h"

#include <memory>
#include <vector>

// A state machine made in code, on one motion set, whose states each play one clip through a one-leaf
// tree, with mixers that only record what the evaluation does to them.
namespace kinevra_test
{
// Parameter ids of the machine's value array.
constexpr uint32_t kSpeedParameter = 0x10;
constexpr uint32_t kCountParameter = 0x20;
// The trigger and the bool below share one bool array, the trigger in slot 0 and the flag in slot
// 1.
constexpr uint32_t kFireParameter = 0x30;
constexpr uint32_t kFlagParameter = 0x31;

struct RecordedLeaf
{
    float weight = 0;
    uint32_t clip = kNoClip;
    uint32_t event = kStateEventNone;
    float time = 0;
    float speed = 0;
};

// In the two-element members, index 0 is the current side and index 1 the next one. The unnamed
// first argument of the overrides is ignored, so calls that differ only in it land in the same
// records.
class RecordingMixers final : public StateMachineMixers
{
public:
    explicit RecordingMixers(uint32_t leaves)
        : sides{std::vector<RecordedLeaf>(leaves), std::vector<RecordedLeaf>(leaves)}
    {
    }
    uint32_t GetLeafInputCount(uint32_t, int32_t side) const override
    {
        return static_cast<uint32_t>(sides[side].size());
    }
    float GetLeafWeight(uint32_t, int32_t side, uint32_t i) const override { return sides[side][i].weight; }
    void SetLeafWeight(uint32_t, int32_t side, uint32_t i, float w) override { sides[side][i].weight = w; }
    void SetFallbackInUse(uint32_t, int32_t side, bool inUse) override { fallback[side] = inUse; }
    void SetSideWeights(uint32_t, float current, float next) override
    {
        sideWeights[0] = current;
        sideWeights[1] = next;
    }
    void ConnectLeaf(uint32_t, int32_t side, uint32_t i, uint32_t clip) override
    {
        sides[side][i].clip = clip;
    }
    // Of the settings only the speed is kept, just as SetLeafTime keeps only the normalized time.
    void SetLeafSettings(uint32_t, int32_t side, uint32_t i, const StateLeafSettings& s) override
    {
        sides[side][i].speed = s.speed;
    }
    uint32_t GetLeafEvent(uint32_t, int32_t side, uint32_t i) const override { return sides[side][i].event; }
    void SetLeafEvent(uint32_t, int32_t side, uint32_t i, uint32_t e) override { sides[side][i].event = e; }
    void SetLeafTime(uint32_t, int32_t side, uint32_t i, const StateLeafTime& t) override
    {
        sides[side][i].time = t.normalizedTime;
    }
    bool IsFrozen(uint32_t) const override { return frozen; }
    void Freeze(uint32_t, bool) override
    {
        // The flag stays up until Rewire, but the counter is not lowered there, so a second freeze
        // can be told from the first.
        frozen = true;
        ++freezes;
    }
    // The side weights, fallback flags and freeze count are left alone and still show what was
    // last recorded.
    void Rewire(uint32_t) override
    {
        // The next side becomes current; the old current side is emptied for the next transition.
        std::swap(sides[0], sides[1]);
        // Leaves are reset in place rather than removed, so the side keeps its size and
        // GetLeafInputCount its answer.
        for (RecordedLeaf& leaf : sides[1])
            leaf = RecordedLeaf{};
        frozen = false;
    }

    std::vector<RecordedLeaf> sides[2];
    bool fallback[2] = {};
    float sideWeights[2] = {1, 0};
    bool frozen = false;
    int freezes = 0;
};

class RecordingDispatcher final : public StateMachineDispatcher
{
public:
    bool IsControllerValid() const override { return valid; }
    bool HasBehaviours() const override { return true; }
    void SendStateMachineMessage(uint32_t code, uint32_t fullPathID, int32_t layer) override
    {
        // Logged before the controller turns invalid, so the message that causes it is in the
        // list. After that, valid stays false until a test sets it again.
        messages.push_back({code, fullPathID, layer});
        if (invalidateOnMessage)
            valid = false;
    }
    struct Message
    {
        uint32_t code;
        uint32_t fullPathID;
        int32_t layer;
    };
    std::vector<Message> messages;
    bool valid = true;
    bool invalidateOnMessage = false;
};

// states[i] plays clip i, whose length is clipLengths[i] seconds.
class TestStateMachine
{
public:
    explicit TestStateMachine(std::vector<float> clipLengths, uint32_t selectors = 0)
    {
        memory::Allocator& a = allocator;
        machine = NewRecords<StateMachineConstant>(a, 1);
        machine->m_MotionSetCount = 1;
        const uint32_t n = static_cast<uint32_t>(clipLengths.size());
        StateConstant* states = NewPointerArray(machine->m_StateConstantArray, machine->m_StateCount, n, a);
        ClipMuscleConstant* clipRecords = NewRecords<ClipMuscleConstant>(a, n);
        for (uint32_t i = 0; i < n; ++i)
        {
            clipRecords[i].m_StopTime = clipLengths[i];
            clips.push_back(&clipRecords[i]);
            StateConstant& state = states[i];
            // The three ids come from separate ranges, so a mixed-up id is visible: state 2 has
            // 0x102, 0x202 and 0x302.
            state.m_NameID = 0x100 + i;
            state.m_PathID = 0x200 + i;
            state.m_FullPathID = 0x300 + i;
            // One entry for the single motion set; its 0 selects the only tree, made next.
            NewArray<int32_t>(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeIndexCount, {0}, a);
            BlendTreeConstant* tree =
                NewPointerArray(state.m_BlendTreeConstantArray, state.m_BlendTreeCount, 1, a);
            BlendTreeNodeConstant* leaf = NewPointerArray(tree->m_NodeArray, tree->m_NodeCount, 1, a);
            leaf->m_ClipID = i;
            leaf->m_Duration = 1;
        }
        if (selectors != 0)
            NewPointerArray(machine->m_SelectorStateConstantArray, machine->m_SelectorStateCount, selectors,
                            a);

        valueConstant = NewRecords<ValueArrayConstant>(a, 1);
        // The third number is a slot in the array of that kind, not a position in this list, which
        // is why speed, count and fire can all have 0.
        NewArray(
            valueConstant->m_ValueArray, valueConstant->m_Count,
            {ValueConstant{kSpeedParameter, kFloatType, 0}, ValueConstant{kCountParameter, kInt32Type, 0},
             ValueConstant{kFireParameter, kTriggerType, 0}, ValueConstant{kFlagParameter, kBoolType, 1}},
            a);
        values = NewRecords<ValueArray>(a, 1);
        // These lengths must cover the highest slot named above: the flag uses bool slot 1, so
        // there are two bools. Speed starts at 1, the other parameters at zero or false.
        NewArray(values->m_FloatValues, values->m_FloatCount, {1.0f}, a);
        NewArray(values->m_IntValues, values->m_IntCount, {0}, a);
        NewArray(values->m_BoolValues, values->m_BoolCount, {false, false}, a);
    }

    StateConstant& State(uint32_t i) { return *machine->m_StateConstantArray[i]; }
    SelectorStateConstant& Selector(uint32_t i) { return *machine->m_SelectorStateConstantArray[i]; }
    TransitionConstant* AddTransitions(StateConstant& state, uint32_t n)
    {
        return NewPointerArray(state.m_TransitionConstantArray, state.m_TransitionCount, n, allocator);
    }
    TransitionConstant* AddAnyStateTransitions(uint32_t n)
    {
        return NewPointerArray(machine->m_AnyStateTransitionConstantArray, machine->m_AnyStateTransitionCount,
                               n, allocator);
    }
    // Works for whatever record has the two condition fields, so different kinds of transition can
    // share it.
    template <typename Owner>
    ConditionConstant* AddConditions(Owner& owner, uint32_t n)
    {
        return NewPointerArray(owner.m_ConditionConstantArray, owner.m_ConditionCount, n, allocator);
    }
    SelectorTransitionConstant* AddSelectorTransitions(SelectorStateConstant& selector, uint32_t n)
    {
        return NewPointerArray(selector.m_TransitionConstantArray, selector.m_TransitionCount, n, allocator);
    }

    // Makes the records for the machine as it now stands and enters its default state.
    void Start()
    {
        memory = CreateStateMachineMemory(*machine, allocator);
        workspace = CreateStateMachineWorkspace(*machine, GetLargestBlendTreeNodeCount(*machine), allocator);
        workspace->m_Values = valueConstant;
        workspace->m_TriggerResetFlags = triggerResets;
        output = CreateStateMachineOutput(allocator);
        // One leaf per side matches the one-leaf trees. A test that gives a state a larger tree
        // needs more leaves here, or the recorder indexes past its vectors.
        mixers.reset(new RecordingMixers(1));
        output->m_Mixers = mixers.get();
        // A delta of 0 enters the default state without advancing time.
        StartStateMachine(*machine, Input(0), *output, *memory, *workspace);
    }
    // The input holds pointers into this object, so changes to values, request or motionSetWeight
    // are seen by the next Step. The object must stay in place while an input is in use.
    StateMachineInput Input(float deltaTime)
    {
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Clips = clips.data();
        input.m_ClipCount = static_cast<uint32_t>(clips.size());
        input.m_Values = values;
        // A single float can serve as the weight array because there is just one motion set.
        input.m_MotionSetWeights = &motionSetWeight;
        input.m_Request = &request;
        input.m_EvaluationMode = 2;
        input.m_Dispatcher = &dispatcher;
        // A nonzero layer lets a test see that messages carry the layer it was given.
        input.m_LayerIndex = 3;
        return input;
    }
    void Step(float deltaTime)
    {
        // Cleared first, so after the call the flags tell which triggers this step alone consumed.
        triggerResets[0] = triggerResets[1] = false;
        EvaluateStateMachine(*machine, Input(deltaTime), *output, *memory, *workspace);
    }

    // Declared first and therefore destroyed last, after the members that point into its memory.
    memory::ChainedAllocator allocator{kMemAnimation};
    StateMachineConstant* machine = nullptr;
    ValueArrayConstant* valueConstant = nullptr;
    ValueArray* values = nullptr;
    std::vector<const ClipMuscleConstant*> clips;
    float motionSetWeight = 1;
    StateRequest request;
    RecordingDispatcher dispatcher;
    bool triggerResets[2] = {};
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    std::unique_ptr<RecordingMixers> mixers;
};
} // namespace kinevra_test
