#pragma once

#include "Runtime/Animation/Legacy/LegacyBoundProperty.h"

#include <cstdint>

class AnimationState;

// The blending states of a component, remembered between samples so that per-property masks are only
// rebuilt when the set changes.
struct LegacyActiveStateCache
{
    static constexpr int kCapacity = 32;
    AnimationState* states[kCapacity] = {};
    int count = 0;
};

struct LegacyPoseInputs
{
    AnimationState* const* states;
    int stateCount;
    LegacyBoundProperty* properties;
    int propertyCount;
};

bool LegacyStateBlends(const AnimationState& state);
bool LegacyStateIsAdditive(const AnimationState& state);

// Per-state weights after layering (higher layers first, as the states are sorted) and normalisation.
void LegacyLayerWeights(AnimationState* const* states, int count, const bool* included, float* weights);

// False when more than the cache's capacity would blend: the general path is needed.
bool BuildLegacyActiveCache(const LegacyPoseInputs& inputs, LegacyActiveStateCache& cache);
void BlendLegacyPoseCached(const LegacyPoseInputs& inputs, const LegacyActiveStateCache& cache);
void BlendLegacyPoseGeneral(const LegacyPoseInputs& inputs);
void AddLegacyAdditivePose(const LegacyPoseInputs& inputs);

// Writes one blended float to its property (fields, activity, custom bindings, material properties).
void WriteLegacyFloat(LegacyBoundProperty& property, float value);
