/*
 * Runs a creature outside battle as a loop of three states: pick a spot in the zone, walk to it,
 * wait, pick again. Attach resets the loop. Each Tick first advances it and then looks for the
 * player, so a sighting counts in whichever state the creature is. With no zone the picking state
 * does nothing and is tried again on the next tick, while the watch goes on.
 */
#include "Game/AI/CreatureRoamBehaviour.h"

#include "Game/AI/StateUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/EncounterManager.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void CreatureRoamBehaviour::Ctor()
{
    waitTime = FloatRange::New(2.0f, 4.0f);
}

void CreatureRoamBehaviour::Attach(Ref<StateUnit> unit_)
{
    CreatureBehaviour::Attach(unit_);
    Ref<Creature> self = get_Character();
    Ref<StatusIndicator> indicator = self->GetComponentInChildren<StatusIndicator>();
    if (Exists(indicator))
        indicator->ShowAlert();
    self->mover->SetAgentMode(true);
    // A creature that comes back to this behaviour chooses a new spot and does not resume its
    // former walk or wait.
    state = kPickSpot;
}

void CreatureRoamBehaviour::Tick(float elapsed)
{
    Roam(elapsed);
    WatchForPlayer();
}

// The states run in this order within one tick, so that the end of a wait picks the next spot at once.
void CreatureRoamBehaviour::Roam(float elapsed)
{
    Ref<Creature> self = get_Character();
    if (state == kWaiting)
    {
        // The state changes on the tick that finds the timer used up: a wait of 2.0 with ticks of
        // 0.5 is counted down on four ticks and ends on the fifth.
        if (timer > 0.0f)
            timer -= elapsed;
        else
            state = kPickSpot;
    }
    if (state == kWalking)
    {
        const PE::Vector3 target = spot->get_Position();
        // Arrival is tested first. Otherwise the move is ordered again only when the mover's
        // destination lies outside the spot's radius, so an unchanged course is not reissued on
        // each tick.
        if (VectorUtil::IsWithinRangeXZ(self->get_Position(), target, spot->gizmoRadius))
        {
            self->mover->Stop();
            timer = waitTime->GetRandom();
            state = kWaiting;
        }
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), target, spot->gizmoRadius))
            self->mover->MoveTo(target);
    }
    if (state == kPickSpot && Exists(zone))
    {
        spot = zone->ChooseSpotC(self->get_Position());
        // When the zone offers no spot, the state stays kPickSpot and the next tick asks again.
        if (Exists(spot))
        {
            spot->ResetCounter();
            self->mover->MoveTo(spot->get_Position());
            state = kWalking;
        }
    }
}

void CreatureRoamBehaviour::WatchForPlayer()
{
    Ref<Character> player_ = get_Player();
    if (!Exists(player_) || !unit->CanSee(player_->GetAimPoint()))
        return;
    Ref<Creature> self = get_Character();
    // Comes before the manager is looked at, so the action plays on a sighting even when no battle
    // can start.
    if (Exists(self->driver))
        self->driver->PlayAction();
    // A fight under way is not started again, and one needs the player's unit to lead it.
    Ref<EncounterManager> manager = unit->get_Manager();
    if (Exists(manager) && Exists(manager->get_Leader()) && manager->get_Mode() != 2)
        manager->StartBattle(Ref<System::Object>(unit));
}
} // namespace Marrowtide

using Marrowtide::CreatureRoamBehaviour;
PLIMO_DESCRIBE(CreatureRoamBehaviour, kMarrowtideImage, "", "CreatureRoamBehaviour")
{
    d.Field("state", &CreatureRoamBehaviour::state, brenic::kFieldPublic)
        .Field("waitTime", &CreatureRoamBehaviour::waitTime, brenic::kFieldPublic)
        .Field("spot", &CreatureRoamBehaviour::spot)
        .Field("timer", &CreatureRoamBehaviour::timer)
        .Field("zone", &CreatureRoamBehaviour::zone);
    d.Method("get_Zone", &CreatureRoamBehaviour::get_Zone);
    d.Method("set_Zone", &CreatureRoamBehaviour::set_Zone);
    d.Method("get_State", &CreatureRoamBehaviour::get_State);
}
