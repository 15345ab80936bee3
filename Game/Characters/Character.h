#pragma once

#include "Game/Characters/Combatant.h"
#include "Game/World/NavMover.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/Weapon.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemStore.h"

// A humanoid combatant: its mover, its weapon rig, the weapon it holds, its skill, and the inventory
// and item store on its game object. Animation, effects and its own hit reactions join it with the
// character.

namespace Marrowtide
{
class Character : public Combatant
{
    PLIMO_CLASS(Character, Combatant)
public:
    virtual brenic::Ref<Weapon> GetCurrentWeapon();
    virtual float GetSkill() { return skill; }
    // Registers the character in the target registry, then the base body.
    void SetController(brenic::Ref<System::Object> controller_) override;
    // Arms the current weapon against the target from the own position, triggers the fire animation and
    // has the rig time the weapon's shots to it.
    void Attack(brenic::Ref<Combatant> target, brenic::Ref<IAttackListener> listener, int32_t bonus,
                float hitChance);
    // The components on the character's game object; null when it has none.
    brenic::Ref<Inventory> get_Inventory();
    brenic::Ref<ItemStore> get_ItemStore();
    virtual bool UseItem(brenic::Ref<Item> item, int32_t argument);

    brenic::Ref<NavMover> mover;
    brenic::Ref<WeaponRig> rig;
    brenic::Ref<Weapon> weapon;
    float skill;
    float critChance;

private:
    // Files the carried stacks in the item store, hands the carried items their owner and equips the
    // weapon, before any script starts a fight.
    void Awake();
};
} // namespace Marrowtide
