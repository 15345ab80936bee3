#pragma once

#include "Game/AI/PathPlanner.h"
#include "Game/Characters/Character.h"
#include "Game/Characters/Creature.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"

#include <cstdint>

// The base of a creature's behaviours, the states of its unit: the unit while it is current, the scene
// services found on demand, and the hooks the unit relays, empty or false here.

namespace Marrowtide
{
class StateUnit;

class CreatureBehaviour : public GameBehaviour
{
    PLIMO_CLASS(CreatureBehaviour, GameBehaviour)
public:
    brenic::Ref<Creature> get_Character();
    brenic::Ref<PathPlanner> get_PathService();
    brenic::Ref<SaveData> get_SaveData();
    // The save data's player character; null while the scene has no save data.
    brenic::Ref<Character> get_Player();
    brenic::Ref<GameFlow> get_SceneDirector();

    virtual void Attach(brenic::Ref<StateUnit> unit_);
    virtual void Detach(brenic::Ref<StateUnit> unit_);
    virtual void OnTurn(brenic::Ref<StateUnit>) {}
    virtual void Tick(float) {}
    virtual void OnPausedChanged(bool) {}
    virtual void OnDormantChanged(bool) {}
    virtual void OnModeChanged(int32_t) {}
    virtual void OnBattleEnded() {}
    virtual bool IsHostile() { return false; }
    virtual bool ShouldEngage() { return false; }
    // Data a spawner hands the unit, such as a route.
    virtual void OnAssigned(brenic::Ref<System::Object>) {}

protected:
    brenic::Ref<StateUnit> unit;
    brenic::Ref<PathPlanner> pathService;
    brenic::Ref<SaveData> saveData;
    brenic::Ref<Character> player;
    brenic::Ref<GameFlow> sceneDirector;

    friend struct brenic::Describe<CreatureBehaviour>;
};
} // namespace Marrowtide
