/*
 * Runs a throw in three steps that share landingPoint, listener and targets: Throw rolls the
 * landing point and lists who is in the blast, Launch sends a projectile there, and OnArrived
 * deals the damage. Launch must follow Throw, as it flies to the stored point. PreviewHits uses
 * the same scatter radius and blast test but changes no field, so it can be called repeatedly
 * while aiming.
 */
#include "Game/Combat/ThrownExplosive.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Skill runs backwards here: with a range of 1 to 5, skill 0.75 gives 2, skill 1 the minimum and
// skill 0 the maximum.
float ScatterAt(Ref<FloatRange> range, float skill)
{
    return PE::Mathf::Lerp(range->min, range->max, 1.0f - skill);
}
} // namespace

void ThrownExplosive::Ctor()
{
    Item::Ctor();
    targets = brenic::New<HitList>();
}

bool ThrownExplosive::Consume(int32_t used)
{
    set_Count(count - used);
    return count > 0;
}

float ThrownExplosive::GetMaxScatter()
{
    return PE::Mathf::Max(farScatter->max, nearScatter->max);
}

// Blends the near and far radii by the share of maxThrowRange covered: radii of 1 and 3 at 15 of
// 20 give 2.5. maxThrowRange must not be 0.
float ThrownExplosive::GetScatterRadius(PE::Vector3 from, PE::Vector3 to, float skill)
{
    const float nearRadius = ScatterAt(nearScatter, skill);
    const float farRadius = ScatterAt(farScatter, skill);
    return PE::Mathf::Lerp(nearRadius, farRadius, PE::Vector3::Distance(from, to) / maxThrowRange);
}

// Not clamped: with a blast radius of 5, a scatter of 2 gives 0.6 and one of 6 gives -0.2.
float ThrownExplosive::GetPrecision(PE::Vector3 from, PE::Vector3 to, float skill)
{
    return 1.0f - GetScatterRadius(from, to, skill) / blastRadius;
}

// Selects by ground distance but hands on the distance with height included. In a blast radius of
// 5, someone 4 away and 4 higher is taken, with a distance of about 5.66.
template <typename Append>
void ThrownExplosive::ForEachInBlast(PE::Vector3 point, Append append)
{
    Ref<System::Collections::Generic::List<Ref<Combatant>>> all = Combatant::GetAll();
    if (!all)
        brenic::RaiseNullReferenceException();
    for (int32_t i = 0; i < all->get_Count(); ++i)
    {
        Ref<Combatant> combatant = all->get_Item(i);
        if (combatant->IsAlive() &&
            VectorUtil::IsWithinRangeXZ(combatant->get_Position(), point, blastRadius))
            append(combatant, PE::Vector3::Distance(combatant->get_Position(), point));
    }
}

Ref<ThrownExplosive::HitList> ThrownExplosive::PreviewHits(PE::Vector3 from, PE::Vector3 to, float skill)
{
    const float radius = GetScatterRadius(from, to, skill);
    Ref<HitList> hits = brenic::New<HitList>();
    // Measured from the aimed point, without scatter. With a scatter radius of 4, a target 2 away
    // gets a chance of 0.6.
    ForEachInBlast(to,
                   [&](Ref<Combatant> combatant, float distance) {
                       hits->Add(Hit{combatant, distance / blastRadius,
                                     PE::Mathf::Lerp(0.95f, 0.25f, distance / radius)});
                   });
    return hits;
}

Ref<ThrownExplosive::HitList> ThrownExplosive::GetTargetsAround(PE::Vector3 point)
{
    Ref<HitList> hits = brenic::New<HitList>();
    ForEachInBlast(point,
                   [&](Ref<Combatant> combatant, float distance) {
                       hits->Add(Hit{combatant, distance / blastRadius, 1.0f});
                   });
    return hits;
}

Ref<ThrownExplosive::HitList> ThrownExplosive::Throw(Ref<IAttackListener> listener_, PE::Vector3 from,
                                                     PE::Vector3 to, float skill)
{
    const float radius = GetScatterRadius(from, to, skill);
    // The two offsets are drawn separately, so landing points fill a square around the aim: at a
    // radius of 2 its corners are about 2.83 away. The height stays that of the aimed point.
    const float dx = PE::Random::Range(-radius, radius);
    const float dz = PE::Random::Range(-radius, radius);
    landingPoint = PE::Vector3{to.x + dx, to.y, to.z + dz};
    listener = listener_;
    // The caller gets the same list that OnArrived reads, so changing it changes who is damaged.
    targets = GetTargetsAround(landingPoint);
    return targets;
}

void ThrownExplosive::Launch(Ref<Character> thrower, PE::Vector3 start)
{
    Ref<ArcProjectile> projectile =
        ArcProjectile::Launch(projectilePrefab, start, thrower->get_Rotation(), landingPoint);
    projectile->add_Arrived(brenic::NewDelegate<ArcProjectile::ProjectileHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ThrownExplosive>(), "OnArrived", 1)));
    // The animator and its rig are optional; without them there is nothing to deselect.
    Ref<CharacterAnimator> animator = thrower->animator;
    if (Exists(animator) && Exists(animator->weaponRig))
        animator->weaponRig->Select(-1);
}

void ThrownExplosive::OnArrived(Ref<ArcProjectile> projectile)
{
    const PE::Vector3 point = projectile->get_Position();
    if (PE::Object::op_Inequality(explosionPrefab, nullptr))
        PooledEffect::Spawn(explosionPrefab, point, PE::Quaternion::get_identity());
    // A new delegate with the same object and method equals the one added in Launch, so this
    // removes it.
    projectile->remove_Arrived(brenic::NewDelegate<ArcProjectile::ProjectileHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ThrownExplosive>(), "OnArrived", 1)));
    for (int32_t i = 0; i < targets->get_Count(); ++i)
    {
        // Someone listed at the throw may have died or gone before the arrival, so both are
        // checked again; chance and distance stay those of the throw.
        const Hit hit = targets->get_Item(i);
        if (Exists(hit.target) && hit.target->IsAlive())
            damage->DealDamage(hit.target, listener, point, hit.chance, hit.distance);
    }
    // Sent after the damage, and without a target because the attack has no single one. Throw must
    // have been given a listener.
    listener->OnAttackFinished(nullptr);
}
} // namespace Marrowtide

using Marrowtide::Hit;
using Marrowtide::ThrownExplosive;
PLIMO_DESCRIBE_VALUE_TYPE(Hit, kMarrowtideImage, "", "Hit")
{
    d.Field("target", &Hit::target, brenic::kFieldPublic)
        .Field("distance", &Hit::distance, brenic::kFieldPublic)
        .Field("chance", &Hit::chance, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(ThrownExplosive, kMarrowtideImage, "", "ThrownExplosive")
{
    d.Field("projectilePrefab", &ThrownExplosive::projectilePrefab, brenic::kFieldPublic)
        .Field("explosionPrefab", &ThrownExplosive::explosionPrefab, brenic::kFieldPublic)
        .Field("maxThrowRange", &ThrownExplosive::maxThrowRange, brenic::kFieldPublic)
        .Field("blastRadius", &ThrownExplosive::blastRadius, brenic::kFieldPublic)
        .Field("nearScatter", &ThrownExplosive::nearScatter, brenic::kFieldPublic)
        .Field("farScatter", &ThrownExplosive::farScatter, brenic::kFieldPublic)
        .Field("damage", &ThrownExplosive::damage, brenic::kFieldPublic)
        .Field("landingPoint", &ThrownExplosive::landingPoint, brenic::kFieldPublic)
        .Field("listener", &ThrownExplosive::listener, brenic::kFieldPublic)
        .Field("targets", &ThrownExplosive::targets, brenic::kFieldPublic);
    d.Method("Consume", &ThrownExplosive::Consume);
    d.Method("Use", &ThrownExplosive::Use);
    d.Method("GetMaxScatter", &ThrownExplosive::GetMaxScatter);
    d.Method("GetScatterRadius", &ThrownExplosive::GetScatterRadius);
    d.Method("GetPrecision", &ThrownExplosive::GetPrecision);
    d.Method("PreviewHits", &ThrownExplosive::PreviewHits);
    d.Method("GetTargetsAround", &ThrownExplosive::GetTargetsAround);
    d.Method("Throw", &ThrownExplosive::Throw);
    d.Method("Launch", &ThrownExplosive::Launch);
    // Launch and OnArrived find the handler by this name, so the strings must stay alike.
    d.Method("OnArrived", &ThrownExplosive::OnArrived);
}
