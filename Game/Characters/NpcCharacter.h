#pragma once

#include "Game/Characters/Character.h"
#include "Game/Characters/HitZone.h"
#include "Game/Effects/IconFlash.h"
#include "Game/Items/LootBag.h"
#include "Game/Items/WearArmour.h"
#include "Game/World/SightWatcher.h"

#include <cstdint>

// A computer-controlled person: its statistics the AI plans with and level-ups raise, four hit zones, a
// weapon and an armour slot with a fallback weapon, two conditions, effects its hits may bring on, and a
// loot bag that takes what it carried when it falls.

namespace Marrowtide
{
class NpcCharacter : public Character
{
    PLIMO_CLASS(NpcCharacter, Character)
public:
    using CharacterHandler = System::Action<brenic::Ref<NpcCharacter>>;
    using NpcFlagHandler = System::Action<brenic::Ref<NpcCharacter>, bool>;
    using ZoneArray = brenic::Array<brenic::Ref<HitZone>>;

    // The four zones of the body, in the order their fields are declared.
    class HitZones : public System::Object
    {
        PLIMO_CLASS(HitZones, System::Object)
    public:
        void Ctor();
        // Built on the first request and kept.
        brenic::Ref<ZoneArray> Get();

        brenic::Ref<HitZone> first;
        brenic::Ref<HitZone> second;
        brenic::Ref<HitZone> third;
        brenic::Ref<HitZone> fourth;

    private:
        brenic::Ref<ZoneArray> cached;
        friend struct brenic::Describe<HitZones>;
    };

    void Ctor();

    void add_ArmourChanged(brenic::Ref<CharacterHandler> handler);
    void remove_ArmourChanged(brenic::Ref<CharacterHandler> handler);
    void add_ConditionAChanged(brenic::Ref<NpcFlagHandler> handler);
    void remove_ConditionAChanged(brenic::Ref<NpcFlagHandler> handler);

    brenic::Ref<ZoneArray> GetHitZones() override;
    // The chance times the zone's factor, never above 0.95; a zone outside the four leaves it unchanged.
    float GetZoneHitChance(int32_t zone, float chance) override;
    float GetZoneDamage(int32_t zone, float amount) override;
    // The equipped weapon, or the default one while none is.
    brenic::Ref<Weapon> GetCurrentWeapon() override;
    PlimoEngine::Vector2 GetArmour() override;
    float GetSkill() override { return skill; }

    // The default weapon (or none) equips nothing and shows the default weapon.
    virtual void EquipWeapon(brenic::Ref<Weapon> next);
    virtual void UnequipWeapon();
    virtual void EquipArmour(brenic::Ref<WearArmour> next);
    virtual void UnequipArmour();
    void RefreshWeapon();
    void ShowWeaponModel(brenic::Ref<Weapon> shown);
    // The default weapon is shown while a pose is on.
    void SetShelterPose(bool on);
    void SetActivityPose(bool on);
    // Each raises its event only on a change; condition B also sets the mode, 2 while it is on.
    void SetConditionA(bool value);
    void SetConditionB(bool value) override;
    void ResetMode() { mode = 1; }
    int32_t get_Mode() { return mode; }
    void set_Mode(int32_t value) { mode = value; }
    bool get_ConditionA() { return conditionA; }
    void ShowStatusIcon(int32_t index);
    void HideStatusIcon();
    // Five level points a level, and one random roll a level and one for each bonus roll.
    void LevelUp(int32_t levels);
    void ApplyLevels(int32_t levels) override { LevelUp(levels); }
    int32_t get_LevelPoints() { return levelPoints; }
    // The carried items go to the loot bag, which becomes a target of its own.
    void Die() override;
    void RaiseArmourChanged();

protected:
    // Only close-combat hits of kind 1 meet the armour.
    float AbsorbHit(const DamageRecord& record) override;
    // A damaging hit of kind 3 or 2 may bring on its effect.
    void AfterHit(const DamageRecord& record, float amount) override;
    // Its aim point, a metre above its feet.
    PlimoEngine::Vector3 GetAttackOrigin() override { return GetAimPoint(); }

private:
    void ShowWeapon(brenic::Ref<Weapon> shown);

    brenic::Ref<CharacterHandler> ArmourChanged;
    brenic::Ref<NpcFlagHandler> ConditionAChanged;

public:
    brenic::Ref<IconFlash> statusIcon;
    brenic::Ref<Weapon> defaultWeapon;
    brenic::Ref<LootBag> lootContainer;
    brenic::Ref<SightWatcher> fogTracker;
    int32_t meleeBonus;
    int32_t actionPoints;
    int32_t attitude;
    int32_t bonusRolls;

private:
    int32_t levelPoints;

public:
    float critChance;
    float conditionChanceKind3;
    float conditionChanceKind2;
    float skill;
    brenic::Ref<HitZones> hitZones;
    brenic::Ref<Weapon> weapon;
    brenic::Ref<WearArmour> armour;
    brenic::Ref<StatusEffect> onHitEffectKind3;
    brenic::Ref<StatusEffect> onHitEffectKind2;

private:
    int32_t mode;

public:
    bool conditionA;

private:
    friend struct brenic::Describe<NpcCharacter>;
};
} // namespace Marrowtide
