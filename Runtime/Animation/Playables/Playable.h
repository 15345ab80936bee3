#pragma once

#include "Runtime/Animation/Playables/ConnectionBlock.h"
#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Animation/Playables/IntrusiveList.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

#include <cstdint>

class IAnimatedPropertyEvaluator;
class PlayableGraph;
struct PlayableFrameInfo;

enum PlayableKind : int32_t
{
    kPlayableKindAnimation = 0,
    kPlayableKindAudio = 1,
    kPlayableKindGeneric = 3,
};

enum PlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
};

// What the local time does at the end of the duration.
enum TimeWrapMode : int32_t
{
    kWrapKeepAtEnd = 0,
    kWrapRepeat = 1,
    kWrapStopAtEnd = 2,
};

// The managed value type that stands for a playable or output in scripts, by namespace and name.
struct PlayableTypeName
{
    const char* namespaze;
    const char* name;
};
// The same managed class: namespace and name alike.
bool IsSamePlayableType(const PlayableTypeName& a, const PlayableTypeName& b);

// Why Playable::Connect refused; the script side turns the second into an exception.
enum class ConnectResult
{
    kRefused,
    kConnected,
    kSingleThreadedIntoRunningGraph,
};

// A node of a playable graph: its connections, local time, duration and play state. Concrete playables
// add what they play.
class Playable : public ListElement
{
public:
    using Input = ConnectionEntry;

    explicit Playable(PlayableKind kind);
    virtual ~Playable();

    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // False while a behaviour with callbacks is held: those run on the main thread.
    virtual bool CanRunMultithreaded();
    // Negative weights and indices outside the inputs change nothing; a NaN weight is stored.
    virtual void SetInputWeight(int32_t index, float weight);
    // -1 for an index outside the inputs.
    virtual float GetInputWeight(int32_t index) const;
    virtual void PrepareFrame(const PlayableFrameInfo& frame);
    virtual void SetTime(double time);
    virtual void ProcessFrame(const PlayableFrameInfo& frame);
    virtual PlayableTypeName GetPlayableType() const { return {"PlimoEngine.Playables", "Playable"}; }
    // Whether the playable answers to the managed class: by default only to the one GetPlayableType
    // names.
    virtual bool IsPlayableOfType(const PlayableTypeName& type) const;
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnPlayStateChanged(int32_t /*effectivePlayState*/) {}
    // Just before deletion: a started behaviour is stopped and told, and script handles go stale.
    virtual void Release();
    // Moves the local time by delta (already scaled by the effective speed); answers the new time.
    virtual double AdvanceTime(double delta);
    // Index -1 appends with weight 1. False for another index outside the inputs or a claimed entry.
    virtual bool ConnectInput(Playable* source, int32_t index);
    // Index -1 is port 0. Logs and answers false for a missing port or one already feeding a playable.
    virtual bool ConnectOutput(Playable* destination, int32_t index);
    virtual void DisconnectInput(int32_t index);
    virtual void DisconnectOutput(int32_t index);

    // Connects source's output port to destination's input port. A null source empties nothing and
    // answers true; destination kOutputClaimedMarker claims the source's port for a playable output. A
    // connection that would close a cycle is refused and logged.
    static ConnectResult Connect(Playable* source, Playable* destination, int32_t sourcePort,
                                 int32_t destinationPort);
    // Empties input index and the source's output port 0.
    static void DetachInput(Playable& playable, int32_t index);
    static void DetachAllInputs(Playable& playable);
    // Empties every input of other playables that this one feeds.
    static void DetachFromConsumers(Playable& playable);
    // Whether target is this playable or feeds it through any chain of inputs.
    bool IsFedBy(const Playable* target) const;

    // Takes a node on first use; the node keeps its version.
    PlayableHandle GetHandle();
    // Makes every handle of this playable stale.
    void ReleaseHandle();

    int32_t GetInputCount() const { return static_cast<int32_t>(m_Connections->inputs.size()); }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Connections->outputs.size()); }
    // False, with nothing changed, for a negative count; new inputs are empty with weight 0, and the
    // inputs cut off are detached from their sources first.
    bool SetInputCount(int32_t count);
    // Like SetInputCount, for output ports; ports cut off are emptied on their consumers first.
    bool SetOutputCount(int32_t count);
    const Input& GetInput(int32_t index) const { return m_Connections->inputs[index]; }
    const ConnectionEntry& GetOutput(int32_t index) const { return m_Connections->outputs[index]; }
    int32_t GetConnectionLevel() const { return m_Connections->level; }

    // The managed behaviour object of a script playable, held strongly; null for none.
    void SetScriptObject(void* object);
    void* GetScriptObject() const { return m_ScriptObject.GetTarget(); }
    // Curves driving fields of the script object, written before each PrepareFrame call at the local
    // time. The playable owns it and destroys the one it replaces.
    void SetAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator* evaluator);
    IAnimatedPropertyEvaluator* GetAnimatedPropertyEvaluator() const { return m_AnimatedProperties; }

    // Evaluation: the walk calls these (see GraphEvaluation.h).
    void SyncPlayState(const PlayableFrameInfo& frame);
    void DeliverOnGraphStart();
    void DeliverOnGraphStop();
    // The graph lets the playable go: a started behaviour is stopped first.
    void DeliverOnPlayableDestroy();
    uint64_t GetLastFrame() const { return m_LastFrame; }
    void SetLastFrame(uint64_t frame) { m_LastFrame = frame; }
    double GetSpeed() const { return m_Speed; }
    void SetSpeed(double speed) { m_Speed = speed; }

    PlayState GetPlayState() const { return m_PlayState; }
    void SetPlayState(PlayState state) { m_PlayState = state; }
    double GetTime() const { return m_Time; }
    double GetPreviousTime() const { return m_PreviousTime; }
    double GetDuration() const { return m_Duration; }
    void SetDuration(double duration) { m_Duration = duration; }
    TimeWrapMode GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(TimeWrapMode mode) { m_WrapMode = mode; }
    PlayableKind GetKind() const { return m_Kind; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void SetGraph(PlayableGraph* graph) { m_Graph = graph; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsDestroyed() const { return (m_Flags & kFlagDestroyed) != 0; }
    int32_t GetLastEffectivePlayState() const { return m_LastEffectivePlayState; }
    uint32_t GetTag() const { return m_Tag; }
    void SetTag(uint32_t tag) { m_Tag = tag; }

    void SetFlags(uint32_t flags) { m_Flags |= flags; }
    void ClearFlags(uint32_t flags) { m_Flags &= ~flags; }

    enum : uint32_t
    {
        kFlagDestroyed = 0x1,
        kFlagTimeSet = 0x2,
        kFlagSetTimeOnInputs = 0x4,
        kFlagGraphStarted = 0x8,
        kFlagGraphStopped = 0x10,
        kFlagFinished = 0x20,
        kFlagTimeAdvanced = 0x40,
        kFlagChanged = 0x80,
        kFlagWrapped = 0x100,
        kFlagHeldAtEnd = 0x200,
    };

private:
    // The callback of that slot on the behaviour, looking its class up on first need; null for none.
    void* ScriptCallbackMethod(int32_t slot);
    void InvokeScript(int32_t slot, const PlayableFrameInfo* frame);
    // Flag 0x80 and the graph's topology-dirty flag.
    void MarkTopologyChanged();

    ConnectionBlock* m_Connections;
    uint64_t m_LastFrame = ~uint64_t(0);
    double m_Time = 0.0;
    double m_PreviousTime = 0.0;
    double m_Duration;
    double m_Speed = 1.0;
    PlayState m_PlayState = kPlayStatePlaying;
    int32_t m_LastEffectivePlayState = -1;
    PlayableKind m_Kind;
    HandleNode* m_HandleNode = nullptr;
    int16_t m_ScriptKey = 0;
    ManagedObjectHandle m_ScriptObject;
    IAnimatedPropertyEvaluator* m_AnimatedProperties = nullptr;
    uint32_t m_Tag = 0;
    PlayableGraph* m_Graph = nullptr;
    uint32_t m_Flags = kFlagChanged;
    TimeWrapMode m_WrapMode = kWrapStopAtEnd;
};
