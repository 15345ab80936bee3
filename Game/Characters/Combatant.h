#pragma once

#include "Game/Characters/HitZone.h"
#include "Game/Characters/Interactable.h"
#include "Game/Combat/DamageRecord.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Everything that can be attacked: health as the damage taken against a maximum, hits and healing, and
// the events listeners follow. Alive while maxHealth > damage.

namespace Marrowtide
{
class Combatant : public Interactable
{
    PLIMO_CLASS(Combatant, Interactable)
public:
    using CombatantHandler = System::Action<brenic::Ref<Combatant>>;
    using DamageHandler = System::Action<brenic::Ref<Combatant>, DamageRecord>;
    using HealthHandler = System::Action<brenic::Ref<Combatant>, float>;

    void add_ControllerChanged(brenic::Ref<CombatantHandler> handler);
    void remove_ControllerChanged(brenic::Ref<CombatantHandler> handler);
    void add_Died(brenic::Ref<CombatantHandler> handler);
    void remove_Died(brenic::Ref<CombatantHandler> handler);
    void add_Destroyed(brenic::Ref<CombatantHandler> handler);
    void remove_Destroyed(brenic::Ref<CombatantHandler> handler);
    void add_Damaged(brenic::Ref<DamageHandler> handler);
    void remove_Damaged(brenic::Ref<DamageHandler> handler);
    // The argument is the remaining health fraction.
    void add_HealthChanged(brenic::Ref<HealthHandler> handler);
    void remove_HealthChanged(brenic::Ref<HealthHandler> handler);

    virtual float GetHealth() { return maxHealth - damage; }
    // x: armour capacity left, y: armour used.
    virtual PlimoEngine::Vector2 GetArmour() { return PlimoEngine::Vector2{0.0f, 0.0f}; }
    virtual void SetVisible(bool value) { visible = value; }
    // A dead combatant ignores hits; the killing hit raises neither Damaged nor HealthChanged.
    virtual void TakeHit(const DamageRecord& record);
    virtual void Die() {}
    virtual void OnDied() {}
    virtual brenic::Ref<brenic::Array<brenic::Ref<HitZone>>> GetHitZones() { return nullptr; }
    virtual float GetZoneDamage(int32_t, float amount) { return amount; }
    virtual float GetZoneHitChance(int32_t, float chance) { return chance; }
    // Where shots at it go: its position until hit zones place it.
    virtual PlimoEngine::Vector3 GetAimPoint() { return get_Position(); }

    void SetController(brenic::Ref<System::Object> controller_) override;
    // Not guarded by IsAlive: healing can bring a dead combatant back.
    virtual float Heal(float amount);

    bool IsAlive() const { return maxHealth > damage; }
    float GetHealthFraction() const { return 1.0f - damage / maxHealth; }
    // What the player is shown: 0 at no health, else at least 1, halves rounded to even.
    int32_t GetHealthPoints();
    bool get_Visible() const { return visible; }

    void RaiseDied();
    void RaiseDestroyed();
    void RaiseDamaged(const DamageRecord& record);
    void RaiseHealthChanged();

    // The registered combatants that still exist; null when the scene has no target registry.
    static brenic::Ref<System::Collections::Generic::List<brenic::Ref<Combatant>>> GetAll();
    // An amount as the player is shown it: 0 at or below 0, else at least 1, halves rounded to even.
    static int32_t ShownPoints(float amount);

private:
    brenic::Ref<CombatantHandler> ControllerChanged;
    brenic::Ref<CombatantHandler> Died;
    brenic::Ref<CombatantHandler> Destroyed;
    brenic::Ref<DamageHandler> Damaged;
    brenic::Ref<HealthHandler> HealthChanged;

public:
    float maxHealth;
    brenic::Ref<FloatingTextQueue> statusText;

private:
    bool visible;

public:
    float damage;

private:
    friend struct brenic::Describe<Combatant>;
};

// A combatant placed in the scene: registered in the target registry when it starts.
class StaticCombatant : public Combatant
{
    PLIMO_CLASS(StaticCombatant, Combatant)
private:
    void Start();
};
} // namespace Marrowtide
