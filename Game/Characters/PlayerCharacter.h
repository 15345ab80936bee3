#pragma once

#include "Game/Characters/Character.h"
#include "Game/Items/WearArmour.h"

// The character the player controls: so far what saved progress asks of it, items given and taken, a
// weapon and an armour slot with the list of equipped items, and its health restored. Presentation and
// armour absorbing hits join it with the player character.

namespace Marrowtide
{
class PlayerCharacter : public Character
{
    PLIMO_CLASS(PlayerCharacter, Character)
public:
    using PlayerHandler = System::Action<brenic::Ref<PlayerCharacter>>;
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    void Ctor();

    void add_WeaponChanged(brenic::Ref<PlayerHandler> handler);
    void remove_WeaponChanged(brenic::Ref<PlayerHandler> handler);
    void add_ArmourChanged(brenic::Ref<PlayerHandler> handler);
    void remove_ArmourChanged(brenic::Ref<PlayerHandler> handler);

    // The equipped weapon, or the default one while none is.
    brenic::Ref<Weapon> GetCurrentWeapon() override;
    // The saved progress's skill with the current weapon; 0 without saved progress or a weapon.
    float GetSkill() override;
    // A weapon into the weapon slot, armour into the armour slot (the previous one unequipped first);
    // anything else stays unequipped.
    void Equip(brenic::Ref<Item> item);
    void Unequip(brenic::Ref<Item> item);
    bool IsEquipped(brenic::Ref<Item> item) { return equipped->Contains(item); }
    void RefreshWeapon();
    void SetMaxHealth(float value);
    void RestoreHealth(float max, float fraction);
    // The equipped items in equip order.
    brenic::Ref<ItemList> get_Equipped() { return equipped; }

    // Into the inventory, the item told its owner; out of it only when it was held.
    void AddItem(brenic::Ref<Item> item);
    void RemoveItem(brenic::Ref<Item> item);
    // The inventory's own list.
    brenic::Ref<ItemList> GetItems();

private:
    brenic::Ref<PlayerHandler> WeaponChanged;
    brenic::Ref<PlayerHandler> ArmourChanged;

public:
    brenic::Ref<Weapon> defaultWeapon;
    brenic::Ref<WearArmour> armour;

private:
    brenic::Ref<ItemList> equipped;

    friend struct brenic::Describe<PlayerCharacter>;
};
} // namespace Marrowtide
