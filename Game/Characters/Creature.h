#pragma once

#include "Game/Characters/CharacterBody.h"
#include "Game/Characters/Combatant.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/Effects/IconFlash.h"
#include "Game/World/NavMover.h"
#include "Game/World/SightWatcher.h"

#include <cstdint>

// An animal or monster: no inventory and no weapons, but attack statistics of its own, two hit zones and
// a body that times each strike to the attack animation. Its unit's behaviours move it and start attacks.

namespace Marrowtide
{
class DistanceDespawner;

class Creature : public Combatant, public IAnimationEventListener
{
    PLIMO_CLASS(Creature, Combatant)
public:
    using ZoneArray = brenic::Array<brenic::Ref<HitZone>>;

    class HitZones : public System::Object
    {
        PLIMO_CLASS(HitZones, System::Object)
    public:
        void Ctor();
        // Built on the first request and kept.
        brenic::Ref<ZoneArray> Get();

        brenic::Ref<HitZone> first;
        brenic::Ref<HitZone> second;

    private:
        brenic::Ref<ZoneArray> cached;
        friend struct brenic::Describe<HitZones>;
    };

    void Ctor();

    // Half a metre above its feet: creatures stand lower than people.
    PlimoEngine::Vector3 GetAimPoint() override;
    PlimoEngine::Vector3 get_InteractionPoint() override { return GetAimPoint(); }
    void SetController(brenic::Ref<System::Object> controller_) override;
    void SetVisible(bool value) override;
    void TakeHit(const DamageRecord& record) override;
    void Die() override;
    brenic::Ref<ZoneArray> GetHitZones() override;
    // The chance times the zone's factor, never above 0.95; a zone outside the two leaves it unchanged.
    float GetZoneHitChance(int32_t zone, float chance) override;
    float GetZoneDamage(int32_t zone, float amount) override;

    void TurnTowards(PlimoEngine::Vector3 point);
    void TurnTowardsSlowly(PlimoEngine::Vector3 point);
    // The body times the strikes; the listener, which may be null, hears each outcome and the end.
    void StartAttack(brenic::Ref<Combatant> target_, brenic::Ref<IAttackListener> listener_);
    void ShowStatusIcon(int32_t index);
    virtual void HideStatusIcon();
    void Despawn();

    // A strike: a draw strictly below hitChance hits; a miss still reaches the target, with no damage.
    void OnAnimationEvent(brenic::Ref<CharacterBody> body) override;
    void OnAnimationFinished(brenic::Ref<CharacterBody> body) override;

    float minDamage;
    float maxDamage;
    float hitChance;
    float critChance;
    int32_t sourceType;
    brenic::Ref<CharacterBody> driver;
    brenic::Ref<NavMover> mover;
    brenic::Ref<IconFlash> statusIcon;
    brenic::Ref<DistanceDespawner> bodyRemover;
    brenic::Ref<HitZones> hitZones;
    float attackRange;
    int32_t attackCost;
    int32_t turnActionPoints;
    brenic::Ref<SightWatcher> fogTracker;

private:
    brenic::Ref<Combatant> target;
    brenic::Ref<IAttackListener> listener;

    friend struct brenic::Describe<Creature>;
};
} // namespace Marrowtide
