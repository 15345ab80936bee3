#pragma once

#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/Items/Item.h"

#include <cstdint>

// The game's weapon: its damage range, reach and attack price, the close-combat attack resolved at
// once, and what the battle AI and the interface ask of a weapon. Rolls hit when a draw is at most the
// hit chance.

namespace Marrowtide
{
class Combatant;
class CoverZone;

class Weapon : public Item, public IShotListener
{
    PLIMO_CLASS(Weapon, Item)
public:
    virtual int32_t get_slotValue() { return slotValue; }
    virtual void set_slotValue(int32_t value) { slotValue = value; }
    virtual brenic::Ref<System::String> GetLabelText();
    virtual brenic::Ref<System::String> GetAmmoText();
    virtual bool HasAmmo() { return true; }
    virtual float GetExpectedDamage() { return (minDamage + maxDamage) * 0.5f; }
    // Rounds the rolled damage; the record carries kind 0. Tells the listener the outcome; the end of a
    // close-combat attack follows when its fire animation ends.
    virtual void Attack(brenic::Ref<Combatant> target, brenic::Ref<IAttackListener> listener, int32_t bonus,
                        int32_t zone, PlimoEngine::Vector3 origin, float hitChance, float critChance);
    virtual void set_marked(bool value) { marked = value; }
    virtual float GetHitChance(brenic::Ref<Combatant> target, PlimoEngine::Vector3 from, float skill);
    virtual float GetHitChanceThrough(brenic::Ref<CoverZone> excluded, PlimoEngine::Vector3 from,
                                      PlimoEngine::Vector3 to, float skill);
    virtual float GetBaseAccuracy(float) { return 0.0f; }
    void OnShot(brenic::Ref<WeaponRig> rig, PlimoEngine::Vector3 muzzlePoint) override;
    void OnFireEnd(brenic::Ref<WeaponRig> rig) override;
    virtual brenic::Ref<System::String> GetDamageText();

    bool melee;
    float range;
    int32_t sourceType;
    float minDamage;
    float maxDamage;
    bool marked;
    int32_t slotValue;

protected:
    // The damage range through a format with the two rounded ends.
    brenic::Ref<System::String> RangeText(const char* format);

private:
    // A close-combat attack waiting for its fire animation to end.
    brenic::Ref<IAttackListener> closeListener;
    brenic::Ref<Combatant> closeTarget;

    friend struct brenic::Describe<Weapon>;
};
} // namespace Marrowtide
