/*
 * Moves a roaming NPC through a small state machine that Tick advances: pick a point, walk there,
 * wait, then walk on. Attach chooses the first state and subscribes to standing changes, and
 * Detach takes that subscription back, so the two calls belong in pairs. The walking steps share
 * target, which is also the end of the drawn gizmo line. After the state's own step the same Tick
 * looks for the player and can start a fight.
 */
#include "Game/AI/Behaviours/WanderBehaviour.h"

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
constexpr float kRoamerHealPerSecond = 2.0f;

// Attach and Detach each build their own delegate here, so both have to name the same target and
// method. The 2 is the parameter count of OnStandingChanged.
Ref<SaveData::ChangeHandler> WanderStandingHandler(Ref<WanderBehaviour> self)
{
    return brenic::NewDelegate<SaveData::ChangeHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<WanderBehaviour>(), "OnStandingChanged", 2));
}
} // namespace

void WanderBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<Character> self = get_Character();
    self->mover->SetAgentMode(true);
    Rearm();
    Steps::ShowIndicator(self, IsHostile());
    if (Ref<SaveData> save = get_SaveData(); Exists(save))
        save->add_StandingChanged(WanderStandingHandler(this));
    // A health fraction of 0.9 starts him resting, while 1.0 sends him straight to his route.
    state = self->GetHealthFraction() < 1.0f ? kResting : kChoose;
}

void WanderBehaviour::Detach(Ref<NpcUnit> unit_)
{
    if (Ref<SaveData> save = get_SaveData(); Exists(save))
        save->remove_StandingChanged(WanderStandingHandler(this));
    NpcBehaviour::Detach(unit_);
}

void WanderBehaviour::OnStandingChanged(Ref<SaveData>, int32_t)
{
    Steps::ShowIndicator(get_Character(), IsHostile());
}

void WanderBehaviour::StopWhileWalking(bool flag)
{
    // The state stays kWalking, so a later Tick carries on towards the same target and sends
    // MoveTo again if the mover's destination is off.
    if (flag && state == kWalking)
        get_Character()->mover->Stop();
}

void WanderBehaviour::WalkToNextPoint()
{
    target = route->NextPoint();
    get_Character()->mover->MoveTo(target);
    state = kWalking;
}

void WanderBehaviour::Tick(float elapsed)
{
    Ref<NpcCharacter> self = unit->character;
    switch (state)
    {
    case kChoose:
        WalkToNextPoint();
        break;
    case kWalking:
        if (VectorUtil::IsWithinRangeXZ(self->get_Position(), target, Steps::kPointArrival))
        {
            self->mover->Stop();
            waitTimer = Steps::Draw(waitTime);
            state = kWaiting;
        }
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), target, Steps::kPointArrival))
            self->mover->MoveTo(target);
        break;
    case kWaiting:
        // The timer is tested before it is reduced, so an expired wait takes effect one Tick
        // later: 0.1 left with 0.2 elapsed becomes -0.1, and the next call walks on.
        if (waitTimer <= 0.0f)
            WalkToNextPoint();
        else
        {
            waitTimer -= elapsed;
            Steps::LookAround(self, lookTimer, lookInterval, lookAngle, elapsed);
        }
        break;
    case kResting:
        // Scaled by elapsed to keep the rate independent of the frame rate: 0.5 seconds heal 1
        // point.
        self->Heal(kRoamerHealPerSecond * elapsed);
        if (self->GetHealthFraction() == 1.0f)
            state = kChoose;
        else
            Steps::LookAround(self, lookTimer, lookInterval, lookAngle, elapsed);
        break;
    default:
        return;
    }
    // Reached from all four states, so he also attacks while resting wounded.
    if (Steps::SeesPlayer(unit, get_Player()))
    {
        Steps::PlayCue(self, Steps::kAlarmCue);
        Steps::StartFight(get_Player(), self);
    }
}

void WanderBehaviour::OnDrawGizmos()
{
    PE::Gizmos::set_color(PE::Color::get_yellow());
    PE::Gizmos::DrawLine(get_Position(), target);
}
} // namespace Marrowtide

using Marrowtide::WanderBehaviour;
// WanderStandingHandler finds OnStandingChanged by its text name, so the string there and the one
// registered here must change together.
PLIMO_DESCRIBE(WanderBehaviour, kMarrowtideImage, "", "WanderBehaviour")
{
    d.Field("route", &WanderBehaviour::route, brenic::kFieldPublic)
        .Field("state", &WanderBehaviour::state, brenic::kFieldPublic)
        .Field("waitTime", &WanderBehaviour::waitTime, brenic::kFieldPublic)
        .Field("lookAngle", &WanderBehaviour::lookAngle, brenic::kFieldPublic)
        .Field("lookInterval", &WanderBehaviour::lookInterval, brenic::kFieldPublic)
        .Field("waitTimer", &WanderBehaviour::waitTimer)
        .Field("lookTimer", &WanderBehaviour::lookTimer)
        .Field("target", &WanderBehaviour::target)
        .Field("previousState", &WanderBehaviour::previousState);
    d.Method("OnStandingChanged", &WanderBehaviour::OnStandingChanged);
    d.Method("OnDrawGizmos", &WanderBehaviour::OnDrawGizmos);
    d.Method("get_State", &WanderBehaviour::get_State);
}
