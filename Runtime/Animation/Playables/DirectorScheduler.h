#pragma once

#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Animation/Playables/IntrusiveList.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// The time values graphs are advanced by, one record for the frame stages and one for the fixed step.
struct DirectorTimeRecord
{
    float timeScale;
    float scaledDelta;
    float unscaledDelta;
    float audioClockDelta;
    uint64_t audioClockPosition;
    double audioClockFraction;
    double drift;
    uint64_t gameClockPosition;
    double gameClockFraction;
    uint32_t sampleRate;
    uint32_t dspBufferLength;
    uint64_t lastDSPClock;
};

// What the audio system says of its DSP clock this frame; absent while no audio module runs.
struct DSPClockSample
{
    bool present;
    uint32_t sampleRate;
    uint32_t bufferLength;
    uint64_t dspClock;
};

// The time manager's values for one frame or one fixed step, handed in by the player-loop stages.
struct DirectorFrameTime
{
    float timeScale;
    float deltaTime; // the fixed delta time for the fixed step
    float unscaledDeltaTime;
};

// Runs every playable graph: applies the queued graph commands between stages, evaluates the playing
// graphs at their update stage (multithreaded ones on job threads) and runs the outputs' batch
// callbacks. The player loop's stage functions call in; everything here runs on the main thread, except
// that commands may be queued from any thread.
class DirectorScheduler
{
public:
    // Made by the runtime initialisation and gone at its cleanup; null outside.
    static DirectorScheduler* Get();
    static void Initialize();
    static void Cleanup();

    // Any thread; applied by the next ProcessCommands.
    static void QueueCommand(PlayableGraph* graph, GraphCommandType command);

    void SampleFrameTime(const DirectorFrameTime& time, const DSPClockSample& audio);
    void SampleFixedTime(const DirectorFrameTime& time);
    // Commands, evaluation and batch callbacks of one stage (0 to 6); the caller decides whether the
    // stage runs this frame.
    void UpdateStage(int32_t stage);
    void PostUpdate();
    void LateCleanup();
    void NotifyApplicationPause(bool paused);

    void ProcessCommands();
    void EvaluateStage(int32_t stage);
    void RunBatchCallbacks(int32_t stage);
    void RebuildStageLists();

    // Queues the graph for an evaluation at the post-update step.
    void RequestImmediateEvaluation(PlayableGraph& graph);
    void AddIdleGraph(PlayableGraph& graph) { m_IdleGraphs.PushBack(graph); }

    static void UpdateAudioClock(DirectorTimeRecord& record, const DSPClockSample& audio);

    const DirectorTimeRecord& GetFrameTime() const { return m_FrameTime; }
    const DirectorTimeRecord& GetFixedTime() const { return m_FixedTime; }
    IntrusiveList<PlayableGraph>& GetPlayingGraphs() { return m_PlayingGraphs; }
    IntrusiveList<PlayableGraph>& GetIdleGraphs() { return m_IdleGraphs; }
    size_t GetStageGraphCount(int32_t stage, bool multithreaded) const
    {
        return (multithreaded ? m_Multithreaded : m_SingleThreaded)[stage].size();
    }

    struct StageEntry
    {
        DirectorTimeRecord time;
        PlayableGraph* graph;
    };

private:
    DirectorScheduler();
    ~DirectorScheduler();

    struct BatchRange
    {
        OutputBatchFunction function;
        uint32_t first;
        uint32_t count;
    };
    struct BatchList
    {
        BatchList() : ranges(kMemDirector), outputs(kMemDirector) {}
        dynamic_array<BatchRange> ranges;
        dynamic_array<PlayableOutput*> outputs;
    };

    // Pops every queued command; false when there was none.
    bool ApplyQueuedCommands();
    static void EvaluateEntry(StageEntry& entry);
    static void EvaluateEntryJob(void* entries, unsigned index);

    DirectorTimeRecord m_FrameTime = {};
    DirectorTimeRecord m_FixedTime = {};
    dynamic_array<StageEntry> m_Multithreaded[kDirectorStageCount];
    dynamic_array<StageEntry> m_SingleThreaded[kDirectorStageCount];
    BatchList m_Batches[kDirectorStageCount];
    IntrusiveList<PlayableGraph> m_PlayingGraphs;
    IntrusiveList<PlayableGraph> m_IdleGraphs;
    dynamic_array<PlayableGraphHandle> m_ImmediateEvaluations;
    BatchList m_BatchScratch;
    bool m_ApplyingCommands = false;
    bool m_RunningBatches = false;
};
