#pragma once

#include "Game/Characters/Combatant.h"
#include "Game/Characters/NavMover.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/Weapon.h"

// A humanoid combatant: its mover, its weapon rig, the weapon it holds and its skill. Inventory,
// animation, effects and its own hit reactions join it with the character.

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

    brenic::Ref<NavMover> mover;
    brenic::Ref<WeaponRig> rig;
    brenic::Ref<Weapon> weapon;
    float skill;
    float critChance;
};
} // namespace Marrowtide
