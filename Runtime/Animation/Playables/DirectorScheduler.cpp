/*
 * Keeps playing and idle graphs in two lists and runs the playing ones stage by stage. Queued
 * commands move graphs between the lists, and applying any rebuilds the per-stage entries and
 * batches that evaluation and callbacks read. For each stage the order is commands, evaluation,
 * batch callbacks, using clock records that SampleFrameTime or SampleFixedTime must have filled
 * beforehand. PostUpdate and LateCleanup serve immediate evaluations and pending destruction, then
 * apply commands once more.
 */
#include "Runtime/Animation/Playables/DirectorScheduler.h"

#include "Runtime/Animation/Playables/ConnectionBlock.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/ScriptCallbacks.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicStack.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
DirectorScheduler* s_Director = nullptr;

// One queued request; the stack hands them back newest first.
struct GraphCommand : AtomicNode
{
    // A raw pointer that keeps nothing alive, so the graph has to outlive its queued command.
    PlayableGraph* graph;
    GraphCommandType command;
};

AtomicStack& GetCommandQueue()
{
    static AtomicStack queue;
    return queue;
}

// Commands still queued after ten collections wait for the next ProcessCommands, so evaluations
// that keep queuing more cannot stall the loop for good.
constexpr int kMaxCommandCollections = 10;
constexpr unsigned kStartupPlayableHandles = 128;

void ResetScriptCallbackCache()
{
    GetScriptCallbackCache().Reset();
}

void NotifyPause(bool paused)
{
    if (s_Director != nullptr)
        s_Director->NotifyApplicationPause(paused);
}

void InitializeDirector(void*)
{
    DirectorScheduler::Initialize();
}
void CleanupDirector(void*)
{
    DirectorScheduler::Cleanup();
}
RegisterRuntimeInitializeAndCleanup s_DirectorRegistration(&InitializeDirector, &CleanupDirector, 0);

// Adds whole samples to the position and keeps the fraction below one.
void AdvanceSampleClock(uint64_t& position, double& fraction, double samples)
{
    // For example, position 100 with fraction 0.75 and 800.5 samples gives 900 and 1.25, which
    // carries over to 901 and 0.25.
    const double whole = std::floor(samples);
    position += static_cast<uint64_t>(whole);
    fraction += samples - whole;
    if (fraction > 1.0)
    {
        position += 1;
        fraction -= std::floor(fraction);
    }
}
} // namespace

DirectorScheduler* DirectorScheduler::Get()
{
    return s_Director;
}

DirectorScheduler::DirectorScheduler() : m_ImmediateEvaluations(kMemDirector)
{
    for (int32_t stage = 0; stage < kDirectorStageCount; ++stage)
    {
        m_Multithreaded[stage].set_memory_label(kMemDirector);
        m_SingleThreaded[stage].set_memory_label(kMemDirector);
    }
    m_ImmediateEvaluations.reserve(10);
}

DirectorScheduler::~DirectorScheduler() = default;

void DirectorScheduler::Initialize()
{
    if (s_Director != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(DirectorScheduler), alignof(DirectorScheduler), kMemDirector);
    s_Director = new (memory) DirectorScheduler();
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.cleanupEngineFirst.Register(&ResetScriptCallbackCache);
    hub.cleanupEngineAfterSceneObjects.Register(&ResetScriptCallbackCache);
    hub.applicationPaused.Register(&NotifyPause);
    GetPlayableHandleNodePool().Reserve(kStartupPlayableHandles, 11);
}

void DirectorScheduler::Cleanup()
{
    if (s_Director == nullptr)
        return;
    // Queued commands are applied while the director and its lists still exist. The pointer is
    // cleared before the destructor runs, so Get returns null from then on, and the pools are
    // emptied after the director has gone.
    s_Director->ProcessCommands();
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.cleanupEngineFirst.Unregister(&ResetScriptCallbackCache);
    hub.cleanupEngineAfterSceneObjects.Unregister(&ResetScriptCallbackCache);
    hub.applicationPaused.Unregister(&NotifyPause);
    // Graphs still alive leave the lists and stay with their owners.
    DirectorScheduler* director = s_Director;
    s_Director = nullptr;
    director->~DirectorScheduler();
    FreeWithLabel(director, kMemDirector);
    GetConnectionBlockPool().FreePooled();
    GetPlayableHandleNodePool().FreePooled();
    GetGraphHandleNodePool().FreePooled();
    GetOutputHandleNodePool().FreePooled();
}

void DirectorScheduler::QueueCommand(PlayableGraph* graph, GraphCommandType command)
{
    GraphCommand* record = PLIMO_NEW(GraphCommand, kMemTempJobAlloc);
    record->graph = graph;
    record->command = command;
    // The record is complete before the push, because the main thread may take it at once;
    // ApplyQueuedCommands frees it under the same label.
    GetCommandQueue().Push(record);
}

bool DirectorScheduler::ApplyQueuedCommands()
{
    // Takes the whole chain at once, so commands queued while these run are left for the next
    // collection.
    AtomicNode* newest = GetCommandQueue().PopAll();
    if (newest == nullptr)
        return false;
    // Newest first: reverse the chain so that commands run in the order they were queued.
    AtomicNode* oldest = nullptr;
    while (newest != nullptr)
    {
        AtomicNode* next = newest->Next();
        newest->SetNext(oldest);
        oldest = newest;
        newest = next;
    }
    while (oldest != nullptr)
    {
        GraphCommand* command = static_cast<GraphCommand*>(oldest);
        oldest = oldest->Next();
        PlayableGraph* graph = command->graph;
        const GraphCommandType type = command->command;
        PLIMO_DELETE(command, kMemTempJobAlloc);

        __atomic_sub_fetch(&graph->m_QueuedCommands, 1, __ATOMIC_ACQ_REL);
        // Takes the graph out of whichever list holds it, because it is linked again below or, for
        // a destroy, not at all.
        graph->RemoveFromList();
        graph->AdvanceFrameNumber();
        switch (type)
        {
        case kGraphCommandPlay:
            graph->Evaluate(kEvaluationGraphStart, 0, 0, 0.0);
            m_PlayingGraphs.PushBack(*graph);
            break;
        case kGraphCommandStop:
            graph->Evaluate(kEvaluationGraphStop, 0, 0, 0.0);
            m_IdleGraphs.PushBack(*graph);
            break;
        case kGraphCommandDestroy:
            graph->Evaluate(kEvaluationGraphDestroy, 0, 0, 0.0);
            PlayableGraph::DestroyNow(graph);
            break;
        }
    }
    return true;
}

void DirectorScheduler::ProcessCommands()
{
    // A call made from an evaluation while commands are being applied returns here; the running
    // loop picks up what was queued.
    if (m_ApplyingCommands)
        return;
    m_ApplyingCommands = true;
    bool applied = false;
    // Evaluations may queue more commands; they are applied here too, within a limit.
    for (int collection = 0; collection < kMaxCommandCollections; ++collection)
    {
        if (!ApplyQueuedCommands())
            break;
        applied = true;
    }
    // Old entries and batches may point at graphs and outputs just destroyed, so the lists are
    // rebuilt once here before a stage reads them.
    if (applied)
        RebuildStageLists();
    m_ApplyingCommands = false;
}

void DirectorScheduler::RebuildStageLists()
{
    for (int32_t stage = 0; stage < kDirectorStageCount; ++stage)
    {
        m_Multithreaded[stage].clear();
        m_SingleThreaded[stage].clear();
        m_Batches[stage].ranges.clear();
        m_Batches[stage].outputs.clear();
    }
    dynamic_array<OutputBatchCallback> callbacks(kMemTempAlloc);
    dynamic_array<PlayableOutput*> owners(kMemTempAlloc);
    for (PlayableGraph& graph : m_PlayingGraphs)
    {
        const int32_t stage = graph.GetUpdateStage();
        StageEntry entry = {};
        entry.graph = &graph;
        (graph.IsMultithreaded() ? m_Multithreaded : m_SingleThreaded)[stage].push_back(entry);
        graph.CollectBatchCallbacks(callbacks, owners);
    }
    // Outputs sharing a function on a stage become one call, in order of first sight.
    for (size_t i = 0; i < callbacks.size(); ++i)
    {
        const int32_t stage = callbacks[i].stage;
        if (callbacks[i].function == nullptr || stage < 0 || stage >= kDirectorStageCount)
            continue;
        BatchList& list = m_Batches[stage];
        const OutputBatchFunction function = callbacks[i].function;
        const uint32_t first = static_cast<uint32_t>(list.outputs.size());
        uint32_t count = 0;
        // Gathers each later callback with the same stage and function and nulls it so it is not
        // gathered again. With functions F, G, F from outputs a, b, c on one stage, outputs
        // becomes a, c, b with ranges F at 0 for 2 and G at 2 for 1.
        for (size_t j = i; j < callbacks.size(); ++j)
        {
            if (callbacks[j].stage == stage && callbacks[j].function == function)
            {
                list.outputs.push_back(owners[j]);
                callbacks[j].function = nullptr;
                ++count;
            }
        }
        list.ranges.push_back(BatchRange{function, first, count});
    }
}

void DirectorScheduler::EvaluateEntry(StageEntry& entry)
{
    PlayableGraph& graph = *entry.graph;
    const DirectorTimeRecord& time = entry.time;
    switch (graph.GetTimeSource())
    {
    case kTimeSourceAudioClock:
        graph.Evaluate(kEvaluationNormal, time.audioClockPosition, time.sampleRate, time.audioClockDelta);
        break;
    case kTimeSourceGameTime:
        graph.Evaluate(kEvaluationNormal, time.gameClockPosition, time.sampleRate, time.scaledDelta);
        break;
    case kTimeSourceUnscaledGameTime:
        graph.Evaluate(kEvaluationNormal, time.gameClockPosition, time.sampleRate, time.unscaledDelta);
        break;
    // Other time sources get a delta of zero: the graph is still evaluated, but its playables are
    // advanced by nothing.
    default:
        graph.Evaluate(kEvaluationNormal, time.gameClockPosition, time.sampleRate, 0.0);
        break;
    }
}

void DirectorScheduler::EvaluateEntryJob(void* entries, unsigned index)
{
    EvaluateEntry(static_cast<StageEntry*>(entries)[index]);
}

void DirectorScheduler::EvaluateStage(int32_t stage)
{
    const DirectorTimeRecord& time = stage <= 1 ? m_FixedTime : m_FrameTime;
    dynamic_array<StageEntry>& parallel = m_Multithreaded[stage];
    if (!parallel.empty())
    {
        for (StageEntry& entry : parallel)
            entry.time = time;
        if (GetJobQueue() != nullptr)
        {
            JobDoneFence fence;
            EnqueueJobForEach(&fence, &EvaluateEntryJob, parallel.data(), static_cast<unsigned>(parallel.size()),
                              nullptr, 1);
            // Jobs read the entries in place, so the array must not change and no notification may
            // run until all have finished.
            WaitForJobFence(fence);
        }
        else
        {
            for (StageEntry& entry : parallel)
                EvaluateEntry(entry);
        }
    }
    for (StageEntry& entry : m_SingleThreaded[stage])
    {
        entry.time = time;
        EvaluateEntry(entry);
    }
    // Outputs are told of changes on the calling thread, after every graph of the stage has been
    // evaluated.
    for (StageEntry& entry : parallel)
        entry.graph->NotifyOutputsChanged();
    for (StageEntry& entry : m_SingleThreaded[stage])
        entry.graph->NotifyOutputsChanged();
}

void DirectorScheduler::RunBatchCallbacks(int32_t stage)
{
    const BatchList& list = m_Batches[stage];
    if (list.ranges.empty())
        return;
    // A callback may change the lists; the stage works on what it started with. The copy reuses the
    // scratch list's storage from frame to frame, unless a callback runs a stage of its own meanwhile.
    BatchList local;
    BatchList& copy = m_RunningBatches ? local : m_BatchScratch;
    const bool outermost = !m_RunningBatches;
    m_RunningBatches = true;
    copy.ranges.assign(list.ranges.begin(), list.ranges.end());
    copy.outputs.assign(list.outputs.begin(), list.outputs.end());
    for (const BatchRange& range : copy.ranges)
        range.function(copy.outputs.data() + range.first, range.count);
    // A nested call works on its own list and leaves the flag set, so a further nested call cannot
    // overwrite the scratch list the outermost one is still walking.
    if (outermost)
        m_RunningBatches = false;
}

void DirectorScheduler::UpdateStage(int32_t stage)
{
    // Commands come first so that a graph played since the last stage is evaluated in this one.
    // Those queued by the batch callbacks wait for the next ProcessCommands.
    ProcessCommands();
    EvaluateStage(stage);
    RunBatchCallbacks(stage);
}

void DirectorScheduler::SampleFrameTime(const DirectorFrameTime& time, const DSPClockSample& audio)
{
    GetConnectionBlockPool().Refill();
    m_FrameTime.timeScale = time.timeScale;
    m_FrameTime.scaledDelta = time.deltaTime;
    m_FrameTime.unscaledDelta = time.unscaledDeltaTime;
    UpdateAudioClock(m_FrameTime, audio);
    // A new frame number is what lets PrepareFrameVisitor prepare the playables again; with the
    // old one it would skip them. Graphs started later get theirs in ApplyQueuedCommands.
    for (int32_t stage = 2; stage < kDirectorStageCount; ++stage)
    {
        for (StageEntry& entry : m_Multithreaded[stage])
            entry.graph->AdvanceFrameNumber();
        for (StageEntry& entry : m_SingleThreaded[stage])
            entry.graph->AdvanceFrameNumber();
    }
}

void DirectorScheduler::SampleFixedTime(const DirectorFrameTime& time)
{
    m_FixedTime.timeScale = time.timeScale;
    m_FixedTime.scaledDelta = time.deltaTime;
    m_FixedTime.unscaledDelta = time.unscaledDeltaTime;
    for (int32_t stage = 0; stage < 2; ++stage)
    {
        for (StageEntry& entry : m_Multithreaded[stage])
            entry.graph->AdvanceFrameNumber();
        for (StageEntry& entry : m_SingleThreaded[stage])
            entry.graph->AdvanceFrameNumber();
    }
}

void DirectorScheduler::UpdateAudioClock(DirectorTimeRecord& r, const DSPClockSample& audio)
{
    if (!audio.present)
    {
        // Clearing the record lets the next sample with audio set its rate, buffer length and
        // position from scratch.
        r.audioClockDelta = 0.0f;
        r.audioClockPosition = 0;
        r.audioClockFraction = 0.0;
        r.drift = 0.0;
        r.gameClockPosition = 0;
        r.gameClockFraction = 0.0;
        r.sampleRate = 0;
        r.dspBufferLength = 0;
        r.lastDSPClock = 0;
        return;
    }
    if (r.sampleRate == 0)
        r.sampleRate = audio.sampleRate;
    if (r.dspBufferLength == 0)
        r.dspBufferLength = audio.bufferLength;
    const uint64_t dsp = audio.dspClock;
    if (r.lastDSPClock == 0)
        r.lastDSPClock = dsp;

    double g = static_cast<double>(r.sampleRate) * static_cast<double>(r.unscaledDelta);
    AdvanceSampleClock(r.gameClockPosition, r.gameClockFraction, g);
    const double gameLead = static_cast<double>(r.gameClockPosition) - static_cast<double>(dsp);
    // The game clock runs on its own delta and jumps to the DSP clock when more than two buffers
    // off, so with 1024-sample buffers a lead of 2049 resets it and 2048 does not.
    if (std::fabs(gameLead) > 2.0 * static_cast<double>(r.dspBufferLength))
    {
        r.gameClockPosition = dsp;
        r.gameClockFraction = 0.0;
    }
    // The first sample, or a later one while the position is still zero, starts at the DSP clock
    // and adds no time, so audioClockDelta is 0.
    if (r.audioClockPosition == 0)
    {
        r.audioClockPosition = dsp;
        r.audioClockFraction = 0.0;
        r.drift = 0.0;
        g = 0.0;
    }
    if (dsp != r.lastDSPClock)
    {
        // Half the old drift plus half the new difference smooths out jumps: from 0, two
        // differences of 1000 give 500, then 750. Reading the difference as signed 32 bits makes a
        // clock behind the DSP positive and one ahead negative.
        const int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(dsp - r.audioClockPosition));
        r.drift = 0.5 * r.drift + 0.5 * static_cast<double>(difference);
    }
    double u = 0.0;
    // Small drift is left alone. With 1024-sample buffers 500 changes nothing, while 750 at a
    // delta of 0.0625 adds 750 * 0.0625 * 0.5, about 23 samples.
    if (std::fabs(r.drift) > static_cast<double>(r.dspBufferLength / 2))
        u = r.drift * static_cast<double>(r.unscaledDelta) * 0.5;
    // A strong negative correction may stop the clock but not run it back, which the unsigned
    // position could not take.
    const double v = std::max(g + u, 0.0);
    AdvanceSampleClock(r.audioClockPosition, r.audioClockFraction, v);
    r.audioClockDelta = r.sampleRate != 0 ? static_cast<float>(v / static_cast<double>(r.sampleRate)) : 0.0f;
    r.lastDSPClock = dsp;
}

void DirectorScheduler::PostUpdate()
{
    for (const PlayableGraphHandle& handle : m_ImmediateEvaluations)
    {
        // The list holds handles, so a graph destroyed since its request is skipped. EvaluateNow
        // clears the request, so a graph queued twice is evaluated once.
        if (!handle.IsValid())
            continue;
        PlayableGraph* graph = static_cast<PlayableGraph*>(handle.node->target);
        if (graph->IsEvaluationRequested())
            graph->EvaluateNow(0.0);
    }
    m_ImmediateEvaluations.clear();
    ProcessCommands();
}

void DirectorScheduler::LateCleanup()
{
    // Only playing graphs are visited; commands are applied after the walk because they relink or
    // destroy the graphs it iterates over.
    for (PlayableGraph& graph : m_PlayingGraphs)
        graph.ProcessPendingDestruction();
    ProcessCommands();
}

void DirectorScheduler::NotifyApplicationPause(bool paused)
{
    for (PlayableGraph& graph : m_PlayingGraphs)
    {
        for (Playable& playable : graph.GetPlayables())
            playable.OnApplicationPause(paused);
    }
}

void DirectorScheduler::RequestImmediateEvaluation(PlayableGraph& graph)
{
    graph.RequestEvaluation();
    m_ImmediateEvaluations.push_back(graph.GetHandle());
}
