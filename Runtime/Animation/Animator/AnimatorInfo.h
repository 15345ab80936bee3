#pragma once

#include <cstdint>

class AnimationClip;

// The records of state, transition and clip queries, laid out as scripts read them.
struct AnimatorStateInfo
{
    int32_t words[9];
};

struct AnimatorTransitionInfo
{
    int32_t words[6];
};

// A clip an animator plays and its weight, as scripts read it.
struct AnimatorClipInfoValue
{
    int32_t clipInstanceID;
    float weight;
};

struct AnimatorClipInfoRecord
{
    AnimationClip* clip;
    float weight;
};
