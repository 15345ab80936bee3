#pragma once

#include "Game/Effects/PooledEffect.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// A thrown object's flight: from its start to a landing point on a parabola of a set height, in a set
// time, telling its subscribers once it lands. The handler decides what becomes of it.

namespace Marrowtide
{
class ArcProjectile : public PooledEffect
{
    PLIMO_CLASS(ArcProjectile, PooledEffect)
public:
    using ProjectileHandler = System::Action<brenic::Ref<ArcProjectile>>;

    void Ctor();

    void add_Arrived(brenic::Ref<ProjectileHandler> handler);
    void remove_Arrived(brenic::Ref<ProjectileHandler> handler);
    // A copy of the prefab at the start with the rotation, flying to the landing point.
    static brenic::Ref<ArcProjectile> Launch(brenic::Ref<ArcProjectile> prefab, PlimoEngine::Vector3 start,
                                             PlimoEngine::Quaternion rotation,
                                             PlimoEngine::Vector3 landingPoint);

private:
    void Update();

    brenic::Ref<ProjectileHandler> Arrived;

public:
    float flightTime;
    float arcHeight;

private:
    PlimoEngine::Vector3 start;
    PlimoEngine::Vector3 landing;
    float elapsed;
    bool flying;

    friend struct brenic::Describe<ArcProjectile>;
};
} // namespace Marrowtide
