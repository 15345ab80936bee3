#pragma once

#include "Game/AI/CombatBehaviour.h"

// A guard whose hostility comes from a restricted area: he fights a player inside it while their
// standing is below what it requires, and turns hostile at a player he finds there out of a fight.

namespace Marrowtide
{
class PatrolZone;

class ZoneGuardBehaviour : public CombatBehaviour
{
    PLIMO_CLASS(ZoneGuardBehaviour, CombatBehaviour)
public:
    bool IsHostile() override;
    bool ShouldEngage() override { return EngageWithZone(); }
    void OnDisengaged() override { LeaveZoneMembers(); }
    // Answers the hostility it started with; a peaceful guard with the player inside the area within his
    // range turns hostile, turns to them and shows his alarm.
    bool ExplorationCheck();

    brenic::Ref<PatrolZone> patrolZone;

private:
    bool PlayerInsideArea();
};
} // namespace Marrowtide
