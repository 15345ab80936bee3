/*
 * Supplies what the player's modes share: the controller stored on entry and, reached through it
 * or searched for in the scene, the save record, the markers and the encounter manager. A mode
 * that overrides Enter has to call this one, or the lookups through the controller have nothing to
 * start from.
 */
#include "Game/Player/GameMode.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/InventoryPanel.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/World/EncounterManager.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<EncounterManager> GameMode::get_Manager()
{
    // Looked up on first use and again once the cached manager is gone.
    if (!PE::Object::op_Implicit(manager))
        manager = EncounterManager::get_Instance();
    return manager;
}

Ref<SaveData> GameMode::get_SaveData()
{
    // The controller is not checked, so this may be called only after Enter or set_Controller.
    return controller->saveData;
}

Ref<MarkerPool> GameMode::Markers()
{
    if (Exists(controller) && Exists(controller->get_Markers()))
        return controller->get_Markers();
    return PE::Object::FindObjectOfType<MarkerPool>();
}

void GameMode::set_Controller(Ref<PlayerUnit> value)
{
    controller = value;
}

void GameMode::Enter(Ref<PlayerUnit> unit)
{
    controller = unit;
}

void GameMode::DescribeItem(Ref<InventoryPanel> panel, Ref<Item>)
{
    panel->ShowItemUse(true, 0);
}
} // namespace Marrowtide

using Marrowtide::GameMode;
PLIMO_DESCRIBE(GameMode, kMarrowtideImage, "", "GameMode")
{
    d.Field("controller", &GameMode::controller).Field("manager", &GameMode::manager);
}
