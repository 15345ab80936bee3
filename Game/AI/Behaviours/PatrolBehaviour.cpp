/*
 * Leads an NPC from point to point of a route with a drawn pause at each, and starts a fight when
 * he sees the player while hostile or finds the player near an alarm mark in view. Tick alternates
 * between kWalking and kWaiting; a wounded NPC passes through kRecovering first, and a selection
 * or dialogue puts kWatching in between until the player moves off. Attach and Detach have to come
 * in pairs, because they add and remove the handler that keeps the indicator in step with the
 * standing. The alarm marks belong to the zone and are used up by looking at them.
 */
#include "Game/AI/Behaviours/PatrolBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
namespace
{
// Scaled by the tick length: a tick of 0.5 seconds passes 1.0 to Heal.
constexpr float kHealPerSecond = 2.0f;

// Each call builds a new delegate, so the removal in Detach has to match the one added in Attach
// by target and method, not by object identity.
Ref<SaveData::ChangeHandler> PatrolStandingHandler(Ref<PatrolBehaviour> self)
{
    return brenic::NewDelegate<SaveData::ChangeHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<PatrolBehaviour>(), "OnStandingChanged", 2));
}
} // namespace

void PatrolBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<Character> self = get_Character();
    self->mover->SetAgentMode(true);
    Rearm();
    Steps::ShowIndicator(self, IsHostile());
    if (Ref<SaveData> save = get_SaveData(); Exists(save))
        save->add_StandingChanged(PatrolStandingHandler(this));
    // Recovery is chosen only here; a wound taken later does not interrupt the patrol.
    state = self->GetHealthFraction() < 1.0f ? kRecovering : kStart;
}

void PatrolBehaviour::Detach(Ref<NpcUnit> unit_)
{
    if (Ref<SaveData> save = get_SaveData(); Exists(save))
        save->remove_StandingChanged(PatrolStandingHandler(this));
    NpcBehaviour::Detach(unit_);
}

bool PatrolBehaviour::IsHostile()
{
    // A negative attitude is enough by itself. Otherwise the standing must exceed the threshold:
    // with a threshold of 10, a standing of 10 is still peaceful and 11 is hostile. Without save
    // data only the attitude counts.
    if (unit->character->attitude < 0)
        return true;
    Ref<SaveData> save = get_SaveData();
    return Exists(save) && save->get_Standing() > reputationThreshold;
}

void PatrolBehaviour::OnStandingChanged(Ref<SaveData>, int32_t)
{
    // The arguments are ignored and hostility is worked out again, since it depends on the
    // attitude as well as the standing.
    Steps::ShowIndicator(get_Character(), IsHostile());
}

void PatrolBehaviour::StopWhileWalking(bool flag)
{
    if (flag && state == kWalking)
        get_Character()->mover->Stop();
}

void PatrolBehaviour::WalkToNextPoint()
{
    // Without a route his own position becomes the destination, so he arrives where he stands and
    // merely goes on waiting and looking around.
    destination = Exists(route) ? route->NextPoint() : get_Character()->get_Position();
    get_Character()->mover->MoveTo(destination);
    state = kWalking;
}

void PatrolBehaviour::Watch(PE::Vector3 playerAt)
{
    watchedPoint = playerAt;
    Steps::SetState(state, previousState, kWatching, true);
}

void PatrolBehaviour::OnSelected(Ref<Character> player_)
{
    if (!Exists(player_))
        return;
    Ref<Character> self = get_Character();
    self->mover->Stop();
    self->TurnTowards(player_->get_Position());
    Watch(player_->get_Position());
}

void PatrolBehaviour::OnDialogueOpened(Ref<Character> player_)
{
    Ref<Character> self = get_Character();
    if (!Steps::WithinReach(self, player_))
        return;
    if (state == kWalking)
        self->mover->Stop();
    self->TurnTowardsSlowly(player_->get_Position());
    Steps::PlayCue(self, Steps::kNoticedCue);
    Watch(player_->get_Position());
}

void PatrolBehaviour::Tick(float elapsed)
{
    Ref<Character> self = get_Character();
    Ref<Character> player_ = get_Player();
    switch (state)
    {
    case kStart:
        WalkToNextPoint();
        break;
    case kWalking:
        // While he is short of the point, the move is ordered again only if the mover is bound for
        // somewhere else, which also covers a mover whose destination changed during a stop.
        if (VectorUtil::IsWithinRangeXZ(self->get_Position(), destination, Steps::kPointArrival))
        {
            self->mover->Stop();
            waitTimer = Steps::Draw(waitTime);
            state = kWaiting;
        }
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), destination, Steps::kPointArrival))
            self->mover->MoveTo(destination);
        break;
    case kWaiting:
        if (waitTimer <= 0.0f)
            WalkToNextPoint();
        else
        {
            waitTimer -= elapsed;
            // The pause and the look timer run side by side. The look timer is shared with
            // kRecovering and keeps its value between the two.
            Steps::LookAround(self, lookTimer, lookInterval, lookAngle, elapsed);
        }
        break;
    case kWatching:
        if (!Exists(player_) || VectorUtil::IsOutOfRangeXZ(player_->get_Position(), watchedPoint, Steps::kWatchRelease))
            Steps::SetState(state, previousState, previousState, false);
        break;
    case kRecovering:
        self->Heal(kHealPerSecond * elapsed);
        if (self->GetHealthFraction() == 1.0f)
            state = kStart;
        else
            Steps::LookAround(self, lookTimer, lookInterval, lookAngle, elapsed);
        break;
    default:
        break;
    }
    // The order matters: when hostility and sight already raise the alarm, SeesAlarmNearPlayer is
    // not called and the zone's marks stay in the list.
    const bool alarm = (IsHostile() && Steps::SeesPlayer(unit, player_)) || SeesAlarmNearPlayer(player_);
    if (alarm)
    {
        Steps::PlayCue(self, Steps::kAlarmCue);
        Steps::StartFight(player_, unit->character);
    }
}

bool PatrolBehaviour::SeesAlarmNearPlayer(Ref<Character> player_)
{
    if (!Exists(zone) || !zone->alarms)
        return false;
    Ref<ActivityZone::AlarmList> marks = zone->alarms;
    // The index advances only past marks he cannot see, because a removal moves the next mark into
    // the same place. With marks A, B and C, of which B and C are visible, index 1 removes B and
    // then meets C at index 1 again.
    for (int32_t i = 0; i < marks->get_Count();)
    {
        const AlarmMark mark = marks->get_Item(i);
        if (!unit->CanSee(mark.position))
        {
            ++i;
            continue;
        }
        // A seen mark is removed before the player is looked for, so it is spent even when he is
        // nowhere near, and later readers of the list no longer find it. A hit returns at once and
        // leaves the marks behind it for later ticks.
        marks->RemoveAt(i);
        if (Exists(player_) && VectorUtil::IsWithinRangeXZ(player_->get_Position(), mark.position, mark.radius))
            return true;
    }
    return false;
}

void PatrolBehaviour::OnDrawGizmos()
{
    PE::Gizmos::set_color(PE::Color::get_yellow());
    PE::Gizmos::DrawLine(get_Position(), destination);
}
} // namespace Marrowtide

using Marrowtide::PatrolBehaviour;
PLIMO_DESCRIBE(PatrolBehaviour, kMarrowtideImage, "", "PatrolBehaviour")
{
    d.Field("route", &PatrolBehaviour::route, brenic::kFieldPublic)
        .Field("state", &PatrolBehaviour::state, brenic::kFieldPublic)
        .Field("waitTime", &PatrolBehaviour::waitTime, brenic::kFieldPublic)
        .Field("lookAngle", &PatrolBehaviour::lookAngle, brenic::kFieldPublic)
        .Field("lookInterval", &PatrolBehaviour::lookInterval, brenic::kFieldPublic)
        .Field("dialogue", &PatrolBehaviour::dialogue, brenic::kFieldPublic)
        .Field("reputationThreshold", &PatrolBehaviour::reputationThreshold, brenic::kFieldPublic)
        .Field("waitTimer", &PatrolBehaviour::waitTimer)
        .Field("lookTimer", &PatrolBehaviour::lookTimer)
        .Field("watchedPoint", &PatrolBehaviour::watchedPoint)
        .Field("destination", &PatrolBehaviour::destination)
        .Field("previousState", &PatrolBehaviour::previousState)
        .Field("zone", &PatrolBehaviour::zone);
    d.Method("set_Zone", &PatrolBehaviour::set_Zone);
    d.Method("get_State", &PatrolBehaviour::get_State);
    // PatrolStandingHandler looks this method up by name and by its two parameters, so the name
    // here and the string there have to change together.
    d.Method("OnStandingChanged", &PatrolBehaviour::OnStandingChanged);
    d.Method("OnDrawGizmos", &PatrolBehaviour::OnDrawGizmos);
}
