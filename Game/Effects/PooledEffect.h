#pragma once

#include "Game/Core/GameBehaviour.h"

// The base of short-lived effects that the object pool hands out and takes back: spawning at a pose,
// optionally under a parent, and handing back.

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
    // Spawn, then parented keeping its world pose; a null parent leaves it at the scene's root.
    static brenic::Ref<PooledEffect> SpawnUnder(brenic::Ref<PooledEffect> prefab,
                                                brenic::Ref<PlimoEngine::Transform> parent,
                                                PlimoEngine::Vector3 position, PlimoEngine::Quaternion rotation);
    // Detached, deactivated and handed back to the pool under its object's name.
    static void Despawn(brenic::Ref<GameBehaviour> effect);
};
} // namespace Marrowtide
