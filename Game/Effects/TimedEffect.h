#pragma once

#include "Game/Effects/PooledEffect.h"

// A pooled visual that goes back to the pool once it has been shown for its lifetime; the clock restarts
// each time the pool hands it out again.

namespace Marrowtide
{
class TimedEffect : public PooledEffect
{
    PLIMO_CLASS(TimedEffect, PooledEffect)
public:
    float lifetime;

private:
    void OnEnable();
    void Update();

    float elapsed;

    friend struct brenic::Describe<TimedEffect>;
};
} // namespace Marrowtide
