/*
 * Runs a worker who picks a spot in his zone, walks to it, works until a timer ends and picks
 * again. Tick does the steps, while selection, dialogue and standing events push him into watching
 * or out of a chase. The alerted flag links hostility to pursuit: Attach and OnStandingChanged set
 * it, and the walking and working steps read it through PlayerNoticed. The activity pose belongs
 * to kWorking, so code that leaves that state takes the pose off first.
 */
#include "Game/AI/Behaviours/WorkstationBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
namespace
{
constexpr float kWorkstationHealPerSecond = 2.0f;

// The method is looked up by name and parameter count, so it must stay registered in the describe
// block below under this exact name.
Ref<SaveData::ChangeHandler> WorkstationStandingHandler(Ref<WorkstationBehaviour> self)
{
    return brenic::NewDelegate<SaveData::ChangeHandler>(
        Ref<System::Object>(self),
        brenic::FindMethod(brenic::ClassOf<WorkstationBehaviour>(), "OnStandingChanged", 2));
}
} // namespace

// A negative attitude is enough by itself. Otherwise the threshold is inclusive: with -5, a
// standing of -5 is hostile and -4 is not. Without save data he is peaceful.
bool WorkstationBehaviour::IsHostile()
{
    if (unit->character->attitude < 0)
        return true;
    Ref<SaveData> save = get_SaveData();
    return Exists(save) && reputationThreshold >= save->get_Standing();
}

void WorkstationBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<NpcCharacter> self = unit->character;
    Steps::ShowIndicator(self, false);
    self->mover->SetAgentMode(true);
    if (IsHostile())
    {
        Ref<Character> player_ = get_Player();
        // Evaluated at this moment only: if the player is absent or dead now, alerted stays false
        // until a standing change or another Attach sets it again.
        alerted = Exists(player_) && player_->IsAlive();
        Steps::ShowIndicator(self, true);
    }
    else
    {
        alerted = false;
        Steps::ShowIndicator(self, false);
    }
    Rearm();
    if (Ref<SaveData> save = get_SaveData(); Exists(save))
        save->add_StandingChanged(WorkstationStandingHandler(this));
    state = kChoose;
}

void WorkstationBehaviour::Detach(Ref<NpcUnit> unit_)
{
    if (Ref<SaveData> save = get_SaveData(); Exists(save))
        save->remove_StandingChanged(WorkstationStandingHandler(this));
    // Tested on the state because StartWork put the pose on with it. In kWatching the pose is
    // already off, since both ways into Watch remove it.
    if (state == kWorking)
        unit->character->SetActivityPose(false);
    NpcBehaviour::Detach(unit_);
}

void WorkstationBehaviour::OnStandingChanged(Ref<SaveData>, int32_t)
{
    Ref<NpcCharacter> self = unit->character;
    // Becoming hostile leaves the state alone. The chase starts later, when a walking or working
    // Tick finds the player within noticeRange.
    if (IsHostile())
    {
        Ref<Character> player_ = get_Player();
        alerted = Exists(player_) && player_->IsAlive();
        Steps::ShowIndicator(self, true);
        return;
    }
    // The chase is called off; he picks his next spot as usual.
    if (state == kChasing)
        state = kChoose;
    alerted = false;
    Steps::ShowIndicator(self, false);
}

bool WorkstationBehaviour::IsAt(Ref<GizmoMarker> target)
{
    // Each marker brings its own arrival radius, and height is left out of the distance.
    return VectorUtil::IsWithinRangeXZ(get_Character()->get_Position(), target->get_Position(), target->gizmoRadius);
}

bool WorkstationBehaviour::PlayerNoticed()
{
    Ref<Character> player_ = get_Player();
    // The order matters: the existence test guards the position read after it.
    return alerted && Exists(player_) &&
           VectorUtil::IsWithinRangeXZ(player_->get_Position(), get_Character()->get_Position(), noticeRange);
}

void WorkstationBehaviour::StartWork(Ref<GizmoMarker> target)
{
    Ref<NpcCharacter> self = unit->character;
    // The work time is drawn anew for each stint. Tick counts it down only while the state is
    // kWorking, so interruptions do not use it up.
    workTimer = Steps::Draw(workTime);
    self->mover->Stop();
    self->TurnTowards(target->get_Position());
    self->SetActivityPose(true);
    state = kWorking;
}

void WorkstationBehaviour::Tick(float elapsed)
{
    Ref<NpcCharacter> self = unit->character;
    switch (state)
    {
    case kChoose:
        // With no zone or no spot he stays in kChoose and asks again on the next Tick.
        spot = Exists(zone) ? zone->ChooseSearchSpot(self->get_Position()) : nullptr;
        if (!Exists(spot))
            break;
        // Reset when the spot is chosen, not on arrival, so the walk there does not count as
        // waiting time for it.
        spot->ResetCounter();
        if (IsAt(spot))
            StartWork(spot);
        else
        {
            state = kWalking;
            self->mover->MoveTo(spot->get_Position());
        }
        break;
    case kWalking:
        // Checked before arrival, so a noticed player wins over starting work in the same Tick.
        // Only the state changes here; kChasing issues the first move on the next Tick.
        if (PlayerNoticed())
        {
            state = kChasing;
            break;
        }
        // The spot can disappear during the walk, and he then picks another. While it exists,
        // MoveTo is repeated only if the mover's destination lies outside the spot's radius, not
        // on every Tick.
        if (!Exists(spot))
            state = kChoose;
        else if (IsAt(spot))
            StartWork(spot);
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), spot->get_Position(), spot->gizmoRadius))
            self->mover->MoveTo(spot->get_Position());
        break;
    case kWorking:
        if (PlayerNoticed())
        {
            // kChasing never touches the pose, so it has to come off before the switch.
            self->SetActivityPose(false);
            state = kChasing;
            break;
        }
        // Kept as the game has it: a living character's health fraction is never below 0.
        if (self->GetHealthFraction() < 0.0f)
            self->Heal(kWorkstationHealPerSecond * elapsed);
        // A work time of 0 or less keeps him at work until something else moves him.
        if (workTimer <= 0.0f)
            break;
        // Reduced first and tested after, so the stint ends in the same Tick: 0.3 left with 0.5
        // elapsed gives -0.2, and he chooses again.
        workTimer -= elapsed;
        if (workTimer <= 0.0f)
        {
            self->SetActivityPose(false);
            state = kChoose;
        }
        break;
    case kWatching:
    {
        // The distance is measured from where the player stood when Watch ran, not from the
        // worker, so he is released once the player walks away from that point or no longer
        // exists.
        Ref<Character> player_ = get_Player();
        if (Exists(player_) &&
            VectorUtil::IsWithinRangeXZ(player_->get_Position(), watchedPoint, Steps::kWatchRelease))
            break;
        // If the remembered state is kWatching as well, going back to it would hold him here, so
        // he starts over with a choice.
        if (previousState == state)
        {
            state = kChoose;
            break;
        }
        // A restored walk needs nothing more, as the walking step renews the move if necessary.
        // Restored work needs its pose and facing back. The timer is not redrawn, so 4 seconds
        // left before the interruption are still 4 afterwards.
        state = previousState;
        if (state != kWorking)
            break;
        if (!Exists(spot))
        {
            state = kChoose;
            break;
        }
        self->TurnTowardsSlowly(spot->get_Position());
        self->SetActivityPose(true);
        break;
    }
    case kChasing:
    {
        // Without a player he remains in kChasing and waits. The destination is renewed only when
        // the player is farther than attackRange from it: at a range of 2, a player who moved 1
        // from the last destination causes no new MoveTo.
        Ref<Character> player_ = get_Player();
        if (!Exists(player_))
            break;
        if (VectorUtil::IsWithinRangeXZ(player_->get_Position(), self->get_Position(), attackRange))
            Steps::StartFight(player_, self);
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), player_->get_Position(), attackRange))
            self->mover->MoveTo(player_->get_Position());
        break;
    }
    default:
        break;
    }
}

// Stores the position rather than the character, so later movement of the player can be measured
// against it. The caller must pass an existing player, because it is read at once.
void WorkstationBehaviour::Watch(Ref<Character> player_)
{
    watchedPoint = player_->get_Position();
    Steps::SetState(state, previousState, kWatching, true);
}

void WorkstationBehaviour::OnSelected(Ref<Character> player_)
{
    if (!Exists(player_))
        return;
    Ref<NpcCharacter> self = unit->character;
    // Must come before Watch, which replaces the state and with it the sign that a pose is on.
    if (state == kWorking)
        self->SetActivityPose(false);
    self->mover->Stop();
    self->TurnTowards(player_->get_Position());
    Watch(player_);
}

void WorkstationBehaviour::OnDialogueOpened(Ref<Character> player_)
{
    Ref<NpcCharacter> self = unit->character;
    // A dialogue opened out of his reach does not concern him, so his current activity goes on
    // undisturbed.
    if (!Steps::WithinReach(self, player_))
        return;
    if (state == kWorking)
        self->SetActivityPose(false);
    else if (state == kWalking)
        self->mover->Stop();
    self->TurnTowardsSlowly(player_->get_Position());
    Watch(player_);
}

void WorkstationBehaviour::OnPausedChanged(bool paused)
{
    Ref<NpcCharacter> self = unit->character;
    if (paused)
    {
        // The state is kept through the pause, which lets the other branch put the pose back for a
        // worker. A walker gets no call on resuming; the walking step in Tick checks his
        // destination.
        if (state == kWorking)
            self->SetActivityPose(false);
        else if (state == kWalking)
            self->mover->Stop();
    }
    else if (state == kWorking)
        self->SetActivityPose(true);
}

void WorkstationBehaviour::OnDormantChanged(bool dormant)
{
    if (dormant && state == kWalking)
        get_Character()->mover->Stop();
}

void WorkstationBehaviour::Greet()
{
    Ref<NpcCharacter> self = unit->character;
    Ref<SaveData> save = get_SaveData();
    if (!Exists(save))
        return;
    // Uses the position held in the save data, not that of the player object, and compares it with
    // the character's own reachRadius. Without save data nothing happens.
    if (VectorUtil::IsWithinRangeXZ(save->get_CharacterPosition(), self->get_Position(), self->reachRadius))
        Steps::StartConversation(get_Player(), self);
}
} // namespace Marrowtide

using Marrowtide::WorkstationBehaviour;
// The fields flagged kFieldPublic are the public ones of the class, and the rest are its private
// running state.
PLIMO_DESCRIBE(WorkstationBehaviour, kMarrowtideImage, "", "WorkstationBehaviour")
{
    d.Field("dialogue", &WorkstationBehaviour::dialogue, brenic::kFieldPublic)
        .Field("state", &WorkstationBehaviour::state, brenic::kFieldPublic)
        .Field("reputationThreshold", &WorkstationBehaviour::reputationThreshold, brenic::kFieldPublic)
        .Field("workTime", &WorkstationBehaviour::workTime, brenic::kFieldPublic)
        .Field("attackRange", &WorkstationBehaviour::attackRange, brenic::kFieldPublic)
        .Field("noticeRange", &WorkstationBehaviour::noticeRange, brenic::kFieldPublic)
        .Field("alerted", &WorkstationBehaviour::alerted)
        .Field("workTimer", &WorkstationBehaviour::workTimer)
        .Field("watchedPoint", &WorkstationBehaviour::watchedPoint)
        .Field("previousState", &WorkstationBehaviour::previousState)
        .Field("spot", &WorkstationBehaviour::spot)
        .Field("zone", &WorkstationBehaviour::zone);
    d.Method("OnStandingChanged", &WorkstationBehaviour::OnStandingChanged);
    d.Method("Greet", &WorkstationBehaviour::Greet);
    d.Method("StartChase", &WorkstationBehaviour::StartChase);
    d.Method("set_Zone", &WorkstationBehaviour::set_Zone);
    d.Method("get_State", &WorkstationBehaviour::get_State);
}
