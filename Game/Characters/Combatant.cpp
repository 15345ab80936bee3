/*
 * Keeps health as accumulated damage and tells listeners when it changes. A hit enters through
 * TakeHit, which adds to the damage and then either hands over to Die or raises Damaged and
 * HealthChanged; Heal takes damage off again and raises HealthChanged alone. The Raise methods
 * pass this combatant as the first argument, so one handler can serve many combatants.
 * Registration is left to subclasses, and GetAll reads the registry they fill.
 */
#include "Game/Characters/Combatant.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Game/World/TargetRegistry.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void Combatant::add_ControllerChanged(Ref<CombatantHandler> handler)
{
    AddHandler(ControllerChanged, handler);
}
void Combatant::remove_ControllerChanged(Ref<CombatantHandler> handler)
{
    RemoveHandler(ControllerChanged, handler);
}
void Combatant::add_Died(Ref<CombatantHandler> handler)
{
    AddHandler(Died, handler);
}
void Combatant::remove_Died(Ref<CombatantHandler> handler)
{
    RemoveHandler(Died, handler);
}
void Combatant::add_Destroyed(Ref<CombatantHandler> handler)
{
    AddHandler(Destroyed, handler);
}
void Combatant::remove_Destroyed(Ref<CombatantHandler> handler)
{
    RemoveHandler(Destroyed, handler);
}
void Combatant::add_Damaged(Ref<DamageHandler> handler)
{
    AddHandler(Damaged, handler);
}
void Combatant::remove_Damaged(Ref<DamageHandler> handler)
{
    RemoveHandler(Damaged, handler);
}
void Combatant::add_HealthChanged(Ref<HealthHandler> handler)
{
    AddHandler(HealthChanged, handler);
}
void Combatant::remove_HealthChanged(Ref<HealthHandler> handler)
{
    RemoveHandler(HealthChanged, handler);
}

void Combatant::TakeHit(const DamageRecord& record)
{
    if (!IsAlive())
        return;
    // The total is stored before Die is called, so IsAlive already answers false inside it.
    damage += record.amount;
    // Reaching the maximum exactly is death, in step with IsAlive: with maxHealth 10, hits of 4
    // and 6 kill.
    if (damage >= maxHealth)
    {
        Die();
        return;
    }
    RaiseDamaged(record);
    RaiseHealthChanged();
}

void Combatant::SetController(Ref<System::Object> controller_)
{
    // The base stores the controller first, so a ControllerChanged handler that asks
    // get_Controller gets the new one.
    Interactable::SetController(controller_);
    RaiseEvent(ControllerChanged, Ref<Combatant>(this));
}

float Combatant::Heal(float amount)
{
    // Caps the healing at the damage taken: damage 3 and amount 5 restore 3, which the caller gets
    // back.
    const float restored = PE::Mathf::Min(damage, amount);
    // A killing hit can leave damage above maxHealth. With maxHealth 10 and damage 14, healing 1
    // leaves 13, which the clamp brings to 10.
    damage = PE::Mathf::Clamp(damage - restored, 0.0f, maxHealth);
    RaiseHealthChanged();
    return restored;
}

int32_t Combatant::GetHealthPoints()
{
    return ShownPoints(GetHealth());
}

int32_t Combatant::ShownPoints(float amount)
{
    if (amount <= 0.0f)
        return 0;
    // 0.3 rounds to 0, but some health is left, so 1 is shown; 2.5 shows 2 and 3.5 shows 4.
    return PE::Mathf::Max(1, PE::Mathf::RoundToInt(amount));
}

// TakeHit does not raise this itself. An overriding Die has to, as Creature::Die does, or
// listeners hear nothing of the death.
void Combatant::RaiseDied()
{
    RaiseEvent(Died, Ref<Combatant>(this));
}

void Combatant::RaiseDestroyed()
{
    RaiseEvent(Destroyed, Ref<Combatant>(this));
}

void Combatant::RaiseDamaged(const DamageRecord& record)
{
    RaiseEvent(Damaged, Ref<Combatant>(this), record);
}

void Combatant::RaiseHealthChanged()
{
    // Sends the same value as GetHealthFraction: damage 3 of maxHealth 12 gives 0.75.
    RaiseEvent(HealthChanged, Ref<Combatant>(this), 1.0f - damage / maxHealth);
}

Ref<System::Collections::Generic::List<Ref<Combatant>>> Combatant::GetAll()
{
    Ref<TargetRegistry> registry = TargetRegistry::get_Instance();
    if (PE::Object::op_Equality(registry, nullptr))
        return nullptr;
    return registry->GetAll<Combatant>();
}

void StaticCombatant::Start()
{
    // Combatant does not register itself: Creature does it in SetController, this class here.
    Register(Ref<System::Object>(this));
}
} // namespace Marrowtide

using Marrowtide::Combatant;
using Marrowtide::StaticCombatant;
PLIMO_DESCRIBE(Combatant, kMarrowtideImage, "", "Combatant")
{
    d.Field("ControllerChanged", &Combatant::ControllerChanged)
        .Field("Died", &Combatant::Died)
        .Field("Destroyed", &Combatant::Destroyed)
        .Field("Damaged", &Combatant::Damaged)
        .Field("HealthChanged", &Combatant::HealthChanged)
        .Field("maxHealth", &Combatant::maxHealth, brenic::kFieldPublic)
        .Field("statusText", &Combatant::statusText, brenic::kFieldPublic)
        .Field("visible", &Combatant::visible)
        .Field("damage", &Combatant::damage);
    d.Method("add_ControllerChanged", &Combatant::add_ControllerChanged);
    d.Method("remove_ControllerChanged", &Combatant::remove_ControllerChanged);
    d.Method("add_Died", &Combatant::add_Died);
    d.Method("remove_Died", &Combatant::remove_Died);
    d.Method("add_Destroyed", &Combatant::add_Destroyed);
    d.Method("remove_Destroyed", &Combatant::remove_Destroyed);
    d.Method("add_Damaged", &Combatant::add_Damaged);
    d.Method("remove_Damaged", &Combatant::remove_Damaged);
    d.Method("add_HealthChanged", &Combatant::add_HealthChanged);
    d.Method("remove_HealthChanged", &Combatant::remove_HealthChanged);
    d.Method("GetHealth", &Combatant::GetHealth);
    d.Method("TakeHit", &Combatant::TakeHit);
    d.Method("Die", &Combatant::Die);
    d.Method("Heal", &Combatant::Heal);
    d.Method("IsAlive", &Combatant::IsAlive);
    d.Method("GetHealthFraction", &Combatant::GetHealthFraction);
    d.Method("GetHealthPoints", &Combatant::GetHealthPoints);
    d.Method("GetAll", &Combatant::GetAll);
}

PLIMO_DESCRIBE(StaticCombatant, kMarrowtideImage, "", "StaticCombatant")
{
}
