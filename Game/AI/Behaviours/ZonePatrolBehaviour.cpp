/*
 * Walks a guard between the spots of a patrol zone and enforces who may be there. Tick first does
 * the step of the current state and then calls Enforce, which checks alarm marks and standing and
 * ends in nothing, a warning or a fight. Permission is shared through the save data as a flag
 * under the area's name: RollPermission sets it, an alarm clears it, and Enforce, IsAreaAllowed
 * and GetDialogue read it. Start has to run before the waiting step, which needs viewCos.
 */
#include "Game/AI/Behaviours/ZonePatrolBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>

using brenic::Ref;
namespace PE = PlimoEngine;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
void ZonePatrolBehaviour::Ctor()
{
    sightRange = 10.0f;
    viewAngle = 60.0f;
    // Negative because Enforce passes it to ChangeStanding unchanged.
    reputationPenalty = -1;
}

void ZonePatrolBehaviour::Start()
{
    // Converts degrees to radians: 60 degrees give a cosine of 0.5. It is computed once, so a
    // later change of viewAngle has no effect until Start runs again.
    viewCos = PE::Mathf::Cos(viewAngle * 0.017453292f);
}

void ZonePatrolBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<Character> self = get_Character();
    Steps::ShowIndicator(self, false);
    self->mover->SetAgentMode(true);
    Rearm();
    // Starting from his own position gives kStart a valid target before any patrol spot has been
    // requested.
    target = get_Position();
    state = kStart;
}

void ZonePatrolBehaviour::StopWhileWalking(bool flag)
{
    // The state is left as kWalking, so Tick can continue to the same target afterwards.
    if (flag && state == kWalking)
        get_Character()->mover->Stop();
}

void ZonePatrolBehaviour::StartWaiting()
{
    get_Character()->mover->Stop();
    waitTimer = Steps::Draw(waitTime);
    state = kWaiting;
}

int32_t ZonePatrolBehaviour::Required()
{
    // Without a zone the requirement is 0, so a standing of 0 or more counts as allowed.
    return Exists(patrolZone) ? patrolZone->GetRequiredReputation() : 0;
}

Ref<System::String> ZonePatrolBehaviour::AreaName()
{
    return Exists(patrolZone) ? patrolZone->GetAreaName() : brenic::Strings::FromUtf8("");
}

bool ZonePatrolBehaviour::IsAreaAllowed(Ref<SaveData> save)
{
    // Either condition is enough, so a flagged area stays open when the standing is too low. The
    // save data must exist.
    return save->get_Standing() >= Required() || save->IsFlagged(AreaName());
}

void ZonePatrolBehaviour::Tick(float elapsed)
{
    Ref<NpcCharacter> self = unit->character;
    switch (state)
    {
    case kStart:
        // He stays in kStart until a zone is set, but the break still leads to Enforce.
        if (!Exists(patrolZone))
            break;
        if (VectorUtil::IsOutOfRangeXZ(self->get_Position(), target, Steps::kPointArrival))
        {
            self->mover->MoveTo(target);
            state = kWalking;
        }
        else
            StartWaiting();
        break;
    case kWalking:
        if (VectorUtil::IsWithinRangeXZ(self->get_Position(), target, Steps::kPointArrival))
            StartWaiting();
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), target, Steps::kPointArrival))
            self->mover->MoveTo(target);
        break;
    case kWaiting:
    {
        // Reduced before the test, so the wait ends in the same Tick: 0.2 left with 0.5 elapsed
        // moves him on now.
        waitTimer -= elapsed;
        if (waitTimer <= 0.0f)
        {
            target = Exists(patrolZone) ? patrolZone->NextSpot() : get_Position();
            if (VectorUtil::IsOutOfRangeXZ(target, self->get_Position(), Steps::kPointArrival))
            {
                self->mover->MoveTo(target);
                state = kWalking;
                break;
            }
            // Reached when the next spot is where he already stands. He then waits again instead
            // of starting a walk of no length.
            waitTimer = Steps::Draw(waitTime);
        }
        // He turns to a player close beside or behind him, not to one in front.
        Ref<Character> player_ = get_Player();
        if (Exists(player_) && VectorUtil::IsWithinRangeXZ(player_->get_Position(), self->get_Position(), sightRange))
        {
            const PE::Vector3 toPlayer = PE::Vector3::op_Subtraction(player_->get_Position(), self->get_Position());
            // The dot product of two unit vectors is the cosine of the angle between them, so a
            // smaller value means a wider angle. With 60 degrees the limit is 0.5: a player at 90
            // degrees gives 0 and he turns, one at 30 degrees gives about 0.87 and he does not.
            if (PE::Vector3::Dot(get_Forward(), toPlayer.get_normalized()) < viewCos)
                self->TurnTowardsSlowly(player_->get_Position());
        }
        break;
    }
    case kWatching:
    {
        Ref<Character> player_ = get_Player();
        // Measured from where the player stood when Watch ran; a player who no longer exists
        // releases him too.
        if (!Exists(player_) ||
            !VectorUtil::IsWithinRangeXZ(player_->get_Position(), watchedPoint, Steps::kWatchRelease))
            Steps::RestoreState(state, previousState);
        break;
    }
    default:
        return;
    }
    // Runs after waiting and watching as well as walking, so a guard in conversation still
    // enforces the area.
    Enforce();
}

bool ZonePatrolBehaviour::CaughtAtAlarmMark()
{
    if (!Exists(zone))
        return false;
    Ref<Character> player_ = get_Player();
    // The loop head has no increment because RemoveAt moves the next mark into the same index.
    // With marks A, B and C, an unseen A moves i to 1; a seen B is removed and C is then read at
    // 1.
    for (int32_t i = 0; i < zone->alarms->get_Count();)
    {
        const AlarmMark mark = zone->alarms->get_Item(i);
        if (!unit->CanSee(mark.position))
        {
            ++i;
            continue;
        }
        // A mark is used up once he sees it, even if the player is nowhere near. The first one
        // that catches the player ends the search, and later marks wait for another Tick.
        zone->alarms->RemoveAt(i);
        if (Exists(player_) && VectorUtil::IsWithinRangeXZ(player_->get_Position(), mark.position, mark.radius))
            return true;
    }
    return false;
}

void ZonePatrolBehaviour::Enforce()
{
    Ref<NpcCharacter> self = unit->character;
    Ref<SaveData> save = get_SaveData();
    Ref<Character> player_ = get_Player();
    if (CaughtAtAlarmMark())
    {
        if (Exists(save))
        {
            // An alarm costs standing and also withdraws the permission for this area. The fight
            // below follows even without save data.
            save->ChangeStanding(reputationPenalty);
            save->UnflagName(AreaName());
        }
    }
    else
    {
        // Without save data there is nothing to enforce. The sight test also guards what follows,
        // where the player's position is read.
        if (!Exists(save) || save->get_Standing() >= Required() || save->IsFlagged(AreaName()) ||
            !Steps::SeesPlayer(unit, player_))
            return;
        const PE::Vector3 at = player_->get_Position();
        // Seen outside the area, the player gets a warning; inside it, control falls through to
        // the fight. A missing zone counts as outside.
        if (!(Exists(patrolZone) && patrolZone->Contains(at.x, at.z)))
        {
            // One warning per area until another area's warning replaced it.
            if (save->IsCurrentContact(AreaName()))
                return;
            Steps::PlayCue(self, Steps::kAlarmCue);
            // Recorded along with the warning so that the next Tick finds this area as the current
            // contact and does not start the conversation again.
            save->SetCurrentContact(AreaName());
            Steps::StartConversation(player_, self);
            return;
        }
    }
    Steps::PlayCue(self, Steps::kAlarmCue);
    Steps::StartFight(player_, self);
}

Ref<PE::Object> ZonePatrolBehaviour::GetDialogue(Ref<SaveData> progress)
{
    // The same rule as IsAreaAllowed, turned round. Without progress he uses the friendly
    // dialogue.
    if (Exists(progress) && progress->get_Standing() < Required() && !progress->IsFlagged(AreaName()))
        return warningDialogue;
    return friendlyDialogue;
}

void ZonePatrolBehaviour::Watch(Ref<Character> player_)
{
    // Fixes the point that the watching step measures from, so the player must exist here.
    watchedPoint = player_->get_Position();
    Steps::SetState(state, previousState, kWatching, true);
}

void ZonePatrolBehaviour::OnSelected(Ref<Character> player_)
{
    if (!Exists(player_))
        return;
    Ref<Character> self = get_Character();
    self->mover->Stop();
    self->TurnTowards(player_->get_Position());
    Watch(player_);
}

void ZonePatrolBehaviour::OnDialogueOpened(Ref<Character> player_)
{
    Ref<Character> self = get_Character();
    if (!Steps::WithinReach(self, player_))
        return;
    // Only a walk needs stopping, as StartWaiting has already halted the mover for the waiting
    // state.
    if (state == kWalking)
        self->mover->Stop();
    self->TurnTowardsSlowly(player_->get_Position());
    Steps::PlayCue(self, Steps::kNoticedCue);
    Watch(player_);
}

bool ZonePatrolBehaviour::RollPermission()
{
    Ref<SaveData> save = get_SaveData();
    const int32_t required = Required();
    const int32_t standing = Exists(save) ? save->get_Standing() : 0;
    // Single precision on purpose: a required standing of 0 gives an infinite or undefined chance.
    const float share = 1.0f / std::fabs(static_cast<float>(required));
    // The chance falls with the shortfall relative to the requirement: required 10 and standing 7
    // give 1 - 3 * 0.1 = 0.7. Meeting the requirement gives 1 or more. The absolute value keeps
    // the share positive for negative requirements: -10 with a standing of -15 gives 0.5.
    const float chance = 1.0f - static_cast<float>(required - standing) * share;
    // With a requirement of 0, a standing of 3 gives plus infinity and is granted, and -3 gives
    // minus infinity and is refused. A standing of 0 gives NaN, for which the comparison is false,
    // so it is refused too.
    if (PE::Random::get_value() < chance)
    {
        // A nonzero attitude marks the roll as made, which IsUndecided reports. Without save data
        // this is the only trace of a granted permission.
        unit->character->attitude = 1;
        if (Exists(save))
            save->FlagName(AreaName());
        return true;
    }
    // A refusal changes only the attitude; a flag already set for the area stays.
    unit->character->attitude = -1;
    return false;
}

bool ZonePatrolBehaviour::IsUndecided()
{
    return unit->character->attitude == 0;
}
} // namespace Marrowtide

using Marrowtide::ZonePatrolBehaviour;
// Fields without kFieldPublic hold values the code works out as it runs, such as viewCos from
// Start and target from Attach and Tick.
PLIMO_DESCRIBE(ZonePatrolBehaviour, kMarrowtideImage, "", "ZonePatrolBehaviour")
{
    d.Field("patrolZone", &ZonePatrolBehaviour::patrolZone, brenic::kFieldPublic)
        .Field("state", &ZonePatrolBehaviour::state, brenic::kFieldPublic)
        .Field("sightRange", &ZonePatrolBehaviour::sightRange, brenic::kFieldPublic)
        .Field("viewAngle", &ZonePatrolBehaviour::viewAngle, brenic::kFieldPublic)
        .Field("reputationPenalty", &ZonePatrolBehaviour::reputationPenalty, brenic::kFieldPublic)
        .Field("waitTime", &ZonePatrolBehaviour::waitTime, brenic::kFieldPublic)
        .Field("friendlyDialogue", &ZonePatrolBehaviour::friendlyDialogue, brenic::kFieldPublic)
        .Field("warningDialogue", &ZonePatrolBehaviour::warningDialogue, brenic::kFieldPublic)
        .Field("waitTimer", &ZonePatrolBehaviour::waitTimer)
        .Field("viewCos", &ZonePatrolBehaviour::viewCos)
        .Field("target", &ZonePatrolBehaviour::target)
        .Field("previousState", &ZonePatrolBehaviour::previousState)
        .Field("watchedPoint", &ZonePatrolBehaviour::watchedPoint)
        .Field("zone", &ZonePatrolBehaviour::zone);
    d.Method("Start", &ZonePatrolBehaviour::Start);
    d.Method("RollPermission", &ZonePatrolBehaviour::RollPermission);
    d.Method("IsUndecided", &ZonePatrolBehaviour::IsUndecided);
    d.Method("set_Zone", &ZonePatrolBehaviour::set_Zone);
    d.Method("get_State", &ZonePatrolBehaviour::get_State);
}
