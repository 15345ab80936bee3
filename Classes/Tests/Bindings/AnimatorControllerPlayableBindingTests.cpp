/*
 * Checks the script-facing calls of AnimatorControllerPlayable by looking up each binding by its
 * full managed signature and calling it through a typed function pointer. A fixture builds a
 * graph, a controller with one layer and five parameters but no states, and two playables: one
 * holding the controller and one created without any. The tests write through one binding and read
 * back through another, then compare the captured log entries with the expected warnings. The
 * first test covers parameters and their failure reports; the second covers layers, state
 * requests, clip queries and parameter records. Expected values such as counts, indices and
 * defaults come from the controller that the fixture builds.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Animation/AnimatorControllerParameter.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Glues the method name and the extra arguments into one signature by joining adjacent string
// literals, so both must be literals, not variables. Arguments starts with its own comma, or is ""
// when the handle is the sole parameter: "INTERNAL_CALL_GetFloatID" with ",System.Int32" ends in
// "(PlimoEngine.Playables.PlayableHandle&,System.Int32)".
#define CONTROLLER_CALL(Method, Arguments, ...)                                                              \
    BINDING("PlimoEngine.Animations.AnimatorControllerPlayable::" Method                                     \
            "(PlimoEngine.Playables.PlayableHandle&" Arguments ")",                                          \
            __VA_ARGS__)

// Builds the controller the assertions are written against. The order of AddParameter calls
// matters: the second test expects Steps at index 1 and Grounded at index 2 of the parameter
// array, and five records in total. The caller takes over the object and has to destroy it, as
// ControllerGraphFixture does.
AnimatorController& NewControllerAsset()
{
    AnimatorController& controller = *static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
    controller.SetName("Locomotion");
    // The sole layer, so 0 is the one valid layer index. No states are added to it, which is what
    // makes state lookups fail and clip lists come back empty later.
    controller.AddLayer("Base Layer");
    // Each record carries a float, an int and a bool default side by side, and the type decides
    // which one counts: 0.5f for Speed, 3 for Steps, true for Grounded.
    controller.AddParameter({"Speed", kAnimatorParameterFloat, 0.5f, 0, false});
    controller.AddParameter({"Steps", kAnimatorParameterInt, 0.0f, 3, false});
    controller.AddParameter({"Grounded", kAnimatorParameterBool, 0.0f, 0, true});
    controller.AddParameter({"Jump", kAnimatorParameterTrigger, 0.0f, 0, false});
    controller.AddParameter({"Blend", kAnimatorParameterFloat, 0.0f, 0, false});
    return controller;
}

// Owns a graph and a controller for the length of one test. The member initialisers run before the
// constructor body, so graph and controller exist by the time the playables are created from them.
struct ControllerGraphFixture
{
    PlayableGraph* graph = PlayableGraph::Create();
    AnimatorController& controller = NewControllerAsset();
    PlayableHandle handle{nullptr, 0};
    // Filled in by the constructor with a real playable that has no controller. It differs from a
    // {nullptr, 0} handle: calls on it reach the playable and get fallback values or a warning,
    // while a null handle raises an exception.
    PlayableHandle uninitialised{nullptr, 0};

    ControllerGraphFixture()
    {
        // Spelled out in full because the first parameter is a graph, not a playable handle, so
        // CONTROLLER_CALL cannot form this signature.
        auto create =
            BINDING("PlimoEngine.Animations.AnimatorControllerPlayable::INTERNAL_CALL_CreateHandleInternal("
                    "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.RuntimeAnimatorController,"
                    "PlimoEngine.Playables.PlayableHandle&)",
                    bool (*)(PlayableGraphHandle*, ScriptingObjectPtr, PlayableHandle*));
        // The binding takes the graph handle by address, so it needs a named local to point at.
        PlayableGraphHandle graphHandle = graph->GetHandle();
        EXPECT_TRUE(create(&graphHandle, Wrapper(&controller), &handle));
        // A null controller is accepted: creation still reports success and yields a playable that
        // is merely uninitialised.
        EXPECT_TRUE(create(&graphHandle, nullptr, &uninitialised));
    }
    // The graph goes first, taking the playables down while the controller they were created from
    // still exists. Reversing the two lines would leave a live playable whose controller is gone.
    ~ControllerGraphFixture()
    {
        PlayableGraph::Destroy(graph);
        DestroyImmediate(&controller);
    }
    // Reaches the native object behind the handle for setup that the tests do not do through a
    // binding. The cast is unchecked and handle.node is dereferenced directly, so it relies on the
    // first create call having succeeded.
    AnimatorControllerPlayable& Playable()
    {
        return *static_cast<AnimatorControllerPlayable*>(handle.node->target);
    }
};

// Goes through the StringToHash binding rather than a native hash function, so the ids in these
// tests are the ones a script would obtain for the same name.
int32_t ControllerHash(const char* name)
{
    return BINDING("PlimoEngine.Animations.AnimatorControllerPlayable::StringToHash(System.String)",
                   int32_t(*)(ScriptingStringPtr))(Text(name));
}
} // namespace

TEST(AnimatorControllerPlayableBindings, ParametersByNameAndHash)
{
    // The signature text and the function pointer type describe the same call twice and must be
    // changed together. A System.String travels as ScriptingStringPtr, System.Single as float, and
    // the handle reference as a pointer.
    auto setFloatString = CONTROLLER_CALL("INTERNAL_CALL_SetFloatString", ",System.String,System.Single",
                                          void (*)(PlayableHandle*, ScriptingStringPtr, float));
    auto getFloatString = CONTROLLER_CALL("INTERNAL_CALL_GetFloatString", ",System.String",
                                          float (*)(PlayableHandle*, ScriptingStringPtr));
    auto setFloatID = CONTROLLER_CALL("INTERNAL_CALL_SetFloatID", ",System.Int32,System.Single",
                                      void (*)(PlayableHandle*, int32_t, float));
    auto getFloatID =
        CONTROLLER_CALL("INTERNAL_CALL_GetFloatID", ",System.Int32", float (*)(PlayableHandle*, int32_t));
    auto setIntString = CONTROLLER_CALL("INTERNAL_CALL_SetIntegerString", ",System.String,System.Int32",
                                        void (*)(PlayableHandle*, ScriptingStringPtr, int32_t));
    auto getIntID =
        CONTROLLER_CALL("INTERNAL_CALL_GetIntegerID", ",System.Int32", int32_t(*)(PlayableHandle*, int32_t));
    auto setIntID = CONTROLLER_CALL("INTERNAL_CALL_SetIntegerID", ",System.Int32,System.Int32",
                                    void (*)(PlayableHandle*, int32_t, int32_t));
    auto getIntString = CONTROLLER_CALL("INTERNAL_CALL_GetIntegerString", ",System.String",
                                        int32_t(*)(PlayableHandle*, ScriptingStringPtr));
    auto setBoolString = CONTROLLER_CALL("INTERNAL_CALL_SetBoolString", ",System.String,System.Boolean",
                                         void (*)(PlayableHandle*, ScriptingStringPtr, bool));
    auto setBoolID = CONTROLLER_CALL("INTERNAL_CALL_SetBoolID", ",System.Int32,System.Boolean",
                                     void (*)(PlayableHandle*, int32_t, bool));
    auto getBoolString = CONTROLLER_CALL("INTERNAL_CALL_GetBoolString", ",System.String",
                                         bool (*)(PlayableHandle*, ScriptingStringPtr));
    auto getBoolID =
        CONTROLLER_CALL("INTERNAL_CALL_GetBoolID", ",System.Int32", bool (*)(PlayableHandle*, int32_t));
    auto setTriggerString = CONTROLLER_CALL("INTERNAL_CALL_SetTriggerString", ",System.String",
                                            void (*)(PlayableHandle*, ScriptingStringPtr));
    auto setTriggerID =
        CONTROLLER_CALL("INTERNAL_CALL_SetTriggerID", ",System.Int32", void (*)(PlayableHandle*, int32_t));
    auto resetTriggerString = CONTROLLER_CALL("INTERNAL_CALL_ResetTriggerString", ",System.String",
                                              void (*)(PlayableHandle*, ScriptingStringPtr));
    auto resetTriggerID =
        CONTROLLER_CALL("INTERNAL_CALL_ResetTriggerID", ",System.Int32", void (*)(PlayableHandle*, int32_t));
    auto curveString = CONTROLLER_CALL("INTERNAL_CALL_IsParameterControlledByCurveString", ",System.String",
                                       bool (*)(PlayableHandle*, ScriptingStringPtr));
    auto curveID = CONTROLLER_CALL("INTERNAL_CALL_IsParameterControlledByCurveID", ",System.Int32",
                                   bool (*)(PlayableHandle*, int32_t));

    ControllerGraphFixture fixture;
    PlayableHandle* h = &fixture.handle;
    // Set natively before any binding call. From here on Blend can be queried but refuses writes,
    // which the curve queries and one of the failure cases depend on.
    fixture.Playable().SetParameterControlledByCurve(ControllerHash("Blend"), true);
    // Kept for the failure loop, where a warning is expected to carry the controller's instance id
    // rather than one of the playable.
    const int32_t controllerID = fixture.controller.GetInstanceID();

    // Values that go through.
    {
        // Covers the whole block, so the check at its end proves that none of these calls logged
        // anything. The scope closes before the failure cases open captures of their own.
        LogCapture capture;
        // Read before any write, so 0.5 is the default taken from the asset. After that, values
        // written by name are read by hash and the other way round, showing that both routes reach
        // the same storage.
        EXPECT_EQ(getFloatString(h, Text("Speed")), 0.5f);
        setFloatString(h, Text("Speed"), 2.0f);
        EXPECT_EQ(getFloatID(h, ControllerHash("Speed")), 2.0f);
        setFloatID(h, ControllerHash("Speed"), 4.0f);
        EXPECT_EQ(getFloatString(h, Text("Speed")), 4.0f);
        // Still the asset default of 3, since no call has touched Steps yet.
        EXPECT_EQ(getIntID(h, ControllerHash("Steps")), 3);
        setIntString(h, Text("Steps"), 7);
        EXPECT_EQ(getIntString(h, Text("Steps")), 7);
        setIntID(h, ControllerHash("Steps"), -2);
        EXPECT_EQ(getIntID(h, ControllerHash("Steps")), -2);
        EXPECT_TRUE(getBoolString(h, Text("Grounded")));
        setBoolString(h, Text("Grounded"), false);
        EXPECT_FALSE(getBoolID(h, ControllerHash("Grounded")));
        setBoolID(h, ControllerHash("Grounded"), true);
        EXPECT_TRUE(getBoolString(h, Text("Grounded")));
        setTriggerString(h, Text("Jump"));
        // A trigger has no getter among these bindings, so its state is read through the bool
        // getters.
        EXPECT_TRUE(getBoolID(h, ControllerHash("Jump")));
        resetTriggerID(h, ControllerHash("Jump"));
        EXPECT_FALSE(getBoolString(h, Text("Jump")));
        setTriggerID(h, ControllerHash("Jump"));
        resetTriggerString(h, Text("Jump"));
        EXPECT_FALSE(getBoolID(h, ControllerHash("Jump")));
        // Bools and triggers share their values: each takes the other's setters.
        setBoolString(h, Text("Grounded"), false);
        // Grounded was set to false just above, so the true read next can only come from the
        // trigger setter.
        setTriggerString(h, Text("Grounded"));
        EXPECT_TRUE(getBoolString(h, Text("Grounded")));
        setBoolID(h, ControllerHash("Jump"), true);
        EXPECT_TRUE(getBoolString(h, Text("Jump")));
        resetTriggerString(h, Text("Jump"));
        // A curve-driven parameter reads and answers true without a report.
        EXPECT_TRUE(curveID(h, ControllerHash("Blend")));
        EXPECT_TRUE(curveString(h, Text("Blend")));
        EXPECT_FALSE(curveString(h, Text("Speed")));
        EXPECT_TRUE(capture.Entries().empty());
    }

    // A parameter addressed by hash is reported as "Hash " plus the number, even when that hash
    // belongs to an existing name. Hence a type mismatch through SetBoolID names the hash, while
    // the same kind of mismatch through a string names 'Speed'.
    const std::string speedHash = "Hash " + std::to_string(ControllerHash("Speed"));
    struct Case
    {
        std::function<void()> call;
        std::string message;
    };
    // Each entry pairs one call with the single warning it must log. Getters also check their
    // fallback inside the lambda: 0 or false. The uninitialised playable has to stay last, because
    // the loop picks the expected instance id by position.
    const Case failures[] = {
        {[&] { setFloatString(h, Text("Missing"), 1.0f); }, "Parameter 'Missing' does not exist."},
        {[&] { EXPECT_EQ(getFloatID(h, 12), 0.0f); }, "Parameter 'Hash 12' does not exist."},
        {[&] { EXPECT_EQ(getIntString(h, Text("Speed")), 0); }, "Parameter type 'Speed' does not match."},
        {[&] { setBoolID(h, ControllerHash("Speed"), true); },
         "Parameter type '" + speedHash + "' does not match."},
        {[&] { setFloatString(h, Text("Blend"), 1.0f); }, "Parameter 'Blend' is controlled by a curve."},
        {[&] { EXPECT_FALSE(curveString(h, Text("Nothing"))); }, "Parameter 'Nothing' does not exist."},
        {[&] { setFloatID(h, 5, 1.0f); }, "Parameter 'Hash 5' does not exist."},
        {[&] { setFloatString(&fixture.uninitialised, Text("Speed"), 1.0f); },
         "Animator has not been initialized."},
    };
    for (size_t i = 0; i < std::size(failures); ++i)
    {
        // A fresh capture per case keeps earlier warnings out of the count.
        LogCapture capture;
        failures[i].call();
        const auto entries = capture.Entries();
        // Stops the test instead of carrying on, as entries[0] is read right after and would not
        // exist if nothing had been logged.
        ASSERT_EQ(entries.size(), 1u) << i;
        EXPECT_EQ(entries[0].message, failures[i].message) << i;
        EXPECT_EQ(entries[0].mode, kLogModeWarning) << i;
        // The last case's playable has no controller to name.
        const int32_t expectedID = i + 1 < std::size(failures) ? controllerID : 0;
        EXPECT_EQ(entries[0].instanceID, expectedID) << i;
    }
    // Speed still holds the 4.0 written in the first block, so the rejected bool write and the
    // write to the uninitialised playable left it alone.
    EXPECT_EQ(getFloatID(h, ControllerHash("Speed")), 4.0f);

    // The handle check comes before anything else.
    PlayableHandle defaultHandle{nullptr, 0};
    LogCapture capture;
    // The id 1 in the last call would otherwise be a question of whether the parameter exists.
    // Getting an ArgumentException and an empty log shows that the handle is judged before the
    // parameter is looked up.
    for (const std::function<void()>& call :
         std::vector<std::function<void()>>{[&]
                                            { setFloatID(&defaultHandle, ControllerHash("Speed"), 1.0f); },
                                            [&] { setFloatString(&defaultHandle, Text("Speed"), 1.0f); },
                                            [&] { curveID(&defaultHandle, 1); }})
        EXPECT_EQ(RaisedBy(call).type, "System.ArgumentException");
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(AnimatorControllerPlayableBindings, LayersStatesClipsAndParameterRecords)
{
    // An empty argument string leaves the handle as the sole parameter in the signature.
    auto layerCount = CONTROLLER_CALL("INTERNAL_CALL_GetLayerCountInternal", "", int32_t(*)(PlayableHandle*));
    auto layerName = CONTROLLER_CALL("INTERNAL_CALL_GetLayerNameInternal", ",System.Int32",
                                     ScriptingStringPtr(*)(PlayableHandle*, int32_t));
    auto layerIndex = CONTROLLER_CALL("INTERNAL_CALL_GetLayerIndexInternal", ",System.String",
                                      int32_t(*)(PlayableHandle*, ScriptingStringPtr));
    auto getWeight = CONTROLLER_CALL("INTERNAL_CALL_GetLayerWeightInternal", ",System.Int32",
                                     float (*)(PlayableHandle*, int32_t));
    auto setWeight = CONTROLLER_CALL("INTERNAL_CALL_SetLayerWeightInternal", ",System.Int32,System.Single",
                                     void (*)(PlayableHandle*, int32_t, float));
    auto controllerOf = CONTROLLER_CALL("INTERNAL_CALL_GetAnimatorControllerInternal", "",
                                        ScriptingObjectPtr(*)(PlayableHandle*));
    auto currentState = CONTROLLER_CALL("INTERNAL_CALL_GetCurrentAnimatorStateInfoInternal", ",System.Int32",
                                        AnimatorStateInfo(*)(PlayableHandle*, int32_t));
    auto transition = CONTROLLER_CALL("INTERNAL_CALL_GetAnimatorTransitionInfoInternal", ",System.Int32",
                                      AnimatorTransitionInfo(*)(PlayableHandle*, int32_t));
    auto currentClips = CONTROLLER_CALL("INTERNAL_CALL_GetCurrentAnimatorClipInfoInternal", ",System.Int32",
                                        ScriptingArrayPtr(*)(PlayableHandle*, int32_t));
    // The list is declared as System.Object in the signature, so it is passed as a plain object
    // pointer and its element type is not checked by the compiler at this call.
    auto clipsIntoList = CONTROLLER_CALL("INTERNAL_CALL_GetAnimatorClipInfoInternal",
                                         ",System.Int32,System.Boolean,System.Object",
                                         void (*)(PlayableHandle*, int32_t, bool, ScriptingObjectPtr));
    auto clipCount =
        CONTROLLER_CALL("INTERNAL_CALL_GetAnimatorClipInfoCountInternal", ",System.Int32,System.Boolean",
                        int32_t(*)(PlayableHandle*, int32_t, bool));
    auto resolve = CONTROLLER_CALL("INTERNAL_CALL_ResolveHashInternal", ",System.Int32",
                                   ScriptingStringPtr(*)(PlayableHandle*, int32_t));
    auto inTransition = CONTROLLER_CALL("INTERNAL_CALL_IsInTransitionInternal", ",System.Int32",
                                        bool (*)(PlayableHandle*, int32_t));
    auto hasState = CONTROLLER_CALL("INTERNAL_CALL_HasStateInternal", ",System.Int32,System.Int32",
                                    bool (*)(PlayableHandle*, int32_t, int32_t));
    auto play = CONTROLLER_CALL("INTERNAL_CALL_PlayInternal", ",System.Int32,System.Int32,System.Single",
                                void (*)(PlayableHandle*, int32_t, int32_t, float));
    auto playFixed =
        CONTROLLER_CALL("INTERNAL_CALL_PlayInFixedTimeInternal", ",System.Int32,System.Int32,System.Single",
                        void (*)(PlayableHandle*, int32_t, int32_t, float));
    auto crossFade = CONTROLLER_CALL("INTERNAL_CALL_CrossFadeInternal",
                                     ",System.Int32,System.Single,System.Int32,System.Single",
                                     void (*)(PlayableHandle*, int32_t, float, int32_t, float));
    auto crossFadeFixed = CONTROLLER_CALL("INTERNAL_CALL_CrossFadeInFixedTimeInternal",
                                          ",System.Int32,System.Single,System.Int32,System.Single",
                                          void (*)(PlayableHandle*, int32_t, float, int32_t, float));
    auto nextState = CONTROLLER_CALL("INTERNAL_CALL_GetNextAnimatorStateInfoInternal", ",System.Int32",
                                     AnimatorStateInfo(*)(PlayableHandle*, int32_t));
    auto nextClipsOf = CONTROLLER_CALL("INTERNAL_CALL_GetNextAnimatorClipInfoInternal", ",System.Int32",
                                       ScriptingArrayPtr(*)(PlayableHandle*, int32_t));
    auto parameterCount =
        CONTROLLER_CALL("INTERNAL_CALL_GetParameterCountInternal", "", int32_t(*)(PlayableHandle*));
    auto parameters = CONTROLLER_CALL("INTERNAL_CALL_GetParametersArrayInternal", "",
                                      ScriptingArrayPtr(*)(PlayableHandle*));

    ControllerGraphFixture fixture;
    PlayableHandle* h = &fixture.handle;
    PlayableHandle* none = &fixture.uninitialised;
    // Compares object identity: the binding must hand back the same managed wrapper that belongs
    // to the asset, not a second one.
    EXPECT_EQ(controllerOf(h), Wrapper(&fixture.controller));
    EXPECT_EQ(controllerOf(none), nullptr);
    EXPECT_EQ(layerCount(h), 1);
    EXPECT_EQ(layerCount(none), 0);
    EXPECT_EQ(layerIndex(h, Text("Base Layer")), 0);
    // An unknown layer name and an uninitialised playable both answer -1, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(layerIndex(h, Text("Upper")), -1);
    EXPECT_EQ(layerIndex(none, Text("Base Layer")), -1);
    EXPECT_EQ(Utf8(resolve(h, ControllerHash("Speed"))), "Speed");
    EXPECT_EQ(Utf8(resolve(none, ControllerHash("Speed"))), "");
    {
        LogCapture capture;
        EXPECT_EQ(Utf8(layerName(h, 0)), "Base Layer");
        // Full weight before any write; the change to 0.25 afterwards shows that layer 0 accepts a
        // new weight.
        EXPECT_EQ(getWeight(h, 0), 1.0f);
        setWeight(h, 0, 0.25f);
        EXPECT_EQ(getWeight(h, 0), 0.25f);
        // Not initialised: silent, layer 0 weighs 1.
        EXPECT_EQ(getWeight(none, 0), 1.0f);
        // Index 3 is out of range here too, yet yields 0 without the invalid layer warning that an
        // initialised playable logs for the same kind of request.
        EXPECT_EQ(getWeight(none, 3), 0.0f);
        EXPECT_TRUE(capture.Entries().empty());
    }
    // Repeats the index used inside the call, because the expected message is built from it; the
    // two must be kept equal.
    struct LayerCase
    {
        std::function<void()> call;
        int32_t layer;
    };
    // One layer makes 0 the valid index, so 1 and -1 test the nearest values on either side.
    // HasState takes the layer before the state hash: in (9, 1) the layer is 9, and one warning
    // about it is all that is logged, with nothing about the state.
    const LayerCase invalid[] = {
        {[&] { EXPECT_EQ(getWeight(h, 5), 0.0f); }, 5},
        {[&] { EXPECT_EQ(Utf8(layerName(h, -1)), ""); }, -1},
        {[&] { setWeight(h, 1, 0.5f); }, 1},
        {[&] { EXPECT_FALSE(inTransition(h, 2)); }, 2},
        {[&] { EXPECT_FALSE(hasState(h, 9, 1)); }, 9},
        {[&] { EXPECT_EQ(clipCount(h, 4, true), 0); }, 4},
    };
    for (const LayerCase& c : invalid)
    {
        LogCapture capture;
        c.call();
        ASSERT_EQ(capture.Entries().size(), 1u) << c.layer;
        EXPECT_EQ(capture.Entries()[0].message, "Invalid Layer Index '" + std::to_string(c.layer) + "'");
    }
    // A controller without states: every request that searches the layers for its state is reported and
    // dropped; an uninitialised one is silent.
    const std::function<void(PlayableHandle*)> stateRequests[] = {
        [&](PlayableHandle* p) { play(p, ControllerHash("Run"), -1, 0.0f); },
        [&](PlayableHandle* p) { playFixed(p, ControllerHash("Run"), -1, 0.5f); },
        [&](PlayableHandle* p) { crossFade(p, ControllerHash("Run"), 0.25f, -1, 0.0f); },
        [&](PlayableHandle* p) { crossFadeFixed(p, ControllerHash("Run"), 0.25f, -1, 0.5f); },
    };
    // The -1 in each request is the layer argument and asks for a search across layers. Its place
    // differs: it follows the hash in the play calls, but comes after the fade value in the
    // cross-fade calls.
    for (const std::function<void(PlayableHandle*)>& request : stateRequests)
    {
        LogCapture capture;
        request(h);
        // Runs under the same capture as the request before it. The total of two must therefore
        // come from the initialised playable alone, which proves this call silent.
        request(none);
        // The search's failure, then the layer it leaves at -1.
        ASSERT_EQ(capture.Entries().size(), 2u);
        // These two lookups do not fix the order in which the warnings were logged, only that both
        // are present.
        EXPECT_TRUE(capture.Contains("Animator.GotoState: State could not be found", kLogModeWarning));
        EXPECT_TRUE(capture.Contains("Invalid Layer Index '-1'", kLogModeWarning));
    }
    {
        // Valid layers with no state to be in: nothing to report.
        LogCapture capture;
        // Layer first, then hash, the reverse of the play calls above. A missing state is an
        // ordinary false answer here, unlike in a request to play it, which warns.
        EXPECT_FALSE(hasState(h, 0, ControllerHash("Run")));
        EXPECT_FALSE(inTransition(h, 0));
        EXPECT_EQ(clipCount(h, 0, true), 0);
        EXPECT_EQ(clipCount(h, 0, false), 0);
        ScriptingArrayPtr nextClips = nextClipsOf(h, 0);
        // Without clips the result is an empty array rather than null, so a script can loop over
        // it directly.
        ASSERT_NE(nextClips, nullptr);
        EXPECT_EQ(GetScriptingArrayLength(nextClips), 0);
        // Iterating words directly on the returned struct works because it is a data member, which
        // keeps the temporary alive for the loop. An accessor returning a reference would not
        // extend that lifetime before C++23.
        for (int32_t word : nextState(h, 0).words)
            EXPECT_EQ(word, 0);
        EXPECT_TRUE(capture.Entries().empty());
    }
    // With no state to be in, the record comes back with each word zero, not with leftover memory.
    // The same holds for the transition record.
    const AnimatorStateInfo state = currentState(h, 0);
    const AnimatorTransitionInfo noTransition = transition(h, 0);
    for (int32_t word : state.words)
        EXPECT_EQ(word, 0);
    for (int32_t word : noTransition.words)
        EXPECT_EQ(word, 0);

    ScriptingArrayPtr clips = currentClips(h, 0);
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(GetScriptingArrayLength(clips), 0);
    // A caller's list with room keeps its array; count and version change.
    brenic::Ref<System::Collections::Generic::List<PlimoEngine::AnimatorClipInfo>> list =
        brenic::New<System::Collections::Generic::List<PlimoEngine::AnimatorClipInfo>>();
    // Gives the list one element, so it has a backing array to keep and a count that must visibly
    // fall from 1 to 0.
    list->Add(PlimoEngine::AnimatorClipInfo{});
    ScriptingArrayPtr before = reinterpret_cast<ScriptingArrayPtr>(list->_items.Get());
    // Taken after Add, which changes the version itself; read earlier, the comparison below would
    // be off by that step.
    const int32_t version = list->_version;
    // There are no clips to deliver, so the call has to empty the list rather than leave the old
    // element in it.
    clipsIntoList(h, 0, true, list.GetObject());
    EXPECT_EQ(reinterpret_cast<ScriptingArrayPtr>(list->_items.Get()), before);
    EXPECT_EQ(list->get_Count(), 0);
    // Exactly one step for the whole refill. The version is how a List enumerator notices that the
    // list changed under it, so leaving it as it was would let a running foreach continue over
    // altered contents.
    EXPECT_EQ(list->_version, version + 1);

    EXPECT_EQ(parameterCount(h), 5);
    EXPECT_EQ(parameterCount(none), 0);
    ScriptingArrayPtr records = parameters(h);
    // Ends the test on a wrong length, since elements 1 and 2 are fetched below without further
    // checks.
    ASSERT_EQ(GetScriptingArrayLength(records), 5);
    // Index 1 is the second parameter added to the controller. The cast is unchecked and relies on
    // the array holding AnimatorControllerParameter objects.
    auto* steps = reinterpret_cast<PlimoEngine::AnimatorControllerParameter*>(
        ScriptingArrayGetObjectElement(records, 1));
    EXPECT_EQ(Utf8(steps->m_Name.Get()), "Steps");
    EXPECT_EQ(steps->m_Type, kAnimatorParameterInt);
    // The record carries the asset's default of 3; nothing in this test writes to Steps.
    EXPECT_EQ(steps->m_DefaultInt, 3);
    auto* grounded = reinterpret_cast<PlimoEngine::AnimatorControllerParameter*>(
        ScriptingArrayGetObjectElement(records, 2));
    EXPECT_TRUE(grounded->m_DefaultBool);
    EXPECT_EQ(GetScriptingArrayLength(parameters(none)), 0);
}
