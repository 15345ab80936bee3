/*
 * Ties an output to the playable it reads and delivers ProcessFrame to the tree below a script
 * output's source. The source is held as a handle, so the getters give null once that handle is no
 * longer valid. ScriptOutputProcessFrame turns each output's source and port into the start of one
 * walk.
 */
#include "Runtime/Animation/Playables/PlayableOutput.h"

#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"

PlayableOutput::~PlayableOutput()
{
    if (m_HandleNode != nullptr)
        GetOutputHandleNodePool().Return(m_HandleNode);
    m_UserData.ReleaseAndClear();
}

PlayableOutputHandle PlayableOutput::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = GetOutputHandleNodePool().Take(this);
    return {m_HandleNode, m_HandleNode->version};
}

void PlayableOutput::SetUserData(void* object)
{
    m_UserData.ReleaseAndClear();
    if (object != nullptr)
        m_UserData.AcquireStrong(object);
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable == nullptr)
    {
        m_Source = kNullPlayableHandle;
        return true;
    }
    // A generic playable fits an output of any kind. Any other must match exactly, so a generic
    // output takes generic playables alone.
    if (playable->GetKind() != kPlayableKindGeneric && playable->GetKind() != m_Kind)
        return false;
    m_Changed = true;
    m_Source = playable->GetHandle();
    return true;
}

Playable* PlayableOutput::GetSourcePlayableUnchecked() const
{
    return m_Source.IsValid() ? static_cast<Playable*>(m_Source.node->target) : nullptr;
}

Playable* PlayableOutput::GetSourcePlayable() const
{
    Playable* source = GetSourcePlayableUnchecked();
    return source != nullptr && !source->IsDestroyed() ? source : nullptr;
}

void PlayableOutput::Release()
{
    // The hook runs first, while the handle and the user data are still in place.
    OnDestroy();
    if (m_HandleNode != nullptr)
    {
        GetOutputHandleNodePool().Return(m_HandleNode);
        // Cleared so that the destructor, which follows Release in DestroyAllOutputs, does not
        // return the node a second time.
        m_HandleNode = nullptr;
    }
    m_UserData.ReleaseAndClear();
}

namespace
{
// Below a script output's source, every playing playable is given the frame's result to work with.
bool ProcessFrameVisitor(GraphTraversalState& state)
{
    if (state.playable->GetPlayState() != kPlayStatePlaying)
        return false;
    state.playable->ProcessFrame(*state.frame);
    return true;
}
} // namespace

void ScriptOutputProcessFrame(PlayableOutput* const* outputs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        PlayableOutput& output = *outputs[i];
        Playable* source = output.GetSourcePlayable();
        if (source == nullptr)
            continue;
        Playable* start = source;
        Playable* parent = nullptr;
        const int32_t port = output.GetSourceInputPort();
        // With three inputs, port 1 starts the walk at input 1 with the source as parent. The
        // default -1, or port 3, starts at the source itself with no parent.
        if (port >= 0 && port < source->GetInputCount())
        {
            start = source->GetInput(port).source;
            parent = source;
            // The chosen input has nothing connected, so this output is skipped and the next one
            // still gets its turn.
            if (start == nullptr)
                continue;
        }
        PlayableGraph* graph = start->GetGraph();
        // The delta is the graph's last one, or 0.0 for a playable without a graph.
        PlayableFrameInfo frame{start->GetLastFrame(),
                                graph != nullptr ? graph->GetLastDelta() : 0.0,
                                0.0,
                                0,
                                0,
                                output.GetUserData(),
                                1.0f,
                                1.0f,
                                1.0f,
                                kPlayStatePlaying,
                                kEvaluationNormal};
        GraphTraversalState state{&frame, start, parent, 1.0f, false};
        PlayableVisitor visitor{&ProcessFrameVisitor, true};
        TraversePlayables(visitor, state);
    }
}
