/*
 * Builds the ordered list of weighted playables that an animator evaluates in a pass, and resolves
 * the playable outputs that feed it. A binding stores handles, so its output and its source are
 * checked for validity at each lookup before the target is used. List entries pair a weight with a
 * handle, and an added entry that matches the primary playable is moved to the front.
 */
#include "Runtime/Animation/Playables/AnimatorOutputList.h"

#include "Runtime/Animation/Playables/ConnectionBlock.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"

AnimatorOutputBinding MakeOutputBinding(PlayableOutput& output)
{
    return AnimatorOutputBinding{output.GetHandle(), output.GetSourceHandle(), output.GetSourceInputPort()};
}

PlayableOutput* GetBindingOutput(const AnimatorOutputBinding& binding)
{
    return binding.output.IsValid() ? static_cast<PlayableOutput*>(binding.output.node->target) : nullptr;
}

Playable* GetBindingSourcePlayable(const AnimatorOutputBinding& binding)
{
    if (!binding.source.IsValid())
        return nullptr;
    return FindAnimationSource(static_cast<Playable*>(binding.source.node->target), binding.sourceInputPort);
}

Playable* FindAnimationSource(Playable* playable, int32_t port)
{
    // The same port is followed at each level: with port 1, input 1 of the first non-animation
    // playable leads to input 1 of the next.
    while (playable != nullptr && playable->GetKind() != kPlayableKindAnimation)
    {
        if (port < 0 || port >= playable->GetInputCount())
            return nullptr;
        playable = playable->GetInput(port).source;
        // The marker is the bare address 2 and no object, so it has to be caught before the loop
        // condition calls GetKind on it.
        if (playable == kOutputClaimedMarker)
            return nullptr;
    }
    return playable;
}

EvaluationOutputList::EvaluationOutputList(Object* animator_, uint32_t frame_, Playable* controller_,
                                           PlayableHandle primary_, float weight, PlayableHandle playable)
    : animator(animator_), frame(frame_), controller(controller_), primary(primary_),
      playables(kMemTempJobAlloc), pending(kMemTempJobAlloc), counter(2)
{
    AppendWeightedPlayable(playables, AnimatorOutputEntry{weight, playable});
}

void AppendWeightedPlayable(dynamic_array<AnimatorOutputEntry>& list, const AnimatorOutputEntry& entry)
{
    if (list.size() == list.capacity())
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    list.push_back(entry);
}

void AddWeightedPlayable(EvaluationOutputList& list, Playable& playable, float weight)
{
    const AnimatorOutputEntry entry{weight, playable.GetHandle()};
    if (list.primary.IsValid() && list.primary.node == entry.playable.node)
    {
        AppendWeightedPlayable(list.playables, entry);
        // Rotated to the front, keeping the order of the others.
        for (size_t i = list.playables.size() - 1; i > 0; --i)
            list.playables[i] = list.playables[i - 1];
        // With A and B in the list and the primary P added, the append gives A, B, P, the shift A,
        // A, B, and this store P, A, B.
        list.playables[0] = entry;
        return;
    }
    AppendWeightedPlayable(list.playables, entry);
}
