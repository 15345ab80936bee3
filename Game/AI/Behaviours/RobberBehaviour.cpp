/*
 * Runs a robber as a state machine: Tick first advances his state of choosing, walking, idling,
 * watching or resting, then looks for the player and may open a fight or a conversation. IsHostile
 * is the shared judgement behind the conversation in Tick and the choice of dialogue. It rests on
 * the wealth threshold and the courage that Attach draws from their ranges, so two robbers with
 * the same settings can judge the same player differently. A tap or an opened dialogue puts him in
 * the watching state, which Tick leaves once the player has moved away.
 */
#include "Game/AI/Behaviours/RobberBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Items/Inventory.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
namespace
{
// Multiplied by the elapsed time in Tick, so the rate does not depend on the tick length: a tick
// of 0.5 seconds asks for 1 point.
constexpr float kRobberHealPerSecond = 2.0f;
} // namespace

void RobberBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<NpcCharacter> self = unit->character;
    self->mover->SetAgentMode(true);
    Steps::ShowIndicator(self, false);
    Rearm();
    // Drawn anew at each attach, as courage is, so a robber attached again may judge the same
    // player by other limits.
    wealthThreshold = PE::Mathf::RoundToInt(Steps::Draw(wealthThresholdRange));
    courage = Steps::Draw(courageRange);
    // A wounded robber rests first and chooses no spot until he is whole.
    state = self->GetHealthFraction() < 1.0f ? kResting : kChoose;
}

// A player who does not exist counts as having no wealth, so the demanded amount never depends on
// a missing player.
int32_t RobberBehaviour::PlayerWealth()
{
    Ref<Character> player_ = get_Player();
    return Exists(player_) ? player_->get_Inventory()->GetWealth(true) : 0;
}

bool RobberBehaviour::IsHostile()
{
    Ref<NpcCharacter> self = unit->character;
    Ref<Character> player_ = get_Player();
    if (!Exists(player_))
        return false;
    // Either a negative attitude or enough wealth gets past this test. With a threshold of 100, a
    // player worth 99 is left alone at attitude 0 but still weighed at attitude -1.
    if (self->attitude >= 0 && PlayerWealth() < wealthThreshold)
        return false;
    Ref<Weapon> theirs = player_->GetCurrentWeapon();
    // An unarmed player is the weaker side whatever the numbers.
    if (!Exists(theirs))
        return true;
    Ref<Weapon> own = self->GetCurrentWeapon();
    const float w = Exists(own) ? own->GetExpectedDamage() : 0.0f;
    const float wp = theirs->GetExpectedDamage();
    // Compares the blows he needs with the blows he can take, scaled by courage. With player
    // health 60, own health 50 and damage 10 on both sides, that is 6 against 5: at courage 1.0 he
    // holds back, at 1.5 he compares 6 with 7.5 and is hostile. Without a weapon w is 0, the left
    // side is infinite for a living player, and he is not hostile.
    return player_->GetHealth() / w < (self->GetHealth() / wp) * courage;
}

int32_t RobberBehaviour::GetDemandedAmount()
{
    // Wealth 130 against a threshold of 100 gives 30. The floor of 0 matters for a robber with a
    // negative attitude, who can be hostile to a player below the threshold.
    return PE::Mathf::Max(PlayerWealth() - wealthThreshold, 0);
}

Ref<PE::Object> RobberBehaviour::GetDialogue(Ref<SaveData>)
{
    if (IsHostile())
        return hostileDialogue;
    return friendlyDialogue;
}

bool RobberBehaviour::IsAt(Ref<GizmoMarker> target)
{
    return VectorUtil::IsWithinRangeXZ(get_Character()->get_Position(), target->get_Position(), target->gizmoRadius);
}

void RobberBehaviour::StartIdling()
{
    state = kIdling;
    idleTimer = Steps::Draw(idleTime);
}

void RobberBehaviour::StopWhileWalking(bool flag)
{
    // State and spot are kept, so the walking case of Tick decides whether the move has to be
    // issued again.
    if (flag && state == kWalking)
        get_Character()->mover->Stop();
}

void RobberBehaviour::Tick(float elapsed)
{
    Ref<NpcCharacter> self = unit->character;
    // A break goes on to the search for the player below the switch, so he can notice him in every
    // named state, even while resting or watching. An unknown state returns without looking.
    switch (state)
    {
    case kChoose:
        spot = Exists(zone) ? zone->ChooseSpotC(self->get_Position()) : nullptr;
        // Without a zone or a free choice of spot the state stays kChoose, and the next tick tries
        // again.
        if (!Exists(spot))
            break;
        spot->ResetCounter();
        if (IsAt(spot))
            StartIdling();
        else
        {
            state = kWalking;
            self->mover->MoveTo(spot->get_Position());
        }
        break;
    case kWalking:
        // The spot may cease to exist while he is on his way; he then chooses another.
        if (!Exists(spot))
            state = kChoose;
        else if (IsAt(spot))
        {
            self->mover->Stop();
            StartIdling();
            spot = nullptr;
        }
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), spot->get_Position(), spot->gizmoRadius))
            self->mover->MoveTo(spot->get_Position());
        break;
    case kIdling:
        // The timer is tested before it is reduced, so idling ends on the tick after it runs out:
        // 0.1 left and a tick of 0.2 give -0.1, and the next tick chooses a spot.
        if (idleTimer <= 0.0f)
            state = kChoose;
        else
        {
            Steps::LookAround(self, lookTimer, lookInterval, lookAngle, elapsed);
            idleTimer -= elapsed;
        }
        break;
    case kWatching:
    {
        Ref<Character> player_ = get_Player();
        if (!Exists(player_) ||
            !VectorUtil::IsWithinRangeXZ(player_->get_Position(), watchedPoint, Steps::kWatchRelease))
            Steps::RestoreState(state, previousState);
        break;
    }
    case kResting:
        self->Heal(kRobberHealPerSecond * elapsed);
        // Only a fraction of exactly 1 ends the rest; anything below it keeps him healing and
        // looking around.
        if (self->GetHealthFraction() == 1.0f)
            state = kChoose;
        else
            Steps::LookAround(self, lookTimer, lookInterval, lookAngle, elapsed);
        break;
    default:
        return;
    }
    Ref<Character> player_ = get_Player();
    if (!Steps::SeesPlayer(unit, player_))
        return;
    // A negative attitude leads straight to the fight without asking IsHostile, so here neither
    // wealth nor the odds are weighed.
    if (self->attitude < 0)
    {
        Steps::PlayCue(self, Steps::kAlarmCue);
        Steps::StartFight(player_, self);
    }
    else if (IsHostile())
    {
        Steps::PlayCue(self, Steps::kAlarmCue);
        Steps::StartConversation(player_, self);
    }
}

void RobberBehaviour::Watch(Ref<Character> player_)
{
    // A copy of the position, not the player himself, is kept: Tick measures how far he has gone
    // from here.
    watchedPoint = player_->get_Position();
    Steps::SetState(state, previousState, kWatching, true);
}

void RobberBehaviour::OnSelected(Ref<Character> player_)
{
    if (!Exists(player_))
        return;
    Ref<Character> self = get_Character();
    // A tap stops him in any state and at any distance, whereas an opened dialogue counts only
    // within reach and stops him only while walking.
    self->mover->Stop();
    self->TurnTowards(player_->get_Position());
    Watch(player_);
}

void RobberBehaviour::OnDialogueOpened(Ref<Character> player_)
{
    Ref<Character> self = get_Character();
    if (!Steps::WithinReach(self, player_))
        return;
    if (state == kWalking)
        self->mover->Stop();
    self->TurnTowardsSlowly(player_->get_Position());
    Steps::PlayCue(self, Steps::kNoticedCue);
    Watch(player_);
}
} // namespace Marrowtide

using Marrowtide::RobberBehaviour;
// The private fields can be named here because the header makes Describe a friend. They are listed
// without kFieldPublic, unlike the settings above them.
PLIMO_DESCRIBE(RobberBehaviour, kMarrowtideImage, "", "RobberBehaviour")
{
    d.Field("state", &RobberBehaviour::state, brenic::kFieldPublic)
        .Field("idleTime", &RobberBehaviour::idleTime, brenic::kFieldPublic)
        .Field("lookInterval", &RobberBehaviour::lookInterval, brenic::kFieldPublic)
        .Field("lookAngle", &RobberBehaviour::lookAngle, brenic::kFieldPublic)
        .Field("friendlyDialogue", &RobberBehaviour::friendlyDialogue, brenic::kFieldPublic)
        .Field("hostileDialogue", &RobberBehaviour::hostileDialogue, brenic::kFieldPublic)
        .Field("wealthThresholdRange", &RobberBehaviour::wealthThresholdRange, brenic::kFieldPublic)
        .Field("courageRange", &RobberBehaviour::courageRange, brenic::kFieldPublic)
        .Field("spot", &RobberBehaviour::spot)
        .Field("zone", &RobberBehaviour::zone)
        .Field("courage", &RobberBehaviour::courage)
        .Field("wealthThreshold", &RobberBehaviour::wealthThreshold)
        .Field("idleTimer", &RobberBehaviour::idleTimer)
        .Field("lookTimer", &RobberBehaviour::lookTimer)
        .Field("watchedPoint", &RobberBehaviour::watchedPoint)
        .Field("previousState", &RobberBehaviour::previousState);
    d.Method("set_Zone", &RobberBehaviour::set_Zone);
    d.Method("get_State", &RobberBehaviour::get_State);
}
