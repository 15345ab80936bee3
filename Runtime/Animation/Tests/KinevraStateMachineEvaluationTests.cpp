/*
 * Runs small state machines and checks single functions, such as condition evaluation and hash
 * lookup, as well as whole frames. A frame test wires states, transitions and conditions, calls
 * Start and then Step with a time in seconds; parameter values may change between steps. Results
 * are read from the memory, the output, the mixers and the trigger flags. State times are
 * normalised, so a step of 0.2 s moves a 2-second state by 0.1. The memory carries over from one
 * step to the next, so each expectation depends on the steps before it.
 */
#include "Runtime/Animation/Tests/KinevraStateMachineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
TEST(KinevraStateMachineTransitions, ExitTimeFiresOncePerLoopBelowOneAndOnceAboveIt)
{
    struct Case
    {
        float exitTime, previous, current;
        bool passed;
        // How far the step ran past the exit point. For 0.75 in the second loop that is 1.8 - 1.75
        // = 0.05; across the boundary the point crossed is 2.75, so 2.9 - 2.75 = 0.15.
        float overshoot;
    } cases[] = {
        {0.75f, 1.7f, 1.8f, true, 0.05f}, // inside the second loop
        {0.75f, 1.8f, 2.9f, true, 0.15f}, // across a loop boundary
        {0.75f, 1.8f, 1.9f, false, 0.0f}, // already past it in this loop
        {1.5f, 1.4f, 1.6f, true, 0.1f},   {1.5f, 1.5f, 1.6f, false, 0.0f}, {1.5f, 1.2f, 1.4f, false, 0.0f},
    };
    // An exit time of 1.5 is a fixed position, not one per loop. A step that starts exactly on it,
    // 1.5 to 1.6, does not fire, so two adjoining steps cannot both fire on the same point.
    for (const Case& c : cases)
    {
        TransitionConstant transition;
        transition.m_HasExitTime = true;
        transition.m_ExitTime = c.exitTime;
        // The current time is passed before the previous one, the reverse of the order in the
        // table.
        const TransitionResult result =
            EvaluateTransition(transition, c.current, c.previous, nullptr, nullptr);
        EXPECT_EQ(result.passed, c.passed) << c.exitTime << ": " << c.previous << " -> " << c.current;
        if (c.passed)
            EXPECT_NEAR(result.overshoot, c.overshoot, 1e-5f) << c.exitTime << ": " << c.previous;
    }
    // Neither exit time nor conditions: never.
    const TransitionConstant plain;
    EXPECT_FALSE(EvaluateTransition(plain, 5, 0, nullptr, nullptr).passed);
}

TEST(KinevraStateMachineTransitions, ConditionsCompareByParameterType)
{
    TestStateMachine m({1});
    // The table rests on a count of 3, a speed of 0.5 and a flag that is true. The trigger is bool
    // 0 and is left false, which is why mode 2 passes for it.
    m.values->m_IntValues[0] = 3;
    m.values->m_FloatValues[0] = 0.5f;
    m.values->m_BoolValues[1] = true;
    struct Case
    {
        // The parameter's type limits the modes that can match: mode 6 holds for the count 3
        // against 3, but not for the speed 0.5 against 0.5. Modes 0 and 5 and the unknown ID 0x999
        // give false.
        uint32_t mode, parameter;
        float threshold;
        bool expected;
    } cases[] = {
        {6, kCountParameter, 3.0f, true},
        {3, kCountParameter, 3.0f, false},
        {7, kCountParameter, 3.0f, false},
        {4, kCountParameter, 3.5f, true},
        {1, kFlagParameter, 0, true},
        {2, kFlagParameter, 0, false},
        {2, kFireParameter, 0, true},
        {3, kSpeedParameter, 0.25f, true},
        {6, kSpeedParameter, 0.5f, false},
        {1, kSpeedParameter, 0, false},
        {0, kFlagParameter, 0, false},
        {5, kFlagParameter, 0, false},
        {1, 0x999, 0, false},
    };
    for (const Case& c : cases)
    {
        ConditionConstant condition;
        condition.m_ConditionMode = c.mode;
        condition.m_EventID = c.parameter;
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(EvaluateCondition(condition, m.valueConstant, m.values), c.expected)
            << "mode " << c.mode << " parameter " << c.parameter;
    }
}

TEST(KinevraStateMachineTransitions, TriggerIsFlaggedOnlyWhenItsTransitionFires)
{
    // Both runs have a trigger condition that passes; they differ in the destination. The
    // transition back to its own state is not taken, so its trigger must not be flagged for reset.
    for (bool toSelf : {false, true})
    {
        TestStateMachine m({1, 1});
        TransitionConstant* t = m.AddTransitions(m.State(0), 1);
        t->m_DestinationState = toSelf ? 0 : 1;
        t->m_TransitionDuration = 0.5f;
        *m.AddConditions(*t, 1) = ConditionConstant{1, kFireParameter, 0, 0};
        m.Start();
        m.values->m_BoolValues[0] = true;
        m.Step(0.1f);
        EXPECT_EQ(m.triggerResets[0], !toSelf) << toSelf;
        EXPECT_EQ(m.memory->m_InTransition, !toSelf) << toSelf;
    }
}

TEST(KinevraStateMachineTransitions, SelectorsLeadOnAndMarkTheTransitionType)
{
    for (bool entry : {true, false})
    {
        TestStateMachine m({1, 1, 1}, 1);
        SelectorStateConstant& selector = m.Selector(0);
        // This flag is the only difference between the runs. It decides both the recorded
        // transition type, 3 or 5, and whether an enter or an exit message is sent.
        selector.m_IsEntry = entry;
        selector.m_FullPathID = 0xABCD;
        SelectorTransitionConstant* choices = m.AddSelectorTransitions(selector, 2);
        choices[0].m_Destination = 1;
        *m.AddConditions(choices[0], 1) = ConditionConstant{1, kFlagParameter, 0, 0}; // false
        choices[1].m_Destination = 2;
        *m.AddConditions(choices[1], 1) = ConditionConstant{1, kFireParameter, 0, 0};
        TransitionConstant* t = m.AddTransitions(m.State(0), 1);
        // The base value stands for selector 0, so firing goes on through that selector's own
        // transitions until it arrives at a state.
        t->m_DestinationState = kSelectorStateBase;
        *m.AddConditions(*t, 1) = ConditionConstant{2, kFlagParameter, 0, 0};
        m.Start();
        m.values->m_BoolValues[0] = true;
        m.Step(0.1f);
        // The first choice needs the flag, which is false, so the second one wins through the
        // trigger. That trigger sits on the selector's transition, not on the state's, and still
        // has to be flagged.
        EXPECT_EQ(m.memory->m_NextStateIndex, 2u);
        EXPECT_EQ(m.memory->m_TransitionType, entry ? 3u : 5u);
        EXPECT_TRUE(m.triggerResets[0]) << "the selector's trigger is consumed";
        ASSERT_EQ(m.dispatcher.messages.size(), 1u);
        EXPECT_EQ(m.dispatcher.messages[0].code, entry ? kStateMachineEnter : kStateMachineExit);
        EXPECT_EQ(m.dispatcher.messages[0].fullPathID, 0xABCDu);
        EXPECT_EQ(m.dispatcher.messages[0].layer, 3);
    }
}

TEST(KinevraStateMachineTransitions, ControllerInvalidatedByASelectorMessageEndsTheFrame)
{
    TestStateMachine m({1, 1}, 1);
    m.Selector(0).m_IsEntry = true;
    m.AddSelectorTransitions(m.Selector(0), 1)->m_Destination = 1;
    TransitionConstant* t = m.AddTransitions(m.State(0), 1);
    t->m_DestinationState = kSelectorStateBase;
    *m.AddConditions(*t, 1) = ConditionConstant{2, kFlagParameter, 0, 0};
    m.Start();
    // The controller becomes invalid while the selector's message is being sent, in the middle of
    // firing. From then on nothing may be recorded, so the next state, transition index and event
    // keep their idle values of 0, -1 and none.
    m.dispatcher.invalidateOnMessage = true;
    m.Step(0.1f);
    EXPECT_EQ(m.memory->m_NextStateIndex, 0u);
    EXPECT_EQ(m.memory->m_TransitionIndex, -1) << "the firing stopped before it was recorded";
    EXPECT_EQ(m.output->m_NextEvent, kStateEventNone);
}

TEST(KinevraStateMachineTransitions, ZeroDurationCompletesInTheFrameItFires)
{
    TestStateMachine m({2, 2});
    TransitionConstant* t = m.AddTransitions(m.State(0), 1);
    // The duration is left at its default, so the transition starts and ends within one step.
    // State 1 is current when Step returns, and state 0 is kept as the state that was left.
    t->m_DestinationState = 1;
    *m.AddConditions(*t, 1) = ConditionConstant{1, kFlagParameter, 0, 0};
    m.Start();
    m.values->m_BoolValues[1] = true;
    m.Step(0.2f);
    EXPECT_TRUE(m.output->m_TransitionFinished);
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(m.memory->m_ExitStateIndex, 0u);
    // The mixer sides are re-wired one frame later, so this flag has to outlive the step.
    EXPECT_TRUE(m.memory->m_CleanAfterTransition);
}

TEST(KinevraStateMachineTransitions, InterruptionSourceNoneBlocksEveryOtherTransition)
{
    TestStateMachine m({2, 2, 2});
    TransitionConstant* t = m.AddTransitions(m.State(0), 2);
    t[0].m_DestinationState = 1;
    // 0.9 of a 2-second state is 1.8 s, so both steps of 0.2 s stay inside this transition.
    t[0].m_TransitionDuration = 0.9f;
    *m.AddConditions(t[0], 1) = ConditionConstant{1, kFlagParameter, 0, 0};
    t[1].m_DestinationState = 2;
    *m.AddConditions(t[1], 1) = ConditionConstant{1, kFireParameter, 0, 0};
    // This transition and t[1] wait for the same trigger and both lead to state 2. If either were
    // considered during t[0], the next state would change from 1 to 2.
    TransitionConstant* any = m.AddAnyStateTransitions(1);
    any->m_DestinationState = 2;
    *m.AddConditions(*any, 1) = ConditionConstant{1, kFireParameter, 0, 0};
    m.Start();
    m.values->m_BoolValues[1] = true;
    m.Step(0.2f);
    ASSERT_TRUE(m.memory->m_InTransition);
    // Raised only once t[0] is running; set earlier, it would let a rival compete in the first
    // step.
    m.values->m_BoolValues[0] = true;
    m.Step(0.2f);
    EXPECT_EQ(m.memory->m_NextStateIndex, 1u);
    EXPECT_FALSE(m.output->m_Interrupted);
    EXPECT_FALSE(m.triggerResets[0]) << "no scan, so the trigger stays set";
}

TEST(KinevraStateMachineRequests, UnknownStateLeavesTheRequestPending)
{
    TestStateMachine m({2, 2});
    m.Start();
    m.memory->m_ActiveGotoState = true;
    // No state has this ID. The request is kept, and the playing state goes on as usual: 0.2 s / 2
    // s = 0.1.
    m.request.m_StateID = 0xDEAD;
    m.Step(0.2f);
    EXPECT_TRUE(m.memory->m_ActiveGotoState);
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_NEAR(m.memory->m_CurrentStatePreviousTime, 0.1f, 1e-6f);
}

TEST(KinevraStateMachineRequests, JumpWithoutDurationEndsAtTheRequestedTime)
{
    TestStateMachine m({2, 2});
    m.Start();
    m.memory->m_ActiveGotoState = true;
    m.request.m_StateID = m.State(1).m_NameID;
    m.request.m_NormalizedTime = 0.25f;
    m.Step(0.2f);
    EXPECT_FALSE(m.memory->m_ActiveGotoState);
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u);
    // The jump lands on the requested time itself, without adding this frame's 0.1. The following
    // step does add it: 0.25 + 0.1 = 0.35.
    EXPECT_NEAR(m.memory->m_CurrentStatePreviousTime, 0.25f, 1e-6f);
    EXPECT_TRUE(m.output->m_TransitionFinished);
    EXPECT_EQ(m.output->m_NextEvent, kStateEventEnter);
    // Nothing else moves it: the state plays on from there.
    m.Step(0.2f);
    EXPECT_NEAR(m.memory->m_CurrentStatePreviousTime, 0.35f, 1e-6f);
    EXPECT_EQ(m.mixers->sides[0][0].clip, 1u) << "rewired: the jumped-to state is current";
}

// Two states of one 2-second clip each, stepped by 0.2 s: state 0 leaves at exit time 0.5 over a quarter
// of its length.
class KinevraStateMachineSequence : public testing::Test
{
protected:
    // The machine is built in the initialiser list because the body already asks it for the
    // transition that toNext points to.
    KinevraStateMachineSequence() : m({2, 2})
    {
        toNext = m.AddTransitions(m.State(0), 1);
        toNext->m_DestinationState = 1;
        toNext->m_HasExitTime = true;
        toNext->m_ExitTime = 0.5f;
        // A quarter of 2 s is 0.5 s, so each 0.2 s step moves the transition by 0.4.
        toNext->m_TransitionDuration = 0.25f;
    }
    TestStateMachine m;
    // Lets a test adjust the transition before it calls Start.
    TransitionConstant* toNext;
};

TEST_F(KinevraStateMachineSequence, TransitionRunsFromExitTimeToItsEnd)
{
    m.Start();
    EXPECT_EQ(m.mixers->sides[0][0].clip, 0u);
    for (float expected : {0.1f, 0.2f, 0.3f, 0.4f})
    {
        m.Step(0.2f);
        EXPECT_NEAR(m.memory->m_CurrentStatePreviousTime, expected, 1e-5f);
        EXPECT_FALSE(m.memory->m_InTransition);
    }
    // The fifth step lands on the exit time of 0.5 with no overshoot, so the transition opens at
    // progress 0 and the state being left still has the full weight.
    m.Step(0.2f);
    ASSERT_TRUE(m.memory->m_InTransition);
    EXPECT_EQ(m.output->m_NextEvent, kStateEventEnter);
    EXPECT_NEAR(m.memory->m_TransitionTime, 0.0f, 1e-5f);
    EXPECT_NEAR(m.memory->m_NextStatePreviousTime, 0.0f, 1e-5f);
    EXPECT_EQ(m.mixers->sides[1][0].clip, 1u);
    EXPECT_FLOAT_EQ(m.mixers->sideWeights[0], 1.0f);
    EXPECT_NEAR(m.mixers->sideWeights[1], 0.0f, 1e-5f);

    struct Frame
    {
        // The weights are 1 - progress and progress. The next state advances by its own length,
        // 0.2 s / 2 s = 0.1 per step, independently of the transition's 0.4.
        float progress, current, next, nextTime;
    } frames[] = {{0.4f, 0.6f, 0.4f, 0.1f}, {0.8f, 0.2f, 0.8f, 0.2f}};
    for (const Frame& f : frames)
    {
        m.Step(0.2f);
        EXPECT_NEAR(m.memory->m_TransitionTime, f.progress, 1e-5f);
        EXPECT_NEAR(m.mixers->sideWeights[0], f.current, 1e-5f);
        EXPECT_NEAR(m.mixers->sideWeights[1], f.next, 1e-5f);
        EXPECT_NEAR(m.memory->m_NextStatePreviousTime, f.nextTime, 1e-5f);
        EXPECT_EQ(m.output->m_CurrentEvent, kStateEventUpdate);
    }
    // Progress would reach 1.2, so the transition ends here. State 1 becomes current and keeps the
    // time it gathered on the way, 0.3.
    m.Step(0.2f);
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_TRUE(m.output->m_TransitionFinished);
    EXPECT_EQ(m.output->m_CurrentEvent, kStateEventExit);
    EXPECT_EQ(m.mixers->sides[0][0].event, kStateEventExit) << "the left state's leaf is told";
    // State 1 is still played on side 1 in this frame, with full weight, although the memory
    // already calls it current.
    EXPECT_EQ(m.mixers->sides[1][0].event, kStateEventUpdate);
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u);
    EXPECT_NEAR(m.memory->m_CurrentStatePreviousTime, 0.3f, 1e-5f);
    EXPECT_NEAR(m.mixers->sideWeights[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m.mixers->sideWeights[1], 1.0f, 1e-5f);
    EXPECT_TRUE(m.memory->m_CleanAfterTransition);
    // The next frame re-wires: state 1's clip plays on the current side.
    m.Step(0.2f);
    EXPECT_FALSE(m.memory->m_CleanAfterTransition);
    EXPECT_EQ(m.mixers->sides[0][0].clip, 1u);
    EXPECT_NEAR(m.memory->m_CurrentStatePreviousTime, 0.4f, 1e-5f);
}

TEST_F(KinevraStateMachineSequence, TransitionFromTheNextStateInterruptsAndFreezes)
{
    // With this value, a transition of the state being entered can cut the running one short.
    toNext->m_InterruptionSource = 2;
    TransitionConstant* back = m.AddTransitions(m.State(1), 1);
    back->m_DestinationState = 0;
    back->m_TransitionOffset = 0.3f;
    back->m_TransitionDuration = 0.5f;
    *m.AddConditions(*back, 1) = ConditionConstant{1, kFlagParameter, 0, 0};
    // The flag is true from the start, but the transition it opens belongs to state 1, so it has
    // no effect while state 0 plays alone. The five steps below just start toNext; the sixth is
    // the one interrupted.
    m.values->m_BoolValues[1] = true;
    m.Start();
    for (int i = 0; i < 5; ++i)
        m.Step(0.2f);
    ASSERT_TRUE(m.memory->m_InTransition);
    ASSERT_FALSE(m.output->m_Interrupted);

    m.Step(0.2f);
    EXPECT_TRUE(m.output->m_Interrupted);
    EXPECT_EQ(m.output->m_InterruptEvent, kStateEventExit);
    EXPECT_TRUE(m.mixers->frozen);
    EXPECT_TRUE(m.memory->m_InInterruptedTransition);
    // State 1 was only being entered when it was cut off; it is recorded both as the interrupted
    // state and as the source of the new transition.
    EXPECT_EQ(m.memory->m_InterruptedStateIndex, 1u);
    EXPECT_EQ(m.memory->m_NextStateIndex, 0u);
    EXPECT_EQ(m.memory->m_TransitionSourceStateIndex, 1);
    // The new target starts at the offset of 0.3 given to its transition.
    EXPECT_NEAR(m.memory->m_NextStatePreviousTime, 0.3f, 1e-5f);
    const float currentTime = m.memory->m_CurrentStatePreviousTime;
    const float progress = m.memory->m_TransitionTime;

    m.Step(0.2f);
    EXPECT_EQ(m.output->m_CurrentEvent, kStateEventUpdate);
    EXPECT_FLOAT_EQ(m.memory->m_CurrentStatePreviousTime, currentTime) << "the frozen side keeps its time";
    // Half of a 2-second state is 1 s, so a step of 0.2 s adds 0.2.
    EXPECT_NEAR(m.memory->m_TransitionTime - progress, 0.2f, 1e-5f);
    // Still one after the second step: the freeze happens at the cut and is not repeated while the
    // transition runs.
    EXPECT_EQ(m.mixers->freezes, 1);
}

TEST(KinevraStateMachineRecords, MachineWithoutStatesOnlyClearsItsAutoWeights)
{
    TestStateMachine m({});
    m.Start();
    // Set to a nonzero value so that the clearing can be seen. There is no state to evaluate, and
    // the lookup below has to return -1 even for hash 0.
    m.memory->m_MotionSetAutoWeightArray[0] = 0.5f;
    m.Step(0.1f);
    EXPECT_EQ(m.memory->m_MotionSetAutoWeightArray[0], 0.0f);
    EXPECT_EQ(FindStateByHash(*m.machine, 0), -1);
}

TEST(KinevraStateMachineRecords, FindsStatesByAnyOfTheirHashesAndTheActiveTransition)
{
    TestStateMachine m({1, 1});
    // State 1 answers to both 0x301 and 0x201, state 0 to 0x100. A hash that neither state carries
    // gives -1.
    EXPECT_EQ(FindStateByHash(*m.machine, 0x301), 1);
    EXPECT_EQ(FindStateByHash(*m.machine, 0x201), 1);
    EXPECT_EQ(FindStateByHash(*m.machine, 0x100), 0);
    EXPECT_EQ(FindStateByHash(*m.machine, 0x400), -1);
    TransitionConstant* own = m.AddTransitions(m.State(1), 2);
    TransitionConstant* any = m.AddAnyStateTransitions(1);
    StateMachineMemory memory;
    // Fresh memory has no active transition, so the lookup gives null instead of the first entry
    // of some list.
    EXPECT_EQ(GetActiveTransition(*m.machine, memory), nullptr);
    memory.m_TransitionIndex = 1;
    // The index counts within the source's own list: source 1 with index 1 is the second
    // transition of state 1. A source of -1 switches to the any-state list, where index 0 is its
    // first entry.
    memory.m_TransitionSourceStateIndex = 1;
    EXPECT_EQ(GetActiveTransition(*m.machine, memory), &own[1]);
    memory.m_TransitionIndex = 0;
    memory.m_TransitionSourceStateIndex = -1;
    EXPECT_EQ(GetActiveTransition(*m.machine, memory), any);
    EXPECT_TRUE(IsAnyStateTransition(memory));
}
} // namespace
