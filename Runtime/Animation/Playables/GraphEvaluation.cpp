/*
 * Walks playables from each output's source down through their inputs, handing weight, speed and
 * play state along the path. Evaluate prepares the playables this way and marks outputs whose
 * subtree changed; NotifyOutputsChanged reports and clears those marks as a separate step, since
 * evaluation may run on job threads. EvaluateNow bypasses the stages and runs the batch callbacks
 * itself.
 */
#include "Runtime/Animation/Playables/GraphEvaluation.h"

#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Core/Logging/LogMessage.h"

void TraversePlayables(PlayableVisitor& visitor, GraphTraversalState& state)
{
    Playable* playable = state.playable;
    if (playable == nullptr)
        return;
    PlayableFrameInfo& frame = *state.frame;
    if (state.parent == nullptr)
    {
        visitor.allMultithreaded = true;
        frame.rootTime = playable->GetTime();
        if (frame.effectivePlayState == kPlayStatePlaying)
            frame.effectivePlayState = playable->GetPlayState();
        frame.effectiveSpeed = static_cast<float>(playable->GetSpeed());
        frame.effectiveWeight = frame.inputWeight = state.weight;
    }
    visitor.allMultithreaded &= playable->CanRunMultithreaded();
    if (!visitor.visit(state))
        return;

    // The whole walk shares one frame record and the recursion overwrites it, so each input starts
    // from these copies. At weight 0.5, inputs of 0.5 and 1.0 get 0.25 and 0.5; without the copy
    // the second would get 0.25 too.
    const float weight = frame.effectiveWeight;
    const float speed = frame.effectiveSpeed;
    const int32_t playState = frame.effectivePlayState;
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
    {
        const Playable::Input input = playable->GetInput(i);
        if (input.source == nullptr)
            continue;
        GraphTraversalState child{state.frame, input.source, playable, input.weight, false};
        frame.inputWeight = input.weight;
        frame.effectiveWeight = weight * input.weight;
        frame.effectiveSpeed = speed * static_cast<float>(input.source->GetSpeed());
        frame.effectivePlayState =
            playState == kPlayStatePlaying && input.source->GetPlayState() == kPlayStatePlaying
                ? kPlayStatePlaying
                : kPlayStatePaused;
        TraversePlayables(visitor, child);
        state.subtreeChanged |= child.subtreeChanged;
    }
}

bool PrepareFrameVisitor(GraphTraversalState& state)
{
    Playable& playable = *state.playable;
    PlayableFrameInfo& frame = *state.frame;
    if (frame.evaluationType != kEvaluationNormal && frame.evaluationType != kEvaluationManual)
    {
        playable.SyncPlayState(frame);
        return true;
    }
    // A playable reached by several paths is prepared on the first one only, so its time advances
    // once per frame number, with that path's speed and weight.
    if (playable.GetLastFrame() == frame.frameNumber)
        return false;
    playable.SetLastFrame(frame.frameNumber);
    const bool playing = frame.effectivePlayState == kPlayStatePlaying;
    if (playing)
    {
        playable.AdvanceTime(frame.deltaTime * frame.effectiveSpeed);
        // Inputs are visited afterwards and are to see the root's time after the advance.
        if (state.parent == nullptr)
            frame.rootTime = playable.GetTime();
    }
    playable.SyncPlayState(frame);
    if (playing)
        playable.PrepareFrame(frame);
    // Checked after PrepareFrame so that a change made there counts in the same frame; cleared so
    // that it is reported once.
    if (playable.GetFlags() & Playable::kFlagChanged)
    {
        state.subtreeChanged = true;
        playable.ClearFlags(Playable::kFlagChanged);
    }
    return true;
}

void PlayableGraph::Evaluate(EvaluationType type, uint64_t audioClock, uint32_t sampleRate, double delta)
{
    const bool stopping = type == kEvaluationGraphStop || type == kEvaluationGraphDestroy;
    // Stop and destroy begin with play state 0 rather than 1, so no playable below is treated as
    // playing, whatever its own state.
    const PlayableFrameInfo start{m_FrameNumber, delta, 0.0,  audioClock,       sampleRate, nullptr,
                                  1.0f,          1.0f,  1.0f, stopping ? 0 : 1, type};
    m_LastDelta = delta;
    // Without outputs there is nothing to start a walk from, so start, stop and destroy reach no
    // playable either.
    if (m_Outputs.IsEmpty())
    {
        LogReport(kLogModeWarning, 0,
                  "PlayableGraph being evaluated with no outputs. Playables will not be updated");
        return;
    }
    for (PlayableOutput& output : m_Outputs)
    {
        Playable* source = output.GetSourcePlayable();
        output.OnPrepareFrame(start);
        if (source == nullptr)
            continue;
        // Each output gets a fresh copy, because the walk leaves the values of the last visited
        // input in the record.
        PlayableFrameInfo frame = start;
        GraphTraversalState state{&frame, source, nullptr, 1.0f, false};
        PlayableVisitor visitor{&PrepareFrameVisitor, true};
        TraversePlayables(visitor, state);
        if (state.subtreeChanged)
            output.MarkChanged();
    }
}

void PlayableGraph::NotifyOutputsChanged()
{
    for (PlayableOutput& output : m_Outputs)
    {
        if (!output.IsChanged())
            continue;
        output.OnTopologyChanged();
        output.ClearChanged();
    }
}

void PlayableGraph::CollectBatchCallbacks(dynamic_array<OutputBatchCallback>& callbacks,
                                          dynamic_array<PlayableOutput*>& outputs)
{
    for (PlayableOutput& output : m_Outputs)
    {
        const size_t before = callbacks.size();
        output.CollectBatchCallbacks(callbacks);
        // One owner per callback keeps the two arrays parallel, even when an output adds none or
        // several.
        for (size_t i = before; i < callbacks.size(); ++i)
            outputs.push_back(&output);
    }
}

void PlayableGraph::EvaluateNow(double delta)
{
    // Without a new frame number, playables already prepared would be skipped.
    ++m_FrameNumber;
    Evaluate(kEvaluationManual, 0, 0, delta);

    dynamic_array<OutputBatchCallback> callbacks(kMemTempAlloc);
    dynamic_array<PlayableOutput*> owners(kMemTempAlloc);
    CollectBatchCallbacks(callbacks, owners);
    dynamic_array<PlayableOutput*> group(kMemTempAlloc);
    // Calls run in stage order, and nulling a gathered function keeps it from running twice.
    for (int32_t stage = 0; stage < kDirectorStageCount; ++stage)
    {
        for (size_t i = 0; i < callbacks.size(); ++i)
        {
            const OutputBatchFunction function = callbacks[i].function;
            if (function == nullptr || callbacks[i].stage != stage)
                continue;
            group.clear();
            for (size_t j = i; j < callbacks.size(); ++j)
            {
                if (callbacks[j].stage == stage && callbacks[j].function == function)
                {
                    group.push_back(owners[j]);
                    callbacks[j].function = nullptr;
                }
            }
            function(group.data(), group.size());
        }
    }
    m_Flags &= ~kFlagEvaluationRequested;
    ProcessPendingDestruction();
}
