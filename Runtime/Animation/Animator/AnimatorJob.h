#pragma once

#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Animation/Playables/AnimatorOutputEvaluation.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class Animator;
struct TransformHierarchy;

// One Animator's share of one batch step: what its playables are, weighted, and the clip event ranges
// its state job gathered. Job temporaries.
struct AnimatorJob
{
    TransformHierarchy* hierarchy = nullptr;
    uint32_t node = 0;
    Animator* animator = nullptr;
    dynamic_array<AnimatorOutputEntry> playables{kMemTempJobAlloc};
    dynamic_array<AnimationEventRange> events{kMemTempJobAlloc};
    // Most animators have one or two outputs: their entries stay here instead of costing each job an
    // allocation every step. Only for a job that stays where it was made.
    AnimatorOutputEntry inlineEntries[2];
    void UseInlineEntries() { playables.assign_external(inlineEntries, inlineEntries, inlineEntries + 2); }
};

// The jobs of one batch step in the order they run, and the storage that holds them.
struct AnimatorJobList
{
    dynamic_array<AnimatorJob*>& list;
    dynamic_array<AnimatorJob>& storage;
};
