/*
 * Keeps the player's weapon and armour slots, the list of equipped items and the animator's model
 * in agreement, and passes on the mover's progress. Equip and Unequip change a slot together with
 * the list, tell the item, and raise the slot's event; replacing an item goes through Unequip
 * first. Start subscribes to the mover, after which its point and arrival events come out again
 * with the player as sender. Hits pass through the armour in AbsorbHit, and death clears the
 * effects before it is announced.
 */
#include "Game/Characters/PlayerCharacter.h"

#include "Game/Characters/CharacterAnimator.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Builds a delegate bound to the player from a method name and a parameter count of 1, the mover
// that sends the event. The name is plain text, so the compiler does not catch a misspelling or a
// renamed method.
Ref<NavMover::MoverHandler> MoverHandler(Ref<PlayerCharacter> self, const char* method)
{
    return brenic::NewDelegate<NavMover::MoverHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<PlayerCharacter>(), method, 1));
}
} // namespace

void PlayerCharacter::Ctor()
{
    // The list exists before the base constructor runs and stays the same object afterwards, since
    // equipping edits it in place. IsEquipped and GetUnequippedItems rely on it being there.
    equipped = brenic::New<ItemList>();
    Character::Ctor();
}

void PlayerCharacter::add_WeaponChanged(Ref<PlayerHandler> handler)
{
    AddHandler(WeaponChanged, handler);
}
void PlayerCharacter::remove_WeaponChanged(Ref<PlayerHandler> handler)
{
    RemoveHandler(WeaponChanged, handler);
}
void PlayerCharacter::add_ArmourChanged(Ref<PlayerHandler> handler)
{
    AddHandler(ArmourChanged, handler);
}
void PlayerCharacter::remove_ArmourChanged(Ref<PlayerHandler> handler)
{
    RemoveHandler(ArmourChanged, handler);
}
// Subscribers to these movement events receive the player, not the mover, and so need not know
// which mover drives it.
void PlayerCharacter::add_PointStarted(Ref<PlayerHandler> handler)
{
    AddHandler(PointStarted, handler);
}
void PlayerCharacter::remove_PointStarted(Ref<PlayerHandler> handler)
{
    RemoveHandler(PointStarted, handler);
}
void PlayerCharacter::add_PointReached(Ref<PlayerHandler> handler)
{
    AddHandler(PointReached, handler);
}
void PlayerCharacter::remove_PointReached(Ref<PlayerHandler> handler)
{
    RemoveHandler(PointReached, handler);
}
void PlayerCharacter::add_Arrived(Ref<PlayerHandler> handler)
{
    AddHandler(Arrived, handler);
}
void PlayerCharacter::remove_Arrived(Ref<PlayerHandler> handler)
{
    RemoveHandler(Arrived, handler);
}

Ref<Weapon> PlayerCharacter::GetCurrentWeapon()
{
    return Exists(weapon) ? weapon : defaultWeapon;
}

// Durability comes first and wear second; both are 0 with an empty slot.
PE::Vector2 PlayerCharacter::GetArmour()
{
    if (!Exists(armour))
        return PE::Vector2{0.0f, 0.0f};
    return PE::Vector2{armour->get_RemainingDurability(), armour->wear};
}

// Asks the armour for a figure without raising ArmourChanged, in contrast to AbsorbHit. With no
// armour the whole amount gets through.
float PlayerCharacter::PreviewDamage(float amount)
{
    return Exists(armour) ? armour->PreviewDamage(amount) : amount;
}

float PlayerCharacter::GetSkill()
{
    Ref<SaveData> save = SaveData::get_Instance();
    // The fallback counts as the current weapon, so an empty slot looks up the skill for the
    // default weapon and gives 0 only when that is unset too, or when there is no saved progress.
    Ref<Weapon> current = GetCurrentWeapon();
    return Exists(save) && current ? save->SkillValueFor(current) : 0.0f;
}

void PlayerCharacter::Equip(Ref<Item> item)
{
    Ref<PlayerCharacter> self(this);
    if (Ref<Weapon> next = brenic::As<Weapon>(item))
    {
        // The old weapon leaves through Unequip, which raises WeaponChanged while the slot is
        // empty. A swap therefore raises the event twice, and listeners briefly see the default
        // weapon as the current one.
        if (Exists(weapon))
            Unequip(weapon);
        weapon = next;
        next->SetEquipped(self, true);
        // Added before the event, so a handler that asks IsEquipped about the new weapon gets
        // true.
        equipped->Add(item);
        ShowWeapon(next);
        RaiseEvent(WeaponChanged, self);
        return;
    }
    if (Ref<WearArmour> next = brenic::As<WearArmour>(item))
    {
        // As with weapons, a swap raises ArmourChanged once for the empty slot and once for the
        // new armour.
        if (Exists(armour))
            Unequip(armour);
        armour = next;
        next->SetEquipped(self, true);
        RaiseEvent(ArmourChanged, self);
        equipped->Add(item);
    }
}

void PlayerCharacter::Unequip(Ref<Item> item)
{
    Ref<PlayerCharacter> self(this);
    // A null item would compare equal to an empty weapon slot below and then be called through, so
    // it has to be turned away first.
    if (!item)
        return;
    const int32_t at = equipped->IndexOf(item);
    if (item == Ref<Item>(weapon))
    {
        // The slots are public fields and can be set without the list, in which case the index is
        // -1 and there is nothing to remove.
        if (at >= 0)
            equipped->RemoveAt(at);
        item->SetEquipped(self, false);
        // Cleared before the model is chosen; GetCurrentWeapon would otherwise still return the
        // weapon being put away. An item in neither slot matches no branch, so nothing changes and
        // no event is raised.
        weapon = nullptr;
        ShowWeapon(GetCurrentWeapon());
        RaiseEvent(WeaponChanged, self);
    }
    else if (item == Ref<Item>(armour))
    {
        if (at >= 0)
            equipped->RemoveAt(at);
        item->SetEquipped(self, false);
        armour = nullptr;
        RaiseEvent(ArmourChanged, self);
    }
}

// The result is a fresh list, so callers may change it without disturbing the inventory or the
// equipped list.
Ref<PlayerCharacter::ItemList> PlayerCharacter::GetUnequippedItems()
{
    Ref<ItemList> carried = GetItems();
    Ref<ItemList> found = brenic::New<ItemList>();
    for (int32_t i = 0; i < carried->get_Count(); ++i)
        if (!equipped->Contains(carried->get_Item(i)))
            found->Add(carried->get_Item(i));
    return found;
}

// Raises WeaponChanged even though the slot is unchanged, which makes listeners read the weapon
// again.
void PlayerCharacter::RefreshWeapon()
{
    ShowWeapon(GetCurrentWeapon());
    RaiseEvent(WeaponChanged, Ref<PlayerCharacter>(this));
}

// Changes the model alone: neither the slot nor the listeners hear of it, and RefreshWeapon brings
// the current weapon back.
void PlayerCharacter::ShowWeaponModel(Ref<Weapon> shown)
{
    ShowWeapon(shown);
}

// The damage taken stays as it was, so raising the maximum also raises what is left: with 30
// damage, going from 100 to 120 moves the remaining health from 70 to 90.
void PlayerCharacter::SetMaxHealth(float value)
{
    maxHealth = value;
    RaiseHealthChanged();
}

void PlayerCharacter::RestoreHealth(float max, float fraction)
{
    maxHealth = max;
    // Health is kept as damage below the maximum, so the fraction is turned round: a maximum of 80
    // at 0.25 gives 80 - 20 = 60 damage, leaving 20. Both values are set before the one event.
    damage = max - max * fraction;
    RaiseHealthChanged();
}

// The kind of damage is not looked at, so every hit meets the armour while one is worn. The event
// comes after the armour has worn, so listeners read its new durability.
float PlayerCharacter::AbsorbHit(const DamageRecord& record)
{
    if (!Exists(armour))
        return record.amount;
    const float through = armour->AbsorbDamage(record.amount);
    RaiseEvent(ArmourChanged, Ref<PlayerCharacter>(this));
    return through;
}

// The effects are cleared before listeners hear of the death, and this happens whether or not
// there is an animator. The equipment slots and the list are left as they are.
void PlayerCharacter::Die()
{
    if (Exists(animator))
    {
        animator->RemoveShadow();
        animator->Die();
    }
    ClearEffects();
    RaiseDied();
}

// The mover must be assigned by the time this runs. Anything it raises earlier is not passed on.
void PlayerCharacter::Start()
{
    Ref<PlayerCharacter> self(this);
    mover->add_PointStarted(MoverHandler(self, "OnPointStarted"));
    mover->add_PointReached(MoverHandler(self, "OnPointReached"));
    mover->add_Arrived(MoverHandler(self, "OnArrived"));
}

void PlayerCharacter::OnPointStarted(Ref<NavMover>)
{
    RaiseEvent(PointStarted, Ref<PlayerCharacter>(this));
}

void PlayerCharacter::OnPointReached(Ref<NavMover>)
{
    RaiseEvent(PointReached, Ref<PlayerCharacter>(this));
}

void PlayerCharacter::OnArrived(Ref<NavMover>)
{
    RaiseEvent(Arrived, Ref<PlayerCharacter>(this));
}

void PlayerCharacter::ShowWeapon(Ref<Weapon> shown)
{
    if (Exists(animator) && Exists(shown))
        animator->ShowWeapon(shown);
}
} // namespace Marrowtide

using Marrowtide::PlayerCharacter;
PLIMO_DESCRIBE(PlayerCharacter, kMarrowtideImage, "", "PlayerCharacter")
{
    d.Field("WeaponChanged", &PlayerCharacter::WeaponChanged)
        .Field("ArmourChanged", &PlayerCharacter::ArmourChanged)
        .Field("PointStarted", &PlayerCharacter::PointStarted)
        .Field("PointReached", &PlayerCharacter::PointReached)
        .Field("Arrived", &PlayerCharacter::Arrived)
        .Field("defaultWeapon", &PlayerCharacter::defaultWeapon, brenic::kFieldPublic)
        .Field("weapon", &PlayerCharacter::weapon, brenic::kFieldPublic)
        .Field("armour", &PlayerCharacter::armour, brenic::kFieldPublic)
        .Field("equipped", &PlayerCharacter::equipped);
    d.Method("add_WeaponChanged", &PlayerCharacter::add_WeaponChanged);
    d.Method("remove_WeaponChanged", &PlayerCharacter::remove_WeaponChanged);
    d.Method("add_ArmourChanged", &PlayerCharacter::add_ArmourChanged);
    d.Method("remove_ArmourChanged", &PlayerCharacter::remove_ArmourChanged);
    d.Method("add_PointStarted", &PlayerCharacter::add_PointStarted);
    d.Method("remove_PointStarted", &PlayerCharacter::remove_PointStarted);
    d.Method("add_PointReached", &PlayerCharacter::add_PointReached);
    d.Method("remove_PointReached", &PlayerCharacter::remove_PointReached);
    d.Method("add_Arrived", &PlayerCharacter::add_Arrived);
    d.Method("remove_Arrived", &PlayerCharacter::remove_Arrived);
    d.Method("GetCurrentWeapon", &PlayerCharacter::GetCurrentWeapon);
    d.Method("GetArmour", &PlayerCharacter::GetArmour);
    d.Method("PreviewDamage", &PlayerCharacter::PreviewDamage);
    d.Method("GetSkill", &PlayerCharacter::GetSkill);
    d.Method("Equip", &PlayerCharacter::Equip);
    d.Method("Unequip", &PlayerCharacter::Unequip);
    d.Method("IsEquipped", &PlayerCharacter::IsEquipped);
    d.Method("GetUnequippedItems", &PlayerCharacter::GetUnequippedItems);
    d.Method("RefreshWeapon", &PlayerCharacter::RefreshWeapon);
    d.Method("ShowWeaponModel", &PlayerCharacter::ShowWeaponModel);
    d.Method("SetMaxHealth", &PlayerCharacter::SetMaxHealth);
    d.Method("RestoreHealth", &PlayerCharacter::RestoreHealth);
    d.Method("Die", &PlayerCharacter::Die);
    // These three names are the same strings that Start looks up, so a rename has to change both
    // places.
    d.Method("OnPointStarted", &PlayerCharacter::OnPointStarted);
    d.Method("OnPointReached", &PlayerCharacter::OnPointReached);
    d.Method("OnArrived", &PlayerCharacter::OnArrived);
}
