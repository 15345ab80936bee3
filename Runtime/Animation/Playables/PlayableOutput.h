#pragma once

#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Animation/Playables/Playable.h"

#include <cstdint>

class PlayableGraph;

// Where a graph is read out. Outputs are known by the CRC-32 of their name.
class PlayableOutput
{
public:
    PlayableOutput(uint32_t nameHash, PlayableKind kind) : m_NameHash(nameHash), m_Kind(kind) {}
    virtual ~PlayableOutput();

    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    virtual PlayableTypeName GetPlayableOutputType() const = 0;

    // Takes a node on first use.
    PlayableOutputHandle GetHandle();
    uint32_t GetNameHash() const { return m_NameHash; }
    PlayableKind GetKind() const { return m_Kind; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void SetGraph(PlayableGraph* graph) { m_Graph = graph; }
    bool IsChanged() const { return m_Changed; }
    void MarkChanged() { m_Changed = true; }

    // False, with nothing changed, for a playable of another kind than the output's; null clears it.
    bool SetSourcePlayable(Playable* playable);
    // Null when none was set or it is gone.
    Playable* GetSourcePlayable() const;

private:
    PlayableHandle m_Source = {nullptr, 0};
    uint32_t m_NameHash;
    PlayableKind m_Kind;
    HandleNode* m_HandleNode = nullptr;
    PlayableGraph* m_Graph = nullptr;
    bool m_Changed = true;
};

// An output that scripts read themselves.
class ScriptPlayableOutput : public PlayableOutput
{
public:
    explicit ScriptPlayableOutput(uint32_t nameHash) : PlayableOutput(nameHash, kPlayableKindGeneric) {}
    PlayableTypeName GetPlayableOutputType() const override
    {
        return {"PlimoEngine.Playables", "ScriptPlayableOutput"};
    }
};
