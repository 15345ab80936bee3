/*
 * Supplies what a person's behaviours share. Attach and Detach bracket the time in which unit is
 * set, and the methods that reach the character through it work only between the two. Each service
 * has a cached field that its getter renews, so callers should use the getter and not the field.
 * Offered items are compared with what the character has: a better weapon makes the unit choose
 * again among all it carries, while better armour is put on directly.
 */
#include "Game/AI/NpcBehaviour.h"

#include "Game/AI/NpcUnit.h"
#include "Game/AI/PathPlanner.h"
#include "Game/AI/ServiceCache.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<Character> NpcBehaviour::get_Character()
{
    return unit->character;
}

Ref<PathPlanner> NpcBehaviour::get_PathService()
{
    return Refreshed(pathService);
}

Ref<SaveData> NpcBehaviour::get_SaveData()
{
    return Refreshed(saveData);
}

Ref<Character> NpcBehaviour::get_Player()
{
    // Uses the same saveData field as get_SaveData, besides the cached player.
    return RefreshedPlayer(saveData, player);
}

Ref<GameFlow> NpcBehaviour::get_SceneDirector()
{
    return Refreshed(sceneDirector);
}

void NpcBehaviour::Attach(Ref<NpcUnit> unit_)
{
    unit = unit_;
}

void NpcBehaviour::Detach(Ref<NpcUnit>)
{
    // After this get_Character has no unit to read from, which is why overrides do their own work
    // before calling the base.
    unit = nullptr;
}

void NpcBehaviour::OfferWeapon(Ref<Item> item)
{
    Ref<Weapon> offered = brenic::As<Weapon>(item);
    Ref<Weapon> current = get_Character()->GetCurrentWeapon();
    // The offer is only a trigger: with 10 in hand and 12 offered, Rearm runs and may settle on a
    // third weapon rated 15. An equal rating, or no current weapon, changes nothing.
    if (Exists(offered) && Exists(current) && current->GetExpectedDamage() < offered->GetExpectedDamage())
        Rearm();
}

void NpcBehaviour::Rearm()
{
    unit->EquipBestWeapon();
}

void NpcBehaviour::OfferArmour(Ref<Item> item)
{
    Ref<WearArmour> offered = brenic::As<WearArmour>(item);
    if (!Exists(offered))
        return;
    // Read from the unit because get_Character returns the wider Character type.
    Ref<NpcCharacter> character = unit->character;
    // Only absorbShare is compared, not wear: 0.3 replaces 0.2, while an equal share keeps the
    // piece already worn.
    if (!Exists(character->armour) || character->armour->absorbShare < offered->absorbShare)
        character->EquipArmour(offered);
}
} // namespace Marrowtide

using Marrowtide::NpcBehaviour;
PLIMO_DESCRIBE(NpcBehaviour, kMarrowtideImage, "", "NpcBehaviour")
{
    d.Field("unit", &NpcBehaviour::unit)
        .Field("pathService", &NpcBehaviour::pathService)
        .Field("saveData", &NpcBehaviour::saveData)
        .Field("player", &NpcBehaviour::player)
        .Field("sceneDirector", &NpcBehaviour::sceneDirector);
    d.Method("get_Character", &NpcBehaviour::get_Character);
    d.Method("get_PathService", &NpcBehaviour::get_PathService);
    d.Method("get_SaveData", &NpcBehaviour::get_SaveData);
    d.Method("get_Player", &NpcBehaviour::get_Player);
    d.Method("get_SceneDirector", &NpcBehaviour::get_SceneDirector);
    d.Method("Attach", &NpcBehaviour::Attach);
    d.Method("Detach", &NpcBehaviour::Detach);
    d.Method("OnTurn", &NpcBehaviour::OnTurn);
    d.Method("Tick", &NpcBehaviour::Tick);
    d.Method("OnPausedChanged", &NpcBehaviour::OnPausedChanged);
    d.Method("OnDormantChanged", &NpcBehaviour::OnDormantChanged);
    d.Method("OnDialogueOpened", &NpcBehaviour::OnDialogueOpened);
    d.Method("OfferWeapon", &NpcBehaviour::OfferWeapon);
    d.Method("Rearm", &NpcBehaviour::Rearm);
    d.Method("OfferArmour", &NpcBehaviour::OfferArmour);
    d.Method("OnSelected", &NpcBehaviour::OnSelected);
    d.Method("OnModeChanged", &NpcBehaviour::OnModeChanged);
    d.Method("OnBattleEnded", &NpcBehaviour::OnBattleEnded);
    d.Method("AcceptsGift", &NpcBehaviour::AcceptsGift);
    d.Method("OnUnitSignal", &NpcBehaviour::OnUnitSignal);
    d.Method("IsHostile", &NpcBehaviour::IsHostile);
    d.Method("GetDialogue", &NpcBehaviour::GetDialogue);
    d.Method("GetDemandedAmount", &NpcBehaviour::GetDemandedAmount);
    d.Method("GetExchangeInfo", &NpcBehaviour::GetExchangeInfo);
    d.Method("Exchange", &NpcBehaviour::Exchange);
    d.Method("SecondSlotQuery", &NpcBehaviour::SecondSlotQuery);
    d.Method("SecondSlotCommand", &NpcBehaviour::SecondSlotCommand);
    d.Method("OnAssigned", &NpcBehaviour::OnAssigned);
}
