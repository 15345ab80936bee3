/*
 * Stateless helpers for the standing behaviours: the caller owns the state and the timers and
 * passes them in. Fights and conversations both go through PlayerLeader to find the unit that
 * carries them out, and without one nothing happens. Missing indicators, animators and sounds are
 * passed over quietly, so callers needn't check for them.
 */
#include "Game/AI/Behaviours/BehaviourSteps.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Random.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide::BehaviourSteps
{
float Draw(brenic::Ref<FloatRange> range)
{
    return range ? range->GetRandom() : 0.0f;
}

void GlanceAside(brenic::Ref<Character> self, brenic::Ref<FloatRange> lookAngle)
{
    // Picks the side by a coin toss: a value of 0.2 gives -1, so a drawn angle of 30 becomes -30
    // degrees about the vertical axis.
    const float side = PE::Mathf::Sign(PE::Random::get_value() - 0.5f);
    const float angle = side * Draw(lookAngle);
    const PE::Vector3 aside = PE::Quaternion::op_Multiply(PE::Quaternion::Euler(0.0f, angle, 0.0f), self->get_Forward());
    self->TurnTowardsSlowly(PE::Vector3::op_Addition(self->get_Position(), aside));
}

// The call that uses up the timer doesn't glance yet. With 0.1 left and 0.2 elapsed it goes to
// -0.1 and returns; the next call draws a new interval and turns the head.
void LookAround(brenic::Ref<Character> self, float& lookTimer, brenic::Ref<FloatRange> lookInterval, brenic::Ref<FloatRange> lookAngle, float elapsed)
{
    if (lookTimer > 0.0f)
    {
        lookTimer -= elapsed;
        return;
    }
    lookTimer = Draw(lookInterval);
    GlanceAside(self, lookAngle);
}

void ShowIndicator(brenic::Ref<Character> self, bool alert)
{
    Ref<StatusIndicator> indicator = self->GetComponentInChildren<StatusIndicator>();
    if (!Exists(indicator))
        return;
    if (alert)
        indicator->ShowAlert();
    else
        indicator->ShowNormal();
}

void PlayCue(brenic::Ref<Character> self, int32_t cue)
{
    if (Exists(self->animator) && Exists(self->animator->sounds))
        self->animator->sounds->Play(cue);
}

// The null test comes first, as the aim point is read from the player.
bool SeesPlayer(brenic::Ref<NpcUnit> unit, brenic::Ref<Character> player)
{
    return Exists(player) && unit->CanSee(player->GetAimPoint());
}

brenic::Ref<PlayerUnit> PlayerLeader(brenic::Ref<Character> player)
{
    if (!Exists(player))
        return nullptr;
    // The player's character of a scene does not name its unit as its controller: the encounter's
    // leader stands in.
    Ref<PlayerUnit> leader = brenic::As<PlayerUnit>(player->get_Controller());
    if (!Exists(leader))
        if (Ref<EncounterManager> manager = EncounterManager::get_Instance(); Exists(manager))
            leader = brenic::As<PlayerUnit>(Ref<System::Object>(manager->get_Leader()));
    return leader;
}

void StartFight(brenic::Ref<Character> player, brenic::Ref<NpcCharacter> self)
{
    if (Ref<PlayerUnit> leader = PlayerLeader(player); Exists(leader))
        leader->StartBattleWith(self);
}

void StartConversation(brenic::Ref<Character> player, brenic::Ref<NpcCharacter> self)
{
    if (Ref<PlayerUnit> leader = PlayerLeader(player); Exists(leader))
        leader->Talk(self);
}

// The radius is that of self, not of the player, so swapping the arguments can change the answer.
bool WithinReach(brenic::Ref<Character> self, brenic::Ref<Character> player)
{
    return Exists(player) && VectorUtil::IsWithinRangeXZ(player->get_Position(), self->get_Position(), self->reachRadius);
}
} // namespace Marrowtide::BehaviourSteps
