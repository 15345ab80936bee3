#pragma once

#include "Game/AI/Unit.h"
#include "Game/Items/ExchangeInfo.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A person's unit: it relays every call of the encounter, the player's questions and the character's item
// changes to its current behaviour, keeps the character armed with its best weapon, and answers whether
// the character sees a point. It joins the encounter when its character gets a controller.

namespace Marrowtide
{
class Character;
class Combatant;
class Item;
class ItemStore;
class NpcBehaviour;
class NpcCharacter;
class SaveData;
class StackItem;
class Weapon;

class NpcUnit : public Unit
{
    PLIMO_CLASS(NpcUnit, Unit)
public:
    using WeaponList = System::Collections::Generic::List<brenic::Ref<Weapon>>;
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    void Ctor();

    void TakeTurn(brenic::Ref<TurnToken> token) override;
    // To the primary, then the secondary behaviour.
    void OnModeChanged(int32_t mode) override;
    void OnPausedChanged(bool value) override;
    // Only while the unit holds a turn.
    void OnBattleEnded() override;
    void OnUnitSignal() override;
    void SetDormant(bool dormant) override;
    bool IsHostileTo(brenic::Ref<Unit> leader) override;
    bool FightsOn(brenic::Ref<Unit> leader) override;

    // 0 the default, 1 the primary, 2 the secondary behaviour; other kinds change nothing.
    void SwitchBehaviour(int32_t kind);
    // The current behaviour detaches and the next attaches, unless it is the current one.
    void SetBehaviour(brenic::Ref<NpcBehaviour> next);
    // Hands the data to the primary, then the secondary behaviour.
    void SetStateData(brenic::Ref<System::Object> data);
    // Ends the held turn through its token and forgets it.
    void EndTurn();
    bool CanSee(PlimoEngine::Vector3 point);
    // The default weapon while condition A is on; else the strictly best rated, a firearm only with
    // ammunition carried; ties keep the earlier.
    brenic::Ref<Weapon> ChooseBestWeapon(brenic::Ref<WeaponList> weapons);
    void EquipBestWeapon();
    void Notice(brenic::Ref<Character> player);
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData> save);
    ExchangeInfo GetExchangeInfo();
    brenic::Ref<Item> CompleteExchange(brenic::Ref<ItemList> items);
    int32_t GetDemandedAmount();
    bool AcceptsKind(int32_t kind);
    brenic::Ref<System::Object> SecondSlotQuery();
    void SecondSlotCommand(brenic::Ref<System::Object> value);
    brenic::Ref<TurnToken> get_Turn();
    void set_Turn(brenic::Ref<TurnToken> value);
    brenic::Ref<NpcBehaviour> get_Behaviour();

    brenic::Ref<NpcCharacter> character;
    brenic::Ref<PlimoEngine::Transform> eye;
    float sightRange;
    float viewAngle;
    brenic::Ref<NpcBehaviour> primaryBehaviour;
    brenic::Ref<NpcBehaviour> secondaryBehaviour;
    brenic::Ref<NpcBehaviour> defaultBehaviour;

private:
    void Start();
    void Update();
    brenic::Ref<WeaponList> CarriedWeapons();
    void OnControllerChanged(brenic::Ref<Combatant> sender);
    void OnCharacterDestroyed(brenic::Ref<Combatant> sender);
    // A fallen unit leaves the encounter at once: its body may lie there long after, and a battle would
    // go on with it, so the last foe's fall ends the battle.
    void OnCharacterDied(brenic::Ref<Combatant> sender);
    void OnItemAdded(brenic::Ref<Character> sender, brenic::Ref<Item> item);
    void OnItemRemoved(brenic::Ref<Character> sender, brenic::Ref<Item> item);
    void OnStoreChanged(brenic::Ref<ItemStore> store, brenic::Ref<StackItem> item);
    void OnArmourChanged(brenic::Ref<NpcCharacter> sender);
    void OnConditionAChanged(brenic::Ref<NpcCharacter> sender, bool value);
    void OnConditionBChanged(brenic::Ref<Character> sender, bool value);

    brenic::Ref<NpcBehaviour> behaviour;
    float viewCos;
    bool paused;
    brenic::Ref<TurnToken> turn;
    bool registered;

    friend struct brenic::Describe<NpcUnit>;
};
} // namespace Marrowtide
