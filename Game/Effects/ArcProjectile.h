#pragma once

#include "Game/Core/BezierCurve.h"
#include "Game/Effects/PooledEffect.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// A thrown object's flight: along a three-point curve from its start to its target, spinning about a
// random axis, at a set speed along the straight distance. It tells its subscribers once it lands and
// then goes back to the pool.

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
    // A copy of the prefab at from with the rotation, flying to the target.
    static brenic::Ref<ArcProjectile> Launch(brenic::Ref<ArcProjectile> prefab, PlimoEngine::Vector3 from,
                                             PlimoEngine::Quaternion rotation, PlimoEngine::Vector3 target);
    // A new flight from where it stands: the control point halfway along, raised by arcHeight times the
    // distance.
    void SetTarget(PlimoEngine::Vector3 target);

    float get_Duration() { return duration; }
    brenic::Ref<BezierCurve> get_Curve() { return curve; }

private:
    void Update();

    brenic::Ref<ProjectileHandler> Arrived;

public:
    // Units per second along the straight line; degrees per second.
    float speed;
    float spinSpeed;
    // The apex's rise as a share of the distance.
    float arcHeight;

private:
    float duration;
    float elapsed;
    brenic::Ref<BezierCurve> curve;
    PlimoEngine::Vector3 spinAxis;

    friend struct brenic::Describe<ArcProjectile>;
};
} // namespace Marrowtide
