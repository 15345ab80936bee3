#pragma once

#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Animation/Playables/IntrusiveList.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <new>
#include <utility>

// Where a graph takes its delta time from.
enum TimeSource : uint32_t
{
    kTimeSourceAudioClock = 0,
    kTimeSourceGameTime = 1,
    kTimeSourceUnscaledGameTime = 2,
    kTimeSourceManual = 3,
};

enum GraphCommandType : int32_t
{
    kGraphCommandPlay = 0,
    kGraphCommandStop = 1,
    kGraphCommandDestroy = 2,
};

enum
{
    kDirectorStageCount = 7,
};

// A graph of playables and the outputs that read it. It owns both. Play, stop and destroy requests are
// queued and applied by the director between its stages, so that no graph changes list while the
// director walks it; destroyed playables are deleted at the director's next clean-up point.
class PlayableGraph : public ListElement
{
public:
    // A new, idle graph, known to the director when one runs.
    static PlayableGraph* Create();
    // Destroys a graph at once, for owners that do not go through the director's queue. A graph with
    // queued commands is left to its queued destroy instead, so that no command outlives it.
    static void Destroy(PlayableGraph* graph);
    // Makes the handle stale at once and queues the destroy; the graph lives until the command runs.
    static void Destroy(const PlayableGraphHandle& handle);

    PlayableGraphHandle GetHandle();

    // Makes a playable of type T in the graph (labelled, 16-byte aligned) and links it in.
    template <typename T, typename... Args>
    T* CreatePlayable(Args&&... args)
    {
        void* memory = AllocateWithLabel(sizeof(T), 16, kMemDirector);
        if (memory == nullptr)
            return nullptr;
        T* playable = new (memory) T(std::forward<Args>(args)...);
        AddPlayable(playable);
        return playable;
    }
    // Makes an output of type T named by the CRC-32 of name and links it in.
    template <typename T>
    T* CreateOutput(const char* name)
    {
        void* memory = AllocateWithLabel(sizeof(T), 16, kMemDirector);
        if (memory == nullptr)
            return nullptr;
        T* output = new (memory) T(HashOutputName(name));
        AddOutput(output);
        return output;
    }

    void Play();
    void Stop();
    // Choosing the manual source stops the graph's scheduling but leaves it marked playing.
    void SetTimeSource(int32_t source);
    TimeSource GetTimeSource() const { return m_TimeSource; }
    // Ignored while the graph plays.
    void SetUpdateStage(int32_t stage);
    int32_t GetUpdateStage() const { return static_cast<int32_t>(m_UpdateStage); }

    // Detaches the playable and marks it destroyed; it is deleted at the next clean-up.
    void DestroyPlayable(const PlayableHandle& handle);
    // The playable and everything feeding it, depth first, the playable last.
    void DestroySubgraph(const PlayableHandle& handle);
    // Deletes the playables marked destroyed before this run and clears outputs whose source went.
    void ProcessPendingDestruction();
    void DestroyAllPlayables();
    void DestroyAllOutputs();

    // Walks every output's tree once: the frame number is the graph's, and the walk delivers the
    // notifications of the type. Without outputs there is nothing to walk, and a warning says so.
    void Evaluate(EvaluationType type, uint64_t audioClock, uint32_t sampleRate, double delta);
    // A manual evaluation of the next frame, then the outputs' batch callbacks, one call per function
    // and stage, then the clean-up.
    void EvaluateNow(double delta);
    // Outputs whose tree changed shape hear of it once.
    void NotifyOutputsChanged();
    // Appends every output's batch callbacks.
    void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>& callbacks, dynamic_array<PlayableOutput*>& outputs);

    uint64_t GetFrameNumber() const { return m_FrameNumber; }
    void AdvanceFrameNumber() { ++m_FrameNumber; }
    double GetLastDelta() const { return m_LastDelta; }

    bool IsPlaying() const { return (m_Flags & kFlagPlaying) != 0; }
    bool IsMultithreaded() const { return (m_Flags & kFlagMultithreaded) != 0; }
    bool IsEvaluationRequested() const { return (m_Flags & kFlagEvaluationRequested) != 0; }
    void RequestEvaluation() { m_Flags |= kFlagEvaluationRequested; }
    bool IsTopologyDirty() const { return (m_Flags & kFlagTopologyDirty) != 0; }
    void SetTopologyDirty() { m_Flags |= kFlagTopologyDirty; }
    bool IsChanged() const { return IsTopologyDirty(); }
    uint8_t GetFlags() const { return m_Flags; }

    size_t GetPlayableCount() const { return m_PlayableCount; }
    // In creation order; a walk of the list, for inspection.
    Playable* GetPlayable(size_t index);
    size_t GetOutputCount() const { return m_Outputs.Count(); }
    PlayableOutput* GetOutput(size_t index);
    IntrusiveList<Playable>& GetPlayables() { return m_Playables; }
    IntrusiveList<PlayableOutput>& GetOutputs() { return m_Outputs; }
    size_t GetPendingDestructionCount() const { return m_PendingDestruction.size(); }
    // Commands queued and not yet applied.
    int32_t GetQueuedCommandCount() const { return __atomic_load_n(&m_QueuedCommands, __ATOMIC_ACQUIRE); }

    static uint32_t HashOutputName(const char* name);

    enum : uint8_t
    {
        kFlagPlaying = 0x1,
        kFlagEvaluationRequested = 0x2,
        kFlagMultithreaded = 0x4,
        kFlagTopologyDirty = 0x8,
    };

private:
    friend class DirectorScheduler;

    PlayableGraph();
    ~PlayableGraph();
    void AddPlayable(Playable* playable);
    void AddOutput(PlayableOutput* output);
    void QueueCommand(GraphCommandType command);
    void DeletePlayable(Playable* playable);
    void DestroySubgraphInputs(Playable& playable);
    // The destroy command's work after its evaluation: everything goes, then the graph.
    static void DestroyNow(PlayableGraph* graph);

    HandleNode* m_HandleNode = nullptr;
    TimeSource m_TimeSource = kTimeSourceAudioClock;
    uint64_t m_FrameNumber = 3735928559u;
    uint32_t m_UpdateStage = 2;
    uint32_t m_PlayableCount = 0;
    double m_LastDelta = 0.0;
    IntrusiveList<Playable> m_Playables;
    dynamic_array<PlayableHandle> m_PendingDestruction;
    IntrusiveList<PlayableOutput> m_Outputs;
    uint8_t m_Flags = kFlagMultithreaded | kFlagTopologyDirty;
    int32_t m_QueuedCommands = 0;
};
