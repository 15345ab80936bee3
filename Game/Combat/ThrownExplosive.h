#pragma once

#include "Game/Combat/AreaDamage.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/Combat/Hit.h"
#include "Game/Core/FloatRange.h"
#include "Game/Effects/ArcProjectile.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// An item thrown at a point: it scatters around the point by a radius that grows with the distance and
// shrinks with the skill, and hits every living combatant strictly inside its blast radius of where it
// lands, the damage falling off towards the edge. The targets are fixed when it is thrown.

namespace Marrowtide
{
class Character;

class ThrownExplosive : public Item
{
    PLIMO_CLASS(ThrownExplosive, Item)
public:
    using HitList = System::Collections::Generic::List<Hit>;

    void Ctor();

    // Answers whether anything is left.
    bool Consume(int32_t used);
    // A throw uses up what was thrown.
    bool Use(brenic::Ref<Character>, int32_t units) override { return Consume(units); }
    float GetMaxScatter();
    float GetScatterRadius(PlimoEngine::Vector3 from, PlimoEngine::Vector3 to, float skill);
    float GetPrecision(PlimoEngine::Vector3 from, PlimoEngine::Vector3 to, float skill);
    // Chances from 0.95 at the aimed point down to 0.25 at the scatter radius.
    brenic::Ref<HitList> PreviewHits(PlimoEngine::Vector3 from, PlimoEngine::Vector3 to, float skill);
    brenic::Ref<HitList> GetTargetsAround(PlimoEngine::Vector3 point);
    // Picks the landing point and the targets, which it answers; Launch sends the projectile.
    brenic::Ref<HitList> Throw(brenic::Ref<IAttackListener> listener_, PlimoEngine::Vector3 from,
                               PlimoEngine::Vector3 to, float skill);
    // Clears what the thrower holds.
    void Launch(brenic::Ref<Character> thrower, PlimoEngine::Vector3 start);
    void OnArrived(brenic::Ref<ArcProjectile> projectile);

    brenic::Ref<ArcProjectile> projectilePrefab;
    brenic::Ref<PooledEffect> explosionPrefab;
    float maxThrowRange;
    float blastRadius;
    brenic::Ref<FloatRange> nearScatter;
    brenic::Ref<FloatRange> farScatter;
    brenic::Ref<AreaDamage> damage;
    PlimoEngine::Vector3 landingPoint;
    brenic::Ref<IAttackListener> listener;
    brenic::Ref<HitList> targets;

private:
    // Living combatants strictly within the blast radius of the point on the ground plane.
    template <typename Append>
    void ForEachInBlast(PlimoEngine::Vector3 point, Append append);

    friend struct brenic::Describe<ThrownExplosive>;
};
} // namespace Marrowtide
