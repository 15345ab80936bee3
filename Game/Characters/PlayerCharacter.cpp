#include "Game/Characters/PlayerCharacter.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
namespace
{
template <typename T>
Ref<T> As(Ref<Item> item)
{
    return item && brenic::IsInstanceOf(item.GetObject(), brenic::ClassOf<T>())
               ? Ref<T>::FromObject(item.GetObject())
               : nullptr;
}

void RemoveFrom(Ref<PlayerCharacter::ItemList> list, Ref<Item> item)
{
    const int32_t at = list->IndexOf(item);
    if (at >= 0)
        list->RemoveAt(at);
}
} // namespace

void PlayerCharacter::Ctor()
{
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

Ref<Weapon> PlayerCharacter::GetCurrentWeapon()
{
    return Exists(weapon) ? weapon : defaultWeapon;
}

float PlayerCharacter::GetSkill()
{
    Ref<SaveData> save = SaveData::get_Instance();
    Ref<Weapon> current = GetCurrentWeapon();
    return Exists(save) && current ? save->SkillValueFor(current) : 0.0f;
}

void PlayerCharacter::Equip(Ref<Item> item)
{
    Ref<PlayerCharacter> self(this);
    if (Ref<Weapon> next = As<Weapon>(item))
    {
        if (Exists(weapon))
            Unequip(Ref<Item>(weapon));
        weapon = next;
        next->SetEquipped(Ref<Character>(self), true);
        equipped->Add(item);
        RaiseEvent(WeaponChanged, self);
    }
    else if (Ref<WearArmour> next = As<WearArmour>(item))
    {
        if (Exists(armour))
            Unequip(Ref<Item>(armour));
        armour = next;
        next->SetEquipped(Ref<Character>(self), true);
        RaiseEvent(ArmourChanged, self);
        equipped->Add(item);
    }
}

void PlayerCharacter::Unequip(Ref<Item> item)
{
    Ref<PlayerCharacter> self(this);
    if (item && item == Ref<Item>(weapon))
    {
        RemoveFrom(equipped, item);
        item->SetEquipped(Ref<Character>(self), false);
        weapon = nullptr;
        RaiseEvent(WeaponChanged, self);
    }
    else if (item && item == Ref<Item>(armour))
    {
        RemoveFrom(equipped, item);
        item->SetEquipped(Ref<Character>(self), false);
        armour = nullptr;
        RaiseEvent(ArmourChanged, self);
    }
}

void PlayerCharacter::RefreshWeapon()
{
    RaiseEvent(WeaponChanged, Ref<PlayerCharacter>(this));
}

void PlayerCharacter::SetMaxHealth(float value)
{
    maxHealth = value;
    RaiseHealthChanged();
}

void PlayerCharacter::RestoreHealth(float max, float fraction)
{
    maxHealth = max;
    damage = max - max * fraction;
    RaiseHealthChanged();
}

void PlayerCharacter::AddItem(Ref<Item> item)
{
    get_Inventory()->Add(item);
    item->OnOwnerChanged(Ref<Character>(this));
}

void PlayerCharacter::RemoveItem(Ref<Item> item)
{
    Ref<Inventory> inventory = get_Inventory();
    if (!inventory->Contains(item))
        return;
    inventory->Remove(item);
    item->OnRemoved();
}

Ref<PlayerCharacter::ItemList> PlayerCharacter::GetItems()
{
    return get_Inventory()->get_Items();
}
} // namespace Marrowtide

using Marrowtide::PlayerCharacter;
PLIMO_DESCRIBE(PlayerCharacter, kMarrowtideImage, "", "PlayerCharacter")
{
    d.Field("WeaponChanged", &PlayerCharacter::WeaponChanged)
        .Field("ArmourChanged", &PlayerCharacter::ArmourChanged)
        .Field("defaultWeapon", &PlayerCharacter::defaultWeapon, brenic::kFieldPublic)
        .Field("armour", &PlayerCharacter::armour, brenic::kFieldPublic)
        .Field("equipped", &PlayerCharacter::equipped);
    d.Method("add_WeaponChanged", &PlayerCharacter::add_WeaponChanged);
    d.Method("remove_WeaponChanged", &PlayerCharacter::remove_WeaponChanged);
    d.Method("add_ArmourChanged", &PlayerCharacter::add_ArmourChanged);
    d.Method("remove_ArmourChanged", &PlayerCharacter::remove_ArmourChanged);
    d.Method("GetSkill", &PlayerCharacter::GetSkill);
    d.Method("Equip", &PlayerCharacter::Equip);
    d.Method("Unequip", &PlayerCharacter::Unequip);
    d.Method("IsEquipped", &PlayerCharacter::IsEquipped);
    d.Method("RefreshWeapon", &PlayerCharacter::RefreshWeapon);
    d.Method("SetMaxHealth", &PlayerCharacter::SetMaxHealth);
    d.Method("RestoreHealth", &PlayerCharacter::RestoreHealth);
    d.Method("AddItem", &PlayerCharacter::AddItem);
    d.Method("RemoveItem", &PlayerCharacter::RemoveItem);
    d.Method("GetItems", &PlayerCharacter::GetItems);
}
