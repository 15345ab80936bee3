/*
 * Declares the stored form of a state machine as nested records, in which a count stands beside an
 * offset pointer to its array. A machine holds states, any-state transitions and selectors; these
 * hold transitions, and transitions hold conditions. Links between states are numbers rather than
 * pointers, so the order of the state and selector tables carries meaning.
 */
#pragma once

#include "Runtime/Animation/Kinevra/BlendTree/BlendTreeConstants.h"

#include <cstdint>

// The state machines a controller's layers run: states, their transitions and conditions, and the entry
// and exit selectors.
namespace kinevra
{
struct ConditionConstant
{
    static const char* GetTypeString() { return "ConditionConstant"; }
    static constexpr uint64_t kMinStreamedSize = 16;
    // EvaluateCondition knows 1 to 4, 6 and 7; any other value makes the condition false.
    uint32_t m_ConditionMode = 1;
    // Id of the parameter to test. 0 finds none, so the condition fails.
    uint32_t m_EventID = 0;
    // Compared with int and float parameters; bools and triggers ignore it.
    float m_EventThreshold = 0;
    float m_ExitTime = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TransitionConstant
{
    static const char* GetTypeString() { return "TransitionConstant"; }
    static constexpr uint64_t kMinStreamedSize = 40;
    uint32_t m_ConditionCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    // A state index, a selector index plus the selector base, or 0xFFFFFFFF for no destination.
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    // Counted in seconds with m_HasFixedDuration, otherwise in lengths of the current state: 0.25
    // on a state of 2 seconds lasts half a second.
    float m_TransitionDuration = 0;
    // Normalized time at which the destination state starts.
    float m_TransitionOffset = 0;
    // Read only with m_HasExitTime. Up to 1 it is met in each loop of the state, above 1 it is one
    // point in total normalized time.
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    // Whose transitions may interrupt this one: 1 the current state's, 2 the next state's, 3
    // current then next, 4 next then current. The any-state list is scanned before these; with 0
    // nothing is scanned.
    int32_t m_InterruptionSource = 0;
    // Lets this transition's own place in the scan order limit which others can interrupt it.
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Taken when all its conditions hold, and so also when it has none.
struct SelectorTransitionConstant
{
    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    static constexpr uint64_t kMinStreamedSize = 8;
    uint32_t m_Destination = 0;
    uint32_t m_ConditionCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SelectorStateConstant
{
    static const char* GetTypeString() { return "SelectorStateConstant"; }
    static constexpr uint64_t kMinStreamedSize = 12;
    // Order matters: the first transition whose conditions hold is taken.
    uint32_t m_TransitionCount = 0;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Read only from states stored before clips were named by index.
struct LeafInfoConstant
{
    static const char* GetTypeString() { return "LeafInfoConstant"; }
    static constexpr uint64_t kMinStreamedSize = 8;
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct StateConstant
{
    static const char* GetTypeString() { return "StateConstant"; }
    static constexpr uint64_t kMinStreamedSize = 60;
    uint32_t m_TransitionCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    uint32_t m_BlendTreeIndexCount = 0;
    // One entry per motion set: an index into m_BlendTreeConstantArray, or -1 for no tree.
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    // The float found under this id multiplies the speed, while the next two ids replace m_Mirror
    // and m_CycleOffset. An id that finds nothing changes nothing.
    uint32_t m_SpeedParamID = 0;
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    // The state's length uses the absolute value; the sign reaches only the leaf settings.
    float m_Speed = 1.0f;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct StateMachineConstant
{
    static const char* GetTypeString() { return "StateMachineConstant"; }
    static constexpr uint64_t kMinStreamedSize = 20;
    uint32_t m_StateCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_SelectorStateCount = 0;
    OffsetPtr<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The state's blend tree for a motion set; null for an index of -1 or a missing tree.
const BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, uint32_t motionSet);

// Stored states of version 2 or older name clips by identifier: each leaf takes the index of its
// identifier in the leaf-info table (last match wins); identifiers in no entry stay as they are.
void ConvertLeafClipIDs(StateConstant& state, const LeafInfoConstant* leafInfo, uint32_t leafInfoCount);

// Each 4-byte count is followed by a pointer aligned to 8, which gives 8, 24 and 40. A field
// inserted or moved ahead of these pointers stops the build.
static_assert(offsetof(StateConstant, m_TransitionConstantArray) == 8 &&
                  offsetof(StateConstant, m_BlendTreeConstantIndexArray) == 24 &&
                  offsetof(StateConstant, m_BlendTreeConstantArray) == 40,
              "StateConstant layout");
static_assert(offsetof(StateMachineConstant, m_StateConstantArray) == 8 &&
                  offsetof(StateMachineConstant, m_AnyStateTransitionConstantArray) == 24 &&
                  offsetof(StateMachineConstant, m_SelectorStateConstantArray) == 40,
              "StateMachineConstant layout");
} // namespace kinevra
