#pragma once

#include "Game/Effects/PooledEffect.h"
#include "Game/Effects/StraightProjectile.h"

// Rides on a round and shows where it lands: blood on a body standing at the landing point, otherwise
// sparks on the wall or dust on the ground that the round's line meets within its reach past the point.
// A round whose line meets nothing, as a miss flying on through a doorway, drops: dust on the ground below.

namespace Marrowtide
{
class RoundImpact : public GameBehaviour
{
    PLIMO_CLASS(RoundImpact, GameBehaviour)
public:
    // Surfaces facing up at least this much are ground; steeper ones are walls.
    static constexpr float kGroundFacing = 0.7f;

    brenic::Ref<StraightProjectile> projectile;
    brenic::Ref<PooledEffect> bodyEffect;
    brenic::Ref<PooledEffect> wallEffect;
    brenic::Ref<PooledEffect> groundEffect;
    // How near a living combatant's aim point the round must land to have struck the body.
    float bodyRadius;
    // How far past the landing point the round's line is followed for a wall or the ground, and how far
    // below it the ground is looked for where the line meets nothing.
    float reach;

private:
    void OnEnable();
    void OnDisable();
    void OnArrived(brenic::Ref<StraightProjectile> round);
    brenic::Ref<StraightProjectile::ProjectileHandler> Handler();

    friend struct brenic::Describe<RoundImpact>;
};
} // namespace Marrowtide
