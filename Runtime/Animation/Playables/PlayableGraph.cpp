#include "Runtime/Animation/Playables/PlayableGraph.h"

#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>

PlayableGraph::PlayableGraph() : m_Playables(kMemDirector), m_Outputs(kMemDirector)
{
}

PlayableGraph::~PlayableGraph()
{
    // Behaviours hear of it before anything goes: each playable is stopped, then let go.
    if (!m_Outputs.empty())
        Evaluate(kEvaluationGraphDestroy, 0, 0, 0.0);
    for (Playable* playable : m_Playables)
        playable->DeliverOnPlayableDestroy();
    for (Playable* playable : m_Playables)
    {
        playable->~Playable();
        FreeWithLabel(playable, kMemDirector);
    }
    for (PlayableOutput* output : m_Outputs)
    {
        output->~PlayableOutput();
        FreeWithLabel(output, kMemDirector);
    }
    if (m_HandleNode != nullptr)
        GetGraphHandleNodePool().Return(m_HandleNode);
}

PlayableGraph* PlayableGraph::Create()
{
    return PLIMO_NEW(PlayableGraph, kMemDirector);
}

void PlayableGraph::Destroy(PlayableGraph* graph)
{
    if (graph == nullptr)
        return;
    graph->~PlayableGraph();
    FreeWithLabel(graph, kMemDirector);
}

PlayableGraphHandle PlayableGraph::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = GetGraphHandleNodePool().Take(this);
    return {m_HandleNode, m_HandleNode->version};
}

uint32_t PlayableGraph::HashOutputName(const char* name)
{
    return name != nullptr ? ComputeCRC32(name, std::strlen(name)) : 0;
}

void PlayableGraph::AddPlayable(Playable* playable)
{
    playable->SetGraph(this);
    m_Playables.push_back(playable);
    m_Changed = true;
}

void PlayableGraph::AddOutput(PlayableOutput* output)
{
    output->SetGraph(this);
    m_Outputs.push_back(output);
    m_Changed = true;
}
