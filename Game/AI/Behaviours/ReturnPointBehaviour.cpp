/*
 * Drives an actor with three pieces of state: the point he heads for, the watching flag and the
 * spot where the player stood when he tapped. Tick compares the mover's final destination with the
 * point and issues the move itself when they differ, so Attach need not start the walk. OnSelected
 * raises the flag and Tick lowers it; while it is up, neither Tick nor a change of pause moves
 * him.
 */
#include "Game/AI/Behaviours/ReturnPointBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
void ReturnPointBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    get_Character()->mover->SetAgentMode(true);
}

void ReturnPointBehaviour::Tick(float)
{
    Ref<Character> self = get_Character();
    if (watching)
    {
        Ref<Character> player_ = get_Player();
        // The range is measured from the spot where the player stood at the tap, not from the
        // actor. A player who no longer exists ends the watch too.
        if (!Exists(player_) || VectorUtil::IsOutOfRangeXZ(player_->get_Position(), watchedPoint, Steps::kWatchRelease))
            watching = false;
        // Returns even when the watch has just ended, so arrival and destination are next checked
        // on the following tick.
        return;
    }
    if (VectorUtil::IsWithinRangeXZ(self->get_Position(), point, Steps::kPointArrival))
        self->OnDied();
    else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), point, Steps::kPointArrival))
        self->mover->MoveTo(point);
}

void ReturnPointBehaviour::OnPausedChanged(bool paused)
{
    // OnSelected has already stopped him, and a resume here would send him off while he still
    // faces the player.
    if (watching)
        return;
    if (paused)
        get_Character()->mover->Stop();
    else
        get_Character()->mover->MoveTo(point);
}

void ReturnPointBehaviour::OnDormantChanged(bool dormant)
{
    // Made dormant, he is far from the player: he may leave at once.
    if (dormant)
        get_Character()->OnDied();
}

void ReturnPointBehaviour::OnSelected(Ref<Character> player_)
{
    if (!Exists(player_))
        return;
    Ref<Character> self = get_Character();
    watching = true;
    self->mover->Stop();
    watchedPoint = player_->get_Position();
    self->TurnTowardsSlowly(watchedPoint);
}
} // namespace Marrowtide

using Marrowtide::ReturnPointBehaviour;
PLIMO_DESCRIBE(ReturnPointBehaviour, kMarrowtideImage, "", "ReturnPointBehaviour")
{
    d.Field("point", &ReturnPointBehaviour::point, brenic::kFieldPublic)
        .Field("dialogue", &ReturnPointBehaviour::dialogue, brenic::kFieldPublic)
        .Field("watching", &ReturnPointBehaviour::watching)
        .Field("watchedPoint", &ReturnPointBehaviour::watchedPoint);
}
