#pragma once

#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

#include <cstdint>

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

// The managed value type that stands for a playable or output in scripts, by namespace and name.
struct PlayableTypeName
{
    const char* namespaze;
    const char* name;
};

// A node of a playable graph: its inputs, local time, duration and play state. Concrete playables
// add what they play.
class Playable
{
public:
    struct Input
    {
        float weight;
        Playable* source;
    };

    explicit Playable(PlayableKind kind);
    virtual ~Playable();

    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    virtual PlayableTypeName GetPlayableType() const { return {"PlimoEngine.Playables", "Playable"}; }

    // Takes a node on first use; the node keeps its version.
    PlayableHandle GetHandle();
    // Makes every handle of this playable stale.
    void ReleaseHandle();

    int32_t GetInputCount() const { return static_cast<int32_t>(m_Inputs.size()); }
    // False, with nothing changed, for a negative count; new inputs are empty with weight 0.
    bool SetInputCount(int32_t count);
    const Input& GetInput(int32_t index) const { return m_Inputs[index]; }
    // False, with nothing changed, for an index outside the inputs.
    bool ConnectInput(int32_t index, Playable* source, float weight);

    // The managed behaviour object of a script playable, held strongly; null for none.
    void SetScriptObject(void* object);
    void* GetScriptObject() const { return m_ScriptObject.GetTarget(); }
    // False while a behaviour with callbacks is held: those run on the main thread.
    bool CanRunMultithreaded();

    // Evaluation: the walk calls these (see GraphEvaluation.h).
    void AdvanceTime(double delta);
    virtual void PrepareFrame(const PlayableFrameInfo& frame);
    virtual void ProcessFrame(const PlayableFrameInfo& frame);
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
    void SetTime(double time);
    double GetDuration() const { return m_Duration; }
    void SetDuration(double duration) { m_Duration = duration; }
    PlayableKind GetKind() const { return m_Kind; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void SetGraph(PlayableGraph* graph) { m_Graph = graph; }
    uint32_t GetFlags() const { return m_Flags; }

    void ClearFlags(uint32_t flags) { m_Flags &= ~flags; }

    enum : uint32_t
    {
        kFlagTimeSet = 0x2,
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

    dynamic_array<Input> m_Inputs;
    double m_Time = 0.0;
    double m_PreviousTime = 0.0;
    double m_Duration;
    PlayState m_PlayState = kPlayStatePlaying;
    PlayableKind m_Kind;
    HandleNode* m_HandleNode = nullptr;
    PlayableGraph* m_Graph = nullptr;
    uint32_t m_Flags = kFlagChanged;
    uint64_t m_LastFrame = 0;
    double m_Speed = 1.0;
    PlayState m_LastEffectivePlayState = kPlayStatePaused;
    ManagedObjectHandle m_ScriptObject;
    int16_t m_ScriptKey = 0;
};
