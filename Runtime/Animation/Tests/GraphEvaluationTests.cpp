/*
 * Evaluates graphs whose behaviours are plain C++ records and compares the callbacks they receive,
 * by order and by frame data. FakeHooks looks methods up along FakeClass chains and its invoke
 * appends to g_Calls, which the tests clear between steps. The fixture installs these hooks and
 * resets the global callback cache around each test, so keys from one test do not reach the next.
 * Other tests question the cache directly about keys, generations and where the method search
 * stops.
 */
#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Animation/Playables/ScriptCallbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

// The walk and the callback cache without a scripting runtime: classes, objects and methods are small
// stand-ins, and a call is noted with the frame it was given.

namespace
{
// The methods are those the class declares itself; inherited ones are found by following parent,
// which is null at the root.
struct FakeClass
{
    const FakeClass* parent;
    bool generic;
    std::set<std::string> methods;
};
struct FakeObject
{
    const FakeClass* klass;
};
// A method is the class that declares it and its name.
struct FakeMethod
{
    const FakeClass* klass;
    std::string name;
};

// Behaviour derives from Object, Preparing and Nothing from Behaviour, and the two generic classes
// from Preparing without declaring a method. Behaviour declares callbacks of its own, so a search
// that went too far up would show.
FakeClass g_Object{nullptr, false, {}};
FakeClass g_Behaviour{&g_Object, false, {"OnGraphStart", "OnGraphStop", "PrepareFrame", "ProcessFrame"}};
FakeClass g_Preparing{&g_Behaviour, false, {"PrepareFrame", "OnBehaviourPlay", "OnBehaviourPause"}};
FakeClass g_GenericA{&g_Preparing, true, {}};
FakeClass g_GenericB{&g_Preparing, true, {}};
FakeClass g_Nothing{&g_Behaviour, false, {"Update"}};
// Owns the methods handed out by findMethodBelow until TearDown deletes them.
std::vector<FakeMethod*> g_Methods;

// One invocation. The frame keeps its default value when the callback came without frame data.
struct Call
{
    std::string name;
    Playable* playable;
    ScriptFrameData frame;
};
std::vector<Call> g_Calls;

// The lambdas capture nothing, so what they record goes into the globals above.
PlayableScriptingHooks FakeHooks()
{
    PlayableScriptingHooks hooks;
    hooks.classOf = [](void* object) -> void*
    { return const_cast<FakeClass*>(static_cast<FakeObject*>(object)->klass); };
    hooks.parentOf = [](void* klass) -> void*
    { return const_cast<FakeClass*>(static_cast<FakeClass*>(klass)->parent); };
    hooks.isGeneric = [](void* klass) { return static_cast<FakeClass*>(klass)->generic; };
    hooks.behaviourClass = []() -> void* { return &g_Behaviour; };
    hooks.findMethodBelow = [](void* klass, const char* name, void* stop) -> void*
    {
        // The search ends before the stop class, whose own methods are not found. From Preparing
        // with Behaviour as the stop, PrepareFrame is found on Preparing, while OnGraphStart gives
        // null although Behaviour declares it.
        for (const FakeClass* c = static_cast<FakeClass*>(klass); c != nullptr && c != stop; c = c->parent)
        {
            if (c->methods.count(name) != 0)
            {
                g_Methods.push_back(new FakeMethod{c, name});
                return g_Methods.back();
            }
        }
        return nullptr;
    };
    hooks.invoke = [](void* method, void*, PlayableHandle* handle, ScriptFrameData* frame, void*)
    {
        Call call{static_cast<FakeMethod*>(method)->name, static_cast<Playable*>(handle->node->target), {}};
        // Copied, so that the checks after the evaluation do not depend on the caller's frame
        // data.
        if (frame != nullptr)
            call.frame = *frame;
        g_Calls.push_back(call);
    };
    return hooks;
}

class GraphEvaluation : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetPlayableScriptingHooks();
        SetPlayableScriptingHooks(FakeHooks());
        // Test classes can be locals, and a later one may get the address of an earlier one, so
        // keys cached before must not survive.
        GetScriptCallbackCache().Reset();
        g_Calls.clear();
    }
    void TearDown() override
    {
        // The order matters. Destroying a started graph still calls OnGraphStop and
        // OnPlayableDestroy, so the fake hooks must be in place. The cache is reset before the
        // methods its sets point to are deleted.
        PlayableGraph::Destroy(m_Graph);
        GetScriptCallbackCache().Reset();
        SetPlayableScriptingHooks(m_Saved);
        for (FakeMethod* method : g_Methods)
            delete method;
        g_Methods.clear();
    }
    // The input count fixes which ports ConnectInput accepts. Without a script object the playable
    // takes part in the walk but adds nothing to g_Calls.
    Playable* Make(int32_t inputs, FakeObject* script = nullptr)
    {
        Playable* playable = m_Graph->CreatePlayable<Playable>(kPlayableKindGeneric);
        playable->SetInputCount(inputs);
        playable->SetScriptObject(script);
        return playable;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : g_Calls)
            names.push_back(call.name);
        return names;
    }

    // Members are initialised in declaration order, so the output can be created on the graph.
    // Both exist before SetUp installs the hooks.
    PlayableGraph* m_Graph = PlayableGraph::Create();
    ScriptPlayableOutput* m_Output = m_Graph->CreateOutput<ScriptPlayableOutput>("out");
    PlayableScriptingHooks m_Saved;
};

TEST_F(GraphEvaluation, WeightsSpeedsAndPlayStatesCarryDownTheTree)
{
    FakeObject leafScript{&g_Preparing};
    FakeObject midScript{&g_Preparing};
    Playable* root = Make(2);
    Playable* mid = Make(1, &midScript);
    Playable* leaf = Make(0, &leafScript);
    Playable* paused = Make(1);
    Playable* underPaused = Make(0);
    root->ConnectInput(mid, 0);
    root->SetInputWeight(0, 0.25f);
    root->ConnectInput(paused, 1);
    root->SetInputWeight(1, 1.0f);
    mid->ConnectInput(leaf, 0);
    mid->SetInputWeight(0, 0.5f);
    paused->ConnectInput(underPaused, 0);
    paused->SetInputWeight(0, 1.0f);
    paused->SetPlayState(kPlayStatePaused);
    root->SetSpeed(2.0);
    mid->SetSpeed(0.5);
    ASSERT_TRUE(m_Output->SetSourcePlayable(root));

    m_Graph->EvaluateNow(0.1);
    // Speeds multiply down the path: the root runs at 2, so 0.1 becomes 0.2, and mid at 2 * 0.5 =
    // 1, which gives 0.1. The leaf inherits that 1.
    EXPECT_DOUBLE_EQ(root->GetTime(), 0.2);
    EXPECT_DOUBLE_EQ(mid->GetTime(), 0.1);
    EXPECT_DOUBLE_EQ(leaf->GetTime(), 0.1);
    EXPECT_EQ(paused->GetTime(), 0.0);
    EXPECT_EQ(underPaused->GetTime(), 0.0);

    // Play on the first evaluation, then prepare; the leaf's frame carries the products down its path.
    EXPECT_EQ(Names(), (std::vector<std::string>{"OnBehaviourPlay", "PrepareFrame", "OnBehaviourPlay",
                                                 "PrepareFrame"}));
    ASSERT_EQ(g_Calls.size(), 4u);
    const ScriptFrameData& leafFrame = g_Calls[3].frame;
    EXPECT_EQ(g_Calls[3].playable, leaf);
    EXPECT_EQ(leafFrame.frameNumber, m_Graph->GetFrameNumber());
    // The weight is that of the leaf's own connection; the effective one multiplies the path, 0.25
    // * 0.5 = 0.125.
    EXPECT_EQ(leafFrame.weight, 0.5f);
    EXPECT_EQ(leafFrame.effectiveWeight, 0.125f);
    EXPECT_EQ(leafFrame.effectiveSpeed, 1.0f);
    EXPECT_EQ(leafFrame.flags, ScriptFrameData::kManualEvaluation);
    EXPECT_EQ(g_Calls[1].frame.effectiveWeight, 0.25f);
    EXPECT_EQ(g_Calls[1].frame.effectiveSpeed, 1.0f);

    // An explicit time holds through the next advance, and that frame's flags say so.
    g_Calls.clear();
    leaf->SetTime(3.0);
    m_Graph->EvaluateNow(0.1);
    EXPECT_EQ(leaf->GetTime(), 3.0);
    // Neither play state changed, so OnBehaviourPlay is not repeated. The first call is mid, which
    // advanced normally, and the second the leaf with its set time.
    ASSERT_EQ(Names(), (std::vector<std::string>{"PrepareFrame", "PrepareFrame"}));
    EXPECT_EQ(g_Calls[0].frame.flags & ScriptFrameData::kTimeNotAdvancedNormally, 0u);
    EXPECT_NE(g_Calls[1].frame.flags & ScriptFrameData::kTimeNotAdvancedNormally, 0u);

    g_Calls.clear();
    // Pausing mid reaches the leaf as well: both behaviours hear the pause, neither is prepared,
    // and the leaf's time stays where it was.
    mid->SetPlayState(kPlayStatePaused);
    m_Graph->EvaluateNow(0.1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"OnBehaviourPause", "OnBehaviourPause"}));
    EXPECT_EQ(leaf->GetTime(), 3.0);
}

TEST_F(GraphEvaluation, APlayableReachedTwiceAdvancesOnce)
{
    Playable* root = Make(2);
    Playable* shared = Make(0);
    root->ConnectInput(shared, 0);
    root->SetInputWeight(0, 1.0f);
    root->ConnectInput(shared, 1);
    root->SetInputWeight(1, 1.0f);
    m_Output->SetSourcePlayable(root);
    m_Graph->EvaluateNow(0.5);
    // Reached through both inputs, yet advanced by one delta; a second advance would give 1.0. The
    // last frame number records that this evaluation has already visited it.
    EXPECT_EQ(shared->GetTime(), 0.5);
    EXPECT_EQ(shared->GetLastFrame(), m_Graph->GetFrameNumber());
    EXPECT_TRUE(m_Output->IsChanged());

    // The root has two inputs, so ports 2 and -2 are both refused.
    EXPECT_FALSE(root->ConnectInput(shared, 2));
    EXPECT_FALSE(root->ConnectInput(shared, -2));

    // A script output takes only playables of the generic kind; none clears its source.
    Playable* animation = m_Graph->CreatePlayable<Playable>(kPlayableKindAnimation);
    EXPECT_FALSE(m_Output->SetSourcePlayable(animation));
    EXPECT_EQ(m_Output->GetSourcePlayable(), root);
    EXPECT_TRUE(m_Output->SetSourcePlayable(nullptr));
    EXPECT_EQ(m_Output->GetSourcePlayable(), nullptr);
    // A released source is gone for the output too.
    m_Output->SetSourcePlayable(shared);
    shared->ReleaseHandle();
    EXPECT_EQ(m_Output->GetSourcePlayable(), nullptr);
}

TEST_F(GraphEvaluation, KeysPerClassGenerationsAndGenericClasses)
{
    ScriptCallbackCache& cache = GetScriptCallbackCache();
    const int16_t preparing = cache.GetKey(&g_Preparing);
    ASSERT_GT(preparing, 0);
    // Only the class's own three count: the base's methods are never found.
    const ScriptCallbackSet& set = cache.GetSet(preparing);
    for (int32_t slot = 0; slot < kScriptCallbackCount; ++slot)
    {
        const bool declared =
            slot == kScriptPrepareFrame || slot == kScriptOnBehaviourPlay || slot == kScriptOnBehaviourPause;
        EXPECT_EQ(set.methods[slot] != nullptr, declared) << slot;
    }
    // Two generic classes over it share its set; a class declaring none of the eight is -1.
    EXPECT_EQ(cache.GetKey(&g_GenericA), preparing);
    EXPECT_EQ(cache.GetKey(&g_GenericB), preparing);
    // Update is not one of the callbacks, and the search stops at Behaviour itself, so both
    // classes come out without a set. Key -1 can still be passed to GetSet and gives one without
    // methods.
    EXPECT_EQ(cache.GetKey(&g_Nothing), -1);
    EXPECT_EQ(cache.GetKey(&g_Behaviour), -1);
    EXPECT_EQ(cache.GetSet(-1).methods[kScriptPrepareFrame], nullptr);

    // Generation 1, first set: key 5, which a later reset turns into the empty set.
    cache.Reset();
    EXPECT_EQ(cache.GetSet(preparing).methods[kScriptPrepareFrame], nullptr);
    // The generation has four values and wraps, so the loop comes round to 1. If it is 1 already,
    // the reset above has still emptied the sets.
    while (cache.GetGeneration() != 1)
        cache.Reset();
    // A key holds the generation in its low two bits and the set number above them: 1 | (1 << 2) =
    // 5.
    EXPECT_EQ(cache.GetKey(&g_Preparing), 5);
    EXPECT_NE(cache.GetSet(5).methods[kScriptPrepareFrame], nullptr);
    cache.Reset();
    EXPECT_EQ(cache.GetSet(5).methods[kScriptPrepareFrame], nullptr);
    EXPECT_EQ(cache.GetSet(0).methods[kScriptPrepareFrame], nullptr);
    // The generation is 2 by now, so the key 2 | 36 = 38 matches it and just the set number is out
    // of range.
    EXPECT_EQ(cache.GetSet(2 | (9 << 2)).methods[kScriptPrepareFrame], nullptr); // no ninth set
}

TEST_F(GraphEvaluation, StartStopAndReleaseReachTheBehaviour)
{
    FakeClass starting{&g_Behaviour, false, {"OnGraphStart", "OnGraphStop", "OnPlayableDestroy"}};
    FakeObject script{&starting};
    Playable* root = Make(0, &script);
    m_Output->SetSourcePlayable(root);
    // A playable with this script reports that it cannot run on job threads.
    EXPECT_FALSE(root->CanRunMultithreaded());

    m_Graph->Evaluate(kEvaluationGraphStart, 0, 0, 0.0);
    // A second start without a stop between is not passed on, so four evaluations give three
    // calls.
    m_Graph->Evaluate(kEvaluationGraphStart, 0, 0, 0.0);
    m_Graph->Evaluate(kEvaluationGraphStop, 0, 0, 0.0);
    m_Graph->Evaluate(kEvaluationGraphStart, 0, 0, 0.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"OnGraphStart", "OnGraphStop", "OnGraphStart"}));

    g_Calls.clear();
    PlayableGraph::Destroy(m_Graph);
    // Cleared so that TearDown does not pass on a graph that is already gone. The graph was still
    // started when destroyed, hence the stop before the release.
    m_Graph = nullptr;
    EXPECT_EQ(Names(), (std::vector<std::string>{"OnGraphStop", "OnPlayableDestroy"}));
    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[1].playable, root);
}
// The play-state hook comes before the behaviour hears of it, and a stop ends with OnGraphStop.
TEST_F(GraphEvaluation, AStopPausesBeforeItStops)
{
    // Writes the native hook into the same list as the script calls, so that their relative order
    // can be compared.
    struct Noting : Playable
    {
        Noting() : Playable(kPlayableKindGeneric) {}
        void OnPlayStateChanged(int32_t state) override
        {
            g_Calls.push_back(Call{state == kPlayStatePlaying ? "changed to 1" : "changed to 0", this, {}});
        }
    };
    FakeClass stopping{&g_Behaviour, false, {"OnGraphStart", "OnGraphStop", "OnBehaviourPlay", "OnBehaviourPause"}};
    FakeObject script{&stopping};
    Noting* root = m_Graph->CreatePlayable<Noting>();
    root->SetScriptObject(&script);
    m_Output->SetSourcePlayable(root);
    m_Graph->Evaluate(kEvaluationGraphStart, 0, 0, 0.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"OnGraphStart", "changed to 1", "OnBehaviourPlay"}));
    g_Calls.clear();
    m_Graph->Evaluate(kEvaluationGraphStop, 0, 0, 0.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"changed to 0", "OnBehaviourPause", "OnGraphStop"}));
}
} // namespace

// A never-played graph evaluated by hand starts its behaviours once; the frame data tells manual
// evaluation, a set time, a wrap and a hold at the end apart.
TEST_F(GraphEvaluation, AManualFirstEvaluationStartsOnceAndTheFlagsTellTheAdvance)
{
    FakeClass preparing{&g_Behaviour, false, {"OnGraphStart", "PrepareFrame"}};
    FakeObject script{&preparing};
    Playable* root = Make(0, &script);
    m_Output->SetSourcePlayable(root);
    // With a duration of 0.4 the steps build on each other: 0 + 0.25 stays inside, 0.25 + 0.25 =
    // 0.5 wraps, the set 0.05 holds for one advance, and 0.05 + 1.0 runs past the end and is held.
    // Reordering them changes the expected flags.
    root->SetDuration(0.4);
    root->SetWrapMode(kWrapRepeat);

    constexpr uint32_t kManual = ScriptFrameData::kManualEvaluation;
    constexpr uint32_t kSet = ScriptFrameData::kTimeNotAdvancedNormally;
    constexpr uint32_t kWrapped = ScriptFrameData::kWrapped;
    constexpr uint32_t kHeld = ScriptFrameData::kHeldAtEnd;
    struct Step
    {
        const char* what;
        // A plain function pointer, so the step gets the graph and the playable as arguments
        // rather than by capture.
        void (*run)(PlayableGraph&, Playable&);
        std::vector<std::string> heard;
        uint32_t flags;
    };
    const Step steps[] = {
        {"first manual", [](PlayableGraph& g, Playable&) { g.EvaluateNow(0.25); }, {"OnGraphStart", "PrepareFrame"}, kManual},
        {"wrapping", [](PlayableGraph& g, Playable&) { g.EvaluateNow(0.25); }, {"PrepareFrame"}, kManual | kWrapped},
        {"time set",
         [](PlayableGraph& g, Playable& p)
         {
             p.SetTime(0.05);
             g.EvaluateNow(0.1);
         },
         {"PrepareFrame"},
         kManual | kSet},
        {"held at the end",
         [](PlayableGraph& g, Playable& p)
         {
             p.SetWrapMode(kWrapKeepAtEnd);
             g.EvaluateNow(1.0);
         },
         {"PrepareFrame"},
         kManual | kHeld},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        g_Calls.clear();
        step.run(*m_Graph, *root);
        EXPECT_EQ(Names(), step.heard);
        // Stops the test here if nothing was called, since back() needs a non-empty list.
        ASSERT_FALSE(g_Calls.empty());
        EXPECT_EQ(g_Calls.back().frame.flags, step.flags);
    }
}

// A class outside the behaviour base stops the search at its root: the root's methods do not count.
TEST_F(GraphEvaluation, AClassOutsideTheBehaviourBaseStopsAtItsRoot)
{
    // A root other than Behaviour. With no Behaviour in the chain the search stops at this class
    // instead, so OnGraphStart and OnGraphStop stay unfound for the classes below.
    FakeClass root{nullptr, false, {"OnGraphStart", "OnGraphStop"}};
    FakeClass outside{&root, false, {"PrepareFrame"}};
    FakeClass onlyRoot{&root, false, {}};
    ScriptCallbackCache& cache = GetScriptCallbackCache();
    const ScriptCallbackSet& set = cache.GetSet(cache.GetKey(&outside));
    for (int32_t slot = 0; slot < kScriptCallbackCount; ++slot)
        EXPECT_EQ(set.methods[slot] != nullptr, slot == kScriptPrepareFrame) << slot;
    // Inherits both methods but declares none itself, which counts as having no callbacks.
    EXPECT_EQ(cache.GetKey(&onlyRoot), -1);
}
