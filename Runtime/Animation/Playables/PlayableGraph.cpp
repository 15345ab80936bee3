/*
 * Creates graphs, links playables and outputs into them, and takes them apart in steps. Play, stop
 * and destroy-by-handle requests are counted and passed to the DirectorScheduler. Destroying a
 * playable detaches it, flags it and queues its handle, and ProcessPendingDestruction later
 * deletes it. Immediate teardown takes the playables first, then the outputs, the list link and
 * the memory.
 */
#include "Runtime/Animation/Playables/PlayableGraph.h"

#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>

PlayableGraph::PlayableGraph() : m_PendingDestruction(kMemDirector)
{
}

PlayableGraph::~PlayableGraph()
{
    if (m_HandleNode != nullptr)
        GetGraphHandleNodePool().Return(m_HandleNode);
}

PlayableGraph* PlayableGraph::Create()
{
    void* memory = AllocateWithLabel(sizeof(PlayableGraph), 16, kMemDirector);
    if (memory == nullptr)
        return nullptr;
    PlayableGraph* graph = new (memory) PlayableGraph();
    // Without a director the graph is still returned but linked into no list here, so Destroy has
    // to ask IsInList before it rebuilds anything.
    if (DirectorScheduler* director = DirectorScheduler::Get())
        director->AddIdleGraph(*graph);
    return graph;
}

void PlayableGraph::DestroyNow(PlayableGraph* graph)
{
    // Playables go while the outputs still exist, so that ProcessPendingDestruction can clear each
    // output's source before the playable behind it is deleted.
    graph->DestroyAllPlayables();
    graph->DestroyAllOutputs();
    graph->RemoveFromList();
    graph->~PlayableGraph();
    FreeWithLabel(graph, kMemDirector);
}

void PlayableGraph::Destroy(PlayableGraph* graph)
{
    if (graph == nullptr)
        return;
    if (graph->GetQueuedCommandCount() > 0)
    {
        Destroy(graph->GetHandle());
        return;
    }
    // Behaviours hear of it before anything goes: each playable is stopped, then let go.
    if (!graph->m_Outputs.IsEmpty())
        graph->Evaluate(kEvaluationGraphDestroy, 0, 0, 0.0);
    // Read before DestroyNow, because the graph's memory is gone afterwards.
    const bool scheduled = graph->IsInList() && graph->IsPlaying();
    DestroyNow(graph);
    if (scheduled)
    {
        if (DirectorScheduler* director = DirectorScheduler::Get())
            director->RebuildStageLists();
    }
}

void PlayableGraph::Destroy(const PlayableGraphHandle& handle)
{
    if (!handle.IsValid())
        return;
    // The pointer is taken out first, since the node is about to forget it.
    PlayableGraph* graph = static_cast<PlayableGraph*>(handle.node->target);
    ++handle.node->version;
    handle.node->target = nullptr;
    graph->QueueCommand(kGraphCommandDestroy);
}

PlayableGraphHandle PlayableGraph::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = GetGraphHandleNodePool().Take(this);
    return {m_HandleNode, m_HandleNode->version};
}

uint32_t PlayableGraph::HashOutputName(const char* name)
{
    // A null name becomes 0 and never reaches strlen, which needs a real string.
    return name != nullptr ? ComputeCRC32(name, std::strlen(name)) : 0;
}

void PlayableGraph::QueueCommand(GraphCommandType command)
{
    // Counted before the hand-over, so Destroy cannot read a count of zero while the scheduler
    // already holds a command for this graph.
    __atomic_add_fetch(&m_QueuedCommands, 1, __ATOMIC_ACQ_REL);
    DirectorScheduler::QueueCommand(this, command);
}

void PlayableGraph::Play()
{
    if (IsPlaying())
        return;
    // One playable that cannot run multithreaded clears the flag for the whole graph. The check
    // covers the playables linked at this moment.
    if (IsMultithreaded())
    {
        for (Playable& playable : m_Playables)
        {
            if (!playable.CanRunMultithreaded())
            {
                m_Flags &= ~kFlagMultithreaded;
                break;
            }
        }
    }
    // A manual graph is marked as playing without any command going to the director.
    if (m_TimeSource != kTimeSourceManual)
        QueueCommand(kGraphCommandPlay);
    m_Flags |= kFlagPlaying;
}

void PlayableGraph::Stop()
{
    if (!IsPlaying())
        return;
    QueueCommand(kGraphCommandStop);
    m_Flags &= ~kFlagPlaying;
}

void PlayableGraph::SetTimeSource(int32_t source)
{
    if (source == kTimeSourceManual)
        QueueCommand(kGraphCommandStop);
    m_TimeSource = static_cast<TimeSource>(source);
}

void PlayableGraph::SetUpdateStage(int32_t stage)
{
    // With seven stages, 0 to 6 are taken, while -1 or 7 leaves the old stage in place.
    if (IsPlaying() || stage < 0 || stage >= kDirectorStageCount)
        return;
    m_UpdateStage = static_cast<uint32_t>(stage);
}

void PlayableGraph::AddPlayable(Playable* playable)
{
    m_Playables.PushBack(*playable);
    // The count falls again in DeletePlayable, so a playable marked destroyed still counts until
    // it is deleted.
    ++m_PlayableCount;
    SetTopologyDirty();
    playable->SetGraph(this);
}

void PlayableGraph::AddOutput(PlayableOutput* output)
{
    output->SetGraph(this);
    m_Outputs.PushBack(*output);
    SetTopologyDirty();
}

Playable* PlayableGraph::GetPlayable(size_t index)
{
    for (Playable& playable : m_Playables)
    {
        // Index 2 compares as 2, 1, 0 and gives the third playable; an index past the end leaves
        // the loop and gives null.
        if (index-- == 0)
            return &playable;
    }
    return nullptr;
}

PlayableOutput* PlayableGraph::GetOutput(size_t index)
{
    for (PlayableOutput& output : m_Outputs)
    {
        if (index-- == 0)
            return &output;
    }
    return nullptr;
}

void PlayableGraph::DestroyPlayable(const PlayableHandle& handle)
{
    if (!handle.IsValid())
        return;
    Playable& playable = *static_cast<Playable*>(handle.node->target);
    Playable::DetachAllInputs(playable);
    Playable::DetachFromConsumers(playable);
    playable.SetFlags(Playable::kFlagDestroyed);
    // The handle is queued, not the pointer, so the clean-up can test each entry before touching
    // the playable. One playable may be queued twice, as when DestroyAllPlayables meets one that
    // is already pending.
    m_PendingDestruction.push_back(handle);
    SetTopologyDirty();
}

void PlayableGraph::DestroySubgraphInputs(Playable& playable)
{
    for (int32_t i = 0; i < playable.GetInputCount(); ++i)
    {
        Playable* input = playable.GetInput(i).source;
        // The marker is ruled out before IsDestroyed would dereference it.
        if (input == nullptr || input == kOutputClaimedMarker || input->IsDestroyed())
            continue;
        // If C feeds B and B feeds A, destroying A's subgraph queues C, then B, then A.
        DestroySubgraphInputs(*input);
        DestroyPlayable(input->GetHandle());
    }
}

void PlayableGraph::DestroySubgraph(const PlayableHandle& handle)
{
    if (!handle.IsValid())
        return;
    Playable& root = *static_cast<Playable*>(handle.node->target);
    if (root.IsDestroyed())
        return;
    Playable::DetachFromConsumers(root);
    // Destroying a playable detaches its inputs, so each input's subtree goes before the playable.
    DestroySubgraphInputs(root);
    DestroyPlayable(handle);
    SetTopologyDirty();
}

void PlayableGraph::DeletePlayable(Playable* playable)
{
    playable->Release();
    playable->RemoveFromList();
    --m_PlayableCount;
    playable->~Playable();
    FreeWithLabel(playable, kMemDirector);
}

void PlayableGraph::ProcessPendingDestruction()
{
    for (PlayableOutput& output : m_Outputs)
    {
        const PlayableHandle& source = output.GetSourceHandle();
        if (source.node == nullptr)
            continue;
        // IsValid comes first because the node's target may be read only through a live handle.
        // This sweep also runs when nothing is pending.
        if (!source.IsValid() || static_cast<Playable*>(source.node->target)->IsDestroyed())
            output.SetSourcePlayable(nullptr);
    }
    if (m_PendingDestruction.empty())
        return;
    // Releasing may destroy more playables; they wait for the next run.
    dynamic_array<PlayableHandle> pending(kMemTempAlloc);
    // The swap leaves the member empty, so a DestroyPlayable call made during a release appends
    // there and cannot reallocate the array being walked.
    pending.swap(m_PendingDestruction);
    for (const PlayableHandle& handle : pending)
    {
        if (handle.IsValid())
            DeletePlayable(static_cast<Playable*>(handle.node->target));
    }
}

void PlayableGraph::DestroyAllPlayables()
{
    // DestroyPlayable leaves the playable in the list, so this walk stays valid; unlinking happens
    // in DeletePlayable.
    for (Playable& playable : m_Playables)
        DestroyPlayable(playable.GetHandle());
    ProcessPendingDestruction();
}

void PlayableGraph::DestroyAllOutputs()
{
    // Each pass unlinks and frees the front output, so the loop asks for the front again and keeps
    // no iterator.
    while (PlayableOutput* output = m_Outputs.Front())
    {
        output->Release();
        output->RemoveFromList();
        output->~PlayableOutput();
        FreeWithLabel(output, kMemDirector);
    }
}
