#pragma once

#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Animation/Playables/IntrusiveList.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

#include <cstddef>
#include <cstdint>

class PlayableGraph;
class PlayableOutput;
struct PlayableFrameInfo;

// What an output's consumer does with the prepared tree, once per director stage for all outputs that
// share the function.
typedef void (*OutputBatchFunction)(PlayableOutput* const* outputs, size_t count);
struct OutputBatchCallback
{
    OutputBatchFunction function;
    int32_t stage;
};

// Where a graph is read out. Outputs are known by the CRC-32 of their name.
class PlayableOutput : public ListElement
{
public:
    PlayableOutput(uint32_t nameHash, PlayableKind kind) : m_NameHash(nameHash), m_Kind(kind) {}
    virtual ~PlayableOutput();

    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    // Just before deletion.
    virtual void OnDestroy() {}
    virtual PlayableTypeName GetPlayableOutputType() const = 0;
    virtual void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>& callbacks) = 0;
    // After an evaluation found the source tree changed shape.
    virtual void OnTopologyChanged() = 0;
    // At the start of each evaluation of the output, also without a source; may run on a job thread.
    virtual void OnPrepareFrame(const PlayableFrameInfo& /*frame*/) {}

    // Takes a node on first use.
    PlayableOutputHandle GetHandle();
    uint32_t GetNameHash() const { return m_NameHash; }
    PlayableKind GetKind() const { return m_Kind; }
    int32_t GetOutputKind() const { return m_Kind; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void SetGraph(PlayableGraph* graph) { m_Graph = graph; }
    bool IsChanged() const { return m_Changed; }
    void MarkChanged() { m_Changed = true; }
    void ClearChanged() { m_Changed = false; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    int32_t GetSourceInputPort() const { return m_SourceInputPort; }
    virtual void SetSourceInputPort(int32_t port) { m_SourceInputPort = port; }
    // Handed to ProcessFrame as player data.
    void SetUserData(void* object);
    void* GetUserData() const { return m_UserData.GetTarget(); }

    // False, with nothing changed, for a playable of another kind than the output's; null clears it.
    virtual bool SetSourcePlayable(Playable* playable);
    // Null when none was set, it is gone or it is marked destroyed.
    Playable* GetSourcePlayable() const;
    Playable* GetSourcePlayableUnchecked() const;
    const PlayableHandle& GetSourceHandle() const { return m_Source; }

    // Destroy-time release: the hook, then handles go stale and the user data is let go.
    void Release();

private:
    HandleNode* m_HandleNode = nullptr;
    PlayableGraph* m_Graph = nullptr;
    PlayableHandle m_Source = kNullPlayableHandle;
    float m_Weight = 1.0f;
    uint32_t m_NameHash;
    int32_t m_SourceInputPort = -1;
    ManagedObjectHandle m_UserData;
    PlayableKind m_Kind;
    bool m_Changed = false;
};

// Delivers ProcessFrame below each output's source, in list order.
void ScriptOutputProcessFrame(PlayableOutput* const* outputs, size_t count);

// An output that scripts read themselves.
class ScriptPlayableOutput : public PlayableOutput
{
public:
    explicit ScriptPlayableOutput(uint32_t nameHash) : PlayableOutput(nameHash, kPlayableKindGeneric) {}
    PlayableTypeName GetPlayableOutputType() const override
    {
        return {"PlimoEngine.Playables", "ScriptPlayableOutput"};
    }
    void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>& callbacks) override
    {
        callbacks.push_back(OutputBatchCallback{&ScriptOutputProcessFrame, 2});
    }
    void OnTopologyChanged() override {}
};
