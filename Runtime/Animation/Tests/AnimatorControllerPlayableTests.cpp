/*
 * Drives an AnimatorControllerPlayable on a three-layer controller whose constant data is
 * assembled by hand, so no asset has to be loaded. The fixture gives that constant to an
 * AnimatorController, and SetController then builds the playable's mixers and its controller
 * memory from it. Tests step the state machines directly, go through PrepareFrame, or run the
 * evaluation passes with a hand-made binding context, and read the outcome back from that memory
 * or from the mixers. Graph playables belong to the graph, which must go before the controller.
 * Whatever a test takes from its own CountingAllocator it has to hand back before that allocator
 * leaves scope.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Kinevra/Constants/Memories.h"
#include "Runtime/Animation/Kinevra/Transfer/MemoryBlob.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Tests/AnimationPassTestSupport.h"
#include "Runtime/Animation/Tests/KinevraControllerFixture.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"
#include "Runtime/Animation/Tests/KinevraValueTestSupport.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

// A controller playable in a graph, on a controller made in code: parameters, layer weights, the internal
// graph, the state machines stepped by its frames and the scripts' state queries and jumps.

namespace
{
using namespace kinevra;
using namespace kinevra_test;

// Ids in the constants are unsigned, while CrossFade takes a signed hash and state words are
// signed, so callers cast back and forth. The bits stay the same either way.
uint32_t Hash(const char* name)
{
    return static_cast<uint32_t>(StringToHash(name));
}

// Layer "Base" plays machine 0 ("Idle" -> "Run" on trigger "Fire", a quarter of a cycle; "Run" has two
// leaves); "Upper" machine 1 ("Wave", weight 0.5 by default); "Synced" is motion set 1 of machine 0.
ControllerConstant* MakeLayeredController(memory::Allocator& a)
{
    // Every record comes from the one allocator passed in, which in the fixture is the
    // controller's own. Nothing is freed here, so the result must go to an owner that uses the
    // same allocator.
    ControllerConstant* constant = NewRecords<ControllerConstant>(a, 1);
    LayerConstant* layers = NewPointerArray(constant->m_LayerArray, constant->m_LayerCount, 3, a);
    const char* layerNames[] = {"Base", "Upper", "Synced"};
    // Layers 0 and 2 name the same machine, so they share its state and its transitions. Layer 2
    // differs from layer 0 in its motion set alone.
    const uint32_t machines[] = {0, 1, 0};
    for (uint32_t l = 0; l < 3; ++l)
    {
        layers[l].m_StateMachineIndex = machines[l];
        // A motion set selects an entry of each state's blend tree index list, so "Synced" reads
        // entry 1 where "Base" reads entry 0.
        layers[l].m_StateMachineMotionSetIndex = l == 2 ? 1 : 0;
        layers[l].m_Binding = Hash(layerNames[l]);
        layers[l].m_DefaultWeight = l == 1 ? 0.5f : 1.0f;
    }
    StateMachineConstant* machine =
        NewPointerArray(constant->m_StateMachineArray, constant->m_StateMachineCount, 2, a);
    // These counts must agree with the index lists filled below: two entries for each state of
    // machine 0, one for the state of machine 1.
    machine[0].m_MotionSetCount = 2;
    machine[1].m_MotionSetCount = 1;
    const char* stateNames[] = {"Idle", "Run", "Wave"};
    StateConstant* base = NewPointerArray(machine[0].m_StateConstantArray, machine[0].m_StateCount, 2, a);
    StateConstant* upper = NewPointerArray(machine[1].m_StateConstantArray, machine[1].m_StateCount, 1, a);
    // Gathers the states of both machines so that one loop can fill them. From here on, s < 2
    // means machine 0 and s == 2 means "Wave" in machine 1.
    StateConstant* states[] = {&base[0], &base[1], &upper[0]};
    for (uint32_t s = 0; s < 3; ++s)
    {
        StateConstant& state = *states[s];
        state.m_NameID = Hash(stateNames[s]);
        state.m_PathID = state.m_NameID;
        // The full path is the hash of the layer name, a dot and the state name, such as
        // "Base.Idle". The name id is the bare state name, so a state can be looked up by "Run"
        // alone.
        state.m_FullPathID = Hash((core::string(s < 2 ? "Base." : "Upper.") + stateNames[s]).c_str());
        state.m_Loop = true;
        if (s < 2)
            NewArray<int32_t>(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeIndexCount, {0, 0}, a);
        else
            NewArray<int32_t>(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeIndexCount, {0}, a);
        // One tree serves both motion sets: the two index entries of "Idle" and "Run" are both 0,
        // so "Synced" plays the same motions as "Base".
        BlendTreeConstant* tree =
            NewPointerArray(state.m_BlendTreeConstantArray, state.m_BlendTreeCount, 1, a);
        // "Run" blends two clips equally by a direct node; the others play one.
        const uint32_t nodes = s == 1 ? 3 : 1;
        BlendTreeNodeConstant* node = NewPointerArray(tree->m_NodeArray, tree->m_NodeCount, nodes, a);
        if (s == 1)
        {
            // The node blends along one axis, and its event id is the hash of the parameter that
            // supplies the position, here "Speed".
            node[0].m_BlendType = kBlendSimple1D;
            node[0].m_BlendEventID = Hash("Speed");
            // Children are given as positions in this tree's node array, so node 0 is the root and
            // nodes 1 and 2 are its leaves.
            NewArray<uint32_t>(node[0].m_ChildIndices, node[0].m_ChildCount, {1, 2}, a);
            node[0].m_Blend1dData.Set(NewRecords<Blend1dDataConstant>(a, 1));
            // One threshold for each child, in the same order. Speed 0.5 lies halfway between 0
            // and 1, so each clip gets 0.5; another Speed moves the split and changes the leaf
            // weights that the clip tests expect.
            NewArray<float>(node[0].m_Blend1dData->m_ChildThresholdArray, node[0].m_Blend1dData->m_ChildCount,
                            {0.0f, 1.0f}, a);
            node[1].m_ClipID = 0;
            // Clip ids are positions in the list given to SetAnimationClips. "Idle" and "Wave" use
            // clip 0 as well, so two clips are enough for the whole controller.
            node[2].m_ClipID = 1;
            // With every leaf one second long, a state's normalised time equals the seconds played
            // at speed 1. The expected times below rely on that.
            node[1].m_Duration = node[2].m_Duration = 1;
        }
        else
        {
            node[0].m_ClipID = 0;
            node[0].m_Duration = 1;
        }
    }
    TransitionConstant* run =
        NewPointerArray(base[0].m_TransitionConstantArray, base[0].m_TransitionCount, 1, a);
    // The destination is an index into the states of machine 0, where 1 is "Run".
    run->m_DestinationState = 1;
    // A fraction of the state's cycle, not seconds. It comes to 0.25 s only because "Idle" lasts
    // one second.
    run->m_TransitionDuration = 0.25f;
    // The three ids differ so that a test can tell which one ends up in which word of
    // AnimatorTransitionInfo: 0x77 is expected in word 0 and 0x79 in word 2.
    run->m_FullPathID = 0x77;
    run->m_UserID = 0x78;
    run->m_ID = 0x79;
    ConditionConstant* fire = NewPointerArray(run->m_ConditionConstantArray, run->m_ConditionCount, 1, a);
    fire->m_ConditionMode = 1;
    fire->m_EventID = Hash("Fire");

    constant->m_Values.Set(NewRecords<ValueArrayConstant>(a, 1));
    // The last field of each entry is a slot in the default array of its own type. "Flag", "Fire"
    // and "Spare" take slots 0, 1 and 2 of the bool array, while "Speed" and "Count" are each slot
    // 0 of theirs. The order here is also the parameter index used by GetParameters and
    // GetParameterCurveBinding.
    NewArray(constant->m_Values->m_ValueArray, constant->m_Values->m_Count,
             {ValueConstant{Hash("Speed"), kFloatType, 0}, ValueConstant{Hash("Count"), kInt32Type, 0},
              ValueConstant{Hash("Flag"), kBoolType, 0}, ValueConstant{Hash("Fire"), kTriggerType, 1},
              ValueConstant{Hash("Spare"), kTriggerType, 2}},
             a);
    constant->m_DefaultValues.Set(NewRecords<ValueArray>(a, 1));
    ValueArray& defaults = *constant->m_DefaultValues;
    // Each array must cover the highest slot named above: one float, one int and three bools.
    // "Flag" therefore starts true and both triggers start unset.
    NewArray(defaults.m_FloatValues, defaults.m_FloatCount, {0.5f}, a);
    NewArray(defaults.m_IntValues, defaults.m_IntCount, {7}, a);
    NewArray(defaults.m_BoolValues, defaults.m_BoolCount, {true, false, false}, a);
    return constant;
}

float StateWordAsFloat(int32_t word)
{
    // State info keeps times as the raw bits of a float inside an integer word. A cast would
    // convert the integer's value instead, and reading through a float pointer would break the
    // aliasing rules, so the bytes are copied.
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

class ControllerPlayableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The object comes from the type factory, so TearDown releases it with DestroyAndFree and
        // not with delete.
        controller = static_cast<AnimatorController*>(
            Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
        controller->SetName("Layered");
        // The constant holds hashes alone, so this table supplies the text behind layer and
        // parameter names. "Run" and "Wave" have no entry, and the tests identify those states by
        // hash.
        StringTable names;
        for (const char* name :
             {"Base", "Upper", "Synced", "Speed", "Count", "Flag", "Fire", "Spare", "Idle"})
            names.emplace(Hash(name), core::string(name));
        controller->SetTOS(names);
        // Names and constant have to be in place before SetController, which builds the playable's
        // graph and memory from them.
        controller->SetControllerConstant(MakeLayeredController(controller->GetAllocator()), 4096);
        graph = PlayableGraph::Create();
        playable = graph->CreatePlayable<AnimatorControllerPlayable>();
        playable->SetController(controller);
    }
    void TearDown() override
    {
        // The playable works with the controller's data, so the graph that owns it goes first.
        PlayableGraph::Destroy(graph);
        Object::DestroyAndFree(controller);
    }
    AnimatorStateInfo State(int32_t layer, int32_t which)
    {
        // The second argument picks the state: 0 the current one, 1 the next, 2 the one last left.
        // The success flag is dropped here, so a test that cares whether the state exists calls
        // GetAnimatorStateInfo itself.
        AnimatorStateInfo info;
        playable->GetAnimatorStateInfo(layer, which, info);
        return info;
    }

    AnimatorController* controller = nullptr;
    PlayableGraph* graph = nullptr;
    AnimatorControllerPlayable* playable = nullptr;
};

TEST_F(ControllerPlayableTest, InternalGraphHasAStateMachineMixerPerLayerInLayerOrder)
{
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(playable->GetInputCount(), 1);
    EXPECT_EQ(playable->GetInput(0).source, layers);
    EXPECT_EQ(playable->GetTag(), kAnimationControllerPlayableTag);
    EXPECT_EQ(layers->GetTag(), kAnimationControllerGraphTag);
    ASSERT_EQ(layers->GetInputCount(), 3);
    for (int32_t l = 0; l < 3; ++l)
    {
        AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(l);
        ASSERT_NE(mixer, nullptr) << l;
        EXPECT_EQ(layers->GetInput(l).source, mixer) << "appended in layer order";
        // Inputs 0 and 1 are the two state sides, and input 2 is the pose playable that
        // GetPoseIndex points to.
        ASSERT_EQ(mixer->GetInputCount(), 3);
        EXPECT_EQ(mixer->GetPoseIndex(), 2);
        // Machine 0 plays at most two leaves per state: two clip inputs and the fallback pose.
        Playable* current = mixer->GetStateMixer(true);
        // The input count follows the state with the most leaves in the machine: "Run" gives 2 + 1
        // = 3 on layers 0 and 2, "Wave" gives 1 + 1 = 2 on layer 1.
        EXPECT_EQ(current->GetInputCount(), l == 1 ? 2 : 3) << l;
        EXPECT_EQ(current->GetTag(), kAnimationControllerGraphTag);
        // Building the graph must not leave a side marked as changed, because a marked tree is
        // bound again.
        EXPECT_FALSE(static_cast<AnimationPlayable*>(current)->topologyChanged);
    }
    EXPECT_FLOAT_EQ(layers->GetInputWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(layers->GetInputWeight(1), 0.5f);
    EXPECT_FLOAT_EQ(playable->GetStateMachineMixer(0)->GetStateMixer(true)->GetInputWeight(0), 1.0f)
        << "the default state's leaf plays";
}

TEST_F(ControllerPlayableTest, EventsAreGatheredFromTheWeightedLeavesOfBothStatesOfEachLayer)
{
    // Recorders in place of clip leaves: each logs the weight it is handed.
    auto record = [&](Playable* state, int32_t input, float weight, const char* name) {
        // Created in the fixture's graph, so the recorder is released together with it.
        auto* leaf = graph->CreatePlayable<AnimationPassTesting::LeafPlayable>(name);
        // The slot already holds a clip leaf and has to be emptied before another source can take
        // it.
        state->DisconnectInput(input);
        EXPECT_EQ(Playable::Connect(leaf, state, 0, input), ConnectResult::kConnected);
        state->SetInputWeight(input, weight);
        return leaf;
    };
    AnimationStateMachineMixerPlayable* base = playable->GetStateMachineMixer(0);
    Playable* idle = base->GetStateMixer(true);
    Playable* next = base->GetStateMixer(false);
    ASSERT_GE(next->GetInputCount(), 2);
    const Playable* current = record(idle, 0, 1.0f, "current");
    const Playable* silent = record(idle, 1, 0.0f, "silent");
    const Playable* coming = record(next, 0, 0.5f, "next");
    const Playable* upper = record(playable->GetStateMachineMixer(1)->GetStateMixer(true), 0, 1.0f, "upper");

    // Keyed by source, so the checks do not depend on gathering order. A source reported twice
    // would show only its last weight.
    auto gather = [&](float weight) {
        dynamic_array<AnimationEventRange> ranges(kMemTempAlloc);
        playable->GatherAnimationEvents(ranges, weight);
        std::map<const Playable*, float> weights;
        for (const AnimationEventRange& range : ranges)
            weights[range.source] = range.weight;
        return weights;
    };
    // The weights multiply down the tree. With 0.5 handed in and layer 0 at 1, "current" gets 0.5
    // x 0.8 x 1 = 0.4 and "next" gets 0.5 x 0.2 x 0.5 = 0.05. "upper" gets 0.5 x 0.5 = 0.25 from
    // its layer weight.
    base->SetInputWeight(0, 0.8f);
    base->SetInputWeight(1, 0.2f);
    std::map<const Playable*, float> got = gather(0.5f);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got[current], 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(got[coming], 0.5f * 0.2f * 0.5f);
    EXPECT_FLOAT_EQ(got[upper], 0.5f * 0.5f) << "layer weight 0.5";
    EXPECT_EQ(got.count(silent), 0u);

    // A state at weight 0 is asked only when its machine's event mode names its side.
    base->SetInputWeight(0, 1.0f);
    base->SetInputWeight(1, 0.0f);
    EXPECT_EQ(gather(1.0f).count(coming), 0u);
    // For machine 0 this mode names the next side, so its leaf is reported again although the side
    // weighs 0.
    playable->SetStateMachineEventMode(0, 2);
    got = gather(1.0f);
    // Presence has to be checked first: indexing the map would insert a missing source with weight
    // 0, and the comparison below would then pass without any event range.
    ASSERT_EQ(got.count(coming), 1u);
    EXPECT_EQ(got[coming], 0.0f);
    EXPECT_EQ(got.count(silent), 0u) << "a leaf at weight 0 stays out whatever the mode";

    // A layer at weight 0 is skipped whatever its machine's mode.
    playable->SetStateMachineEventMode(1, 3);
    playable->GetLayerMixer()->SetInputWeight(1, 0.0f);
    EXPECT_EQ(gather(1.0f).count(upper), 0u);
}

TEST_F(ControllerPlayableTest, ParametersAnswerStatusWords)
{
    // The starting values differ from the expected answers, so a getter that leaves its output
    // untouched is noticed.
    float f = -1;
    int32_t i = -1;
    bool b = false;
    EXPECT_EQ(playable->GetFloat(Hash("Speed"), &f), kParameterSucceeded);
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(playable->GetInteger(Hash("Speed"), &i), kParameterTypeMismatch);
    // A type mismatch clears the output to 0 instead of keeping the caller's -1.
    EXPECT_EQ(i, 0);
    EXPECT_EQ(playable->GetInteger(Hash("Count"), &i), kParameterSucceeded);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(playable->GetFloat(Hash("Nothing"), &f), kParameterDoesNotExist);
    // Bools and triggers share one array and accept each other's setters.
    EXPECT_EQ(playable->SetTrigger(Hash("Flag")), kParameterSucceeded);
    EXPECT_EQ(playable->SetBool(Hash("Spare"), true), kParameterSucceeded);
    EXPECT_EQ(playable->GetBool(Hash("Spare"), &b), kParameterSucceeded);
    EXPECT_TRUE(b);
    // "Flag" is true by default, so setting it as a trigger above changes nothing visible. The
    // reset is what turns it false.
    EXPECT_EQ(playable->ResetTrigger(Hash("Flag")), kParameterSucceeded);
    EXPECT_EQ(playable->GetBool(Hash("Flag"), &b), kParameterSucceeded);
    EXPECT_FALSE(b);

    playable->SetParameterControlledByCurve(Hash("Speed"), true);
    EXPECT_EQ(playable->SetFloat(Hash("Speed"), 2.0f), kParameterControlledByCurve);
    EXPECT_EQ(playable->GetFloat(Hash("Speed"), &f), kParameterSucceeded) << "getters read curve values";
    EXPECT_FLOAT_EQ(f, 0.5f);
    // The answer is a status word and not a bool. For a parameter that exists but is not driven by
    // a curve it is kParameterSucceeded.
    EXPECT_EQ(playable->IsParameterControlledByCurve(Hash("Speed")), kParameterControlledByCurve);
    EXPECT_EQ(playable->IsParameterControlledByCurve(Hash("Count")), kParameterSucceeded);

    const dynamic_array<AnimatorControllerParameterDescription>* parameters = playable->GetParameters();
    ASSERT_NE(parameters, nullptr);
    ASSERT_EQ(parameters->size(), 5u);
    // Descriptions keep the order of the constant's value array, so index 1 is "Count" and index 3
    // is "Fire".
    EXPECT_EQ((*parameters)[1].name, "Count");
    EXPECT_EQ((*parameters)[1].defaultInt, 7);
    EXPECT_EQ((*parameters)[2].defaultBool, true);
    EXPECT_EQ((*parameters)[3].type, kAnimatorParameterTrigger);
}

TEST_F(ControllerPlayableTest, BindingMapsTheParametersThatAnimatorCurvesDrive)
{
    GenericBinding bindings[3];
    bindings[0].typeID = Animator::GetClassTypeRecord()->persistentTypeID;
    bindings[0].attribute = Hash("Count");
    bindings[1].typeID = 4; // a transform curve of the same name drives nothing here
    bindings[1].attribute = Hash("Speed");
    bindings[2].typeID = Animator::GetClassTypeRecord()->persistentTypeID;
    // An Animator curve whose attribute matches no parameter must be passed over without
    // disturbing the others.
    bindings[2].attribute = Hash("Unknown");
    AnimationBindingContext context;
    context.genericBindings = bindings;
    context.genericBindingCount = 3;
    playable->Bind(context);
    // The argument is a parameter index and the result a binding index, with -1 for none. "Count"
    // is parameter 1 and is driven by binding 0, while "Speed" is parameter 0 and has no curve.
    EXPECT_EQ(playable->GetParameterCurveBinding(1), 0);
    EXPECT_EQ(playable->GetParameterCurveBinding(0), -1);
    EXPECT_EQ(playable->SetInteger(Hash("Count"), 2), kParameterControlledByCurve);
    EXPECT_EQ(playable->IsParameterControlledByCurve(Hash("Count")), kParameterControlledByCurve);
    EXPECT_EQ(playable->SetFloat(Hash("Speed"), 2.0f), kParameterSucceeded);
    int32_t count = 0;
    EXPECT_EQ(playable->GetInteger(Hash("Count"), &count), kParameterSucceeded);
    // The refused SetInteger left the default in place.
    EXPECT_EQ(count, 7);
    playable->Unbind();
    EXPECT_EQ(playable->SetInteger(Hash("Count"), 2), kParameterSucceeded) << "unbound: no curve map";
}

// Stands for a clip of the internal graph: writes its curve's value into a generic slot, or the pass's
// default there as a clip without that curve does, and keeps the mask it got.
class ControllerCurveWriter : public AnimationPlayable
{
public:
    void EvaluateRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                            AnimationPassOutputHolder& holder) override
    {
        Record(input);
        // Defaults(context) gives the values handed down by the parent, which may replace the
        // context's own. This is how a curve missing from the clip can yield the parameter's
        // value.
        holder.output->values->m_FloatValues[slot] =
            write ? value : input.Defaults(context)->m_FloatValues[slot];
        // Marked as written in both cases, so a default counts as this clip's output just as a
        // real curve value does.
        holder.output->writtenMask->m_FloatValues[slot] = true;
    }
    void EvaluatePose(const AnimationBindingContext&, const AnimationPassInput& input,
                      AnimationPassOutputHolder&) override
    {
        // The pose pass writes nothing; the mask it receives is what the test looks at.
        Record(input);
    }
    // Slot 1 is where the curve test below places "Speed".
    uint32_t slot = 1;
    float value = 0;
    bool write = false;
    bool sawGenericValues = false;
    bool writable[3] = {};

private:
    void Record(const AnimationPassInput& input)
    {
        sawGenericValues = input.hasGenericValues;
        // Reads three float slots, so a context used with this class needs at least three floats.
        // Without a mask, every slot is recorded as not writable.
        for (uint32_t i = 0; i < 3; ++i)
            writable[i] = input.valueMask != nullptr && input.valueMask->m_FloatValues[i];
    }
};

TEST_F(ControllerPlayableTest, CurveDrivenParametersReadTheRootMotionPassAndStayOutOfThePose)
{
    // Generic floats: a transform-class curve, the Animator's "Speed" and a float curve on the int "Count".
    CountingAllocator allocator;
    ValueArrayConstant* values = MakeValueConstant({kFloatType, kFloatType, kFloatType}, allocator);
    ValueArray* defaults = CreateValueArray(*values, allocator);
    const int32_t animatorClass = Animator::GetClassTypeRecord()->persistentTypeID;
    GenericBinding bindings[3];
    const char* names[] = {"Other", "Speed", "Count"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Curves and parameters meet through this hash, so the value ids and the binding
        // attributes must carry the same one.
        values->m_ValueArray[i].m_ID = Hash(names[i]);
        bindings[i].typeID = i == 0 ? 4 : animatorClass;
        bindings[i].attribute = Hash(names[i]);
        // Defaults of 9, 10 and 11 differ from each other and from the parameter defaults, which
        // shows where a value came from.
        defaults->m_FloatValues[i] = 9.0f + static_cast<float>(i);
    }
    AnimationBindingContext context;
    context.valueConstant = values;
    context.valueSetConstant = values;
    context.defaultValues = defaults;
    context.genericBindings = bindings;
    context.genericBindingCount = 3;

    ControllerCurveWriter* writer = graph->CreatePlayable<ControllerCurveWriter>();
    // Input 0 keeps the layer mixer. The writer goes on a second input, so it runs in the
    // controller's passes without replacing a clip leaf.
    playable->SetInputCount(2);
    ASSERT_EQ(Playable::Connect(writer, playable, 0, 1), ConnectResult::kConnected);
    playable->SetInputWeight(1, 1.0f);
    // Binding comes after the connection so that the writer is part of the bound tree. It also
    // builds the map from parameters to curves that the passes below use.
    BindAnimationTree(*playable, context, AnimationBindMode::kBind);
    AnimationPassOutput* output = CreateAnimationPassOutput(context, allocator);
    ASSERT_NE(output, nullptr);
    AnimationPassOutputHolder holder;
    holder.output = output;
    const AnimationPassInput input;
    float speed = -1;
    int32_t count = -1;

    // No clip has the curve: the parameter keeps its default, not the context's 10.
    playable->EvaluateRootMotion(context, input, holder);
    EXPECT_TRUE(writer->sawGenericValues);
    EXPECT_TRUE(writer->writable[1]);
    EXPECT_EQ(playable->GetFloat(Hash("Speed"), &speed), kParameterSucceeded);
    EXPECT_FLOAT_EQ(speed, 0.5f);
    // The pass output carries the parameter's 0.5 too, so later readers of the slot see the same
    // value as GetFloat.
    EXPECT_FLOAT_EQ(output->values->m_FloatValues[1], 0.5f);

    writer->write = true;
    writer->value = 0.8f;
    playable->EvaluateRootMotion(context, input, holder);
    EXPECT_EQ(playable->GetFloat(Hash("Speed"), &speed), kParameterSucceeded);
    EXPECT_FLOAT_EQ(speed, 0.8f) << "the clip's value after the root-motion pass";
    EXPECT_EQ(playable->SetFloat(Hash("Speed"), 2.0f), kParameterControlledByCurve);
    EXPECT_EQ(playable->GetInteger(Hash("Count"), &count), kParameterSucceeded);
    EXPECT_EQ(count, 7) << "a float curve never writes an int parameter";

    playable->EvaluatePose(context, input, holder);
    EXPECT_TRUE(writer->writable[0]);
    EXPECT_FALSE(writer->writable[1]) << "the pose pass leaves curve-driven values alone";
    // Slot 2 is closed as well: the curve on "Count" is bound to a parameter even though its float
    // never reaches the int.
    EXPECT_FALSE(writer->writable[2]);

    playable->Unbind();
    writer->value = 0.3f;
    // The writer is still connected and writes 0.3, but without the curve map that value no longer
    // reaches "Speed".
    playable->EvaluateRootMotion(context, input, holder);
    EXPECT_EQ(playable->GetFloat(Hash("Speed"), &speed), kParameterSucceeded);
    EXPECT_FLOAT_EQ(speed, 0.8f) << "unbound: no curve drives the parameter";
    // The output and the defaults were created from the value constant, so the constant is
    // released last.
    DestroyAnimationPoseOutput(output, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(values, allocator);
}

TEST_F(ControllerPlayableTest, ATransitionsCleanUpDropsTheRootMotionTarget)
{
    CountingAllocator allocator;
    ValueArrayConstant* values = MakeValueConstant({kFloatType}, allocator);
    ValueArray* defaults = CreateValueArray(*values, allocator);
    AnimationBindingContext context;
    context.valueConstant = values;
    context.valueSetConstant = values;
    context.defaultValues = defaults;
    BindAnimationTree(*playable, context, AnimationBindMode::kBind);
    AnimationPassOutput* output = CreateAnimationPassOutput(context, allocator);
    AnimationPassOutputHolder holder;
    holder.output = output;
    // Sets the flag in the live memory directly, so the clean-up step can be tested without
    // playing a whole transition.
    StateMachineMemory& machine = const_cast<StateMachineMemory&>(*playable->GetStateMachineMemory(0));
    // The run without clean-up comes first and shows that the pass otherwise leaves the target
    // alone, so the -1 in the second run is the flag's doing.
    for (bool cleaning : {false, true})
    {
        machine.m_CleanAfterTransition = cleaning;
        AnimationRootMotionRequest request;
        request.targetIndex = 2;
        AnimationPassInput input;
        input.rootMotionRequest = &request;
        playable->EvaluateRootMotion(context, input, holder);
        EXPECT_EQ(request.targetIndex, cleaning ? -1 : 2) << cleaning;
    }
    machine.m_CleanAfterTransition = false;
    playable->Unbind();
    DestroyAnimationPoseOutput(output, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(values, allocator);
}

TEST_F(ControllerPlayableTest, EachLayersPosesCaptureWhatThatLayerWrote)
{
    CountingAllocator allocator;
    ValueArrayConstant* values = MakeValueConstant({kFloatType}, allocator);
    ValueArray* defaults = CreateValueArray(*values, allocator);
    AnimationBindingContext context;
    context.valueConstant = values;
    context.valueSetConstant = values;
    context.defaultValues = defaults;
    BindAnimationTree(*playable, context, AnimationBindMode::kBind);
    AnimationPassOutput* output = CreateAnimationPassOutput(context, allocator);
    AnimationPassOutputHolder holder;
    holder.output = output;
    AnimationPassInput input;
    input.hasGenericValues = true;
    // The pose pass has to run first, because it fills the layer outputs that the captures copy
    // from.
    playable->EvaluatePose(context, input, holder);

    AnimationPosePlayable* poses[2];
    for (int32_t l = 0; l < 2; ++l)
    {
        // Input 2 of a state machine mixer is its pose playable, which makes the cast valid. Only
        // layers 0 and 1 ask for a capture.
        poses[l] = static_cast<AnimationPosePlayable*>(playable->GetStateMachineMixer(l)->GetInput(2).source);
        poses[l]->captureRequested = true;
    }
    // The controller keeps its own pending flag beside the request on each pose. Both kinds must
    // be cleared once the capture is done.
    playable->capturePending = true;
    // A connection made to the playable itself marks its tree changed until the capture settles it, so
    // that the animator's per-frame check does not rebind it again every frame.
    playable->topologyChanged = true;
    ASSERT_TRUE(playable->HasTopologyChanged());
    // No output of its own: only the layer mixer's layer outputs can feed the captures.
    playable->CapturePoses(context, nullptr);
    EXPECT_FALSE(playable->HasTopologyChanged());
    for (AnimationPosePlayable* pose : poses)
    {
        EXPECT_FALSE(pose->captureRequested);
        ASSERT_NE(pose->GetCapturedOutput(), nullptr);
    }
    EXPECT_FALSE(playable->capturePending);
    playable->Unbind();
    DestroyAnimationPoseOutput(output, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(values, allocator);
}

TEST_F(ControllerPlayableTest, ReportsEveryBitOfACombinedStatus)
{
    LogCapture log;
    // Two status bits are combined, so two separate warnings are expected, each naming the
    // parameter.
    playable->ReportParameterError(kParameterTypeMismatch | kParameterDoesNotExist, "x");
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_TRUE(log.Contains("Parameter type 'x' does not match.", kLogModeWarning));
    EXPECT_TRUE(log.Contains("Parameter 'x' does not exist.", kLogModeWarning));
}

TEST_F(ControllerPlayableTest, LayerNamesIndicesAndWeights)
{
    EXPECT_EQ(playable->GetLayerCount(), 3);
    EXPECT_EQ(playable->GetLayerName(1), "Upper");
    EXPECT_EQ(playable->GetLayerIndex("Synced"), 2);
    EXPECT_EQ(playable->GetLayerIndex("None"), -1);
    EXPECT_FLOAT_EQ(playable->GetLayerWeight(1), 0.5f);
    playable->SetLayerWeight(1, 2.0f);
    EXPECT_FLOAT_EQ(playable->GetLayerWeight(1), 2.0f) << "not clamped";
    LogCapture log;
    // Layers run from 0 to 2. An index outside that range answers 0 and logs a warning, whereas
    // the unknown name above answers -1.
    EXPECT_FLOAT_EQ(playable->GetLayerWeight(5), 0.0f);
    EXPECT_TRUE(log.Contains("Invalid Layer Index '5'", kLogModeWarning));
}

TEST(ControllerPlayableWithoutController, AnswersNotInitialisedAndLayerZeroWeighsOne)
{
    // Stands alone, without a graph or a controller, so each call has to cope with having no
    // memory to read.
    AnimatorControllerPlayable playable;
    float f = 1;
    EXPECT_EQ(playable.SetFloat(1, 1.0f), kParameterControllerNotInitialized);
    EXPECT_EQ(playable.GetFloat(1, &f), kParameterControllerNotInitialized);
    // The output is cleared even though the call fails; it held 1 before.
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(playable.GetLayerCount(), 0);
    // Layer 0 weighs 1 here, unlike an out-of-range layer on a controller that is set, which
    // weighs 0.
    EXPECT_FLOAT_EQ(playable.GetLayerWeight(0), 1.0f);
    EXPECT_EQ(playable.GetParameters(), nullptr);
    AnimatorStateInfo info;
    EXPECT_FALSE(playable.GetAnimatorStateInfo(0, 0, info));
}

TEST(ControllerPlayableWithoutController, ControllerWithoutConstantIsReportedAndPlaysNothing)
{
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
    controller->SetName("Broken");
    AnimatorControllerPlayable playable;
    // The capture has to exist before SetController, since the warning is logged during that call.
    LogCapture log;
    playable.SetController(controller);
    EXPECT_FALSE(playable.IsInitialized());
    EXPECT_TRUE(
        log.Contains("The Animator Controller (Broken) you have used is not valid. Animations will not play",
                     kLogModeWarning));
    Object::DestroyAndFree(controller);
}

TEST_F(ControllerPlayableTest, TriggerIsConsumedOnlyByTheTransitionThatFires)
{
    EXPECT_EQ(playable->SetTrigger(Hash("Fire")), kParameterSucceeded);
    EXPECT_EQ(playable->SetTrigger(Hash("Spare")), kParameterSucceeded);
    playable->EvaluateStateMachines(0.1f);
    // Each variable starts as the opposite of its expected answer, so both getters must really
    // write.
    bool fire = true, spare = false;
    playable->GetBool(Hash("Fire"), &fire);
    playable->GetBool(Hash("Spare"), &spare);
    EXPECT_FALSE(fire) << "consumed";
    EXPECT_TRUE(spare) << "no transition uses it";
    EXPECT_TRUE(playable->IsInTransition(0));
    EXPECT_EQ(static_cast<uint32_t>(State(0, 1).words[0]), Hash("Run"));
    AnimatorTransitionInfo transition;
    ASSERT_TRUE(playable->GetAnimatorTransitionInfo(0, transition));
    EXPECT_EQ(transition.words[0], 0x77);
    EXPECT_EQ(transition.words[2], 0x79);
    EXPECT_EQ(transition.words[4], 0) << "from the state's own list";
    // A quarter of a one-second cycle at 0.1 s a frame: over after the third frame.
    playable->EvaluateStateMachines(0.1f);
    playable->EvaluateStateMachines(0.1f);
    // The frame that starts the transition does not advance it. Frames two and three bring it to
    // 0.1 / 0.25 = 0.4 and 0.8, so it is still running; the fourth passes 1 and ends it.
    EXPECT_TRUE(playable->IsInTransition(0));
    playable->EvaluateStateMachines(0.1f);
    EXPECT_FALSE(playable->IsInTransition(0));
    EXPECT_EQ(static_cast<uint32_t>(State(0, 0).words[0]), Hash("Run"));
    EXPECT_EQ(static_cast<uint32_t>(State(0, 2).words[0]), Hash("Idle")) << "the exit state";
}

TEST_F(ControllerPlayableTest, StateTimeGrowsByTheFrameOverTheStateLength)
{
    // Three frames of 0.05 s at speed 2 play 0.3 s of a one-second state, hence a normalised time
    // of 0.3. The reported length shrinks to 1 / 2 = 0.5 s, and 0.15 s over 0.5 s gives the same
    // 0.3.
    playable->SetSpeed(2.0f);
    for (int frame = 0; frame < 3; ++frame)
        playable->EvaluateStateMachines(0.05f);
    const AnimatorStateInfo info = State(0, 0);
    EXPECT_EQ(static_cast<uint32_t>(info.words[0]), Hash("Idle"));
    EXPECT_EQ(static_cast<uint32_t>(info.words[2]), Hash("Base.Idle"));
    EXPECT_NEAR(StateWordAsFloat(info.words[3]), 0.3f, 1e-5f);
    EXPECT_NEAR(StateWordAsFloat(info.words[4]), 0.5f, 1e-5f) << "the length at speed 2";
    EXPECT_EQ(info.words[8], 1);
    AnimatorStateInfo next;
    EXPECT_FALSE(playable->GetAnimatorStateInfo(0, 1, next)) << "no next state outside a transition";
}

TEST_F(ControllerPlayableTest, PlayJumpsUnlessTheStateIsAlreadyCurrent)
{
    // Negative infinity stands for "no start time given". A real time such as 0.5 further down
    // asks for a jump even though the state is unchanged.
    constexpr float kNoTime = -std::numeric_limits<float>::infinity();
    playable->EvaluateStateMachines(0.2f);
    playable->CrossFade(0, static_cast<int32_t>(Hash("Idle")), false, kNoTime, 0, 0);
    playable->EvaluateStateMachines(0.1f);
    // 0.2 + 0.1 = 0.3 shows that time ran on; a restart would have lost the first 0.2.
    EXPECT_NEAR(StateWordAsFloat(State(0, 0).words[3]), 0.3f, 1e-5f) << "the current state plays on";

    playable->CrossFade(-1, static_cast<int32_t>(Hash("Run")), false, kNoTime, 0, 0);
    playable->EvaluateStateMachines(0.1f);
    EXPECT_EQ(static_cast<uint32_t>(State(0, 0).words[0]), Hash("Run")) << "found in layer 0 by the search";
    // The frame that performs the jump leaves the new state at its start and does not add its own
    // 0.1.
    EXPECT_NEAR(StateWordAsFloat(State(0, 0).words[3]), 0.0f, 1e-5f);

    // Layer -1 with hash 0 names layer 0.
    playable->CrossFade(-1, 0, false, 0.5f, 0, 0);
    // CrossFade only records a request in the machine's memory. It stays active until the next
    // step, so it can be read here before any frame runs.
    EXPECT_TRUE(playable->GetStateMachineMemory(0)->m_ActiveGotoState);
    EXPECT_FALSE(playable->GetStateMachineMemory(1)->m_ActiveGotoState);
}

TEST_F(ControllerPlayableTest, GotoStateRefusalsAreLoggedAndChangeNothing)
{
    LogCapture log;
    playable->CrossFade(-1, 0x1234, false, 0, 0, 0);
    // Layer 2 is synced to machine 0 and has no states of its own to jump to, so the request is
    // refused although "Run" exists in that machine.
    playable->CrossFade(2, static_cast<int32_t>(Hash("Run")), false, 0, 0, 0);
    playable->CrossFade(7, static_cast<int32_t>(Hash("Run")), false, 0, 0, 0);
    EXPECT_TRUE(log.Contains("Animator.GotoState: State could not be found", kLogModeWarning));
    EXPECT_TRUE(log.Contains("Calling Animator.GotoState on Synchronize layer", kLogModeWarning));
    EXPECT_TRUE(log.Contains("Invalid Layer Index '7'", kLogModeWarning));
    // Layer 2 shares machine 0, so a refused call that still left a request behind would show up
    // here.
    EXPECT_FALSE(playable->GetStateMachineMemory(0)->m_ActiveGotoState);
}

TEST_F(ControllerPlayableTest, PrepareFrameStepsTheStateMachines)
{
    PlayableFrameInfo frame{};
    frame.deltaTime = 0.25;
    playable->PrepareFrame(frame);
    // No direct call to EvaluateStateMachines is made: one frame of 0.25 s over a one-second state
    // has to give 0.25 by itself.
    EXPECT_NEAR(StateWordAsFloat(State(0, 0).words[3]), 0.25f, 1e-5f);
}
TEST_F(ControllerPlayableTest, ABlobMemoryKeepsPlayingAndARestoredOnePlaysBack)
{
    CountingAllocator allocator;
    PlayableFrameInfo frame{};
    // As long as the transition itself, so one frame starts it and the next one ends it.
    frame.deltaTime = 0.25;
    ASSERT_EQ(playable->SetFloat(Hash("Speed"), 0.9f), kParameterSucceeded);
    playable->SetTrigger(Hash("Fire"));
    playable->PrepareFrame(frame);
    ASSERT_TRUE(playable->IsInTransition(0));
    // The recording: mid-transition into "Run", Speed 0.9.
    size_t recordedSize = 0;
    // The copy is a separate block owned by the test, and the live memory goes on unchanged. The
    // size comes back through the last argument.
    ControllerRuntimeMemory* recorded = CopyControllerMemoryToBlob(
        const_cast<ControllerRuntimeMemory&>(*playable->GetControllerMemory()), allocator, recordedSize);
    ASSERT_NE(recorded, nullptr);

    // Turns the live memory into a single block taken from this allocator. The block must be
    // released through SetController before the allocator goes out of scope.
    playable->SaveMemoryToBlob(allocator);
    const ControllerRuntimeMemory* block = playable->GetControllerMemory();
    EXPECT_EQ(playable->GetMemoryBlobSize(), recordedSize);
    playable->SaveMemoryToBlob(allocator);
    EXPECT_EQ(playable->GetControllerMemory(), block) << "a block stays";
    // The block plays on: the transition ends, parameters answer.
    playable->PrepareFrame(frame);
    EXPECT_FALSE(playable->IsInTransition(0));
    EXPECT_EQ(static_cast<uint32_t>(State(0, 0).words[0]), Hash("Run"));
    // Moves the live value away from the recorded 0.9, so the restore has something visible to
    // undo.
    ASSERT_EQ(playable->SetFloat(Hash("Speed"), 0.1f), kParameterSucceeded);

    playable->RestoreMemory(*recorded, allocator);
    EXPECT_EQ(playable->GetControllerMemory(), block) << "copied into the block it fits";
    float speed = 0;
    EXPECT_EQ(playable->GetFloat(Hash("Speed"), &speed), kParameterSucceeded);
    EXPECT_FLOAT_EQ(speed, 0.9f);
    EXPECT_TRUE(playable->IsInTransition(0));
    EXPECT_TRUE(playable->GetControllerMemory()->m_InPlayback);
    const AnimatorStateInfo before = State(0, 1);
    playable->PrepareFrame(frame);
    EXPECT_TRUE(playable->IsInTransition(0)) << "a played-back memory does not step";
    // Compares the raw bits of the normalised time, so even a tiny step would be caught.
    EXPECT_EQ(State(0, 1).words[3], before.words[3]);
    playable->SetController(nullptr);
    // RestoreMemory copied from the recording and did not take it over, so the test still has to
    // free it.
    allocator.Deallocate(recorded);
    EXPECT_EQ(allocator.LiveCount(), 0u) << "the block goes back with the memory";
}

TEST_F(ControllerPlayableTest, RestoringOverAStructuredMemoryTakesANewBlock)
{
    CountingAllocator allocator;
    ASSERT_EQ(playable->SetInteger(Hash("Count"), 3), kParameterSucceeded);
    size_t size = 0;
    ControllerRuntimeMemory* recorded = CopyControllerMemoryToBlob(
        const_cast<ControllerRuntimeMemory&>(*playable->GetControllerMemory()), allocator, size);
    ASSERT_NE(recorded, nullptr);
    ASSERT_EQ(playable->SetInteger(Hash("Count"), 5), kParameterSucceeded);
    // A blob size of 0 means that the memory is still in its structured form, so there is no block
    // to copy into.
    ASSERT_EQ(playable->GetMemoryBlobSize(), 0u);
    playable->RestoreMemory(*recorded, allocator);
    EXPECT_EQ(playable->GetMemoryBlobSize(), size);
    // The playable must hold its own copy; sharing the recording would free it twice at the end.
    EXPECT_NE(playable->GetControllerMemory(), recorded);
    int32_t count = 0;
    EXPECT_EQ(playable->GetInteger(Hash("Count"), &count), kParameterSucceeded);
    EXPECT_EQ(count, 3);
    // Releasing the playable gives the block back to the allocator it came from.
    playable->SetController(nullptr);
    allocator.Deallocate(recorded);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST_F(ControllerPlayableTest, SyncingAfterARestoreGivesTheRecordedStatesTheirClips)
{
    AnimationClip* clips[2];
    for (AnimationClip*& clip : clips)
        clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    controller->SetAnimationClips(clips, 2);
    // The leaves were built before the controller had clips. Dropping the controller and setting
    // it again rebuilds them with the new list.
    playable->SetController(nullptr);
    playable->SetController(controller);
    CountingAllocator allocator;
    PlayableFrameInfo frame{};
    frame.deltaTime = 0.25;
    playable->SetTrigger(Hash("Fire"));
    playable->PrepareFrame(frame);
    ASSERT_TRUE(playable->IsInTransition(0));
    size_t size = 0;
    ControllerRuntimeMemory* recorded = CopyControllerMemoryToBlob(
        const_cast<ControllerRuntimeMemory&>(*playable->GetControllerMemory()), allocator, size);
    ASSERT_NE(recorded, nullptr);
    // The transition ends: "Run" moves to input 0 and the spent side at input 1 keeps "Idle"'s one clip.
    playable->PrepareFrame(frame);
    playable->PrepareFrame(frame);
    ASSERT_FALSE(playable->IsInTransition(0));
    AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(0);
    // The side is the mixer input, 0 for the current state and 1 for the next. The cast holds for
    // leaf inputs but not for the trailing pose input.
    auto leaf = [&](int32_t side, int32_t input)
    { return static_cast<AnimationClipPlayable*>(mixer->GetInput(side).source->GetInput(input).source); };
    // "Idle" has a single leaf, so the second slot of its side has no clip. This is the stale
    // assignment that the sync must replace.
    ASSERT_EQ(leaf(1, 1)->GetClip(), nullptr);

    playable->RestoreMemory(*recorded, allocator);
    // A restore changes the memory but not the clip leaves, which still match the states after the
    // transition. Syncing reads the restored states and assigns their clips again.
    playable->SyncStateClips();
    EXPECT_EQ(leaf(1, 0)->GetClip(), clips[0]) << "the recorded next state, Run";
    EXPECT_EQ(leaf(1, 1)->GetClip(), clips[1]);
    EXPECT_EQ(leaf(0, 0)->GetClip(), clips[0]) << "the recorded current state, Idle";
    // Releases the restored block while its allocator is still alive, and lets go of the clips
    // before they are destroyed.
    playable->SetController(nullptr);
    allocator.Deallocate(recorded);
    for (AnimationClip* clip : clips)
        Object::DestroyAndFree(clip);
}

TEST_F(ControllerPlayableTest, ClipQueriesWeighTheStatesLeavesByTheirSide)
{
    AnimationClip* clips[2];
    for (AnimationClip*& clip : clips)
        clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    controller->SetAnimationClips(clips, 2);
    playable->SetController(nullptr);
    playable->SetController(controller);

    dynamic_array<AnimatorClipInfoRecord> current(kMemAnimation), next(kMemAnimation);
    ASSERT_TRUE(playable->GetAnimatorClipInfo(0, true, current));
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].clip, clips[0]);
    EXPECT_FLOAT_EQ(current[0].weight, 1.0f);
    EXPECT_EQ(playable->GetAnimatorClipInfoCount(0, true), 1);
    // Outside a transition the next side plays nothing.
    EXPECT_TRUE(playable->GetAnimatorClipInfo(0, false, next));
    EXPECT_TRUE(next.empty());
    EXPECT_EQ(playable->GetAnimatorClipInfoCount(0, false), 0);

    // Into "Run", which blends both clips at Speed 0.5: after two frames of a 0.25 cycle transition its
    // side weighs 0.4, each leaf half of that.
    playable->SetTrigger(StringToHash("Fire"));
    playable->EvaluateStateMachines(0.1f);
    playable->EvaluateStateMachines(0.1f);
    ASSERT_TRUE(playable->GetAnimatorClipInfo(0, false, next));
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].clip, clips[0]);
    EXPECT_EQ(next[1].clip, clips[1]);
    EXPECT_NEAR(next[0].weight, 0.2f, 1e-5f);
    EXPECT_NEAR(next[1].weight, 0.2f, 1e-5f);
    EXPECT_EQ(playable->GetAnimatorClipInfoCount(0, false), 2);
    // Drops the record from the first query so that the size check counts this query alone.
    current.clear();
    ASSERT_TRUE(playable->GetAnimatorClipInfo(0, true, current));
    ASSERT_EQ(current.size(), 1u);
    // The current side keeps 1 - 0.4 = 0.6, and the single leaf of "Idle" takes all of it.
    EXPECT_NEAR(current[0].weight, 0.6f, 1e-5f);

    playable->SetController(nullptr);
    for (AnimationClip* clip : clips)
        Object::DestroyAndFree(clip);
}
} // namespace
