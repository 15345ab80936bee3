/*
 * Keeps an NPC in an activity pose at his post and lets him address the player from there. Tick
 * handles the walk to the post, the hails and the end of a watch, while OnSelected and
 * OnDialogueOpened interrupt it by switching to kWatching through Watch. Once the player has moved
 * away, Tick resumes the remembered state. Whether he hails at all is settled in Attach, and
 * approached, which nothing here resets, ends the hails after the first selection.
 */
#include "Game/AI/Behaviours/HailingGuardBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
void HailingGuardBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<Character> self = get_Character();
    Steps::ShowIndicator(self, false);
    self->mover->SetAgentMode(true);
    state = kStart;
    // A guard who was selected before a new Attach keeps his old hailing value, which no longer
    // matters because Tick tests approached first. The slot value is read only here, so a later
    // change of it has no effect until the next Attach.
    if (!approached)
    {
        Ref<GameFlow> flow = get_SceneDirector();
        hailing = Exists(quietPoint) && Exists(flow) && flow->ReadSlotValue() == kHailingSlotValue;
    }
}

void HailingGuardBehaviour::Detach(Ref<NpcUnit> unit_)
{
    // LeavePose reaches the character through unit, so it runs before the base class detaches.
    if (state == kAtPost)
        LeavePose();
    NpcBehaviour::Detach(unit_);
}

void HailingGuardBehaviour::LeavePose()
{
    unit->character->SetActivityPose(false);
}

bool HailingGuardBehaviour::AtPost()
{
    return VectorUtil::IsWithinRangeXZ(get_Character()->get_Position(), post->get_Position(),
                                       post->gizmoRadius);
}

void HailingGuardBehaviour::TakePost()
{
    Ref<Character> self = get_Character();
    self->mover->Stop();
    self->TurnTowards(post->get_Position());
    unit->character->SetActivityPose(true);
    state = kAtPost;
}

void HailingGuardBehaviour::Watch(PE::Vector3 point)
{
    // This is the spot where the player stood, not the guard's own: the watch lasts until the
    // player is farther than kWatchRelease from it, however near he remains to the guard.
    watchedPoint = point;
    Steps::SetState(state, previousState, kWatching, true);
}

void HailingGuardBehaviour::OnSelected(Ref<Character> player_)
{
    // Set ahead of the player check, so a selection without a player ends the hails too.
    approached = true;
    if (state == kAtPost)
        LeavePose();
    Ref<Character> self = get_Character();
    self->mover->Stop();
    if (!Exists(player_))
        return;
    const PE::Vector3 at = player_->get_Position();
    self->TurnTowards(at);
    Watch(at);
}

void HailingGuardBehaviour::OnPausedChanged(bool paused)
{
    if (paused && state == kWalking)
        get_Character()->mover->Stop();
}

void HailingGuardBehaviour::OnDormantChanged(bool dormant)
{
    if (dormant)
        get_Character()->OnDied();
}

void HailingGuardBehaviour::OnDialogueOpened(Ref<Character> player_)
{
    Ref<Character> self = get_Character();
    // A dialogue beyond his reach leaves pose, movement and state as they are.
    if (!Steps::WithinReach(self, player_))
        return;
    if (state == kAtPost)
        LeavePose();
    else if (state == kWalking)
        self->mover->Stop();
    const PE::Vector3 at = player_->get_Position();
    self->TurnTowardsSlowly(at);
    Steps::PlayCue(self, Steps::kNoticedCue);
    Watch(at);
}

void HailingGuardBehaviour::Greet()
{
    Ref<SaveData> save = get_SaveData();
    Ref<Character> player_ = get_Player();
    if (!Exists(save) || !Exists(player_))
        return;
    Ref<Character> self = get_Character();
    // The distance is taken from the position held in the save data; player_ serves only to find
    // the unit that talks.
    if (!VectorUtil::IsWithinRangeXZ(self->get_Position(), save->get_CharacterPosition(), self->reachRadius))
        return;
    // The player's unit: the character's controller, else the encounter's leader, which the player's
    // character of the scene does not name as its controller.
    Ref<PlayerUnit> leader = brenic::As<PlayerUnit>(player_->get_Controller());
    if (!Exists(leader))
        if (Ref<EncounterManager> manager = unit->get_Manager(); Exists(manager))
            leader = brenic::As<PlayerUnit>(manager->get_Leader());
    // No state changes here. While he remains in kAtPost and the conditions hold, the next tick
    // hails again.
    if (Exists(leader))
        leader->Talk(unit->character);
}

void HailingGuardBehaviour::Tick(float)
{
    Ref<Character> self = get_Character();
    switch (state)
    {
    case kStart:
        if (!Exists(post))
            break;
        // A guard who already stands within the post's radius takes up the pose at once, without a
        // walk.
        if (AtPost())
            TakePost();
        else
        {
            state = kWalking;
            self->mover->MoveTo(post->get_Position());
        }
        break;
    case kWalking:
        if (!Exists(post))
            break;
        if (AtPost())
            TakePost();
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), post->get_Position(),
                                            post->gizmoRadius))
            self->mover->MoveTo(post->get_Position());
        break;
    case kAtPost:
        if (Exists(post) && !AtPost())
        {
            // Pushed off the post: back to it.
            state = kWalking;
            self->mover->MoveTo(post->get_Position());
        }
        else if (!approached && hailing && Exists(quietPoint))
        {
            // The quiet point is tested before the reach in Greet. With a radius of 0.5, a player
            // 0.3 away from the point is left alone, while one 0.8 away is passed on to Greet.
            Ref<Character> player_ = get_Player();
            if (Exists(player_) &&
                VectorUtil::IsOutOfRangeXZ(player_->get_Position(), quietPoint->get_position(), kQuietRadius))
                Greet();
        }
        break;
    case kWatching:
    {
        Ref<Character> player_ = get_Player();
        // A missing player ends the watch just as one who has walked off does.
        if (Exists(player_) &&
            !VectorUtil::IsOutOfRangeXZ(player_->get_Position(), watchedPoint, Steps::kWatchRelease))
            break;
        // If the remembered state is kWatching itself, going back to it would hold him here, so he
        // starts over from kStart and finds his post again.
        if (previousState != state)
        {
            state = previousState;
            if (state == kAtPost)
            {
                // The pose was ended when the watch began and has to be switched on again, since
                // the kAtPost case does not do so. The post may have gone in the meantime; kStart
                // then waits for one.
                if (Exists(post))
                {
                    self->TurnTowardsSlowly(post->get_Position());
                    unit->character->SetActivityPose(true);
                }
                else
                    state = kStart;
            }
        }
        else
            state = kStart;
        break;
    }
    default:
        break;
    }
}
} // namespace Marrowtide

using Marrowtide::HailingGuardBehaviour;
PLIMO_DESCRIBE(HailingGuardBehaviour, kMarrowtideImage, "", "HailingGuardBehaviour")
{
    d.Field("dialogue", &HailingGuardBehaviour::dialogue, brenic::kFieldPublic)
        .Field("post", &HailingGuardBehaviour::post, brenic::kFieldPublic)
        .Field("quietPoint", &HailingGuardBehaviour::quietPoint, brenic::kFieldPublic)
        .Field("state", &HailingGuardBehaviour::state, brenic::kFieldPublic)
        .Field("watchedPoint", &HailingGuardBehaviour::watchedPoint)
        .Field("previousState", &HailingGuardBehaviour::previousState)
        .Field("hailing", &HailingGuardBehaviour::hailing)
        .Field("approached", &HailingGuardBehaviour::approached);
}
