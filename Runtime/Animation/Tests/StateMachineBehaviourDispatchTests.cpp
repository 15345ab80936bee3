/*
 * Checks which behaviour scripts hear which state-machine messages, with lambdas standing in for
 * the scripting runtime. The hooks look up methods in the current test's BehaviourScripts, record
 * each call there and then run an optional body, which lets a test change things in the middle of
 * a dispatch. The first fixture calls the dispatcher directly with a fake sender; the derived one
 * goes through a controller, its playable and an Animator, where the state machines are evaluated
 * before the messages are sent. The hooks are global, so SetUp saves the previous ones and
 * TearDown puts them back before the scripts go.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/StateMachineBehaviourDispatch.h"
#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"
#include "Runtime/Animation/Tests/KinevraControllerFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// State-machine behaviours reached through scripting hooks that stand in for the scripting runtime: any
// Animator object plays the part of a behaviour script, whose methods are recorded as they are called.

namespace
{
struct BehaviourCall
{
    int32_t behaviour;
    std::string method;
    // True when the argument slot behind the layer held a pointer, which is how the longer method
    // form shows.
    bool withPlayable;
    int32_t layer;
};

// The scripted behaviour methods: name -> parameter count; a body may act on the dispatch.
struct BehaviourScripts
{
    // These counts are the short forms. A test raises a count by one to get the form with the
    // controller playable, 3 to 4 for a state method and 2 to 3 for a state-machine method, or
    // erases a name to make the method missing.
    std::map<std::string, int32_t> methods{{"OnStateEnter", 3},  {"OnStateExit", 3},
                                           {"OnStateUpdate", 3}, {"OnStateMove", 3},
                                           {"OnStateIK", 3},     {"OnStateMachineEnter", 2}};
    // Called from inside invoke, after the call has been recorded, so a body that disables
    // behaviours or swaps the controller still finds its own call in the list.
    std::function<void(int32_t behaviour, const std::string& method)> body;
    std::vector<BehaviourCall> calls;
    // The answer to the attribute question: true lets behaviours be used as they are, false makes
    // the playable clone them.
    bool shared = true;
};
// The hook lambdas capture nothing and reach the test's scripts through this pointer. It is null
// outside a test, so the hooks must not be installed then.
BehaviourScripts* s_Scripts = nullptr;
// Only its address matters, as the one class that all behaviours share.
int s_Class = 0;

AnimationScriptingHooks BehaviourHooks()
{
    AnimationScriptingHooks hooks;
    hooks.scriptClassOf = [](Component& component) -> void*
    { return ObjectCast<Animator>(&component) != nullptr ? &s_Class : nullptr; };
    hooks.scriptInstanceOf = [](Component& component) -> void* { return &component; };
    hooks.findMethod = [](void*, const char* name) -> void*
    {
        const auto found = s_Scripts->methods.find(name);
        // The address of the map's key serves as the method handle. Map nodes do not move when
        // other entries come or go, so a handle holds until its own name is erased. The const_cast
        // only makes the key fit a void pointer, and nothing writes through it.
        return found != s_Scripts->methods.end() ? const_cast<std::string*>(&found->first) : nullptr;
    };
    // Read from the map whenever it is asked, so a count changed in the middle of a test is seen
    // by the next question.
    hooks.parameterCount = [](void* method)
    { return s_Scripts->methods[*static_cast<std::string*>(method)]; };
    hooks.wrapperOf = [](Object& object) -> void* { return &object; };
    hooks.invoke = [](void* method, void* instance, void** arguments, int32_t)
    {
        const std::string& name = *static_cast<std::string*>(method);
        const int32_t id = static_cast<Object*>(instance)->GetInstanceID();
        // Searching backwards from position 0 tests for a prefix. "OnStateEnter" counts as a state
        // method, with the layer in slot 2 and the playable in slot 3; "OnStateMachineEnter" has
        // no state info, so both move down by one, to slots 1 and 2.
        const bool state = name.rfind("OnStateMachine", 0) != 0;
        // The playable's slot is read for the short form too, so the argument array must have it,
        // with null in it, even when the method takes no playable.
        s_Scripts->calls.push_back({id, name, arguments[state ? 3 : 2] != nullptr,
                                    *static_cast<int32_t*>(arguments[state ? 2 : 1])});
        if (s_Scripts->body)
            s_Scripts->body(id, name);
        return true;
    };
    hooks.hasEngineAttribute = [](void*, const char* attribute)
    { return s_Scripts->shared && std::string(attribute) == "SharedBetweenAnimatorsAttribute"; };
    return hooks;
}

// The caller owns the result and has to pass it to DestroyAndFree; Add leaves that to TearDown
// through the objects list.
Animator& NewBehaviour(bool enabled = true)
{
    Animator& behaviour = *static_cast<Animator*>(
        Object::CreateObjectOfType(Animator::GetClassTypeRecord(), 0, kMemBaseObject));
    behaviour.SetEnabled(enabled);
    return behaviour;
}

// Answers from plain fields that a test may change at any moment. The dispatcher sees a change the
// next time it asks, even in the middle of a dispatch.
class FakeSender final : public IStateMachineBehaviourSender
{
public:
    bool CanSend() const override { return canSend; }
    bool HasBehaviours() const override { return !instances.empty(); }
    const dynamic_array<int32_t>& GetBehaviourInstances() const override { return instances; }
    const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const override { return &ranges; }
    bool canSend = true;
    dynamic_array<int32_t> instances{kMemAnimation};
    StateMachineBehaviourVectorDescription ranges;
};

class BehaviourDispatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the hooks are installed, because they follow this pointer without a null
        // check.
        s_Scripts = &scripts;
        m_Saved = GetAnimationScriptingHooks();
        SetAnimationScriptingHooks(BehaviourHooks());
        dispatcher.sender = &sender;
        owner = &NewBehaviour();
        dispatcher.owner = owner;
    }
    void TearDown() override
    {
        // The hooks go back before the behaviours are destroyed and the pointer is cleared, so
        // nothing that happens during destruction can reach the scripts.
        SetAnimationScriptingHooks(m_Saved);
        for (Object* object : objects)
            Object::DestroyAndFree(object);
        Object::DestroyAndFree(owner);
        s_Scripts = nullptr;
    }
    // Behaviours listed under the key, in order, with index positions into the instance list.
    void List(uint32_t key, int32_t layer, std::vector<uint32_t> indices)
    {
        // The range must be added before its indices, since its start is the index list's current
        // size. List(0x50, 0, {0}) followed by List(0x77, 0, {0}) gives start 0 with count 1, then
        // start 1 with count 1. Indices are not checked here, so a test can list one that is out
        // of range.
        sender.ranges.m_StateMachineBehaviourRanges.push_back(
            {StateKey{key, layer},
             StateRange{static_cast<uint32_t>(sender.ranges.m_StateMachineBehaviourIndices.size()),
                        static_cast<uint32_t>(indices.size())}});
        for (uint32_t index : indices)
            sender.ranges.m_StateMachineBehaviourIndices.push_back(index);
    }
    // The order of the calls gives the positions List refers to: the first behaviour added is
    // index 0. The instance ID is returned for comparing with the recorded calls.
    int32_t Add(bool enabled = true)
    {
        Animator& behaviour = NewBehaviour(enabled);
        objects.push_back(&behaviour);
        sender.instances.push_back(behaviour.GetInstanceID());
        return behaviour.GetInstanceID();
    }
    AnimatorStateInfo StateWithPath(uint32_t path)
    {
        AnimatorStateInfo info{};
        // Word 2 is where the dispatcher finds the path that, together with the layer, forms the
        // lookup key; the other words stay zero.
        info.words[2] = static_cast<int32_t>(path);
        return info;
    }

    BehaviourScripts scripts;
    FakeSender sender;
    StateMachineBehaviourDispatcher dispatcher;
    Animator* owner = nullptr;
    std::vector<Object*> objects;

private:
    AnimationScriptingHooks m_Saved;
};

TEST_F(BehaviourDispatchTest, BehavioursChangedMidDispatchAreSeenWhenTheirTurnComes)
{
    const int32_t first = Add();
    const int32_t second = Add();
    const int32_t third = Add(false);
    List(0x50, 1, {0, 1, 2});
    scripts.body = [&](int32_t behaviour, const std::string&)
    {
        // Only the first behaviour acts, so the third one's call changes nothing.
        if (behaviour != first)
            return;
        // The enabled flag has to be read when a behaviour's turn comes. A list filtered before
        // the first call would reach the second behaviour and miss the third.
        static_cast<Behaviour*>(Object::IDToPointer(second))->SetEnabled(false);
        static_cast<Behaviour*>(Object::IDToPointer(third))->SetEnabled(true);
    };
    EXPECT_TRUE(SendStateMessage(dispatcher, StateWithPath(0x50), 1, kBehaviourStateEnter));
    ASSERT_EQ(scripts.calls.size(), 2u);
    EXPECT_EQ(scripts.calls[0].behaviour, first);
    EXPECT_EQ(scripts.calls[1].behaviour, third);
    EXPECT_EQ(scripts.calls[1].method, "OnStateEnter");
    EXPECT_EQ(scripts.calls[1].layer, 1);
    // Another layer's key, and a state without behaviours: nothing.
    EXPECT_FALSE(SendStateMessage(dispatcher, StateWithPath(0x50), 0, kBehaviourStateEnter));
    EXPECT_FALSE(SendStateMessage(dispatcher, StateWithPath(0x51), 1, kBehaviourStateEnter));
    EXPECT_EQ(scripts.calls.size(), 2u);
}

TEST_F(BehaviourDispatchTest, ASenderThatStopsAcceptingEndsTheDispatch)
{
    const int32_t first = Add();
    Add();
    List(0x50, 0, {0, 1});
    // The first call closes the sender, so the second behaviour is not reached. The result is
    // still true, because one message was delivered.
    scripts.body = [&](int32_t, const std::string&) { sender.canSend = false; };
    EXPECT_TRUE(SendStateMessage(dispatcher, StateWithPath(0x50), 0, kBehaviourStateUpdate));
    ASSERT_EQ(scripts.calls.size(), 1u);
    EXPECT_EQ(scripts.calls[0].behaviour, first);
}

TEST_F(BehaviourDispatchTest, TheLongerFormAlsoGetsTheControllerPlayable)
{
    Add();
    List(0x50, 0, {0});
    List(0x77, 0, {0});
    // Only the exit method takes the longer form, so the enter call before it shows that the
    // choice is made for each method and not once for the behaviour.
    scripts.methods["OnStateExit"] = 4;
    SendStateMessage(dispatcher, StateWithPath(0x50), 0, kBehaviourStateEnter);
    SendStateMessage(dispatcher, StateWithPath(0x50), 0, kBehaviourStateExit);
    scripts.methods["OnStateMachineEnter"] = 3;
    EXPECT_TRUE(SendStateMachineMessage(dispatcher, 0x77, 0, kBehaviourStateMachineEnter));
    ASSERT_EQ(scripts.calls.size(), 3u);
    EXPECT_FALSE(scripts.calls[0].withPlayable);
    EXPECT_TRUE(scripts.calls[1].withPlayable);
    EXPECT_TRUE(scripts.calls[2].withPlayable);
    EXPECT_EQ(scripts.calls[2].method, "OnStateMachineEnter");
}

TEST_F(BehaviourDispatchTest, IndicesPastTheListMissingMethodsAndUnknownMessagesAreSkipped)
{
    const int32_t only = Add();
    // With a single instance, index 5 points past the list. It stands first so that the last send
    // proves the dispatch goes on to index 0 after skipping it.
    List(0x50, 0, {5, 0});
    scripts.methods.erase("OnStateMove");
    LogCapture log;
    // The state has a behaviour, but findMethod returns null for the erased name, so nothing is
    // called and the result is false, without a log entry.
    EXPECT_FALSE(SendStateMessage(dispatcher, StateWithPath(0x50), 0, kBehaviourStateMove));
    EXPECT_FALSE(SendStateMessage(dispatcher, StateWithPath(0x50), 0, 0x80));
    EXPECT_TRUE(scripts.calls.empty());
    ASSERT_EQ(log.Entries().size(), 1u) << "the index past the list is skipped silently";
    // The ID is printed in hexadecimal without a prefix, so 0x80 reads 80 and not 128. The text is
    // compared letter by letter, its spelling included.
    EXPECT_EQ(log.Entries()[0].message, "Unknow Message ID: 80");
    EXPECT_EQ(log.Entries()[0].instanceID, owner->GetInstanceID());
    EXPECT_TRUE(SendStateMessage(dispatcher, StateWithPath(0x50), 0, kBehaviourStateEnter));
    ASSERT_EQ(scripts.calls.size(), 1u);
    EXPECT_EQ(scripts.calls[0].behaviour, only);
}

// A controller with two described states whose trigger moves from "Idle" to "Fire" at once, a behaviour
// on each, a controller playable bound to an Animator.
class AnimatorBehaviourMessagesTest : public BehaviourDispatchTest
{
protected:
    void SetUp() override
    {
        // Must come first: it installs the hooks and creates the owner that the steps below and
        // Bind depend on.
        BehaviourDispatchTest::SetUp();
        controller = static_cast<AnimatorController*>(
            Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
        controller->AddLayer("Base Layer");
        controller->AddParameter({"Go", kAnimatorParameterTrigger, 0.0f, 0, false});
        controller->AddState({"Idle", 1.0f});
        controller->AddState({"Fire", 0.5f});
        // States go by the order in which they were added: 0 is "Idle" and 1 is "Fire".
        controller->AddTransition({0, 1, "Go"});
        idle = Add();
        fire = Add();
        dynamic_array<StateMachineBehaviourReference> references(kMemAnimation);
        // The order must match the Add calls above, because the indices given to List below count
        // into these references as well: 0 for idle, 1 for fire.
        references.push_back({idle});
        references.push_back({fire});
        // The key is the hash of the full path, layer name and state name joined by a dot. A hash
        // of the state name alone would not find the behaviour.
        List(static_cast<uint32_t>(StringToHash("Base Layer.Fire")), 0, {1});
        List(static_cast<uint32_t>(StringToHash("Base Layer.Idle")), 0, {0});
        controller->SetBehaviours(references, sender.ranges);
        graph = PlayableGraph::Create();
        playable = graph->CreatePlayable<AnimatorControllerPlayable>();
    }
    void TearDown() override
    {
        // Undone in reverse: the graph with its playable, then the controller the playable uses,
        // then the behaviours and the owner in the base.
        PlayableGraph::Destroy(graph);
        Object::DestroyAndFree(controller);
        BehaviourDispatchTest::TearDown();
    }
    // Kept out of SetUp so that a test can first change the sharing answer or the controller's
    // behaviours; the playable's behaviour instances are there as soon as this returns.
    void Bind()
    {
        playable->SetController(controller);
        owner->BindControllerPlayables(&playable, 1);
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        // A clone has an ID of its own and would read as "other", so the cloning test looks at the
        // recorded calls directly.
        for (const BehaviourCall& call : scripts.calls)
            calls.push_back((call.behaviour == idle   ? "idle "
                             : call.behaviour == fire ? "fire "
                                                      : "other ") +
                            call.method);
        // Emptied with each reading, so the next result holds only the calls made since.
        scripts.calls.clear();
        return calls;
    }

    AnimatorController* controller = nullptr;
    PlayableGraph* graph = nullptr;
    AnimatorControllerPlayable* playable = nullptr;
    int32_t idle = 0;
    int32_t fire = 0;
};

TEST_F(AnimatorBehaviourMessagesTest, EachMaskReachesTheStatesItsMessagesNamed)
{
    EXPECT_FALSE(owner->SendStateMachineBehaviourMessages(7)) << "no controller playable yet";
    Bind();
    playable->EvaluateStateMachines(0.1f);
    struct Case
    {
        // Mask 7 covers enter, update and exit, and the evaluation decides which of them are due:
        // here just the update, after the trigger the exit and the entry. Move and IK have masks
        // of their own, 8 and 16.
        uint32_t mask;
        const char* call;
    } cases[] = {{7, "idle OnStateUpdate"}, {8, "idle OnStateMove"}, {16, "idle OnStateIK"}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(owner->SendStateMachineBehaviourMessages(c.mask));
        EXPECT_EQ(Calls(), std::vector<std::string>{c.call}) << c.mask;
    }
    // The trigger's transition ends in its frame: the state left hears its exit, the new one its entry.
    playable->SetTrigger(StringToHash("Go"));
    playable->EvaluateStateMachines(0.1f);
    EXPECT_TRUE(owner->SendStateMachineBehaviourMessages(7));
    // The exit comes before the entry, and neither state gets an update for the frame in which the
    // transition starts and ends.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"idle OnStateExit", "fire OnStateEnter"}));
    EXPECT_FALSE(owner->SendStateMachineBehaviourMessages(16 << 1)) << "no message of that bit";
}

TEST_F(AnimatorBehaviourMessagesTest, SharedBehavioursAreUsedAsTheyAreAndOthersClonedHidden)
{
    // Has to be set before Bind, as the clones are made while the controller is being bound.
    scripts.shared = false;
    Bind();
    const dynamic_array<int32_t>& instances = playable->GetBehaviourInstances();
    ASSERT_EQ(instances.size(), 2u);
    Object* clone = Object::IDToPointer(instances[0]);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(instances[0], idle);
    EXPECT_EQ(clone->GetHideFlags(), 61u);
    // The clones hear the messages, and go with the playable's behaviours.
    playable->EvaluateStateMachines(0.1f);
    owner->SendStateMachineBehaviourMessages(7);
    ASSERT_EQ(scripts.calls.size(), 1u);
    // The clone is called in place of the original, whose ID does not appear in the calls.
    EXPECT_EQ(scripts.calls[0].behaviour, instances[0]);
    // Copied because instances refers to the playable's own list, which DestroyBehaviours may
    // change.
    const int32_t cloneID = instances[0];
    playable->DestroyBehaviours();
    EXPECT_EQ(Object::IDToPointer(cloneID), nullptr);
    // Only the clone goes with the playable; the original belongs to the fixture, which destroys
    // it in TearDown.
    EXPECT_NE(Object::IDToPointer(idle), nullptr);
}

TEST_F(AnimatorBehaviourMessagesTest, AnimatorWithoutBehavioursSendsNothing)
{
    // Replaces the behaviours SetUp gave the controller. This has to happen before Bind, so that
    // the playable starts without any.
    controller->SetBehaviours(dynamic_array<StateMachineBehaviourReference>(kMemAnimation),
                              StateMachineBehaviourVectorDescription());
    Bind();
    playable->EvaluateStateMachines(0.1f);
    EXPECT_FALSE(playable->HasBehaviours());
    EXPECT_FALSE(owner->SendStateMachineBehaviourMessages(7 | 8 | 16));
    EXPECT_TRUE(scripts.calls.empty());
}
// The fixture controller's any-state transition, here on its trigger, enters a sub-state machine whose
// behaviour replaces the controller: the frame ends there, and the records the evaluation still held go
// only after it.
TEST_F(BehaviourDispatchTest, AControllerReplacedByABehaviourEndsTheFrameAndItsRecordsGoAfterIt)
{
    AnimatorController* sample = static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
    // Built with the controller's own allocator, since the controller takes the constant over
    // below and the test does not free it.
    kinevra::ControllerConstant* constant =
        kinevra_test::MakeSampleControllerConstant(sample->GetAllocator());
    kinevra::TransitionConstant& any =
        *constant->m_StateMachineArray[0]->m_AnyStateTransitionConstantArray[0];
    // Gives the any-state transition an array with one condition and sets its count. The condition
    // waits for the parameter 0xBEEF, the same ID the trigger is set with below.
    kinevra::ConditionConstant* condition = kinevra_test::NewPointerArray(
        any.m_ConditionConstantArray, any.m_ConditionCount, 1, sample->GetAllocator());
    condition->m_EventID = 0xBEEFu;
    sample->SetControllerConstant(constant, 4096);
    const int32_t behaviour = Add();
    dynamic_array<StateMachineBehaviourReference> references(kMemAnimation);
    references.push_back({behaviour});
    // Must be the key of the sub-state machine that the transition enters; under another key the
    // behaviour would not be found and the controller not replaced.
    List(0x6666u, 0, {0});
    sample->SetBehaviours(references, sender.ranges);

    AnimatorController* replacement = static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
    replacement->AddLayer("Other");
    replacement->AddState({"Only", 1.0f});

    PlayableGraph* graph = PlayableGraph::Create();
    AnimatorControllerPlayable* playable = graph->CreatePlayable<AnimatorControllerPlayable>();
    playable->SetController(sample);
    scripts.body = [&](int32_t, const std::string& method)
    {
        // Runs while EvaluateStateMachines is still at work on the old controller, so the
        // evaluation must not go on with that controller's data once the call returns.
        if (method == "OnStateMachineEnter")
            playable->SetController(replacement);
    };
    EXPECT_EQ(playable->SetTrigger(0xBEEF), kParameterSucceeded);
    playable->EvaluateStateMachines(0.1f);
    // No message is sent through an Animator here: the entry call comes from the evaluation
    // itself, and the frame makes no further call after the swap.
    ASSERT_EQ(scripts.calls.size(), 1u);
    EXPECT_EQ(scripts.calls[0].method, "OnStateMachineEnter");
    EXPECT_EQ(playable->GetController(), replacement);
    // The layer name already comes from the replacement, before it has been evaluated once.
    EXPECT_EQ(playable->GetLayerName(0), "Other");
    // The replacement plays on from its own default state.
    playable->EvaluateStateMachines(0.1f);
    AnimatorStateInfo info;
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, 0, info));
    // Word 0 holds the hash of the state's short name, without the layer in front.
    EXPECT_EQ(info.words[0], StringToHash("Only"));
    // The graph goes before both controllers. The sample is kept until here as well, although the
    // playable let go of it in the first frame.
    PlayableGraph::Destroy(graph);
    Object::DestroyAndFree(replacement);
    Object::DestroyAndFree(sample);
}
} // namespace
