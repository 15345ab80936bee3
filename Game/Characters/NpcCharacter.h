#pragma once

#include "Game/Characters/Character.h"
#include "Game/Items/WearArmour.h"

// A non-player person: its fallback weapon, worn armour, two conditions and the events its unit follows.
// Its animation, hit reactions and status indicator join it with the non-player character.

namespace Marrowtide
{
class NpcCharacter : public Character
{
    PLIMO_CLASS(NpcCharacter, Character)
public:
    using ItemHandler = System::Action<brenic::Ref<NpcCharacter>, brenic::Ref<Item>>;
    using FlagHandler = System::Action<brenic::Ref<NpcCharacter>, bool>;
    using CharacterHandler = System::Action<brenic::Ref<NpcCharacter>>;

    void add_ItemAdded(brenic::Ref<ItemHandler> handler);
    void remove_ItemAdded(brenic::Ref<ItemHandler> handler);
    void add_ItemRemoved(brenic::Ref<ItemHandler> handler);
    void remove_ItemRemoved(brenic::Ref<ItemHandler> handler);
    void add_ArmourChanged(brenic::Ref<CharacterHandler> handler);
    void remove_ArmourChanged(brenic::Ref<CharacterHandler> handler);
    void add_ConditionAChanged(brenic::Ref<FlagHandler> handler);
    void remove_ConditionAChanged(brenic::Ref<FlagHandler> handler);
    void add_ConditionBChanged(brenic::Ref<FlagHandler> handler);
    void remove_ConditionBChanged(brenic::Ref<FlagHandler> handler);

    // The equipped weapon, or the default one while none is.
    brenic::Ref<Weapon> GetCurrentWeapon() override;
    virtual void HideStatusIcon() { statusIconHidden = true; }
    virtual void EquipWeapon(brenic::Ref<Weapon> next);
    virtual void UnequipWeapon();
    virtual void EquipArmour(brenic::Ref<WearArmour> next) { armour = next; }
    virtual void UnequipArmour() { armour = nullptr; }
    // Into the inventory, then ItemAdded; out of it, then ItemRemoved (only when it was held).
    void AddItem(brenic::Ref<Item> item);
    void RemoveItem(brenic::Ref<Item> item);
    // Each raises its event only on a change.
    void SetConditionA(bool value);
    void SetConditionB(bool value);
    void RaiseArmourChanged();

    brenic::Ref<Weapon> defaultWeapon;
    brenic::Ref<WearArmour> armour;
    bool conditionA;
    bool conditionB;

private:
    brenic::Ref<ItemHandler> ItemAdded;
    brenic::Ref<ItemHandler> ItemRemoved;
    brenic::Ref<CharacterHandler> ArmourChanged;
    brenic::Ref<FlagHandler> ConditionAChanged;
    brenic::Ref<FlagHandler> ConditionBChanged;

public:
    bool statusIconHidden;

private:
    friend struct brenic::Describe<NpcCharacter>;
};
} // namespace Marrowtide
