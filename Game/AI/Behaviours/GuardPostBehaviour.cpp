/*
 * Walks an NPC to a post and keeps him there, turning his gaze aside at drawn intervals. Tick
 * takes the state from kStart over kWalking to kHolding and has no way back out of kHolding; a new
 * Attach or set_State restarts the walk. Without a post he stays in kStart, yet the check for a
 * visible player after the switch still runs on each tick. Hostility is read afresh from the
 * character's attitude there, so a change counts from the next tick on.
 */
#include "Game/AI/Behaviours/GuardPostBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
void GuardPostBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<Character> self = get_Character();
    Steps::ShowIndicator(self, IsHostile());
    self->mover->SetAgentMode(true);
    Rearm();
    state = kStart;
}

bool GuardPostBehaviour::IsHostile()
{
    return unit->character->attitude < 0;
}

void GuardPostBehaviour::StopWhileWalking(bool flag)
{
    // The state stays kWalking, so later ticks carry on with the walk by comparing the mover's
    // final destination with the post.
    if (flag && state == kWalking)
        get_Character()->mover->Stop();
}

void GuardPostBehaviour::Tick(float elapsed)
{
    Ref<Character> self = get_Character();
    switch (state)
    {
    case kStart:
        if (Exists(post))
        {
            if (VectorUtil::IsOutOfRangeXZ(self->get_Position(), post->get_Position(), post->gizmoRadius))
            {
                state = kWalking;
                self->mover->MoveTo(post->get_Position());
            }
            else
            {
                // The timer keeps its value, so a guard placed at his post glances on the next tick.
                state = kHolding;
                self->mover->Stop();
            }
        }
        break;
    case kWalking:
        if (Exists(post))
        {
            const PE::Vector3 at = post->get_Position();
            // The post's position is read again each tick. A new move is ordered only when the
            // mover's destination lies outside the post's radius, which follows a moved post
            // without a fresh order every tick.
            if (VectorUtil::IsWithinRangeXZ(self->get_Position(), at, post->gizmoRadius))
            {
                timer = Steps::Draw(lookInterval);
                state = kHolding;
                self->mover->Stop();
            }
            else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), at, post->gizmoRadius))
                self->mover->MoveTo(at);
        }
        break;
    case kHolding:
        // The glance comes on the tick after the timer has run out. With 1.0 drawn and ticks of
        // 0.4 the timer goes 0.6, 0.2, -0.2, and the fourth tick glances and draws anew.
        if (timer <= 0.0f)
        {
            timer = Steps::Draw(lookInterval);
            Steps::GlanceAside(self, lookAngle);
        }
        else
            timer -= elapsed;
        break;
    default:
        break;
    }
    Ref<Character> player_ = get_Player();
    // Hostility is asked first, so a peaceful guard never tests his sight.
    if (IsHostile() && Steps::SeesPlayer(unit, player_))
        Steps::StartFight(player_, unit->character);
}
} // namespace Marrowtide

using Marrowtide::GuardPostBehaviour;
PLIMO_DESCRIBE(GuardPostBehaviour, kMarrowtideImage, "", "GuardPostBehaviour")
{
    d.Field("lookAngle", &GuardPostBehaviour::lookAngle, brenic::kFieldPublic)
        .Field("lookInterval", &GuardPostBehaviour::lookInterval, brenic::kFieldPublic)
        .Field("post", &GuardPostBehaviour::post, brenic::kFieldPublic)
        .Field("state", &GuardPostBehaviour::state, brenic::kFieldPublic)
        .Field("timer", &GuardPostBehaviour::timer);
    d.Method("get_State", &GuardPostBehaviour::get_State);
    d.Method("set_State", &GuardPostBehaviour::set_State);
}
