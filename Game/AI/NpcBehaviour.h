#pragma once

#include "Game/AI/PathPlanner.h"
#include "Game/Characters/Character.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/ExchangeInfo.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The base of a person's behaviours: the unit it serves while it is current, the scene services it
// finds on demand, and the hooks its unit relays, empty or neutral here.

namespace Marrowtide
{
class NpcUnit;

class NpcBehaviour : public GameBehaviour
{
    PLIMO_CLASS(NpcBehaviour, GameBehaviour)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    brenic::Ref<Character> get_Character();
    // Each service is looked up again while missing or destroyed.
    brenic::Ref<PathPlanner> get_PathService();
    brenic::Ref<SaveData> get_SaveData();
    // The save data's player character; null while the scene has no save data.
    brenic::Ref<Character> get_Player();
    brenic::Ref<GameFlow> get_SceneDirector();

    // Overrides call the base first.
    virtual void Attach(brenic::Ref<NpcUnit> unit_);
    // Overrides call the base last.
    virtual void Detach(brenic::Ref<NpcUnit> unit_);
    virtual void OnTurn(brenic::Ref<NpcUnit>) {}
    virtual void Tick(float) {}
    virtual void OnPausedChanged(bool) {}
    virtual void OnDormantChanged(bool) {}
    virtual void OnDialogueOpened(brenic::Ref<Character>) {}
    // Re-arms when the item rates higher than the current weapon.
    virtual void OfferWeapon(brenic::Ref<Item> item);
    virtual void Rearm();
    // Wears the item when nothing is worn or it protects more.
    virtual void OfferArmour(brenic::Ref<Item> item);
    virtual void OnSelected(brenic::Ref<Character>) {}
    virtual void OnModeChanged(int32_t) {}
    virtual void OnBattleEnded() {}
    virtual bool AcceptsGift(int32_t) { return false; }
    virtual bool OnUnitSignal() { return false; }
    virtual bool IsHostile() { return false; }
    virtual brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData>) { return nullptr; }
    virtual int32_t GetDemandedAmount() { return 0; }
    virtual ExchangeInfo GetExchangeInfo() { return ExchangeInfo{}; }
    virtual brenic::Ref<Item> Exchange(brenic::Ref<ItemList>) { return nullptr; }
    virtual brenic::Ref<System::Object> SecondSlotQuery() { return nullptr; }
    virtual void SecondSlotCommand(brenic::Ref<System::Object>) {}
    // Data a spawner hands the unit, such as a route.
    virtual void OnAssigned(brenic::Ref<System::Object>) {}

protected:
    brenic::Ref<NpcUnit> unit;
    brenic::Ref<PathPlanner> pathService;
    brenic::Ref<SaveData> saveData;
    brenic::Ref<Character> player;
    brenic::Ref<GameFlow> sceneDirector;

    friend struct brenic::Describe<NpcBehaviour>;
};
} // namespace Marrowtide
