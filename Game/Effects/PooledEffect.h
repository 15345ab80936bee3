#pragma once

#include "Game/Core/GameBehaviour.h"

// The base of short-lived effects that the object pool hands out and takes back. Timed effects and
// despawning join it with the pooled effects.

namespace Marrowtide
{
class PooledEffect : public GameBehaviour
{
    PLIMO_CLASS(PooledEffect, GameBehaviour)
public:
    // An instance of the prefab's game object from the pool, at the pose and active; its component of the
    // prefab's class.
    static brenic::Ref<PooledEffect> Spawn(brenic::Ref<PooledEffect> prefab, PlimoEngine::Vector3 position,
                                           PlimoEngine::Quaternion rotation);
};
} // namespace Marrowtide
