#pragma once

#include "Game/Combat/Weapon.h"
#include "Game/Core/FloatRange.h"
#include "Game/Effects/PooledEffect.h"
#include "Game/Effects/StraightProjectile.h"
#include "Game/Items/ItemStore.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A ranged weapon. Attack only arms it; the fire animation then calls it at each shot time. Every shot
// rolls hit and critical, loses damage with distance and with the cover on the line of fire, and lands
// when its projectile arrives (at once without one). The ammunition in the owner's item store is counted
// before each shot and paid when the firing ends.

namespace Marrowtide
{
class CoverZone;

class Firearm : public Weapon
{
    PLIMO_CLASS(Firearm, Weapon)
public:
    struct ShotResult
    {
        PLIMO_VALUE_TYPE(ShotResult)
    public:
        static ShotResult New(int32_t outcome, float damage, PlimoEngine::Vector3 point)
        {
            return ShotResult{outcome, damage, point};
        }

        int32_t outcome;
        float damage;
        // Where the shot left the muzzle.
        PlimoEngine::Vector3 point;
    };
    using ShotQueue = System::Collections::Generic::Queue<ShotResult>;

    void Ctor();

    brenic::Ref<System::String> GetAmmoText() override;
    bool HasAmmo() override;
    float GetExpectedDamage() override;
    void Attack(brenic::Ref<Combatant> target_, brenic::Ref<IAttackListener> listener_, int32_t bonus,
                int32_t zone_, PlimoEngine::Vector3 origin_, float hitChance_, float critChance_) override;
    float GetHitChance(brenic::Ref<Combatant> target_, PlimoEngine::Vector3 from, float skill) override;
    // No upper clamp: only the cover on the line lowers it, never below 0.
    float GetHitChanceThrough(brenic::Ref<CoverZone> excluded, PlimoEngine::Vector3 from, PlimoEngine::Vector3 to,
                              float skill) override;
    float GetBaseAccuracy(float skill) override;
    void OnShot(brenic::Ref<WeaponRig> rig, PlimoEngine::Vector3 muzzlePoint) override;
    void OnFireEnd(brenic::Ref<WeaponRig> rig) override;
    brenic::Ref<System::String> GetDamageText() override;
    void SetEquipped(brenic::Ref<Character> owner, bool equipped) override;

    // Between the near accuracy at 0 and the far one at the weapon's range.
    float AccuracyAt(float distance, float skill);
    // The damage of one shot at the target from the point, and what it would be without cover.
    float GetDamageAgainst(brenic::Ref<Combatant> target_, PlimoEngine::Vector3 from, float bonus,
                           float& undiminished);
    float ComputeDamage(brenic::Ref<CoverZone> excluded, PlimoEngine::Vector3 from, PlimoEngine::Vector3 to,
                        float bonus, float& undiminished);

    int32_t ammoKind;
    brenic::Ref<ItemStore> ammoStore;
    brenic::Ref<StraightProjectile> projectilePrefab;
    brenic::Ref<PooledEffect> muzzleEffectPrefab;
    brenic::Ref<FloatRange> nearAccuracy;
    brenic::Ref<FloatRange> farAccuracy;
    bool burst;

private:
    // Arrivals are matched to shots in firing order.
    void OnProjectileArrived(brenic::Ref<StraightProjectile> projectile);
    brenic::Ref<StraightProjectile::ProjectileHandler> ArrivalHandler();

    brenic::Ref<IAttackListener> listener;
    brenic::Ref<Combatant> target;
    float hitChance;
    float critChance;
    float bonusDamage;
    int32_t zone;
    PlimoEngine::Vector3 aimPoint;
    PlimoEngine::Vector3 origin;
    int32_t shotsFired;
    brenic::Ref<ShotQueue> pendingShots;

    friend struct brenic::Describe<Firearm>;
};
} // namespace Marrowtide
