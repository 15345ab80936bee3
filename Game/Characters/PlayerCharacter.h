#pragma once

#include "Game/Characters/Character.h"
#include "Game/Items/WearArmour.h"

#include <cstdint>

// The character the player controls: a weapon and an armour slot, bare hands while no weapon is equipped,
// armour that takes a share of every hit and wears with it, and its mover's events told again as its own.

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
    void add_PointStarted(brenic::Ref<PlayerHandler> handler);
    void remove_PointStarted(brenic::Ref<PlayerHandler> handler);
    void add_PointReached(brenic::Ref<PlayerHandler> handler);
    void remove_PointReached(brenic::Ref<PlayerHandler> handler);
    void add_Arrived(brenic::Ref<PlayerHandler> handler);
    void remove_Arrived(brenic::Ref<PlayerHandler> handler);

    // The equipped weapon, or the default one while none is.
    brenic::Ref<Weapon> GetCurrentWeapon() override;
    // The saved progress's skill with the current weapon; 0 without saved progress or a weapon.
    float GetSkill() override;
    PlimoEngine::Vector2 GetArmour() override;
    // What of the amount would get through the armour, the armour unworn.
    float PreviewDamage(float amount);
    // A weapon or an armour takes the place of the one in its slot; any other item is not equipped.
    void Equip(brenic::Ref<Item> item);
    void Unequip(brenic::Ref<Item> item);
    bool IsEquipped(brenic::Ref<Item> item) { return equipped->Contains(item); }
    // The equipped items in equip order.
    brenic::Ref<ItemList> get_Equipped() { return equipped; }
    // A new list of the carried items that are not equipped, in inventory order.
    brenic::Ref<ItemList> GetUnequippedItems();
    void RefreshWeapon();
    void ShowWeaponModel(brenic::Ref<Weapon> shown);
    void SetMaxHealth(float value);
    // The maximum, and the damage that leaves the fraction of it.
    void RestoreHealth(float max, float fraction);
    void Die() override;

    brenic::Ref<Weapon> defaultWeapon;
    brenic::Ref<Weapon> weapon;
    brenic::Ref<WearArmour> armour;

protected:
    // The armour wears with the hit, and says so.
    float AbsorbHit(const DamageRecord& record) override;

private:
    void Start();
    void OnPointStarted(brenic::Ref<NavMover> sender);
    void OnPointReached(brenic::Ref<NavMover> sender);
    void OnArrived(brenic::Ref<NavMover> sender);
    void ShowWeapon(brenic::Ref<Weapon> shown);

    brenic::Ref<PlayerHandler> WeaponChanged;
    brenic::Ref<PlayerHandler> ArmourChanged;
    brenic::Ref<PlayerHandler> PointStarted;
    brenic::Ref<PlayerHandler> PointReached;
    brenic::Ref<PlayerHandler> Arrived;
    brenic::Ref<ItemList> equipped;

    friend struct brenic::Describe<PlayerCharacter>;
};
} // namespace Marrowtide
