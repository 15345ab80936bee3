/*
 * Ties a creature's behaviour to its unit and gives derived behaviours their access to the
 * character and the scene services. Attach stores the unit and Detach clears it, and the character
 * is read through it in between. The service getters pass their cached fields through shared
 * refresh helpers, so derived code should call the getters instead of reading the fields.
 */
#include "Game/AI/CreatureBehaviour.h"

#include "Game/AI/PathPlanner.h"
#include "Game/AI/ServiceCache.h"
#include "Game/AI/StateUnit.h"
#include "Game/Characters/Character.h"
#include "Game/Characters/Creature.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
// Reads through the unit without a null test, so it may be called only between Attach and Detach.
Ref<Creature> CreatureBehaviour::get_Character()
{
    return unit->character;
}

Ref<PathPlanner> CreatureBehaviour::get_PathService()
{
    return Refreshed(pathService);
}

Ref<SaveData> CreatureBehaviour::get_SaveData()
{
    return Refreshed(saveData);
}

// Passes both cached fields, since the player is found through the save data.
Ref<Character> CreatureBehaviour::get_Player()
{
    return RefreshedPlayer(saveData, player);
}

Ref<GameFlow> CreatureBehaviour::get_SceneDirector()
{
    return Refreshed(sceneDirector);
}

void CreatureBehaviour::Attach(Ref<StateUnit> unit_)
{
    unit = unit_;
}

// Clears the unit whatever argument comes in. An override that still needs the character must do
// its work before calling this.
void CreatureBehaviour::Detach(Ref<StateUnit>)
{
    unit = nullptr;
}
} // namespace Marrowtide

using Marrowtide::CreatureBehaviour;
// The hooks with empty or constant bodies in the header are entered here too, so derived classes
// need not list their overrides again.
PLIMO_DESCRIBE(CreatureBehaviour, kMarrowtideImage, "", "CreatureBehaviour")
{
    d.Field("unit", &CreatureBehaviour::unit)
        .Field("pathService", &CreatureBehaviour::pathService)
        .Field("saveData", &CreatureBehaviour::saveData)
        .Field("player", &CreatureBehaviour::player)
        .Field("sceneDirector", &CreatureBehaviour::sceneDirector);
    d.Method("get_Character", &CreatureBehaviour::get_Character);
    d.Method("get_PathService", &CreatureBehaviour::get_PathService);
    d.Method("get_SaveData", &CreatureBehaviour::get_SaveData);
    d.Method("get_Player", &CreatureBehaviour::get_Player);
    d.Method("get_SceneDirector", &CreatureBehaviour::get_SceneDirector);
    d.Method("Attach", &CreatureBehaviour::Attach);
    d.Method("Detach", &CreatureBehaviour::Detach);
    d.Method("OnTurn", &CreatureBehaviour::OnTurn);
    d.Method("Tick", &CreatureBehaviour::Tick);
    d.Method("OnPausedChanged", &CreatureBehaviour::OnPausedChanged);
    d.Method("OnDormantChanged", &CreatureBehaviour::OnDormantChanged);
    d.Method("OnModeChanged", &CreatureBehaviour::OnModeChanged);
    d.Method("OnBattleEnded", &CreatureBehaviour::OnBattleEnded);
    d.Method("IsHostile", &CreatureBehaviour::IsHostile);
    d.Method("ShouldEngage", &CreatureBehaviour::ShouldEngage);
    d.Method("OnAssigned", &CreatureBehaviour::OnAssigned);
}
