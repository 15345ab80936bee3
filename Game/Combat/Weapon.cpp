/*
 * Gives weapons a default attack that is rolled and applied within the one Attack call, and
 * neutral answers where the kind of weapon matters, such as a hit chance of 0. For a melee weapon
 * Attack also stores the listener and target, and OnFireEnd later uses them up to report the end.
 * StrikeWeapon replaces this flow with one that waits for the impact.
 */
#include "Game/Combat/Weapon.h"

#include "Game/Characters/Combatant.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/World/CoverZone.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> Weapon::GetLabelText()
{
    return brenic::Strings::Empty();
}

Ref<System::String> Weapon::GetAmmoText()
{
    return brenic::Strings::Empty();
}

// A miss still sends the target a record, with 0 damage, and is reported as outcome 0.
void Weapon::Attack(Ref<Combatant> target, Ref<IAttackListener> listener, int32_t bonus, int32_t zone,
                    PE::Vector3 origin, float hitChance, float critChance)
{
    int32_t outcome = 0;
    float amount = 0.0f;
    if (PE::Random::get_value() <= hitChance)
    {
        // The roll is rounded before the bonus joins it: limits of 4 and 8 with a draw of 0.6 give
        // 6.4, so 6, and a bonus of 3 makes 9. A critical doubles what GetZoneDamage makes of
        // that.
        const int32_t rolled = PE::Mathf::RoundToInt(PE::Mathf::Lerp(minDamage, maxDamage, PE::Random::get_value()));
        amount = target->GetZoneDamage(zone, static_cast<float>(rolled + bonus));
        outcome = 1;
        if (PE::Random::get_value() < critChance)
        {
            amount *= 2.0f;
            outcome = 2;
        }
    }
    const DamageRecord record = DamageRecord::New(amount, sourceType, origin, 0);
    target->TakeHit(record);
    if (listener)
        listener->OnAttackResolved(outcome, target, record);
    // Whoever waits for the attack to end, a battle turn among them, hears of it at the fire end.
    if (melee && listener)
    {
        closeListener = listener;
        closeTarget = target;
    }
}

float Weapon::GetHitChance(Ref<Combatant>, PE::Vector3, float)
{
    return 0.0f;
}

// StrikeWeapon does not replace this, so a threat holding one adds no danger to the points in
// PlanAdvance.
float Weapon::GetHitChanceThrough(Ref<CoverZone>, PE::Vector3, PE::Vector3, float)
{
    return 0.0f;
}

// Nothing is left to do at the impact, as Attack has already applied the damage.
void Weapon::OnShot(Ref<WeaponRig>, PE::Vector3)
{
}

void Weapon::OnFireEnd(Ref<WeaponRig>)
{
    // Both are copied and cleared before the call, because the listener may start a new attack
    // from it, and what that attack stores must survive. A second fire end finds no listener and
    // does nothing.
    Ref<IAttackListener> listener = closeListener;
    Ref<Combatant> target = closeTarget;
    closeListener = nullptr;
    closeTarget = nullptr;
    if (listener)
        listener->OnAttackFinished(target);
}

Ref<System::String> Weapon::GetDamageText()
{
    return RangeText("{0}-{1}");
}

// The format must use {0} for the low end and {1} for the high one; limits of 2.6 and 7.2 read 3-7
// in GetDamageText.
Ref<System::String> Weapon::RangeText(const char* format)
{
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(2);
    const int32_t low = PE::Mathf::RoundToInt(minDamage);
    const int32_t high = PE::Mathf::RoundToInt(maxDamage);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &low));
    (*args)[1] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &high));
    return brenic::FormatComposite(brenic::Strings::FromUtf8(format), args);
}
} // namespace Marrowtide

using Marrowtide::Weapon;
PLIMO_DESCRIBE(Weapon, kMarrowtideImage, "", "Weapon")
{
    d.Implements<Marrowtide::IShotListener>();
    d.Field("melee", &Weapon::melee, brenic::kFieldPublic)
        .Field("range", &Weapon::range, brenic::kFieldPublic)
        .Field("sourceType", &Weapon::sourceType, brenic::kFieldPublic)
        .Field("minDamage", &Weapon::minDamage, brenic::kFieldPublic)
        .Field("maxDamage", &Weapon::maxDamage, brenic::kFieldPublic)
        .Field("marked", &Weapon::marked, brenic::kFieldPublic)
        .Field("slotValue", &Weapon::slotValue, brenic::kFieldPublic)
        .Field("closeListener", &Weapon::closeListener)
        .Field("closeTarget", &Weapon::closeTarget);
    d.Method("get_slotValue", &Weapon::get_slotValue);
    d.Method("set_slotValue", &Weapon::set_slotValue);
    d.Method("GetLabelText", &Weapon::GetLabelText);
    d.Method("GetAmmoText", &Weapon::GetAmmoText);
    d.Method("HasAmmo", &Weapon::HasAmmo);
    d.Method("GetExpectedDamage", &Weapon::GetExpectedDamage);
    d.Method("Attack", &Weapon::Attack);
    d.Method("set_marked", &Weapon::set_marked);
    d.Method("GetHitChance", &Weapon::GetHitChance);
    d.Method("GetHitChanceThrough", &Weapon::GetHitChanceThrough);
    d.Method("GetBaseAccuracy", &Weapon::GetBaseAccuracy);
    d.Method("OnShot", &Weapon::OnShot);
    d.Method("OnFireEnd", &Weapon::OnFireEnd);
    d.Method("GetDamageText", &Weapon::GetDamageText);
}
