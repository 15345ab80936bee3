#include "Game/Characters/NpcCharacter.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void NpcCharacter::add_ItemAdded(Ref<ItemHandler> handler)
{
    AddHandler(ItemAdded, handler);
}
void NpcCharacter::remove_ItemAdded(Ref<ItemHandler> handler)
{
    RemoveHandler(ItemAdded, handler);
}
void NpcCharacter::add_ItemRemoved(Ref<ItemHandler> handler)
{
    AddHandler(ItemRemoved, handler);
}
void NpcCharacter::remove_ItemRemoved(Ref<ItemHandler> handler)
{
    RemoveHandler(ItemRemoved, handler);
}
void NpcCharacter::add_ArmourChanged(Ref<CharacterHandler> handler)
{
    AddHandler(ArmourChanged, handler);
}
void NpcCharacter::remove_ArmourChanged(Ref<CharacterHandler> handler)
{
    RemoveHandler(ArmourChanged, handler);
}
void NpcCharacter::add_ConditionAChanged(Ref<FlagHandler> handler)
{
    AddHandler(ConditionAChanged, handler);
}
void NpcCharacter::remove_ConditionAChanged(Ref<FlagHandler> handler)
{
    RemoveHandler(ConditionAChanged, handler);
}
void NpcCharacter::add_ConditionBChanged(Ref<FlagHandler> handler)
{
    AddHandler(ConditionBChanged, handler);
}
void NpcCharacter::remove_ConditionBChanged(Ref<FlagHandler> handler)
{
    RemoveHandler(ConditionBChanged, handler);
}

Ref<Weapon> NpcCharacter::GetCurrentWeapon()
{
    return Exists(weapon) ? weapon : defaultWeapon;
}

void NpcCharacter::EquipWeapon(Ref<Weapon> next)
{
    if (next == weapon)
        return;
    UnequipWeapon();
    weapon = next;
    if (Exists(next))
        next->SetEquipped(this, true);
}

void NpcCharacter::UnequipWeapon()
{
    if (Exists(weapon))
        weapon->SetEquipped(this, false);
    weapon = nullptr;
}

void NpcCharacter::AddItem(Ref<Item> item)
{
    Ref<Inventory> inventory = get_Inventory();
    if (Exists(inventory))
        inventory->Add(item);
    item->OnOwnerChanged(this);
    RaiseEvent(ItemAdded, Ref<NpcCharacter>(this), item);
}

void NpcCharacter::RemoveItem(Ref<Item> item)
{
    Ref<Inventory> inventory = get_Inventory();
    if (!Exists(inventory) || !inventory->Contains(item))
        return;
    inventory->Remove(item);
    item->OnRemoved();
    RaiseEvent(ItemRemoved, Ref<NpcCharacter>(this), item);
}

void NpcCharacter::SetConditionA(bool value)
{
    if (value == conditionA)
        return;
    conditionA = value;
    RaiseEvent(ConditionAChanged, Ref<NpcCharacter>(this), value);
}

void NpcCharacter::SetConditionB(bool value)
{
    if (value == conditionB)
        return;
    conditionB = value;
    RaiseEvent(ConditionBChanged, Ref<NpcCharacter>(this), value);
}

void NpcCharacter::RaiseArmourChanged()
{
    RaiseEvent(ArmourChanged, Ref<NpcCharacter>(this));
}
} // namespace Marrowtide

using Marrowtide::NpcCharacter;
PLIMO_DESCRIBE(NpcCharacter, kMarrowtideImage, "", "NpcCharacter")
{
    d.Field("defaultWeapon", &NpcCharacter::defaultWeapon, brenic::kFieldPublic)
        .Field("armour", &NpcCharacter::armour, brenic::kFieldPublic)
        .Field("conditionA", &NpcCharacter::conditionA, brenic::kFieldPublic)
        .Field("conditionB", &NpcCharacter::conditionB, brenic::kFieldPublic)
        .Field("ItemAdded", &NpcCharacter::ItemAdded)
        .Field("ItemRemoved", &NpcCharacter::ItemRemoved)
        .Field("ArmourChanged", &NpcCharacter::ArmourChanged)
        .Field("ConditionAChanged", &NpcCharacter::ConditionAChanged)
        .Field("ConditionBChanged", &NpcCharacter::ConditionBChanged)
        .Field("statusIconHidden", &NpcCharacter::statusIconHidden);
    d.Method("add_ItemAdded", &NpcCharacter::add_ItemAdded);
    d.Method("remove_ItemAdded", &NpcCharacter::remove_ItemAdded);
    d.Method("add_ItemRemoved", &NpcCharacter::add_ItemRemoved);
    d.Method("remove_ItemRemoved", &NpcCharacter::remove_ItemRemoved);
    d.Method("add_ArmourChanged", &NpcCharacter::add_ArmourChanged);
    d.Method("remove_ArmourChanged", &NpcCharacter::remove_ArmourChanged);
    d.Method("add_ConditionAChanged", &NpcCharacter::add_ConditionAChanged);
    d.Method("remove_ConditionAChanged", &NpcCharacter::remove_ConditionAChanged);
    d.Method("add_ConditionBChanged", &NpcCharacter::add_ConditionBChanged);
    d.Method("remove_ConditionBChanged", &NpcCharacter::remove_ConditionBChanged);
    d.Method("HideStatusIcon", &NpcCharacter::HideStatusIcon);
    d.Method("EquipWeapon", &NpcCharacter::EquipWeapon);
    d.Method("UnequipWeapon", &NpcCharacter::UnequipWeapon);
    d.Method("EquipArmour", &NpcCharacter::EquipArmour);
    d.Method("UnequipArmour", &NpcCharacter::UnequipArmour);
    d.Method("AddItem", &NpcCharacter::AddItem);
    d.Method("RemoveItem", &NpcCharacter::RemoveItem);
    d.Method("SetConditionA", &NpcCharacter::SetConditionA);
    d.Method("SetConditionB", &NpcCharacter::SetConditionB);
}
