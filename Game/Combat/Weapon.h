#pragma once

#include "Game/Combat/AttackListeners.h"
#include "Game/Items/Item.h"

#include <cstdint>

// The game's weapon base: what the battle AI reads of a weapon and the virtual attack a character makes
// with it. Firearms, their ammunition and the close-combat roll join it with the weapons and shooting.

namespace Marrowtide
{
class Combatant;

class Weapon : public Item, public IShotListener
{
    PLIMO_CLASS(Weapon, Item)
public:
    virtual float GetExpectedDamage() { return 0.0f; }
    virtual void Attack(brenic::Ref<Combatant> target, brenic::Ref<IAttackListener> listener, int32_t bonus,
                        int32_t zone, PlimoEngine::Vector3 origin, float hitChance, float critChance);
    virtual float GetHitChance(brenic::Ref<Combatant> target, PlimoEngine::Vector3 from, float skill);
    void OnShot(brenic::Ref<WeaponRig> rig, PlimoEngine::Vector3 muzzlePoint) override;
    void OnFireEnd(brenic::Ref<WeaponRig> rig) override;

    bool melee;
    float range;
    int32_t sourceType;
    // The model the character's weapon rig shows.
    int32_t modelIndex;
    int32_t actionCost;
};
} // namespace Marrowtide
