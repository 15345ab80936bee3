/*
 * Provides playables, outputs and batch functions that record the calls they get, and a fixture
 * that builds graphs from them on the real director. Playables write to one log and batch
 * functions to another, both shared by the whole program, while outputs count their calls in their
 * own fields. The fixture therefore runs the director's queue first and empties both logs
 * afterwards, before and after a test, so that late callbacks of one test do not show up in the
 * next.
 */
#pragma once

#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Playables and outputs that note what the graph and the director do to them, in one shared log.
namespace PlayableTesting
{
inline std::vector<std::string>& Log()
{
    // A local static of an inline function is a single object for the whole program, so test
    // sources that include this header share one log.
    static std::vector<std::string> log;
    return log;
}

class RecordingPlayable : public Playable
{
public:
    explicit RecordingPlayable(const char* name, PlayableKind kind = kPlayableKindGeneric)
        : Playable(kind), m_Name(name)
    {
    }
    bool CanRunMultithreaded() override { return multithreaded; }
    void PrepareFrame(const PlayableFrameInfo& frame) override
    {
        // Kept even when logging is off, since only Note looks at that flag.
        lastEffectiveWeight = frame.effectiveWeight;
        Note("prepare");
    }
    void ProcessFrame(const PlayableFrameInfo& frame) override
    {
        lastPlayerData = frame.playerData;
        Note("process");
    }
    void OnPlayStateChanged(int32_t state) override
    {
        // Any state other than kPlayStatePlaying is noted as paused.
        Note(state == kPlayStatePlaying ? "playing" : "paused");
        // Runs after the note, so whatever the callback sets off is logged behind this playable's
        // own entry.
        if (onPlaying != nullptr && state == kPlayStatePlaying)
            onPlaying(onPlayingData);
    }
    void OnApplicationPause(bool paused) override { Note(paused ? "app paused" : "app resumed"); }
    void Release() override
    {
        // Noted before the base call, so that the name is read while the object is still whole.
        Note("release");
        Playable::Release();
    }

    bool multithreaded = true;
    // Starts below zero to tell a playable that was not prepared from one prepared with weight 0.
    float lastEffectiveWeight = -1.0f;
    void* lastPlayerData = nullptr;
    void (*onPlaying)(void*) = nullptr;
    void* onPlayingData = nullptr;

private:
    void Note(const char* what)
    {
        // Name and event are joined by one space, as in "root prepare"; the tests compare these
        // strings exactly.
        if (logging)
            Log().push_back(m_Name + " " + what);
    }

public:
    bool logging = true;

private:
    std::string m_Name;
};

// Notes each batch call with the outputs it was given.
struct BatchCall
{
    OutputBatchFunction function;
    // A copy of the caller's array, so the record stays readable after the batch call has
    // returned.
    std::vector<PlayableOutput*> outputs;
};
inline std::vector<BatchCall>& BatchCalls()
{
    static std::vector<BatchCall> calls;
    return calls;
}
inline void BatchA(PlayableOutput* const* outputs, size_t count)
{
    BatchCalls().push_back({&BatchA, std::vector<PlayableOutput*>(outputs, outputs + count)});
}
// Differs from BatchA only in the address it records, by which a test tells the two functions
// apart.
inline void BatchB(PlayableOutput* const* outputs, size_t count)
{
    BatchCalls().push_back({&BatchB, std::vector<PlayableOutput*>(outputs, outputs + count)});
}

// An output of the generic kind with the batch entries a test gives it.
class RecordingOutput : public PlayableOutput
{
public:
    explicit RecordingOutput(uint32_t nameHash) : PlayableOutput(nameHash, kPlayableKindGeneric) {}
    PlayableTypeName GetPlayableOutputType() const override { return {"PlimoEngine.Playables", "PlayableOutput"}; }
    void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>& callbacks) override
    {
        // Appends in the order of entries and leaves what is already in the list alone; with no
        // entries the output asks for no batch call.
        for (const OutputBatchCallback& entry : entries)
            callbacks.push_back(entry);
    }
    void OnTopologyChanged() override { ++topologyChanges; }
    void OnPrepareFrame(const PlayableFrameInfo&) override { ++prepares; }

    std::vector<OutputBatchCallback> entries;
    int topologyChanges = 0;
    int prepares = 0;
};


// Graphs made through the real director of the test program; whatever a test leaves is destroyed
// through the queue afterwards.
class DirectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Director, nullptr);
        m_Director->ProcessCommands();
        Log().clear();
        BatchCalls().clear();
    }
    void TearDown() override
    {
        // Goes by handle and not by pointer, because a test may have destroyed its graph already;
        // Destroy is then given a stale handle.
        for (const PlayableGraphHandle& handle : m_Graphs)
            PlayableGraph::Destroy(handle);
        // Destroy leaves the release to the queue, so the commands must run here, before the logs
        // are emptied.
        m_Director->ProcessCommands();
        Log().clear();
        BatchCalls().clear();
    }
    // A graph with one recording output.
    PlayableGraph* MakeGraph()
    {
        PlayableGraph* graph = PlayableGraph::Create();
        m_Graphs.push_back(graph->GetHandle());
        // Overwritten by each call: with two graphs in a test, set up the first graph's output
        // before making the second. The graph creates the output, and the fixture does not free
        // it.
        m_LastOutput = graph->CreateOutput<RecordingOutput>("out");
        return graph;
    }
    RecordingPlayable* Make(PlayableGraph* graph, const char* name)
    {
        return graph->CreatePlayable<RecordingPlayable>(name);
    }
    // Compares addresses and does not read through the graph pointer, so a test can ask about a
    // graph it has already destroyed.
    static bool Contains(IntrusiveList<PlayableGraph>& list, const PlayableGraph* graph)
    {
        for (PlayableGraph& g : list)
        {
            if (&g == graph)
                return true;
        }
        return false;
    }
    // The first field stays at 1 whatever the delta is: FrameTime(0.1f) gives {1.0, 0.1, 0.1}.
    static DirectorFrameTime FrameTime(float delta) { return DirectorFrameTime{1.0f, delta, delta}; }
    static DSPClockSample NoAudio() { return DSPClockSample{false, 0, 0, 0}; }

    DirectorScheduler* m_Director = DirectorScheduler::Get();
    std::vector<PlayableGraphHandle> m_Graphs;
    RecordingOutput* m_LastOutput = nullptr;
};
} // namespace PlayableTesting
