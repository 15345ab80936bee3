#pragma once

#include "Runtime/Animation/Kinevra/StateMachine/ControllerRecords.h"
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineRecords.h"

#include <cstdint>

// One frame of a layer's state machine: the current state's time, the transitions it starts, interrupts
// and ends, the selectors they pass and the jumps scripts request, written into the layer's state mixers.
namespace kinevra
{
struct ClipMuscleConstant;

// Message codes of the output record and of the clip leaves.
enum StateMachineEvent : uint32_t
{
    kStateEventEnter = 25,
    kStateEventExit = 26,
    kStateEventUpdate = 28,
    kStateEventNone = 128,
};

// Codes of the sub-state-machine notifications.
enum StateMachineNotification : uint32_t
{
    kStateMachineEnter = 32,
    kStateMachineExit = 64,
};

constexpr uint32_t kSelectorStateBase = 30000;

enum StateMixerSide : int32_t
{
    kCurrentSide = 0,
    kNextSide = 1,
};

// What a clip leaf plays, set when the state's blend weights are computed.
struct StateLeafSettings
{
    const StateConstant* state;
    float speed;
    bool mirror;
    float cycleOffset;
};

// What a clip leaf reports for the frame: times in state cycles (the leaf scales them by its clip).
struct StateLeafTime
{
    const StateConstant* state;
    const StateMachineMemory* memory;
    float normalizedTime;
    float previousNormalizedTime;
    float duration;
    float speedModifier;
    int32_t evaluationMode;
    bool writeDefaultValues;
    bool ikOnFeet;
};

// A layer's state mixers per motion set: each side (the state played or left, the state entered) holds one
// input per clip leaf and a fallback input after them. The playable graph implements the wiring.
class StateMachineMixers
{
public:
    virtual ~StateMachineMixers() = default;
    // The leaf inputs of a side, the fallback input excluded.
    virtual uint32_t GetLeafInputCount(uint32_t motionSet, int32_t side) const = 0;
    virtual float GetLeafWeight(uint32_t motionSet, int32_t side, uint32_t input) const = 0;
    virtual void SetLeafWeight(uint32_t motionSet, int32_t side, uint32_t input, float weight) = 0;
    virtual void SetFallbackInUse(uint32_t motionSet, int32_t side, bool inUse) = 0;
    virtual void SetSideWeights(uint32_t motionSet, float current, float next) = 0;
    // clipID kNoClip empties the input.
    virtual void ConnectLeaf(uint32_t motionSet, int32_t side, uint32_t input, uint32_t clipID) = 0;
    virtual void SetLeafSettings(uint32_t motionSet, int32_t side, uint32_t input,
                                 const StateLeafSettings& settings) = 0;
    virtual uint32_t GetLeafEvent(uint32_t motionSet, int32_t side, uint32_t input) const = 0;
    virtual void SetLeafEvent(uint32_t motionSet, int32_t side, uint32_t input, uint32_t event) = 0;
    virtual void SetLeafTime(uint32_t motionSet, int32_t side, uint32_t input, const StateLeafTime& time) = 0;
    // Whether the current side shows a frozen pose.
    virtual bool IsFrozen(uint32_t motionSet) const = 0;
    // Holds the current blend as a pose the transition leaves from.
    virtual void Freeze(uint32_t motionSet, bool ikOnFeet) = 0;
    // After a transition's end: the next side becomes the current one, a frozen pose goes.
    virtual void Rewire(uint32_t motionSet) = 0;
};

// Who hears the machine's callbacks; a callback may invalidate the controller, which ends the frame.
class StateMachineDispatcher
{
public:
    virtual ~StateMachineDispatcher() = default;
    virtual bool IsControllerValid() const = 0;
    virtual bool HasBehaviours() const = 0;
    // code kStateMachineEnter or kStateMachineExit, with the selector's full path.
    virtual void SendStateMachineMessage(uint32_t code, uint32_t fullPathID, int32_t layer) = 0;
};

struct StateMachineInput
{
    float m_DeltaTime = 0;
    // Indexed by a leaf's clip ID; entries may be null.
    const ClipMuscleConstant* const* m_Clips = nullptr;
    uint32_t m_ClipCount = 0;
    float m_Speed = 1.0f;
    ValueArray* m_Values = nullptr;
    // One per motion set.
    const float* m_MotionSetWeights = nullptr;
    StateRequest* m_Request = nullptr;
    int32_t m_EvaluationMode = 0;
    StateMachineDispatcher* m_Dispatcher = nullptr;
    int32_t m_LayerIndex = 0;
};

// output.m_Mixers is the machine's StateMachineMixers; workspace.m_Values names the parameters of
// input.m_Values.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace);
// The graph was just built: the current state's clips on the current side, evaluated once.
void StartStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                       StateMachineOutput& output, StateMachineMemory& memory,
                       StateMachineWorkspace& workspace);
// The first state whose full path, path or name is id; -1 for none.
int32_t FindStateByHash(const StateMachineConstant& constant, uint32_t id);
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant,
                                              const StateMachineMemory& memory);
inline bool IsAnyStateTransition(const StateMachineMemory& memory)
{
    return memory.m_TransitionSourceStateIndex == -1;
}
bool IsStateMachineAborted(const StateMachineInput& input);

// Exposed for their own tests.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant,
                       const ValueArray* values);
struct TransitionResult
{
    bool passed;
    float overshoot;
};
TransitionResult EvaluateTransition(const TransitionConstant& transition, float currentTime,
                                    float previousTime, const ValueArrayConstant* constant,
                                    const ValueArray* values);
} // namespace kinevra
