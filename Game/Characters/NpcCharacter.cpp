/*
 * Runs the equipment, conditions, levelling and death of a computer-controlled character on top of
 * Character. The weapon slot, the fallback weapon and the animator are kept in step through
 * ShowWeapon, which the equip, refresh and pose methods use to change the model on show. A hit
 * meets the armour in AbsorbHit, and AfterHit may then bring on an effect according to the kind of
 * damage. Zone queries scale a chance or an amount by the factors of one of four zones picked by
 * index. State is written before the matching event is raised, so a listener reads the new values.
 */
#include "Game/Characters/NpcCharacter.h"

#include "Game/Characters/CharacterAnimator.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Caps the scaled chance below certainty: a chance of 0.8 in a zone with factor 1.5 gives 1.2 and
// is cut to 0.95.
constexpr float kZoneHitCeiling = 0.95f;
constexpr int32_t kLevelPointsPerLevel = 5;
constexpr int32_t kActionPointLimit = 9;
constexpr float kSkillLimit = 0.75f;
} // namespace

// Gathers the four fields into an array whose index is the zone number used by GetZoneHitChance
// and GetZoneDamage. The array holds references, so a changed factor inside a zone shows at once,
// but a different HitZone put into a field after the first call is not picked up, because the
// array is never rebuilt here.
Ref<NpcCharacter::ZoneArray> NpcCharacter::HitZones::Get()
{
    if (!cached)
    {
        cached = brenic::NewArrayOf<Ref<HitZone>>(4);
        (*cached)[0] = first;
        (*cached)[1] = second;
        (*cached)[2] = third;
        (*cached)[3] = fourth;
    }
    return cached;
}

// Each field gets its own object, so the factors of one zone can be changed without touching the
// others. The array is left to Get, which lets the fields be replaced up to the first request.
void NpcCharacter::HitZones::Ctor()
{
    first = brenic::New<HitZone>();
    second = brenic::New<HitZone>();
    third = brenic::New<HitZone>();
    fourth = brenic::New<HitZone>();
}

void NpcCharacter::Ctor()
{
    // The zones and the mode are in place before the base constructor runs. GetHitZones uses
    // hitZones without a test, so it has to be filled here. Mode 1 is also the value that
    // ResetMode and the end of condition B go back to.
    hitZones = brenic::New<HitZones>();
    mode = 1;
    Character::Ctor();
}

// The add and remove pairs change the handler fields that RaiseEvent later reads; the fields are
// private, so outside code subscribes through these methods.
void NpcCharacter::add_ArmourChanged(Ref<CharacterHandler> handler)
{
    AddHandler(ArmourChanged, handler);
}
void NpcCharacter::remove_ArmourChanged(Ref<CharacterHandler> handler)
{
    RemoveHandler(ArmourChanged, handler);
}
void NpcCharacter::add_ConditionAChanged(Ref<NpcFlagHandler> handler)
{
    AddHandler(ConditionAChanged, handler);
}
void NpcCharacter::remove_ConditionAChanged(Ref<NpcFlagHandler> handler)
{
    RemoveHandler(ConditionAChanged, handler);
}

Ref<NpcCharacter::ZoneArray> NpcCharacter::GetHitZones()
{
    return hitZones->Get();
}

// The result is clamped to the range 0 to 0.95 for zones 0 to 3. An index outside them, such as
// -1, skips the clamp as well as the factor, so a chance of 1 comes back as 1.
float NpcCharacter::GetZoneHitChance(int32_t zone, float chance)
{
    Ref<ZoneArray> zones = GetHitZones();
    if (zone < 0 || zone >= zones->GetLength())
        return chance;
    return PE::Mathf::Clamp(chance * (*zones)[zone]->hitChanceFactor, 0.0f, kZoneHitCeiling);
}

// Scales without a ceiling, unlike the hit chance: 20 in a zone with factor 1.5 becomes 30. A zone
// outside the array gives the amount back as it came.
float NpcCharacter::GetZoneDamage(int32_t zone, float amount)
{
    Ref<ZoneArray> zones = GetHitZones();
    if (zone < 0 || zone >= zones->GetLength())
        return amount;
    return amount * (*zones)[zone]->damageFactor;
}

Ref<Weapon> NpcCharacter::GetCurrentWeapon()
{
    return Exists(weapon) ? weapon : defaultWeapon;
}

// The first component is the remaining durability and the second the wear figure. An empty slot
// gives two zeros, so callers need no test of their own.
PE::Vector2 NpcCharacter::GetArmour()
{
    if (!Exists(armour))
        return PE::Vector2{0.0f, 0.0f};
    return PE::Vector2{armour->get_RemainingDurability(), armour->wear};
}

void NpcCharacter::EquipWeapon(Ref<Weapon> next)
{
    // Equipping the weapon already held must stop here; otherwise it would be released and taken
    // up again.
    if (next == weapon)
        return;
    // The old weapon is released before the slot is overwritten, because UnequipWeapon finds it
    // through the slot.
    if (Exists(weapon))
        UnequipWeapon();
    // The default weapon is shown but not stored, so this method leaves the slot empty for it and
    // never calls SetEquipped on it. GetCurrentWeapon still returns it as the fallback.
    if (!Exists(next) || next == defaultWeapon)
    {
        ShowWeapon(defaultWeapon);
        return;
    }
    weapon = next;
    // The firearm takes its rounds from the store of the one equipping it.
    next->SetEquipped(this, true);
    ShowWeapon(next);
}

void NpcCharacter::UnequipWeapon()
{
    if (!Exists(weapon))
        return;
    // The weapon has to be told while the slot still refers to it; clearing the slot first would
    // leave nothing to call.
    weapon->SetEquipped(this, false);
    weapon = nullptr;
    ShowWeapon(defaultWeapon);
}

// Moves the reference and nothing else: ArmourChanged is not raised here, so a caller that wants
// listeners told calls RaiseArmourChanged. Passing null empties the slot.
void NpcCharacter::EquipArmour(Ref<WearArmour> next)
{
    if (next == armour)
        return;
    if (Exists(armour))
        UnequipArmour();
    armour = next;
}

void NpcCharacter::UnequipArmour()
{
    armour = nullptr;
}

// Puts the model back in line with the slot, for instance after ShowWeaponModel has shown some
// other weapon without equipping it.
void NpcCharacter::RefreshWeapon()
{
    ShowWeapon(GetCurrentWeapon());
}

void NpcCharacter::ShowWeaponModel(Ref<Weapon> shown)
{
    ShowWeapon(shown);
}

// The slot is not touched by the pose. On leaving it, the weapon is looked up afresh, so what
// appears is the one equipped at that moment and not the one seen before the pose began.
void NpcCharacter::SetShelterPose(bool on)
{
    ShowWeapon(on ? defaultWeapon : GetCurrentWeapon());
    if (Exists(animator))
        animator->SetShelterPose(on);
}

void NpcCharacter::SetActivityPose(bool on)
{
    ShowWeapon(on ? defaultWeapon : GetCurrentWeapon());
    if (Exists(animator))
        animator->SetActivityPose(on);
}

void NpcCharacter::SetConditionA(bool value)
{
    if (value == conditionA)
        return;
    // Stored before the event, so a handler reading get_ConditionA sees the new value, and one
    // that sets the same value again returns at the test above instead of raising the event in a
    // loop.
    conditionA = value;
    RaiseEvent(ConditionAChanged, Ref<NpcCharacter>(this), value);
}

void NpcCharacter::SetConditionB(bool value)
{
    // The comparison comes before the base call, which is handed the new value. A repeated value
    // leaves the mode alone, so a mode chosen through set_Mode survives it; a real change replaces
    // it, with 1 when the condition ends, whatever it was before.
    if (value != get_ConditionB())
        mode = value ? 2 : 1;
    Character::SetConditionB(value);
}

void NpcCharacter::ShowStatusIcon(int32_t index)
{
    if (Exists(statusIcon))
        statusIcon->Show(index);
}

void NpcCharacter::HideStatusIcon()
{
    if (Exists(statusIcon))
        statusIcon->Hide();
}

// Points depend on the levels alone, while rolls also count bonusRolls. Two levels with one bonus
// roll give 10 points and 3 rolls; zero levels with one bonus roll give no points but still 1
// roll.
void NpcCharacter::LevelUp(int32_t levels)
{
    levelPoints += kLevelPointsPerLevel * levels;
    for (int32_t roll = 0; roll < levels + bonusRolls; ++roll)
    {
        switch (PE::Random::Range(0, 4))
        {
        case 0:
            // The test is "greater than", so a character with 9 action points still goes to 10,
            // and from 10 on this roll gives 20 health instead.
            if (actionPoints > kActionPointLimit)
                maxHealth += 20.0f;
            else
                actionPoints += 1;
            break;
        case 1:
            maxHealth += 10.0f;
            break;
        case 3:
            // Steps of 0.25 are exact in binary floating point: from 0, three such rolls reach
            // exactly 0.75, and the next one falls through to the critical chance so that the roll
            // is not lost.
            if (skill < kSkillLimit)
            {
                skill += 0.25f;
                break;
            }
            [[fallthrough]];
        default:
            critChance += 0.05f;
            break;
        }
    }
}

void NpcCharacter::Die()
{
    // Without a bag the items stay with the body rather than the death stopping half-way.
    if (Exists(lootContainer))
    {
        // The items are copied first and the copy is walked, so that RemoveItem cannot shift the
        // list under the loop index and make it skip entries.
        Ref<Inventory::ItemList> carried = GetItems();
        Ref<Inventory::ItemList> items = brenic::New<Inventory::ItemList>();
        for (int32_t i = 0; i < carried->get_Count(); ++i)
            items->Add(carried->get_Item(i));
        for (int32_t i = 0; i < items->get_Count(); ++i)
        {
            RemoveItem(items->get_Item(i));
            lootContainer->Add(items->get_Item(i));
        }
        // Called once, after the last item is in, and before the death is announced, so listeners
        // find the bag already filled.
        lootContainer->Initialise();
    }
    if (Exists(animator))
        animator->Die();
    RaiseDied();
    OnDied();
}

void NpcCharacter::RaiseArmourChanged()
{
    RaiseEvent(ArmourChanged, Ref<NpcCharacter>(this));
}

// Damage of a kind other than 1, or an empty armour slot, passes in full and raises no event.
// Otherwise the event follows the armour's work, so a listener calling GetArmour reads the figures
// after the hit.
float NpcCharacter::AbsorbHit(const DamageRecord& record)
{
    if (record.damageType != 1 || !Exists(armour))
        return record.amount;
    const float through = armour->AbsorbDamage(record.amount);
    RaiseArmourChanged();
    return through;
}

void NpcCharacter::AfterHit(const DamageRecord& record, float amount)
{
    // A hit that was wholly absorbed brings on no effect and draws no random number.
    if (amount <= 0.0f)
        return;
    if (record.damageType == 3)
    {
        // The comparison is strict, so a chance of 0 never succeeds, even when the draw is 0. The
        // effect is applied to this character, using its own chance.
        if (conditionChanceKind3 > PE::Random::get_value())
            onHitEffectKind3->ApplyTo(this);
    }
    else if (record.damageType == 2)
    {
        if (conditionChanceKind2 > PE::Random::get_value())
            onHitEffectKind2->ApplyTo(this);
    }
}

// Does nothing without an animator or a weapon, which lets callers pass an unset default weapon
// without testing it.
void NpcCharacter::ShowWeapon(Ref<Weapon> shown)
{
    if (Exists(animator) && Exists(shown))
        animator->ShowWeapon(shown);
}
} // namespace Marrowtide

using Marrowtide::NpcCharacter;
PLIMO_DESCRIBE(NpcCharacter::HitZones, kMarrowtideImage, "", "NpcCharacter/HitZones")
{
    d.Serializable();
    d.Field("first", &NpcCharacter::HitZones::first, brenic::kFieldPublic)
        .Field("second", &NpcCharacter::HitZones::second, brenic::kFieldPublic)
        .Field("third", &NpcCharacter::HitZones::third, brenic::kFieldPublic)
        .Field("fourth", &NpcCharacter::HitZones::fourth, brenic::kFieldPublic)
        .Field("cached", &NpcCharacter::HitZones::cached);
    d.Method("Get", &NpcCharacter::HitZones::Get);
}

PLIMO_DESCRIBE(NpcCharacter, kMarrowtideImage, "", "NpcCharacter")
{
    // Fields that the class declares private, such as levelPoints and mode, are registered without
    // kFieldPublic; keep the flag in line with the declaration when a field moves.
    d.Field("ArmourChanged", &NpcCharacter::ArmourChanged)
        .Field("ConditionAChanged", &NpcCharacter::ConditionAChanged)
        .Field("statusIcon", &NpcCharacter::statusIcon, brenic::kFieldPublic)
        .Field("defaultWeapon", &NpcCharacter::defaultWeapon, brenic::kFieldPublic)
        .Field("lootContainer", &NpcCharacter::lootContainer, brenic::kFieldPublic)
        .Field("fogTracker", &NpcCharacter::fogTracker, brenic::kFieldPublic)
        .Field("meleeBonus", &NpcCharacter::meleeBonus, brenic::kFieldPublic)
        .Field("actionPoints", &NpcCharacter::actionPoints, brenic::kFieldPublic)
        .Field("attitude", &NpcCharacter::attitude, brenic::kFieldPublic)
        .Field("bonusRolls", &NpcCharacter::bonusRolls, brenic::kFieldPublic)
        .Field("levelPoints", &NpcCharacter::levelPoints)
        .Field("critChance", &NpcCharacter::critChance, brenic::kFieldPublic)
        .Field("conditionChanceKind3", &NpcCharacter::conditionChanceKind3, brenic::kFieldPublic)
        .Field("conditionChanceKind2", &NpcCharacter::conditionChanceKind2, brenic::kFieldPublic)
        .Field("skill", &NpcCharacter::skill, brenic::kFieldPublic)
        .Field("hitZones", &NpcCharacter::hitZones, brenic::kFieldPublic)
        .Field("weapon", &NpcCharacter::weapon, brenic::kFieldPublic)
        .Field("armour", &NpcCharacter::armour, brenic::kFieldPublic)
        .Field("onHitEffectKind3", &NpcCharacter::onHitEffectKind3, brenic::kFieldPublic)
        .Field("onHitEffectKind2", &NpcCharacter::onHitEffectKind2, brenic::kFieldPublic)
        .Field("mode", &NpcCharacter::mode)
        .Field("conditionA", &NpcCharacter::conditionA, brenic::kFieldPublic);
    d.Method("add_ArmourChanged", &NpcCharacter::add_ArmourChanged);
    d.Method("remove_ArmourChanged", &NpcCharacter::remove_ArmourChanged);
    d.Method("add_ConditionAChanged", &NpcCharacter::add_ConditionAChanged);
    d.Method("remove_ConditionAChanged", &NpcCharacter::remove_ConditionAChanged);
    d.Method("GetHitZones", &NpcCharacter::GetHitZones);
    d.Method("GetZoneHitChance", &NpcCharacter::GetZoneHitChance);
    d.Method("GetZoneDamage", &NpcCharacter::GetZoneDamage);
    d.Method("GetCurrentWeapon", &NpcCharacter::GetCurrentWeapon);
    d.Method("GetArmour", &NpcCharacter::GetArmour);
    d.Method("GetSkill", &NpcCharacter::GetSkill);
    d.Method("EquipWeapon", &NpcCharacter::EquipWeapon);
    d.Method("UnequipWeapon", &NpcCharacter::UnequipWeapon);
    d.Method("EquipArmour", &NpcCharacter::EquipArmour);
    d.Method("UnequipArmour", &NpcCharacter::UnequipArmour);
    d.Method("RefreshWeapon", &NpcCharacter::RefreshWeapon);
    d.Method("ShowWeaponModel", &NpcCharacter::ShowWeaponModel);
    d.Method("SetShelterPose", &NpcCharacter::SetShelterPose);
    d.Method("SetActivityPose", &NpcCharacter::SetActivityPose);
    d.Method("SetConditionA", &NpcCharacter::SetConditionA);
    d.Method("SetConditionB", &NpcCharacter::SetConditionB);
    d.Method("ResetMode", &NpcCharacter::ResetMode);
    d.Method("get_Mode", &NpcCharacter::get_Mode);
    d.Method("set_Mode", &NpcCharacter::set_Mode);
    d.Method("get_ConditionA", &NpcCharacter::get_ConditionA);
    d.Method("ShowStatusIcon", &NpcCharacter::ShowStatusIcon);
    d.Method("HideStatusIcon", &NpcCharacter::HideStatusIcon);
    d.Method("LevelUp", &NpcCharacter::LevelUp);
    d.Method("get_LevelPoints", &NpcCharacter::get_LevelPoints);
    d.Method("Die", &NpcCharacter::Die);
    d.Method("RaiseArmourChanged", &NpcCharacter::RaiseArmourChanged);
}
