/*
 * Decides a guard's hostility from his attitude, the player's standing and whether the player is
 * inside a patrol zone. Without a zone the decision falls back to CombatBehaviour.
 */
#include "Game/AI/Behaviours/ZoneGuardBehaviour.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/World/PatrolZone.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
bool ZoneGuardBehaviour::PlayerInsideArea()
{
    Ref<Character> player_ = get_Player();
    if (!Exists(player_) || !Exists(patrolZone))
        return false;
    // Only x and z are passed on, so height plays no part.
    const PlimoEngine::Vector3 at = player_->get_Position();
    return patrolZone->Contains(at.x, at.z);
}

bool ZoneGuardBehaviour::IsHostile()
{
    if (!Exists(patrolZone))
        return CombatBehaviour::IsHostile();
    if (alwaysHostile || Self()->attitude < 0)
        return true;
    Ref<SaveData> save = get_SaveData();
    // The requirement itself is enough: at 5, a standing of 4 is hostile and 5 is not.
    return PlayerInsideArea() && Exists(save) && save->get_Standing() < patrolZone->GetRequiredReputation();
}

bool ZoneGuardBehaviour::ExplorationCheck()
{
    // Taken before the attitude changes, so the call that turns him hostile still returns false;
    // the next one returns true.
    const bool hostile = IsHostile();
    if (!hostile && Exists(patrolZone) && IsPlayerWithinEngageRange() && PlayerInsideArea())
    {
        Ref<NpcCharacter> self = Self();
        self->attitude = -1;
        self->TurnTowards(get_Player()->get_Position());
        self->ShowStatusIcon(0);
        Alert(true);
    }
    return hostile;
}
} // namespace Marrowtide

using Marrowtide::ZoneGuardBehaviour;
PLIMO_DESCRIBE(ZoneGuardBehaviour, kMarrowtideImage, "", "ZoneGuardBehaviour")
{
    d.Field("patrolZone", &ZoneGuardBehaviour::patrolZone, brenic::kFieldPublic);
    d.Method("ExplorationCheck", &ZoneGuardBehaviour::ExplorationCheck);
}
