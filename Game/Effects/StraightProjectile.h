#pragma once

#include "Game/Effects/PooledEffect.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// A shot's visible projectile: flies along its forward direction at its speed, one step a frame, and
// tells its subscribers when it has covered the distance to its target. The handler decides what becomes
// of it.

namespace Marrowtide
{
class StraightProjectile : public PooledEffect
{
    PLIMO_CLASS(StraightProjectile, PooledEffect)
public:
    using ProjectileHandler = System::Action<brenic::Ref<StraightProjectile>>;

    void add_Arrived(brenic::Ref<ProjectileHandler> handler);
    void remove_Arrived(brenic::Ref<ProjectileHandler> handler);
    // A new copy at from, facing to, flying there.
    static brenic::Ref<StraightProjectile> Launch(brenic::Ref<StraightProjectile> prefab,
                                                  PlimoEngine::Vector3 from, PlimoEngine::Vector3 to);
    float SetTarget(PlimoEngine::Vector3 point);

private:
    void Update();

    brenic::Ref<ProjectileHandler> Arrived;

public:
    // Units per second.
    float speed;

private:
    float remainingDistance;

    friend struct brenic::Describe<StraightProjectile>;
};
} // namespace Marrowtide
