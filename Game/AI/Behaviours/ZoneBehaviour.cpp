/*
 * Moves a zone worker between spots, where he waits or works depending on the kind of spot he
 * reached. Each finished wait adds to boredom; once that passes its limit GoToWork looks for a
 * work spot, and a finished stint sets it back to zero. One timer serves both waiting and working,
 * with the state telling which it is. Selection and dialogue put him into kWatching, from which
 * Tick restores the earlier state, including the pose if he was working.
 */
#include "Game/AI/Behaviours/ZoneBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/AI/ZoneMarkers.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
namespace
{
constexpr float kWorkerHealPerSecond = 2.0f;
// Waits add up a uniform draw each; past this the worker goes to work.
constexpr float kBoredomToWork = 0.75f;
} // namespace

void ZoneBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<NpcCharacter> self = unit->character;
    Steps::ShowIndicator(self, false);
    self->mover->SetAgentMode(true);
    self->UnequipWeapon();
    // Set before GoToWork, which leaves the state untouched when it finds no spot. A wounded
    // worker without one therefore begins with an ordinary choice.
    state = kChoose;
    // A wounded worker goes to rest at his work spot first.
    if (IsWounded())
        GoToWork();
    // An entry he already holds is kept, so attaching again does not take another from the
    // director.
    if (!Exists(storyEntry))
        if (Ref<GameFlow> director = get_SceneDirector(); Exists(director))
            storyEntry = brenic::As<StoryEntry>(Ref<System::Object>(director->TakeRandom()));
}

void ZoneBehaviour::Detach(Ref<NpcUnit> unit_)
{
    // Only kWorking has the pose on; the steps that interrupt work remove it themselves.
    if (state == kWorking)
        LeavePose();
    NpcBehaviour::Detach(unit_);
}

bool ZoneBehaviour::IsHostile()
{
    return unit->character->attitude < 0;
}

bool ZoneBehaviour::IsWounded()
{
    return get_Character()->GetHealthFraction() < 1.0f;
}

bool ZoneBehaviour::IsAt(Ref<GizmoMarker> spot)
{
    return VectorUtil::IsWithinRangeXZ(get_Character()->get_Position(), spot->get_Position(), spot->gizmoRadius);
}

void ZoneBehaviour::GoToWork()
{
    // With no spot the state does not change. A caller in kWaiting then stays there with an
    // expired timer, and the next Tick adds to boredom and tries again.
    Ref<GizmoMarker> spot = Exists(zone) ? zone->NearestSearchSpot(get_Character()->get_Position()) : nullptr;
    if (!Exists(spot))
        return;
    if (IsAt(spot))
        StartWork(spot);
    else
        WalkTo(spot);
}

void ZoneBehaviour::StartWaiting()
{
    get_Character()->mover->Stop();
    state = kWaiting;
    // Shares the timer with StartWork, so the state and the timer have to be set together.
    timer = Steps::Draw(waitTime);
}

void ZoneBehaviour::StartWork(Ref<GizmoMarker> spot)
{
    Ref<NpcCharacter> self = unit->character;
    self->mover->Stop();
    // He has to stop first and then face the marker, as he may have halted anywhere inside its
    // radius.
    self->TurnTowards(spot->get_Position());
    self->SetActivityPose(true);
    state = kWorking;
    timer = Steps::Draw(workTime);
}

void ZoneBehaviour::WalkTo(Ref<GizmoMarker> spot)
{
    // The walking step reads this on arrival, both for the distance and to tell by the marker's
    // type what to do there.
    targetSpot = spot;
    state = kWalking;
    get_Character()->mover->MoveTo(spot->get_Position());
}

// Changes the pose but not the state, so the caller decides what comes next.
void ZoneBehaviour::LeavePose()
{
    unit->character->SetActivityPose(false);
}

// Keeps the place where the player stood, which Tick compares with the player's later position.
// The player must exist.
void ZoneBehaviour::Watch(Ref<Character> player_)
{
    watchedPoint = player_->get_Position();
    Steps::SetState(state, previousState, kWatching, true);
}

void ZoneBehaviour::OnSelected(Ref<Character> player_)
{
    if (!Exists(player_))
        return;
    // The pose goes before Watch overwrites the state, since afterwards nothing would show that he
    // had been working.
    if (state == kWorking)
        LeavePose();
    Ref<Character> self = get_Character();
    self->mover->Stop();
    self->TurnTowards(player_->get_Position());
    Watch(player_);
}

void ZoneBehaviour::OnDialogueOpened(Ref<Character> player_)
{
    Ref<Character> self = get_Character();
    // Beyond his reach the dialogue is ignored: no turn, no cue and no change of state.
    if (!Steps::WithinReach(self, player_))
        return;
    if (state == kWorking)
        LeavePose();
    else if (state == kWalking)
        self->mover->Stop();
    self->TurnTowardsSlowly(player_->get_Position());
    Steps::PlayCue(self, Steps::kNoticedCue);
    Watch(player_);
}

Ref<PE::Object> ZoneBehaviour::GetDialogue(Ref<SaveData>)
{
    // The story dialogue has priority while its first flag is unset. After that, or without an
    // entry, he falls back to his own.
    if (Exists(storyEntry) && !storyEntry->FirstFlag())
        return storyEntry->dialogue;
    return dialogue;
}

void ZoneBehaviour::OnPausedChanged(bool paused)
{
    if (paused)
    {
        // The state survives the pause, so the last branch can tell that the pose must return. A
        // walker is only stopped, and Tick checks his destination later.
        if (state == kWorking)
            LeavePose();
        else if (state == kWalking)
            get_Character()->mover->Stop();
    }
    else if (state == kWorking)
        unit->character->SetActivityPose(true);
}

void ZoneBehaviour::OnDormantChanged(bool dormant)
{
    if (dormant && state == kWalking)
        get_Character()->mover->Stop();
}

void ZoneBehaviour::Tick(float elapsed)
{
    Ref<NpcCharacter> self = unit->character;
    switch (state)
    {
    case kChoose:
    {
        Ref<GizmoMarker> spot = Exists(zone) ? zone->ChooseSpotC(self->get_Position()) : nullptr;
        // Without a zone or a spot he stays in kChoose and tries again on the next Tick.
        if (!Exists(spot))
            break;
        spot->ResetCounter();
        if (IsAt(spot))
            StartWaiting();
        else
            WalkTo(spot);
        break;
    }
    case kWalking:
        if (!Exists(targetSpot))
            break;
        if (IsAt(targetSpot))
        {
            // The marker's type decides: an IdleSpot means waiting and a RestSpot means work.
            // Another type sends him back to choosing instead of leaving him in kWalking at a spot
            // he has already reached.
            if (brenic::IsInstanceOf(targetSpot.GetObject(), brenic::ClassOf<IdleSpot>()))
                StartWaiting();
            else if (brenic::IsInstanceOf(targetSpot.GetObject(), brenic::ClassOf<RestSpot>()))
                StartWork(targetSpot);
            else
                state = kChoose;
        }
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), targetSpot->get_Position(),
                                            targetSpot->gizmoRadius))
            self->mover->MoveTo(targetSpot->get_Position());
        break;
    case kWaiting:
        if (timer <= 0.0f)
        {
            // Draws of 0.4 and 0.3 add up to 0.7 and he picks another spot; a further 0.1 makes
            // 0.8, which is over 0.75, and he goes to work. Exactly 0.75 is not yet enough.
            boredom += PE::Random::get_value();
            if (boredom <= kBoredomToWork)
                state = kChoose;
            else
                GoToWork();
        }
        else
        {
            Steps::LookAround(self, lookTimer, lookInterval, lookAngle, elapsed);
            // Reduced after the test at the top, so a wait that runs out here is acted on in the
            // next Tick.
            timer -= elapsed;
        }
        break;
    case kWorking:
        // This is the only step that heals him, which is why Attach sends a wounded worker to
        // work. Half a second restores 1 point.
        if (IsWounded())
            self->Heal(kWorkerHealPerSecond * elapsed);
        // A work time drawn as 0 or less keeps him at work until something else moves him.
        if (timer <= 0.0f)
            break;
        timer -= elapsed;
        if (timer <= 0.0f)
        {
            // Cleared only when a stint runs its full time. Work broken off by a conversation
            // keeps the boredom collected so far.
            boredom = 0.0f;
            LeavePose();
            state = kChoose;
        }
        break;
    case kWatching:
    {
        Ref<Character> player_ = get_Player();
        if (Exists(player_) &&
            VectorUtil::IsWithinRangeXZ(player_->get_Position(), watchedPoint, Steps::kWatchRelease))
            break;
        // The timer was not touched while he watched, so a wait or stint resumes with the time it
        // had left. The pose was removed on the way in and has to be put back for work.
        Steps::RestoreState(state, previousState);
        if (state == kWorking && Exists(targetSpot))
        {
            self->TurnTowardsSlowly(targetSpot->get_Position());
            self->SetActivityPose(true);
        }
        break;
    }
    default:
        break;
    }
}
} // namespace Marrowtide

using Marrowtide::ZoneBehaviour;
// The names are the text by which fields and methods are registered, so renaming a member in C++
// alone leaves its registered name as it was.
PLIMO_DESCRIBE(ZoneBehaviour, kMarrowtideImage, "", "ZoneBehaviour")
{
    d.Field("state", &ZoneBehaviour::state, brenic::kFieldPublic)
        .Field("waitTime", &ZoneBehaviour::waitTime, brenic::kFieldPublic)
        .Field("workTime", &ZoneBehaviour::workTime, brenic::kFieldPublic)
        .Field("lookInterval", &ZoneBehaviour::lookInterval, brenic::kFieldPublic)
        .Field("lookAngle", &ZoneBehaviour::lookAngle, brenic::kFieldPublic)
        .Field("dialogue", &ZoneBehaviour::dialogue, brenic::kFieldPublic)
        .Field("targetSpot", &ZoneBehaviour::targetSpot)
        .Field("zone", &ZoneBehaviour::zone)
        .Field("timer", &ZoneBehaviour::timer)
        .Field("lookTimer", &ZoneBehaviour::lookTimer)
        .Field("watchedPoint", &ZoneBehaviour::watchedPoint)
        .Field("boredom", &ZoneBehaviour::boredom)
        .Field("previousState", &ZoneBehaviour::previousState)
        .Field("storyEntry", &ZoneBehaviour::storyEntry);
    d.Method("set_Zone", &ZoneBehaviour::set_Zone);
    d.Method("get_State", &ZoneBehaviour::get_State);
}
