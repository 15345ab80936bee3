/*
 * Resolves shots in steps driven from outside. SetEquipped supplies the item store, Attack stores
 * the target, chances and origin, and each OnShot rolls one result from them. With a projectile
 * the result waits in pendingShots until OnProjectileArrived applies it; without one OnShot
 * applies it directly. OnFireEnd then takes the fired rounds from the store and reports the end.
 * The hit chance and damage queries share the same line cast and cover filter but leave the armed
 * attack untouched.
 */
#include "Game/Combat/Firearm.h"

#include "Game/Characters/Character.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/CoverZone.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Physics/Physics.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Every layer but the one ray casts ignore.
constexpr int32_t kShotLayers = ~(1 << 2);

// The ray is only as long as the line, so cover standing behind the end point does not count.
Ref<PE::Physics::HitArray> CastLine(PE::Vector3 from, PE::Vector3 to)
{
    const PE::Vector3 line = PE::Vector3::op_Subtraction(to, from);
    return PE::Physics::RaycastAll(from, line, line.get_magnitude(), kShotLayers);
}

// The cover on a hit collider that counts: present and not the excluded one.
Ref<CoverZone> CoverOf(const PE::RaycastHit& hit, Ref<CoverZone> excluded)
{
    // A null exclusion leaves out nothing, because a cover that exists cannot equal it.
    Ref<CoverZone> cover = hit.get_collider()->GetComponent<CoverZone>();
    if (!Exists(cover) || cover == excluded)
        return nullptr;
    return cover;
}
} // namespace

void Firearm::Ctor()
{
    // Attack clears the queue without a null test, so it has to exist from construction on.
    pendingShots = brenic::New<ShotQueue>();
    Weapon::Ctor();
}

Ref<System::String> Firearm::GetAmmoText()
{
    // An unequipped weapon shows an empty text, an equipped one without rounds shows 0.
    if (!Exists(ammoStore))
        return brenic::Strings::Empty();
    return brenic::Strings::FromUtf8(std::to_string(ammoStore->CountOf(ammoKind)).c_str());
}

bool Firearm::HasAmmo()
{
    return Exists(ammoStore) && ammoStore->CountOf(ammoKind) > 0;
}

float Firearm::GetExpectedDamage()
{
    const float single = Weapon::GetExpectedDamage();
    // A burst counts as three shots here, whatever number of shot times the rig's model holds.
    return burst ? single * 3.0f : single;
}

void Firearm::Attack(Ref<Combatant> target_, Ref<IAttackListener> listener_, int32_t bonus, int32_t zone_,
                     PE::Vector3 origin_, float hitChance_, float critChance_)
{
    // Drops results whose projectiles are still in flight, so that they are not applied to the new
    // target.
    pendingShots->Clear();
    shotsFired = 0;
    // Taken once: later shots go for this point even if the target moves, shifted only by the
    // drift of earlier misses.
    aimPoint = target_->GetAimPoint();
    origin = origin_;
    zone = zone_;
    hitChance = hitChance_;
    critChance = critChance_;
    bonusDamage = static_cast<float>(bonus);
    listener = listener_;
    target = target_;
}

float Firearm::AccuracyAt(float distance, float skill)
{
    // With near accuracy 0.9 and far 0.5 at this skill, distance 10 of range 20 gives 0.7. Beyond
    // the range the far value holds. The range must not be 0, since it divides.
    return PE::Mathf::Lerp(nearAccuracy->Lerp(skill), farAccuracy->Lerp(skill), PE::Mathf::Clamp01(distance / range));
}

float Firearm::GetHitChanceThrough(Ref<CoverZone> excluded, PE::Vector3 from, PE::Vector3 to, float skill)
{
    float chance = AccuracyAt(PE::Vector3::Distance(to, from), skill);
    Ref<PE::Physics::HitArray> hits = CastLine(from, to);
    // Covers add up: a chance of 0.7 behind covers worth 0.3 and 0.2 falls to 0.2.
    for (int32_t i = 0; i < hits->GetLength(); ++i)
        if (Ref<CoverZone> cover = CoverOf((*hits)[i], excluded))
            chance -= cover->GetCoverValue(from, to);
    return PE::Mathf::Max(0.0f, chance);
}

float Firearm::GetHitChance(Ref<Combatant> target_, PE::Vector3 from, float skill)
{
    // The target's own cover zone is excluded, so a target carrying one is not shielded by itself.
    return GetHitChanceThrough(target_->GetComponent<CoverZone>(), from, target_->get_Position(), skill);
}

float Firearm::GetBaseAccuracy(float skill)
{
    // Accuracy at a fixed distance of 5 with no cover considered, held to at most 0.95.
    return PE::Mathf::Clamp(AccuracyAt(5.0f, skill), 0.0f, 0.95f);
}

float Firearm::ComputeDamage(Ref<CoverZone> excluded, PE::Vector3 from, PE::Vector3 to, float bonus,
                             float& undiminished)
{
    const float distance = PE::Vector3::Distance(to, from);
    float reduction = 0.0f;
    Ref<PE::Physics::HitArray> hits = CastLine(from, to);
    for (int32_t i = 0; i < hits->GetLength(); ++i)
    {
        Ref<CoverZone> cover = CoverOf((*hits)[i], excluded);
        // Cover that the shooter stands in does not weaken the shot; only cover beyond it does.
        if (cover && !cover->Contains(from))
            reduction += cover->get_CoverValue();
    }
    // Shifts the distance by up to one unit either way, so repeated calls with the same arguments
    // can differ.
    const float jitter = PE::Random::Range(-1.0f, 1.0f);
    const float base = PE::Mathf::Lerp(maxDamage, minDamage, PE::Mathf::Clamp01((distance + jitter) / range));
    // The bonus is added before cover takes its share: base 20 and bonus 5 give 25 undiminished,
    // and a reduction of 0.4 leaves 15. Reductions totalling 1 or more leave 0.
    undiminished = base + bonus;
    return undiminished * PE::Mathf::Clamp(1.0f - reduction, 0.0f, 1.0f);
}

float Firearm::GetDamageAgainst(Ref<Combatant> target_, PE::Vector3 from, float bonus, float& undiminished)
{
    return ComputeDamage(target_->GetComponent<CoverZone>(), from, target_->get_Position(), bonus, undiminished);
}

void Firearm::OnShot(Ref<WeaponRig> rig, PE::Vector3 muzzlePoint)
{
    // Not equipped, so nothing to count rounds from: no shot, as when the rounds have run out.
    if (!Exists(ammoStore))
        return;
    // Rounds are paid only in OnFireEnd, so this count still includes those already fired in this
    // attack. With 2 in the store, the third call returns without a shot.
    const int32_t available = ammoStore->CountOf(ammoKind);
    if (shotsFired >= available)
        return;
    const bool hit = Exists(target) && PE::Random::get_value() <= hitChance;
    int32_t outcome = 0;
    float dealt = 0.0f;
    if (hit)
    {
        float undiminished = 0.0f;
        // Distance and cover are measured from the origin given to Attack, not from the muzzle.
        dealt = target->GetZoneDamage(zone, GetDamageAgainst(target, origin, bonusDamage, undiminished));
        // A hit that comes to no damage stays a miss, and no critical is rolled for it.
        if (dealt != 0.0f)
        {
            outcome = 1;
            if (PE::Random::get_value() < critChance)
            {
                // Doubled after cover and zone have been applied, so 15 becomes 30.
                dealt *= 2.0f;
                outcome = 2;
            }
        }
    }
    if (Exists(muzzleEffectPrefab))
        PooledEffect::Spawn(muzzleEffectPrefab, muzzlePoint, PE::Quaternion::LookRotation(rig->get_Forward()));
    if (Exists(projectilePrefab))
    {
        // The outcome is settled at firing; only its effect on the target waits for the arrival.
        pendingShots->Enqueue(ShotResult::New(outcome, dealt, muzzlePoint));
        // A miss flies past; the drift stays for the later shots of the attack.
        if (outcome == 0)
            aimPoint = PE::Vector3::op_Addition(
                aimPoint, PE::Vector3::op_Addition(rig->get_Forward(), PE::Vector3::New(0.0f, 0.25f, 0.0f)));
        StraightProjectile::Launch(projectilePrefab, muzzlePoint, aimPoint)->add_Arrived(ArrivalHandler());
    }
    else
    {
        const DamageRecord record = DamageRecord::New(dealt, sourceType, muzzlePoint, 0);
        // An outcome other than 0 implies that the target existed at the roll, so it needs no
        // second test here.
        if (outcome != 0)
            target->TakeHit(record);
        listener->OnAttackResolved(outcome, target, record);
    }
    // Misses count as well, while calls that returned early for lack of rounds do not, so the
    // payment matches the shots released.
    ++shotsFired;
    if (burst)
        rig->SetBurstParameter(available > shotsFired ? 1 : 0);
}

void Firearm::OnProjectileArrived(Ref<StraightProjectile> projectile)
{
    // ArrivalHandler builds a new delegate each time; removal works because managed delegates
    // compare by target object and method.
    projectile->remove_Arrived(ArrivalHandler());
    // Launched as a copy of its own, so nothing else would take it out of the view once it has landed.
    PE::Object::Destroy(projectile->get_gameObject());
    // An attack armed since the shot left has nothing of it to report.
    if (pendingShots->get_Count() == 0)
        return;
    // Taken out before the target is tested, so an arrival that comes to nothing still uses up its
    // result and later ones stay matched.
    const ShotResult shot = pendingShots->Dequeue();
    // Once the target is gone or dead, the remaining arrivals neither damage it nor reach the
    // listener.
    if (!Exists(target) || !target->IsAlive())
        return;
    const DamageRecord record = DamageRecord::New(shot.damage, sourceType, shot.point, zone);
    if (shot.outcome != 0)
        target->TakeHit(record);
    listener->OnAttackResolved(shot.outcome, target, record);
}

void Firearm::OnFireEnd(Ref<WeaponRig>)
{
    // Unequipping in mid-attack clears the store, and then nothing is paid.
    if (Exists(ammoStore))
        ammoStore->RemoveUnits(ammoKind, shotsFired);
    // Projectiles may still be in flight, so OnAttackResolved can follow this call.
    listener->OnAttackFinished(target);
}

Ref<System::String> Firearm::GetDamageText()
{
    // The 3 in the text has to agree with the factor in GetExpectedDamage.
    return burst ? RangeText("3x {0}-{1}") : Weapon::GetDamageText();
}

void Firearm::SetEquipped(Ref<Character> owner, bool equipped)
{
    // The owner is read only when equipping, so it may be null otherwise. Clearing the store makes
    // HasAmmo false and OnShot do nothing.
    ammoStore = equipped ? owner->get_ItemStore() : nullptr;
}

Ref<StraightProjectile::ProjectileHandler> Firearm::ArrivalHandler()
{
    return brenic::NewDelegate<StraightProjectile::ProjectileHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<Firearm>(), "OnProjectileArrived", 1));
}
} // namespace Marrowtide

using Marrowtide::Firearm;
PLIMO_DESCRIBE_VALUE_TYPE(Firearm::ShotResult, kMarrowtideImage, "", "Firearm/ShotResult")
{
    d.Field("outcome", &Firearm::ShotResult::outcome, brenic::kFieldPublic)
        .Field("damage", &Firearm::ShotResult::damage, brenic::kFieldPublic)
        .Field("point", &Firearm::ShotResult::point, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(Firearm, kMarrowtideImage, "", "Firearm")
{
    d.Field("ammoKind", &Firearm::ammoKind, brenic::kFieldPublic)
        .Field("ammoStore", &Firearm::ammoStore, brenic::kFieldPublic)
        .Field("projectilePrefab", &Firearm::projectilePrefab, brenic::kFieldPublic)
        .Field("muzzleEffectPrefab", &Firearm::muzzleEffectPrefab, brenic::kFieldPublic)
        .Field("nearAccuracy", &Firearm::nearAccuracy, brenic::kFieldPublic)
        .Field("farAccuracy", &Firearm::farAccuracy, brenic::kFieldPublic)
        .Field("burst", &Firearm::burst, brenic::kFieldPublic)
        .Field("listener", &Firearm::listener)
        .Field("target", &Firearm::target)
        .Field("hitChance", &Firearm::hitChance)
        .Field("critChance", &Firearm::critChance)
        .Field("bonusDamage", &Firearm::bonusDamage)
        .Field("zone", &Firearm::zone)
        .Field("aimPoint", &Firearm::aimPoint)
        .Field("origin", &Firearm::origin)
        .Field("shotsFired", &Firearm::shotsFired)
        .Field("pendingShots", &Firearm::pendingShots);
    d.Method("GetAmmoText", &Firearm::GetAmmoText);
    d.Method("HasAmmo", &Firearm::HasAmmo);
    d.Method("GetExpectedDamage", &Firearm::GetExpectedDamage);
    d.Method("Attack", &Firearm::Attack);
    d.Method("GetHitChance", &Firearm::GetHitChance);
    d.Method("GetHitChanceThrough", &Firearm::GetHitChanceThrough);
    d.Method("GetBaseAccuracy", &Firearm::GetBaseAccuracy);
    d.Method("OnShot", &Firearm::OnShot);
    d.Method("OnFireEnd", &Firearm::OnFireEnd);
    d.Method("GetDamageText", &Firearm::GetDamageText);
    d.Method("SetEquipped", &Firearm::SetEquipped);
    d.Method("AccuracyAt", &Firearm::AccuracyAt);
    // ArrivalHandler finds this entry by its name and single parameter, so a rename has to be made
    // in both places.
    d.Method("OnProjectileArrived", &Firearm::OnProjectileArrived);
}
