/*
 * Runs script behaviours on real engine graphs and checks which callbacks arrive, in what order
 * and with what frame data. The behaviour classes write each call they record into one global
 * list; ScriptGraph builds a small graph around a behaviour, a test evaluates or destroys that
 * graph, and the names in the list are compared with the expected ones. The list is shared, so it
 * has to be cleared wherever a new expectation starts. Other tests look at the callback cache
 * directly, at exceptions, at threading rules and at cloning. The descriptions at the end register
 * the classes and their methods by name.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Playables/Playables.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Animation/Playables/ScriptCallbacks.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Bindings/PlayableHandleChecks.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Script playables on the engine's graph: which of a behaviour's callbacks the graph calls, when, and
// with what, through the scripting bridge that the player installs.

using brenic::Ref;
namespace PP = PlimoEngine::Playables;

namespace PlayableBehaviourTests
{
// One callback as it was received. For calls without frame data the frame is value-initialised and
// withFrame is false; ProcessFrame gives withFrame a second meaning, see there.
struct Heard
{
    std::string what;
    PP::PlayableHandle handle;
    bool withFrame;
    PP::FrameData frame;
};
// Entries stand in call order. ScriptGraph empties the list when it is built and again when it
// goes away, so a test must read it while its graph object is still in scope.
std::vector<Heard> g_Heard;

// Keeps the handle rather than only the name, so a test can prove that the callback was given the
// script playable and not the root.
void Note(const char* what, PP::Playable playable)
{
    g_Heard.push_back({what, playable.GetHandle(), false, {}});
}
void Note(const char* what, PP::Playable playable, PP::FrameData frame)
{
    g_Heard.push_back({what, playable.GetHandle(), true, frame});
}

// Reduces the list to names so that one comparison covers both which callbacks ran and their
// order; frames and handles are checked separately.
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const Heard& heard : g_Heard)
        names.push_back(heard.what);
    return names;
}

// Declares all eight callbacks.
class RecordingBehaviour : public PP::PlayableBehaviour
{
    PLIMO_CLASS(RecordingBehaviour, PP::PlayableBehaviour)
public:
    void OnGraphStart(PP::Playable p) override { Note("OnGraphStart", p); }
    void OnGraphStop(PP::Playable p) override { Note("OnGraphStop", p); }
    // No expected list below contains this one, not even where the list is left uncleared after
    // the behaviour is attached: SetScriptObject on an existing playable does not raise it.
    void OnPlayableCreate(PP::Playable p) override { Note("OnPlayableCreate", p); }
    void OnPlayableDestroy(PP::Playable p) override { Note("OnPlayableDestroy", p); }
    void OnBehaviourPlay(PP::Playable p, PP::FrameData f) override { Note("OnBehaviourPlay", p, f); }
    void OnBehaviourPause(PP::Playable p, PP::FrameData f) override { Note("OnBehaviourPause", p, f); }
    void PrepareFrame(PP::Playable p, PP::FrameData f) override { Note("PrepareFrame", p, f); }
    void ProcessFrame(PP::Playable p, PP::FrameData f, Ref<System::Object> data) override
    {
        // Has to come first: the next line changes the entry that this call has just appended.
        Note("ProcessFrame", p, f);
        g_Heard.back().withFrame = !data; // no player data from a script output without any
    }

    // Used by the clone test alone: one plain value and one reference, because a field-by-field
    // copy treats the two differently.
    int32_t m_Tag;
    Ref<System::String> m_Name;
};

// Declares nothing of its own: its base's callbacks are its own class's.
class DerivedBehaviour : public RecordingBehaviour
{
    PLIMO_CLASS(DerivedBehaviour, RecordingBehaviour)
};

// Its recorded name carries a prefix, so a call to this class cannot be taken for one to
// RecordingBehaviour.
class StartOnlyBehaviour : public PP::PlayableBehaviour
{
    PLIMO_CLASS(StartOnlyBehaviour, PP::PlayableBehaviour)
public:
    void OnGraphStart(PP::Playable p) override { Note("StartOnly.OnGraphStart", p); }
};

// PrepareFrame raises without recording anything, so a recorded ProcessFrame proves that the same
// frame carried on after the exception.
class ThrowingBehaviour : public PP::PlayableBehaviour
{
    PLIMO_CLASS(ThrowingBehaviour, PP::PlayableBehaviour)
public:
    void PrepareFrame(PP::Playable, PP::FrameData) override
    {
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "behaviour failed");
    }
    void ProcessFrame(PP::Playable p, PP::FrameData f, Ref<System::Object>) override
    {
        Note("Throwing.ProcessFrame", p, f);
    }
};

template <typename T>
Ref<T> NewBehaviour()
{
    return brenic::New<T>();
}

// Copies the bits of the engine's handle into the managed struct. It reads sizeof managed bytes
// from the engine's value, so the two types must keep the same size and field order.
PP::PlayableHandle Managed(::PlayableHandle handle)
{
    PP::PlayableHandle managed;
    std::memcpy(&managed, &handle, sizeof managed);
    return managed;
}

// A script output reading a root with one input: the script playable, at weight 0.25.
struct ScriptGraph
{
    ::PlayableGraph* graph = ::PlayableGraph::Create();
    ::ScriptPlayableOutput* output = graph->CreateOutput<::ScriptPlayableOutput>("script");
    ::Playable* root = graph->CreatePlayable<::Playable>(kPlayableKindGeneric);
    ::Playable* script = graph->CreatePlayable<::Playable>(kPlayableKindGeneric);

    // The members are initialised in declaration order, so graph has to stay the first one: the
    // output and both playables are created through it.
    explicit ScriptGraph(System::Object* behaviour)
    {
        // Cleared before the behaviour is attached, so a callback raised by attaching it would
        // show up in the expected lists.
        g_Heard.clear();
        // The root needs its input before the connection to input 0 is made and the weight of that
        // input is set.
        root->SetInputCount(1);
        ::Playable::Connect(script, root, 0, 0);
        root->SetInputWeight(0, 0.25f);
        script->SetScriptObject(behaviour);
        output->SetSourcePlayable(root);
    }
    ~ScriptGraph()
    {
        // Destroy sets graph to null, which keeps the destructor from destroying the same graph
        // twice.
        if (graph != nullptr)
            ::PlayableGraph::Destroy(graph);
        // Comes after the graph's destruction, because that in itself makes callbacks which would
        // otherwise stay in the list for the next test.
        g_Heard.clear();
    }
    // Lets a test read the callbacks of the destruction before the destructor empties the list.
    // The output, root and script pointers must not be used afterwards.
    void Destroy()
    {
        ::PlayableGraph::Destroy(graph);
        graph = nullptr;
    }
};

// All steps run on one graph and each starts from the state the previous one left, so they cannot
// be reordered. For example, destroy expects OnBehaviourPause and OnGraphStop only because "start
// again" has just set the graph running.
TEST(ManagedPlayableBehaviour, TheGraphCallsTheCallbacksAtItsPoints)
{
    const Ref<RecordingBehaviour> behaviour = NewBehaviour<RecordingBehaviour>();
    ScriptGraph g(behaviour.GetObject());
    PP::PlayableHandle handle = Managed(g.script->GetHandle());
    // Attaching a behaviour that has callbacks ties the playable to the main thread; the root,
    // which has no script object, stays free to run on others.
    EXPECT_FALSE(g.script->CanRunMultithreaded());
    EXPECT_TRUE(g.root->CanRunMultithreaded());

    struct Step
    {
        const char* what;
        void (*run)(ScriptGraph&);
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        {"start",
         [](ScriptGraph& s) { s.graph->Evaluate(kEvaluationGraphStart, 0, 0, 0.0); },
         {"OnGraphStart", "OnBehaviourPlay"}},
        {"frame", [](ScriptGraph& s) { s.graph->EvaluateNow(0.5); }, {"PrepareFrame", "ProcessFrame"}},
        {"paused",
         [](ScriptGraph& s)
         {
             s.script->SetPlayState(kPlayStatePaused);
             s.graph->EvaluateNow(0.5);
         },
         {"OnBehaviourPause"}},
        {"stop",
         [](ScriptGraph& s)
         {
             // The playable is set back to playing, but no OnBehaviourPlay is expected: the only
             // evaluation in this step is the stop. The play callback comes with the next start.
             s.script->SetPlayState(kPlayStatePlaying);
             s.graph->Evaluate(kEvaluationGraphStop, 0, 0, 0.0);
         },
         {"OnGraphStop"}},
        {"stop again", [](ScriptGraph& s) { s.graph->Evaluate(kEvaluationGraphStop, 0, 0, 0.0); }, {}},
        {"start again",
         [](ScriptGraph& s) { s.graph->Evaluate(kEvaluationGraphStart, 0, 0, 0.0); },
         {"OnGraphStart", "OnBehaviourPlay"}},
        {"destroy",
         [](ScriptGraph& s) { s.Destroy(); },
         {"OnBehaviourPause", "OnGraphStop", "OnPlayableDestroy"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        g_Heard.clear();
        step.run(g);
        EXPECT_EQ(Names(), step.heard);
        // Compares against the handle taken before the first step, so a callback handed the root
        // or a new version of the handle fails here.
        for (const Heard& heard : g_Heard)
            EXPECT_TRUE(PP::PlayableHandle::CompareVersion(heard.handle, handle)) << heard.what;

        if (std::string(step.what) == "start")
        {
            // Entry 1 is OnBehaviourPlay; entry 0 is OnGraphStart, which brings no frame. Both
            // weights are 0.25, the weight of the root's input, since nothing else on the way
            // scales it.
            const PP::FrameData& play = g_Heard[1].frame;
            EXPECT_EQ(play.m_FrameID, g.graph->GetFrameNumber());
            EXPECT_EQ(play.m_Weight, 0.25f);
            EXPECT_EQ(play.m_EffectiveWeight, 0.25f);
            // The start evaluation does not count as a manual one and is flagged as not advancing
            // time normally, the exact reverse of the EvaluateNow frame checked below.
            EXPECT_FALSE(play.get_evaluatedManually());
            EXPECT_NE(play.m_Flags & PP::FrameData::kTimeNotAdvancedNormally, 0u);
        }
        if (std::string(step.what) == "frame")
        {
            for (const Heard& heard : g_Heard)
            {
                SCOPED_TRACE(heard.what);
                // For PrepareFrame this says that a frame came along; for ProcessFrame it says
                // that the player data was null.
                EXPECT_TRUE(heard.withFrame);
                EXPECT_EQ(heard.frame.m_FrameID, g.graph->GetFrameNumber());
                EXPECT_EQ(heard.frame.m_DeltaTime, 0.5);
                EXPECT_EQ(heard.frame.m_Weight, 0.25f);
                EXPECT_EQ(heard.frame.m_EffectiveSpeed, 1.0f);
            }
            EXPECT_TRUE(g_Heard[0].frame.get_evaluatedManually());
            EXPECT_EQ(g_Heard[0].frame.m_Flags & PP::FrameData::kTimeNotAdvancedNormally, 0u);
            EXPECT_EQ(g.script->GetTime(), 0.5);
        }
        if (std::string(step.what) == "paused")
        {
            EXPECT_EQ(g.script->GetTime(), 0.5); // a paused playable does not advance
            // The root took part in both evaluations, 0.5 + 0.5 = 1.0, while the script playable
            // kept the 0.5 of the first.
            EXPECT_EQ(g.root->GetTime(), 1.0);
        }
    }
    EXPECT_FALSE(handle.IsValid());
}

// Keys per class: only what a script's own classes declare counts; a class without callbacks costs a
// lookup and is never called; a reset leaves every held key answering nothing.
TEST(ManagedPlayableBehaviour, CallbacksAreFoundOncePerClassBelowTheBase)
{
    struct ClassCase
    {
        const char* what;
        Ref<System::Object> behaviour;
        bool multithreaded;
        std::vector<std::string> heard; // over start, one frame and destroy
    };
    // The base class declares nothing below itself, so its playable hears nothing and keeps its
    // ability to run multithreaded. One single callback is enough to lose that ability.
    const ClassCase cases[] = {
        {"the base itself", NewBehaviour<PP::PlayableBehaviour>(), true, {}},
        {"start only", NewBehaviour<StartOnlyBehaviour>(), false, {"StartOnly.OnGraphStart"}},
        {"derived without its own",
         NewBehaviour<DerivedBehaviour>(),
         false,
         {"OnGraphStart", "OnBehaviourPlay", "PrepareFrame", "ProcessFrame", "OnBehaviourPause",
          "OnGraphStop", "OnPlayableDestroy"}},
    };
    for (const ClassCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptGraph g(c.behaviour.GetObject());
        EXPECT_EQ(g.script->CanRunMultithreaded(), c.multithreaded);
        g.graph->Evaluate(kEvaluationGraphStart, 0, 0, 0.0);
        g.graph->EvaluateNow(0.1);
        // Destroyed by hand so that the callbacks of the destruction are still in the list when it
        // is compared; nothing is cleared between start, frame and destroy.
        g.Destroy();
        EXPECT_EQ(Names(), c.heard);
    }

    ScriptCallbackCache& cache = GetScriptCallbackCache();
    const PlayableScriptingHooks& hooks = GetPlayableScriptingHooks();
    void* recording = brenic::ClassOf<RecordingBehaviour>();
    const int16_t key = cache.GetKey(recording);
    ASSERT_GT(key, 0);
    // The low two bits of a key hold the cache generation it was made in: a key of 6, binary 110,
    // would belong to generation 2.
    EXPECT_EQ(static_cast<uint32_t>(key & 3), cache.GetGeneration());
    EXPECT_EQ(cache.GetKey(recording), key);
    EXPECT_EQ(cache.GetSet(key).methods[kScriptOnGraphStart],
              hooks.findMethodBelow(recording, "OnGraphStart", brenic::ClassOf<PP::PlayableBehaviour>()));
    // A class without callbacks of its own gets -1 in place of a key.
    EXPECT_EQ(cache.GetKey(brenic::ClassOf<PP::PlayableBehaviour>()), -1);
    const ScriptCallbackSet& startOnly = cache.GetSet(cache.GetKey(brenic::ClassOf<StartOnlyBehaviour>()));
    for (int32_t slot = 0; slot < kScriptCallbackCount; ++slot)
        EXPECT_EQ(startOnly.methods[slot] != nullptr, slot == kScriptOnGraphStart) << slot;

    // A playable that resolved its key before the reset hears nothing after it.
    const Ref<RecordingBehaviour> behaviour = NewBehaviour<RecordingBehaviour>();
    ScriptGraph g(behaviour.GetObject());
    g.graph->Evaluate(kEvaluationGraphStart, 0, 0, 0.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"OnGraphStart", "OnBehaviourPlay"}));
    // The graph has to be started before the reset, so that its playable already holds a key of
    // the old generation.
    cache.Reset();
    EXPECT_EQ(cache.GetSet(key).methods[kScriptOnGraphStart], nullptr);
    g_Heard.clear();
    g.graph->EvaluateNow(0.1);
    g.Destroy();
    EXPECT_TRUE(g_Heard.empty());
    EXPECT_EQ(cache.GetKey(recording) & 3, static_cast<int16_t>(cache.GetGeneration()));

    // Destroying a playable that never started: no OnGraphStop. The graph's destroy evaluation is the
    // first to see it, so it hears its (paused) play state first.
    ScriptGraph idle(behaviour.GetObject());
    idle.Destroy();
    EXPECT_EQ(Names(), (std::vector<std::string>{"OnBehaviourPause", "OnPlayableDestroy"}));
    // Deleted on its own, without an evaluation: only OnPlayableDestroy.
    ScriptGraph alone(behaviour.GetObject());
    // Building this graph has emptied the list of what the idle one left. The list is compared
    // only after the pending destruction has been processed.
    alone.graph->DestroyPlayable(alone.script->GetHandle());
    alone.graph->ProcessPendingDestruction();
    EXPECT_EQ(Names(), std::vector<std::string>{"OnPlayableDestroy"});
}

TEST(ManagedPlayableBehaviour, AThrowingCallbackIsLoggedAndTheFrameGoesOn)
{
    const bool fatal = Scripting::AreScriptExceptionsFatal();
    // A process-wide setting, switched off so that the exception is logged instead of being fatal,
    // and put back to its earlier value afterwards.
    Scripting::OverrideFatalScriptExceptions(false);
    {
        ScriptGraph g(NewBehaviour<ThrowingBehaviour>().GetObject());
        LogCapture capture;
        g.graph->EvaluateNow(0.1);
        const std::vector<LogCapture::Entry> entries = capture.Entries();
        ASSERT_EQ(entries.size(), 1u);
        // Position 0 means that the message starts with the exception's type and text; more may
        // follow.
        EXPECT_EQ(entries[0].message.find("InvalidOperationException: behaviour failed"), 0u)
            << entries[0].message;
        EXPECT_EQ(Names(), std::vector<std::string>{"Throwing.ProcessFrame"});
    }
    Scripting::OverrideFatalScriptExceptions(fatal);

    // A graph without outputs has nothing to walk, and says so.
    ::PlayableGraph* empty = ::PlayableGraph::Create();
    {
        LogCapture capture;
        empty->EvaluateNow(0.1);
        EXPECT_TRUE(capture.Contains(
            "PlayableGraph being evaluated with no outputs. Playables will not be updated", kLogModeWarning));
    }
    ::PlayableGraph::Destroy(empty);
}

// Script playables run on the main thread: one cannot join a running multithreaded graph.
TEST(ManagedPlayableBehaviour, ASingleThreadedPlayableCannotJoinARunningMultithreadedGraph)
{
    ::PlayableGraph* graph = ::PlayableGraph::Create();
    ::ScriptPlayableOutput* output = graph->CreateOutput<::ScriptPlayableOutput>("script");
    ::Playable* root = graph->CreatePlayable<::Playable>(kPlayableKindGeneric);
    output->SetSourcePlayable(root);
    graph->Play();
    // The refusal below depends on this: the graph is running and, with only a plain playable on
    // it, multithreaded.
    ASSERT_TRUE(graph->IsMultithreaded());
    const Ref<RecordingBehaviour> behaviour = NewBehaviour<RecordingBehaviour>();
    ::Playable* script = graph->CreatePlayable<::Playable>(kPlayableKindGeneric);
    script->SetScriptObject(behaviour.GetObject());

    // Input index -1 asks for a new input: the root has none, and after the successful call
    // further down the script playable sits at its input 0.
    const Raised raised = RaisedBy([&] { Scripting::ConnectPlayablesOrRaise(script, root, 0, -1); });
    EXPECT_EQ(raised.type, "System.InvalidOperationException");
    EXPECT_EQ(raised.message, "Connecting a single-threaded Playable to a running multi-threaded PlayableGraph is "
                              "not supported.  Stop the PlayableGraph first, then connect the Playable.");
    // The refused connection leaves both ends untouched: no input was added to the root and the
    // script's output leads nowhere.
    EXPECT_EQ(root->GetInputCount(), 0);
    EXPECT_EQ(script->GetOutput(0).source, nullptr);

    const Raised negative = RaisedBy([&] { Scripting::SetPlayableInputCountOrRaise(*root, -1); });
    EXPECT_EQ(negative.type, "System.ArgumentException");
    EXPECT_EQ(negative.message, "Playable Input Count cannot be a negative number.");

    // Stopped, it may; a cycle is refused without raising.
    graph->Stop();
    EXPECT_TRUE(Scripting::ConnectPlayablesOrRaise(script, root, 0, -1));
    EXPECT_EQ(root->GetInput(0).source, script);
    {
        LogCapture log;
        // The script already feeds the root, so the reverse connection would close a loop. It
        // returns false and logs one entry.
        EXPECT_FALSE(Scripting::ConnectPlayablesOrRaise(root, script, 0, -1));
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    ::PlayableGraph::Destroy(graph->GetHandle());
    DirectorScheduler::Get()->ProcessCommands();
}

TEST(ManagedPlayableBehaviour, CloneCopiesEveryField)
{
    const Ref<RecordingBehaviour> original = NewBehaviour<RecordingBehaviour>();
    original->m_Tag = 5;
    original->m_Name = Ref<System::String>::FromObject(Text("walker"));
    const Ref<System::Object> copy = original->Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), original.GetObject());
    EXPECT_EQ(copy->GetClass(), brenic::ClassOf<RecordingBehaviour>());
    const Ref<RecordingBehaviour> typed = brenic::As<RecordingBehaviour>(copy);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->m_Tag, 5);
    // The copy is shallow: both objects refer to the same string object, whereas m_Tag is a
    // separate value in each.
    EXPECT_EQ(typed->m_Name.Get(), original->m_Name.Get());
    typed->m_Tag = 6;
    EXPECT_EQ(original->m_Tag, 5);
}
} // namespace PlayableBehaviourTests

// Callbacks are looked up by the names given here, so they must be spelled exactly as the engine
// asks for them, as with "OnGraphStart" in the cache test.
PLIMO_DESCRIBE(PlayableBehaviourTests::RecordingBehaviour, kBindingTestImage, "BindingTests",
               "RecordingBehaviour")
{
    using PlayableBehaviourTests::RecordingBehaviour;
    d.Field("m_Tag", &RecordingBehaviour::m_Tag);
    d.Field("m_Name", &RecordingBehaviour::m_Name);
    d.Method("OnGraphStart", &RecordingBehaviour::OnGraphStart);
    d.Method("OnGraphStop", &RecordingBehaviour::OnGraphStop);
    d.Method("OnPlayableCreate", &RecordingBehaviour::OnPlayableCreate);
    d.Method("OnPlayableDestroy", &RecordingBehaviour::OnPlayableDestroy);
    d.Method("OnBehaviourPlay", &RecordingBehaviour::OnBehaviourPlay);
    d.Method("OnBehaviourPause", &RecordingBehaviour::OnBehaviourPause);
    d.Method("PrepareFrame", &RecordingBehaviour::PrepareFrame);
    d.Method("ProcessFrame", &RecordingBehaviour::ProcessFrame);
}

// Left empty on purpose: the class has to be known while declaring nothing, so that its callbacks
// are found on its base.
PLIMO_DESCRIBE(PlayableBehaviourTests::DerivedBehaviour, kBindingTestImage, "BindingTests",
               "DerivedBehaviour")
{
}

// Only this one method is listed, which is why the cache test finds a single filled slot for the
// class.
PLIMO_DESCRIBE(PlayableBehaviourTests::StartOnlyBehaviour, kBindingTestImage, "BindingTests",
               "StartOnlyBehaviour")
{
    d.Method("OnGraphStart", &PlayableBehaviourTests::StartOnlyBehaviour::OnGraphStart);
}

PLIMO_DESCRIBE(PlayableBehaviourTests::ThrowingBehaviour, kBindingTestImage, "BindingTests",
               "ThrowingBehaviour")
{
    d.Method("PrepareFrame", &PlayableBehaviourTests::ThrowingBehaviour::PrepareFrame);
    d.Method("ProcessFrame", &PlayableBehaviourTests::ThrowingBehaviour::ProcessFrame);
}
