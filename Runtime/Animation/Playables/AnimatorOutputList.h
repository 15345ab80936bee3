#pragma once

#include "Runtime/Animation/Playables/AnimatorOutputEvaluation.h"
#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class Playable;
class PlayableOutput;

// One playable output that drives an Animator: the output and where it reads its source.
struct AnimatorOutputBinding
{
    PlayableOutputHandle output;
    PlayableHandle source;
    int32_t sourceInputPort;
};

AnimatorOutputBinding MakeOutputBinding(PlayableOutput& output);
// The output while its handle is valid, else null.
PlayableOutput* GetBindingOutput(const AnimatorOutputBinding& binding);
// The source, looking through playables of other kinds than animation along the binding's port; null
// for an invalid source, a port past a playable's inputs or an empty input.
Playable* GetBindingSourcePlayable(const AnimatorOutputBinding& binding);
// The first animation playable from playable on, looking through others along port; null as above.
Playable* FindAnimationSource(Playable* playable, int32_t port);

// The playables an Animator collects from its graph's outputs in one pass; the primary playable (the
// Animator's own) goes first.
struct EvaluationOutputList
{
    EvaluationOutputList(Object* animator, uint32_t frame, Playable* controller, PlayableHandle primary,
                         float weight, PlayableHandle playable);
    Object* animator;
    uint32_t frame;
    Playable* controller;
    PlayableHandle primary;
    dynamic_array<AnimatorOutputEntry> playables;
    dynamic_array<AnimatorOutputEntry> pending;
    int32_t counter;
};

// Appends, doubling the capacity when full.
void AppendWeightedPlayable(dynamic_array<AnimatorOutputEntry>& list, const AnimatorOutputEntry& entry);
void AddWeightedPlayable(EvaluationOutputList& list, Playable& playable, float weight);
