/*
 * Calls the managed-facing animation bindings directly as native functions and checks their effect
 * on the native objects behind them. A binding is looked up by its managed signature, given a
 * wrapper, string or handle, and then compared against the animator, playable or graph that it
 * should have changed. Failures are checked in two forms: warnings collected by a LogCapture, and
 * managed exceptions collected by RaisedBy. Animation assets and game objects are created per test
 * and destroyed by hand, while playables belong to a graph that dies with its scope. The last
 * tests turn to class identity: which managed class wraps a native object, and how a behaviour
 * class's method cache is marked.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/Mono/Scripts/ScriptMethodChecks.h"
#include "Runtime/Mono/Services/AnimationScriptingServices.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Creates the asset through its class type record rather than with new, and returns a reference to
// it. Nothing here releases the object, so the test that asks for one ends by passing it to
// DestroyImmediate.
template <typename T>
T& NewAnimationAsset(const char* name)
{
    T& object = *static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
    object.SetName(name);
    return object;
}

// A controller with one layer and a parameter of each type.
AnimatorController& NewController()
{
    AnimatorController& controller = NewAnimationAsset<AnimatorController>("Locomotion");
    controller.AddLayer("Base Layer");
    // Each parameter carries a default for each storage kind, and its type picks the one that
    // counts: float, then int, then bool. Speed therefore starts at 0.5, which a later test reads
    // back before writing to it. Steps is an int so that a float write to it can be refused.
    controller.AddParameter({"Speed", kAnimatorParameterFloat, 0.5f, 0, false});
    controller.AddParameter({"Steps", kAnimatorParameterInt, 0.0f, 3, false});
    controller.AddParameter({"Grounded", kAnimatorParameterBool, 0.0f, 0, true});
    controller.AddParameter({"Jump", kAnimatorParameterTrigger, 0.0f, 0, false});
    controller.AddParameter({"Blend", kAnimatorParameterFloat, 0.0f, 0, false});
    return controller;
}

// Hashes through the same binding that scripts use, so the IDs in these tests come from the code
// under test. A null name is passed on as a null managed string instead of being converted by
// Text.
int32_t Hash(const char* name)
{
    return BINDING("PlimoEngine.Animator::StringToHash(System.String)",
                   int32_t(*)(ScriptingStringPtr))(name != nullptr ? Text(name) : nullptr);
}

// Ties the graph to a scope, so it is destroyed even when a failed ASSERT returns from the test
// early. In a normal run that happens after the explicit DestroyImmediate calls at the end of the
// test body.
struct AnimationGraph
{
    PlayableGraph* graph = PlayableGraph::Create();
    ~AnimationGraph() { PlayableGraph::Destroy(graph); }
};
} // namespace

TEST(AnimatorBindings, StringToHashIsTheSignedCrcOfTheUtf8Bytes)
{
    struct Case
    {
        const char* text;
        int32_t hash;
    };
    // 0xCBF43926 is the standard CRC-32 check value for "123456789". Its top bit is set, so as a
    // signed int it is -873187034, hence the casts. The last entry is one accented letter written
    // as its two UTF-8 bytes, which pins the hash to those bytes and not to UTF-16 units. Null and
    // empty text both give 0.
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"a", static_cast<int32_t>(0xE8B7BE43u)},
        {"123456789", static_cast<int32_t>(0xCBF43926u)},
        {"Speed", static_cast<int32_t>(0xCEE7D1F2u)},
        {"\xC3\xA9", 0x0E048D3E},
    };
    // The failure message substitutes the word "null" because streaming a null char pointer is
    // undefined behaviour.
    for (const Case& c : cases)
        EXPECT_EQ(Hash(c.text), c.hash) << (c.text != nullptr ? c.text : "null");
}

TEST(AnimatorBindings, ParametersByHashReachTheControllerPlayablesAndFailuresAreWarnings)
{
    // The string names the managed method and the second argument gives its native function type,
    // so the two must be changed together. Instance methods take the wrapper first, which the
    // managed signature does not list: SetFloatID(Int32, Single) becomes three native parameters.
    auto setFloat = BINDING("PlimoEngine.Animator::SetFloatID(System.Int32,System.Single)",
                            void (*)(ScriptingObjectPtr, int32_t, float));
    auto getFloat =
        BINDING("PlimoEngine.Animator::GetFloatID(System.Int32)", float (*)(ScriptingObjectPtr, int32_t));
    auto setBool = BINDING("PlimoEngine.Animator::SetBoolID(System.Int32,System.Boolean)",
                           void (*)(ScriptingObjectPtr, int32_t, bool));
    auto setTrigger =
        BINDING("PlimoEngine.Animator::SetTriggerID(System.Int32)", void (*)(ScriptingObjectPtr, int32_t));
    auto setSpeed =
        BINDING("PlimoEngine.Animator::set_speed(System.Single)", void (*)(ScriptingObjectPtr, float));
    // The state info comes back by value, as a block of integer words, so a caller gets a full
    // record even when there is no state to describe.
    auto stateInfo = BINDING("PlimoEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)",
                             AnimatorStateInfo(*)(ScriptingObjectPtr, int32_t));

    GameObject& gameObject = NewGameObject("Runner");
    Animator& animator = *static_cast<Animator*>(AddComponent(gameObject, Animator::GetClassTypeRecord()));
    ScriptingObjectPtr self = Wrapper(&animator);
    // Speeds below zero are held at 0 instead of being stored or reported.
    setSpeed(self, -1.0f);
    EXPECT_EQ(animator.GetSpeed(), 0.0f) << "no playing backwards";
    // A stored NaN would compare unequal to everything, 0.0f included, so the equality check below
    // also proves that no NaN got in.
    setSpeed(self, std::nanf(""));
    EXPECT_EQ(animator.GetSpeed(), 0.0f);
    setSpeed(self, 2.0f);
    EXPECT_EQ(animator.GetSpeed(), 2.0f);

    // Fed by no output: status 64, which is not reported, and the value reads 0.
    {
        // Each capture lives in its own block, so its entries cover just the calls beside it.
        LogCapture capture;
        setFloat(self, Hash("Speed"), 1.0f);
        EXPECT_EQ(getFloat(self, Hash("Speed")), 0.0f);
        EXPECT_TRUE(capture.Entries().empty());
    }
    const AnimatorStateInfo none = stateInfo(self, 0);
    for (int32_t word : none.words)
        EXPECT_EQ(word, 0);

    AnimationGraph fixture;
    AnimatorController& controller = NewController();
    AnimatorControllerPlayable* playable = fixture.graph->CreatePlayable<AnimatorControllerPlayable>();
    playable->SetController(&controller);
    // Hands Blend over to a curve. From here a script write to it is refused, which the last entry
    // of the warning table relies on.
    playable->SetParameterControlledByCurve(Hash("Blend"), true);
    AnimationPlayableOutput* output = fixture.graph->CreateOutput<AnimationPlayableOutput>("Script");
    output->SetSourcePlayable(playable);
    // Setting the target is what links the output to the animator. The count check that follows is
    // an ASSERT because the parameter checks after it mean nothing on an animator that is not fed.
    output->SetTarget(&animator);
    ASSERT_EQ(animator.GetOutputs().size(), 1u);
    // Fed, without a controller playable: status 0, reported as nothing.
    animator.BindControllerPlayables(nullptr, 0);
    {
        LogCapture capture;
        setFloat(self, Hash("Speed"), 1.0f);
        EXPECT_TRUE(capture.Entries().empty());
    }
    // The binding takes an array and a count, so one playable is passed as the address of the
    // local pointer with a count of 1. Reading 0.5 right after it shows that the value comes from
    // the controller's default and that the earlier write of 1.0, made with no playable bound, was
    // not kept.
    animator.BindControllerPlayables(&playable, 1);
    EXPECT_EQ(getFloat(self, Hash("Speed")), 0.5f);
    setFloat(self, Hash("Speed"), 3.0f);
    EXPECT_EQ(getFloat(self, Hash("Speed")), 3.0f);
    setBool(self, Hash("Grounded"), false);
    // Starts at the opposite of the expected value, so the result must have been written by
    // GetBool and cannot be left over from the initializer. The jump variable below does the same
    // with false.
    bool grounded = true;
    EXPECT_EQ(playable->GetBool(Hash("Grounded"), &grounded), kParameterSucceeded);
    EXPECT_FALSE(grounded);
    // A trigger that has been set reads back through GetBool as true, so no separate trigger
    // getter is needed here.
    setTrigger(self, Hash("Jump"));
    bool jump = false;
    playable->GetBool(Hash("Jump"), &jump);
    EXPECT_TRUE(jump);

    struct Case
    {
        std::function<void()> call;
        std::string message;
    };
    // Covers three refusals: an unknown ID, a type mismatch and a curve-controlled parameter. The
    // ID is printed as a signed decimal, so -7 appears as "Hash -7" and Speed's hash as a negative
    // number. A float write to the int Steps is not converted but reported. The unknown-ID getter
    // must also still return 0.
    const Case cases[] = {
        {[&] { setFloat(self, 12, 1.0f); }, "Parameter 'Hash 12' does not exist."},
        {[&] { EXPECT_EQ(getFloat(self, -7), 0.0f); }, "Parameter 'Hash -7' does not exist."},
        {[&] { setFloat(self, Hash("Steps"), 1.0f); },
         ("Parameter type 'Hash " + std::to_string(Hash("Steps")) + "' does not match.")},
        {[&] { setBool(self, Hash("Speed"), true); },
         ("Parameter type 'Hash " + std::to_string(Hash("Speed")) + "' does not match.")},
        {[&] { setFloat(self, Hash("Blend"), 1.0f); },
         ("Parameter 'Hash " + std::to_string(Hash("Blend")) + "' is controlled by a curve.")},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        LogCapture capture;
        cases[i].call();
        const std::vector<LogCapture::Entry> entries = capture.Entries();
        // Stops the test unless there is exactly one entry, because the lines below index entry 0.
        // The instance ID check ties the warning to the animator, not to its game object or
        // controller.
        ASSERT_EQ(entries.size(), 1u) << i;
        EXPECT_EQ(entries[0].message, cases[i].message) << i;
        EXPECT_EQ(entries[0].mode, kLogModeWarning) << i;
        EXPECT_EQ(entries[0].instanceID, animator.GetInstanceID()) << i;
    }
    // Speed was the target of a mistyped write in the table. Still reading 3 shows that a refused
    // write leaves the old value alone.
    EXPECT_EQ(getFloat(self, Hash("Speed")), 3.0f);

    // The animator is unbound before its game object goes, while the graph and its playable still
    // exist; the fixture destroys those when the test returns.
    animator.Unbind();
    DestroyImmediate(&gameObject);
    // The wrapper outlives its native animator, and using it now raises the same exception type
    // that a null reference would. The next line checks a wrapper that was null from the start,
    // which raises with an empty message.
    EXPECT_EQ(RaisedBy([&] { setFloat(self, 1, 1.0f); }).type, "System.NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { setSpeed(nullptr, 1.0f); }).message, "");
    DestroyImmediate(&controller);
}

TEST(AnimationPlayableBindings, PlayablesAreMadeInTheGraphAndKeepTheirSettings)
{
    // Parameters marked & in the managed signature are passed as pointers. The create calls return
    // a bool and write the new handle through the last pointer, so each test handle starts as
    // {nullptr, 0} and is filled by the call.
    auto createClip =
        BINDING("PlimoEngine.Animations.AnimationClipPlayable::INTERNAL_CALL_CreateHandleInternal("
                "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.AnimationClip,"
                "PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableGraphHandle*, ScriptingObjectPtr, PlayableHandle*));
    auto getClip =
        BINDING("PlimoEngine.Animations.AnimationClipPlayable::INTERNAL_CALL_GetAnimationClipInternal("
                "PlimoEngine.Playables.PlayableHandle&)",
                ScriptingObjectPtr(*)(PlayableHandle*));
    auto getFootIK =
        BINDING("PlimoEngine.Animations.AnimationClipPlayable::INTERNAL_CALL_GetApplyFootIKInternal("
                "PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableHandle*));
    auto setFootIK =
        BINDING("PlimoEngine.Animations.AnimationClipPlayable::INTERNAL_CALL_SetApplyFootIKInternal("
                "PlimoEngine.Playables.PlayableHandle&,System.Boolean)",
                void (*)(PlayableHandle*, bool));
    auto getOffset =
        BINDING("PlimoEngine.Animations.AnimationClipPlayable::"
                "INTERNAL_CALL_GetRemoveStartOffsetInternal(PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableHandle*));
    auto setOffset =
        BINDING("PlimoEngine.Animations.AnimationClipPlayable::"
                "INTERNAL_CALL_SetRemoveStartOffsetInternal(PlimoEngine.Playables.PlayableHandle&,"
                "System.Boolean)",
                void (*)(PlayableHandle*, bool));
    auto createLayers = BINDING("PlimoEngine.Animations.AnimationLayerMixerPlayable::"
                                "INTERNAL_CALL_CreateHandleInternal(PlimoEngine.Playables.PlayableGraph&,"
                                "PlimoEngine.Playables.PlayableHandle&)",
                                bool (*)(PlayableGraphHandle*, PlayableHandle*));
    auto isAdditive = BINDING("PlimoEngine.Animations.AnimationLayerMixerPlayable::"
                              "INTERNAL_CALL_IsLayerAdditiveInternal(PlimoEngine.Playables.PlayableHandle&,"
                              "System.UInt32)",
                              bool (*)(PlayableHandle*, uint32_t));
    auto setAdditive = BINDING("PlimoEngine.Animations.AnimationLayerMixerPlayable::"
                               "INTERNAL_CALL_SetLayerAdditiveInternal(PlimoEngine.Playables.PlayableHandle&,"
                               "System.UInt32,System.Boolean)",
                               void (*)(PlayableHandle*, uint32_t, bool));
    auto setMask =
        BINDING("PlimoEngine.Animations.AnimationLayerMixerPlayable::"
                "INTERNAL_CALL_SetLayerMaskFromAvatarMaskInternal(PlimoEngine.Playables.PlayableHandle&,"
                "System.UInt32,PlimoEngine.AvatarMask)",
                void (*)(PlayableHandle*, uint32_t, ScriptingObjectPtr));
    auto createMixer =
        BINDING("PlimoEngine.Animations.AnimationMixerPlayable::INTERNAL_CALL_CreateHandleInternal("
                "PlimoEngine.Playables.PlayableGraph&,System.Int32,System.Boolean,"
                "PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableGraphHandle*, int32_t, bool, PlayableHandle*));
    auto createOffset =
        BINDING("PlimoEngine.Animations.AnimationOffsetPlayable::INTERNAL_CALL_CreateHandleInternal("
                "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.Vector3&,PlimoEngine.Quaternion&,"
                "PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableGraphHandle*, Vector3f*, Quaternionf*, PlayableHandle*));
    auto getPosition =
        BINDING("PlimoEngine.Animations.AnimationOffsetPlayable::INTERNAL_CALL_GetPositionInternal("
                "PlimoEngine.Playables.PlayableHandle&,PlimoEngine.Vector3&)",
                void (*)(PlayableHandle*, Vector3f*));
    auto setPosition =
        BINDING("PlimoEngine.Animations.AnimationOffsetPlayable::INTERNAL_CALL_SetPositionInternal("
                "PlimoEngine.Playables.PlayableHandle&,PlimoEngine.Vector3&)",
                void (*)(PlayableHandle*, Vector3f*));
    auto getRotation =
        BINDING("PlimoEngine.Animations.AnimationOffsetPlayable::INTERNAL_CALL_GetRotationInternal("
                "PlimoEngine.Playables.PlayableHandle&,PlimoEngine.Quaternion&)",
                void (*)(PlayableHandle*, Quaternionf*));
    auto setRotation =
        BINDING("PlimoEngine.Animations.AnimationOffsetPlayable::INTERNAL_CALL_SetRotationInternal("
                "PlimoEngine.Playables.PlayableHandle&,PlimoEngine.Quaternion&)",
                void (*)(PlayableHandle*, Quaternionf*));
    auto createOutput =
        BINDING("PlimoEngine.Animations.AnimationPlayableGraphExtensions::"
                "INTERNAL_CALL_InternalCreateAnimationOutput(PlimoEngine.Playables.PlayableGraph&,"
                "System.String,PlimoEngine.Playables.PlayableOutputHandle&)",
                bool (*)(PlayableGraphHandle*, ScriptingStringPtr, PlayableOutputHandle*));
    auto getTarget =
        BINDING("PlimoEngine.Animations.AnimationPlayableOutput::INTERNAL_CALL_InternalGetTarget("
                "PlimoEngine.Playables.PlayableOutputHandle&)",
                ScriptingObjectPtr(*)(PlayableOutputHandle*));
    auto setTarget =
        BINDING("PlimoEngine.Animations.AnimationPlayableOutput::INTERNAL_CALL_InternalSetTarget("
                "PlimoEngine.Playables.PlayableOutputHandle&,PlimoEngine.Animator)",
                void (*)(PlayableOutputHandle*, ScriptingObjectPtr));

    // Playables are numbered in creation order, and the test later fetches them by that number: 0
    // is the clip, 1 the one without a clip, 2 the layer mixer and 3 the mixer. Creating another
    // one in between shifts the numbers and makes the casts and checks below hit the wrong
    // playable.
    AnimationGraph fixture;
    PlayableGraphHandle graph = fixture.graph->GetHandle();
    AnimationClip& clip = NewAnimationAsset<AnimationClip>("Run");

    PlayableHandle clipHandle{nullptr, 0};
    ASSERT_TRUE(createClip(&graph, Wrapper(&clip), &clipHandle));
    EXPECT_EQ(getClip(&clipHandle), Wrapper(&clip));
    auto& clipPlayable = static_cast<AnimationClipPlayable&>(*fixture.graph->GetPlayable(0));
    EXPECT_EQ(clipPlayable.GetAssetReferenceID(), clip.GetInstanceID());
    // The playable holds its clip by instance ID and takes one counted reference on it, so a
    // single playable means a count of 1.
    EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(clip.GetInstanceID()), 1);
    EXPECT_EQ(clipPlayable.GetKind(), kPlayableKindAnimation);
    // Foot IK starts switched on while the start-offset removal starts off, so each flag is
    // flipped away from its own default to show that the setter works.
    EXPECT_TRUE(getFootIK(&clipHandle));
    setFootIK(&clipHandle, false);
    EXPECT_FALSE(getFootIK(&clipHandle));
    // A new clip playable keeps the clip's start offset.
    EXPECT_FALSE(getOffset(&clipHandle));
    setOffset(&clipHandle, true);
    EXPECT_TRUE(getOffset(&clipHandle));
    PlayableHandle noClip{nullptr, 0};
    // A null clip is accepted: creation succeeds, and the getter hands back null instead of
    // raising.
    ASSERT_TRUE(createClip(&graph, nullptr, &noClip));
    EXPECT_EQ(getClip(&noClip), nullptr);

    PlayableHandle layers{nullptr, 0};
    ASSERT_TRUE(createLayers(&graph, &layers));
    EXPECT_FALSE(isAdditive(&layers, 0));
    // Layers follow the inputs: without a second input there is no layer 1 to make additive.
    setAdditive(&layers, 1, true);
    EXPECT_FALSE(isAdditive(&layers, 1));
    fixture.graph->GetPlayable(2)->SetInputCount(2);
    setAdditive(&layers, 1, true);
    EXPECT_TRUE(isAdditive(&layers, 1));
    // With two inputs the valid layers are 0 and 1. Index 2 is the first one past the end, and
    // 0xFFFFFFFF is what a managed -1 turns into; both read as false without raising.
    EXPECT_FALSE(isAdditive(&layers, 2));
    EXPECT_FALSE(isAdditive(&layers, 0xFFFFFFFFu));
    // Layer 0 exists, so the exception can only come from the null mask.
    const Raised nullMask = RaisedBy([&] { setMask(&layers, 0, nullptr); });
    EXPECT_EQ(nullMask.type, "System.NullReferenceException");
    EXPECT_EQ(nullMask.message, "");

    PlayableHandle mixer{nullptr, 0};
    ASSERT_TRUE(createMixer(&graph, 4, true, &mixer));
    EXPECT_EQ(fixture.graph->GetPlayable(3)->GetInputCount(), 4);
    const size_t before = fixture.graph->GetPlayableCount();
    PlayableHandle negative{nullptr, 0};
    // The negative count is refused only after the playable has been made: the call raises, yet
    // the graph has grown by one and the handle is already valid. The graph still owns that
    // playable and frees it at the end.
    const Raised raised = RaisedBy([&] { createMixer(&graph, -1, true, &negative); });
    EXPECT_EQ(raised.type, "System.ArgumentException");
    EXPECT_EQ(raised.message, "Playable Input Count cannot be a negative number.");
    EXPECT_EQ(fixture.graph->GetPlayableCount(), before + 1);
    EXPECT_TRUE(negative.IsValid());

    Vector3f position(1.0f, 2.0f, 3.0f);
    // Deliberately not of unit length. (0, 0, 2, 0) has length 2 and reads back as (0, 0, 1, 0),
    // so creation must normalize it.
    Quaternionf rotation(0.0f, 0.0f, 2.0f, 0.0f);
    PlayableHandle offset{nullptr, 0};
    ASSERT_TRUE(createOffset(&graph, &position, &rotation, &offset));
    Vector3f readPosition(0.0f, 0.0f, 0.0f);
    getPosition(&offset, &readPosition);
    EXPECT_EQ(readPosition.y, 2.0f);
    Quaternionf readRotation(0.0f, 0.0f, 0.0f, 0.0f);
    getRotation(&offset, &readRotation);
    EXPECT_FLOAT_EQ(readRotation.z, 1.0f);
    Vector3f moved(-1.0f, 0.0f, 0.5f);
    setPosition(&offset, &moved);
    getPosition(&offset, &readPosition);
    EXPECT_EQ(readPosition.x, -1.0f);
    // The length is 5, since 9 + 16 = 25, so the rotation set here reads back as y = 3/5 and w =
    // 4/5. The float comparison allows for rounding in that division.
    Quaternionf turned(0.0f, 3.0f, 0.0f, 4.0f);
    setRotation(&offset, &turned);
    getRotation(&offset, &readRotation);
    EXPECT_FLOAT_EQ(readRotation.y, 0.6f);
    EXPECT_FLOAT_EQ(readRotation.w, 0.8f);
    // Built outside the graph to see the bare constructor's values: identity rotation and zero
    // position.
    AnimationOffsetPlayable fresh;
    EXPECT_EQ(fresh.GetRotation().w, 1.0f);
    EXPECT_EQ(fresh.GetPosition().x, 0.0f);

    PlayableOutputHandle output{nullptr, 0};
    ASSERT_TRUE(createOutput(&graph, Text("Pose"), &output));
    EXPECT_EQ(getTarget(&output), nullptr);
    GameObject& gameObject = NewGameObject("Target");
    Animator& animator = *static_cast<Animator*>(AddComponent(gameObject, Animator::GetClassTypeRecord()));
    setTarget(&output, Wrapper(&animator));
    EXPECT_EQ(getTarget(&output), Wrapper(&animator));
    // Null is a valid target and clears the link. It also means that the output no longer refers
    // to the animator when its game object is destroyed below.
    setTarget(&output, nullptr);
    EXPECT_EQ(getTarget(&output), nullptr);

    // Every call checks its handle first.
    PlayableHandle defaultHandle{nullptr, 0};
    // The exception type depends on the handle: an empty playable handle raises ArgumentException,
    // while empty graph and output handles raise InvalidOperationException. The null target in the
    // last call is legal by itself, as shown above, so that exception comes from the output
    // handle.
    EXPECT_EQ(RaisedBy([&] { getFootIK(&defaultHandle); }).type, "System.ArgumentException");
    PlayableGraphHandle defaultGraph{nullptr, 0};
    EXPECT_EQ(RaisedBy([&] { createLayers(&defaultGraph, &layers); }).type,
              "System.InvalidOperationException");
    PlayableOutputHandle defaultOutput{nullptr, 0};
    EXPECT_EQ(RaisedBy([&] { setTarget(&defaultOutput, nullptr); }).type, "System.InvalidOperationException");
    DestroyImmediate(&gameObject);
    DestroyImmediate(&clip);
}

TEST(AnimatorBindings, AnimationObjectsAreWrappedByTheirOwnClasses)
{
    GameObject& gameObject = NewGameObject("Wrapped");
    Animator& animator = *static_cast<Animator*>(AddComponent(gameObject, Animator::GetClassTypeRecord()));
    AnimationClip& clip = NewAnimationAsset<AnimationClip>("Wrapped");
    AnimatorController& controller = NewAnimationAsset<AnimatorController>("Wrapped");
    // Compares the class of the managed wrapper with the class that the library registers, so a
    // wrapper made as some base class would fail even though it still pointed at the right object.
    EXPECT_EQ(ScriptingObjectGetClass(Wrapper(&animator)), brenic::ClassOf<PlimoEngine::Animator>());
    EXPECT_EQ(ScriptingObjectGetClass(Wrapper(&clip)), brenic::ClassOf<PlimoEngine::AnimationClip>());
    // The controller asset's nearest managed class.
    EXPECT_EQ(ScriptingObjectGetClass(Wrapper(&controller)),
              brenic::ClassOf<PlimoEngine::RuntimeAnimatorController>());
    DestroyImmediate(&gameObject);
    DestroyImmediate(&clip);
    DestroyImmediate(&controller);
}

namespace
{
// The seven behaviour messages have their cache entries, and a cache of a state-machine behaviour class
// is marked as one: the engine's base class declares the short forms of the state messages.
TEST(AnimatorScriptMessages, StateMachineBehaviourCachesFindTheirMessagesAndAreMarked)
{
    Scripting::InstallAnimatorScriptMessages();
    EXPECT_STREQ(GetScriptMessageSlot(kAnimatorStateEnter).name, "OnStateEnter");
    // Pins the order of the message constants as well as their names: the IK message sits four
    // places after the first. The loop below depends on that run being unbroken when it walks from
    // the first to the last inclusive.
    EXPECT_STREQ(GetScriptMessageSlot(kAnimatorStateEnter + 4).name, "OnStateIK");
    EXPECT_STREQ(GetScriptMessageSlot(kAnimatorStateMachineExit).name, "OnStateMachineExit");
    ScriptingClassPtr behaviour = Scripting::FindEngineClass("StateMachineBehaviour");
    ASSERT_NE(behaviour, nullptr);
    LogCapture log;
    // The caller owns a reference to the returned cache and gives it back with Release, here and
    // for the second cache.
    MonoScriptCache* cache = BuildScriptMethodCache(behaviour, nullptr, 0);
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->isStateMachineBehaviour);
    EXPECT_FALSE(cache->sharedBetweenAnimators);
    for (int entry = kAnimatorStateEnter; entry <= kAnimatorStateMachineExit; ++entry)
        EXPECT_TRUE(cache->methods[entry]) << entry;
    // The streamed text is evaluated only when the check fails, which is when an entry exists, so
    // indexing entry 0 is valid there.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].message;
    cache->Release();

    // The counter-case: an ordinary behaviour class must not be marked, or the flag would say
    // nothing.
    MonoScriptCache* other = BuildScriptMethodCache(Scripting::FindEngineClass("MonoBehaviour"), nullptr, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isStateMachineBehaviour);
    other->Release();
}
} // namespace
