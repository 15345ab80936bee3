/*
 * Runs a creature's fight from both sides. StartAttack stores the target and listener and starts
 * the body's animation; the body calls back OnAnimationEvent, which rolls the strike, hits the
 * target and reports the outcome, and later OnAnimationFinished, which reports the end. Hits on
 * the creature go through TakeHit to Die, which starts the body's removal and raises Died. The
 * links to body, mover, icon and remover are mostly tested with Exists, so a creature without one
 * of them skips that effect while the rules go on.
 */
#include "Game/Characters/Creature.h"

#include "Game/AI/DistanceDespawner.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
constexpr float kCreatureZoneHitCeiling = 0.95f;
const Vector3 kCreatureAimHeight{0.0f, 0.5f, 0.0f};

// The outcome of a strike as OnAttackResolved receives it, so the listener's reading of the
// numbers depends on these values.
enum : int32_t
{
    kStrikeMissed = 0,
    kStrikeHit = 1,
    kStrikeCritical = 2,
};
} // namespace

void Creature::HitZones::Ctor()
{
    first = brenic::New<HitZone>();
    second = brenic::New<HitZone>();
}

Ref<Creature::ZoneArray> Creature::HitZones::Get()
{
    // The array holds references to the zones, so a factor changed later on first or second shows
    // through it. Assigning a different zone to either after the first request does not.
    if (!cached)
    {
        cached = brenic::NewArrayOf<Ref<HitZone>>(2);
        (*cached)[0] = first;
        (*cached)[1] = second;
    }
    return cached;
}

void Creature::Ctor()
{
    // GetHitZones uses this without a null check, so it has to exist before the first question
    // about a zone.
    hitZones = brenic::New<HitZones>();
    Combatant::Ctor();
}

Vector3 Creature::GetAimPoint()
{
    return Vector3::op_Addition(get_Position(), kCreatureAimHeight);
}

void Creature::SetController(Ref<System::Object> controller_)
{
    if (Exists(mover))
        mover->avoidanceKey = controller_;
    // Registered before the base call raises ControllerChanged, so a handler can already find the
    // creature through the scene's registry.
    Register(Ref<System::Object>(this));
    Combatant::SetController(controller_);
}

void Creature::SetVisible(bool value)
{
    Combatant::SetVisible(value);
    if (Exists(driver))
        driver->SetVisible(value);
    // Interactable's flag against picking by touch: a creature that is not shown cannot be picked
    // either.
    hidden = !value;
}

// Repeats the steps of Combatant::TakeHit instead of calling it, because the body's reaction goes
// between the killing check and the events. A change to the rules there is needed here too.
void Creature::TakeHit(const DamageRecord& record)
{
    if (!IsAlive())
        return;
    damage += record.amount;
    if (damage >= maxHealth)
    {
        Die();
        return;
    }
    // A missed strike also arrives here, with amount 0; the flag tells the body whether the hit
    // did damage.
    if (Exists(driver))
        driver->Hurt(record.amount > 0.0f);
    RaiseDamaged(record);
    RaiseHealthChanged();
}

// TakeHit calls this with the damage already stored, so Died handlers see IsAlive false. Its check
// for the living keeps further hits from running this again unless the creature is healed back to
// life.
void Creature::Die()
{
    if (Exists(driver))
        driver->Die();
    if (Exists(bodyRemover))
    {
        // Left disabled in the scene so that it counts only from the death on.
        bodyRemover->set_enabled(true);
        bodyRemover->Initialise();
    }
    RaiseDied();
    // Comes after RaiseDied, so a subclass that overrides it acts once the listeners have been
    // told.
    OnDied();
}

Ref<Creature::ZoneArray> Creature::GetHitZones()
{
    return hitZones->Get();
}

float Creature::GetZoneHitChance(int32_t zone, float chance)
{
    Ref<ZoneArray> zones = GetHitZones();
    if (zone < 0 || zone >= zones->GetLength())
        return chance;
    // A chance of 0.8 with factor 1.5 gives 1.2, cut to 0.95; with factor 0.5 it gives 0.4.
    return PE::Mathf::Clamp(chance * (*zones)[zone]->hitChanceFactor, 0.0f, kCreatureZoneHitCeiling);
}

float Creature::GetZoneDamage(int32_t zone, float amount)
{
    Ref<ZoneArray> zones = GetHitZones();
    if (zone < 0 || zone >= zones->GetLength())
        return amount;
    // Has no upper limit, unlike the hit chance: 10 with factor 1.5 gives 15.
    return amount * (*zones)[zone]->damageFactor;
}

// Without a body or turner the creature turns in no way the player sees; the rules go on.
void Creature::TurnTowards(Vector3 point)
{
    if (!Exists(driver))
        return;
    // Points from the creature to the given point. Height is dropped, so only the ground direction
    // counts: from (1, 0, 1) to (3, 2, 4) the body gets 2 and 3.
    const Vector3 away = Vector3::op_Subtraction(point, get_Position());
    driver->Turn(away.x, away.z);
}

void Creature::TurnTowardsSlowly(Vector3 point)
{
    if (Exists(driver) && Exists(driver->driver))
        driver->driver->TurnSlow(point);
}

void Creature::StartAttack(Ref<Combatant> target_, Ref<IAttackListener> listener_)
{
    // Both are stored before the animation starts, because its callbacks read them.
    target = target_;
    listener = listener_;
    driver->StartAttack(Ref<IAnimationEventListener>(Ref<Creature>(this)));
}

void Creature::ShowStatusIcon(int32_t index)
{
    if (Exists(statusIcon))
        statusIcon->Show(index);
}

void Creature::HideStatusIcon()
{
    if (Exists(statusIcon))
        statusIcon->Hide();
}

void Creature::Despawn()
{
    // Listeners are told first, while the creature is still registered and its game object has not
    // been given up for destruction. It then leaves the registry, so later searches do not return
    // it.
    RaiseDestroyed();
    Unregister(Ref<System::Object>(this));
    PE::Object::Destroy(Ref<PE::Object>(get_gameObject()));
}

void Creature::OnAnimationEvent(Ref<CharacterBody>)
{
    float amount = 0.0f;
    int32_t outcome = kStrikeMissed;
    if (PE::Random::get_value() < hitChance)
    {
        // Uses a fresh draw, so the damage does not depend on how narrowly the strike hit. With 4
        // to 8, a draw of 0.5 gives 6, and a critical strike doubles that to 12.
        amount = PE::Mathf::Lerp(minDamage, maxDamage, PE::Random::get_value());
        outcome = kStrikeHit;
        // Drawn only after a hit: hitChance 0.5 and critChance 0.2 make about one strike in ten
        // critical.
        if (PE::Random::get_value() < critChance)
        {
            amount *= 2.0f;
            outcome = kStrikeCritical;
        }
    }
    // Strikes carry no zone: its factors do not apply.
    const DamageRecord record = DamageRecord::New(amount, sourceType, get_Position(), 0);
    // The target takes the hit before the listener hears of it, so the listener sees the health
    // that is left.
    if (Exists(target))
        target->TakeHit(record);
    if (listener)
        listener->OnAttackResolved(outcome, target, record);
}

void Creature::OnAnimationFinished(Ref<CharacterBody>)
{
    // Target and listener are not cleared. Doing so after this call would wipe an attack that the
    // listener starts from within it.
    if (listener)
        listener->OnAttackFinished(target);
}
} // namespace Marrowtide

using Marrowtide::Creature;
PLIMO_DESCRIBE(Creature::HitZones, kMarrowtideImage, "", "Creature/HitZones")
{
    d.Serializable();
    d.Field("first", &Creature::HitZones::first, brenic::kFieldPublic)
        .Field("second", &Creature::HitZones::second, brenic::kFieldPublic)
        .Field("cached", &Creature::HitZones::cached);
    d.Method("Get", &Creature::HitZones::Get);
}

PLIMO_DESCRIBE(Creature, kMarrowtideImage, "", "Creature")
{
    // PLIMO_CLASS names only Combatant as the base, so the interface is declared here.
    d.Implements<Marrowtide::IAnimationEventListener>();
    d.Field("minDamage", &Creature::minDamage, brenic::kFieldPublic)
        .Field("maxDamage", &Creature::maxDamage, brenic::kFieldPublic)
        .Field("hitChance", &Creature::hitChance, brenic::kFieldPublic)
        .Field("critChance", &Creature::critChance, brenic::kFieldPublic)
        .Field("sourceType", &Creature::sourceType, brenic::kFieldPublic)
        .Field("driver", &Creature::driver, brenic::kFieldPublic)
        .Field("mover", &Creature::mover, brenic::kFieldPublic)
        .Field("statusIcon", &Creature::statusIcon, brenic::kFieldPublic)
        .Field("bodyRemover", &Creature::bodyRemover, brenic::kFieldPublic)
        .Field("hitZones", &Creature::hitZones, brenic::kFieldPublic)
        .Field("attackRange", &Creature::attackRange, brenic::kFieldPublic)
        .Field("attackCost", &Creature::attackCost, brenic::kFieldPublic)
        .Field("turnActionPoints", &Creature::turnActionPoints, brenic::kFieldPublic)
        .Field("fogTracker", &Creature::fogTracker, brenic::kFieldPublic)
        .Field("target", &Creature::target)
        .Field("listener", &Creature::listener);
    d.Method("GetAimPoint", &Creature::GetAimPoint);
    d.Method("get_InteractionPoint", &Creature::get_InteractionPoint);
    d.Method("SetController", &Creature::SetController);
    d.Method("SetVisible", &Creature::SetVisible);
    d.Method("TakeHit", &Creature::TakeHit);
    d.Method("Die", &Creature::Die);
    d.Method("GetHitZones", &Creature::GetHitZones);
    d.Method("GetZoneHitChance", &Creature::GetZoneHitChance);
    d.Method("GetZoneDamage", &Creature::GetZoneDamage);
    d.Method("TurnTowards", &Creature::TurnTowards);
    d.Method("TurnTowardsSlowly", &Creature::TurnTowardsSlowly);
    d.Method("StartAttack", &Creature::StartAttack);
    d.Method("ShowStatusIcon", &Creature::ShowStatusIcon);
    d.Method("HideStatusIcon", &Creature::HideStatusIcon);
    d.Method("Despawn", &Creature::Despawn);
    d.Method("OnAnimationEvent", &Creature::OnAnimationEvent);
    d.Method("OnAnimationFinished", &Creature::OnAnimationFinished);
}
