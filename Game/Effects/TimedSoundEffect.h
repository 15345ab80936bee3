#pragma once

#include "Game/Effects/PooledEffect.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"

// A pooled sound that goes back to the pool after its lifetime; each reuse plays at a slightly different
// pitch so that repeated impacts do not sound alike.

namespace Marrowtide
{
class TimedSoundEffect : public PooledEffect
{
    PLIMO_CLASS(TimedSoundEffect, PooledEffect)
public:
    static constexpr float kLowestPitch = 0.8f;
    static constexpr float kHighestPitch = 1.1f;

    brenic::Ref<PlimoEngine::AudioSource> audioSource;
    float lifetime;

private:
    void OnEnable();
    void Update();

    float elapsed;

    friend struct brenic::Describe<TimedSoundEffect>;
};
} // namespace Marrowtide
