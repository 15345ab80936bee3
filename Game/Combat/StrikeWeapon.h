#pragma once

#include "Game/Combat/Weapon.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"

#include <cstdint>

// A weapon whose attack is rolled when it starts and applied at the impact of the attack animation:
// Prepare rolls and remembers the pending attack, Resolve hands its record to the target and tells the
// listener the outcome, Finish tells the listener the attack is over. They are the weapon's Attack,
// OnShot and OnFireEnd, reached only through those slots.

namespace Marrowtide
{
class StrikeWeapon : public Weapon
{
    PLIMO_CLASS(StrikeWeapon, Weapon)
public:
    // A new attack overwrites the pending one.
    void Prepare(brenic::Ref<Combatant> target, brenic::Ref<IAttackListener> listener, int32_t baseDamage,
                 int32_t damageType, PlimoEngine::Vector3 point, float hitChance, float critChance);
    void Resolve();
    void Finish();
    void PlayClip(brenic::Ref<PlimoEngine::AudioClip> clip);
    float GetAccuracy(float skill);
    float GetAccuracy(PlimoEngine::Vector3 from, PlimoEngine::Vector3 to, float skill);
    using Weapon::GetDamageText;
    brenic::Ref<System::String> GetDamageText(int32_t baseDamage);

    void Attack(brenic::Ref<Combatant> target, brenic::Ref<IAttackListener> listener_, int32_t bonus,
                int32_t zone, PlimoEngine::Vector3 origin, float hitChance, float critChance) override;
    void OnShot(brenic::Ref<WeaponRig> rig, PlimoEngine::Vector3 point) override;
    void OnFireEnd(brenic::Ref<WeaponRig> rig) override;
    // Whatever the points: the accuracy at the skill.
    float GetHitChance(brenic::Ref<Combatant> target, PlimoEngine::Vector3 from, float skill) override;

    float accuracyLow;
    float accuracyHigh;
    brenic::Ref<PlimoEngine::AudioSource> audioSource;
    brenic::Ref<PlimoEngine::AudioClip> hitClip;
    brenic::Ref<PlimoEngine::AudioClip> missClip;

private:
    brenic::Ref<IAttackListener> listener;
    int32_t outcome;
    brenic::Ref<Combatant> pendingTarget;
    float pendingDamage;
    int32_t pendingDamageType;
    PlimoEngine::Vector3 pendingPoint;

    friend struct brenic::Describe<StrikeWeapon>;
};
} // namespace Marrowtide
