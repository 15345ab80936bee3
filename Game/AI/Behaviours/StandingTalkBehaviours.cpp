/*
 * Gives standing characters their dialogue, chosen afresh at each request from the player's
 * standing or the character's own attitude, so a change in either shows in the next conversation
 * without any stored state. Each Attach calls the base first and then prepares the mover: the two
 * talkers go into agent mode, while the held one is just stopped. The idle one has no Attach of
 * its own and acts only on pause and dormancy.
 */
#include "Game/AI/Behaviours/StandingTalkBehaviours.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ReputationTalkBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    get_Character()->mover->SetAgentMode(true);
    Rearm();
}

Ref<PE::Object> ReputationTalkBehaviour::GetDialogue(Ref<SaveData> progress)
{
    // Missing progress counts as low standing, and the test for it must come first because the
    // standing is read through it.
    const bool high = Exists(progress) && progress->get_Standing() > reputationThreshold;
    return high ? highDialogue : lowDialogue;
}

void AttitudeTalkBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    get_Character()->mover->SetAgentMode(true);
    BehaviourSteps::ShowIndicator(get_Character(), false);
}

Ref<PE::Object> AttitudeTalkBehaviour::GetDialogue(Ref<SaveData>)
{
    // Matches -1 exactly; every other attitude, positive or negative, gets the friendly dialogue.
    return unit->character->attitude == -1 ? hostileDialogue : friendlyDialogue;
}

void AttitudeTalkBehaviour::OnSelected(Ref<Character> player_)
{
    if (Exists(player_))
        get_Character()->TurnTowardsSlowly(player_->get_Position());
}

void HoldBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    // Stops him once, at attach; his agent mode is left as it was.
    get_Character()->mover->Stop();
}

void IdleBehaviour::StopWhen(bool flag)
{
    // The end of a pause or of dormancy needs no action, since this behaviour gives him no walk to
    // resume.
    if (flag)
        get_Character()->mover->Stop();
}
} // namespace Marrowtide

using Marrowtide::AttitudeTalkBehaviour;
using Marrowtide::HoldBehaviour;
using Marrowtide::IdleBehaviour;
using Marrowtide::ReputationTalkBehaviour;
PLIMO_DESCRIBE(ReputationTalkBehaviour, kMarrowtideImage, "", "ReputationTalkBehaviour")
{
    d.Field("highDialogue", &ReputationTalkBehaviour::highDialogue, brenic::kFieldPublic)
        .Field("lowDialogue", &ReputationTalkBehaviour::lowDialogue, brenic::kFieldPublic)
        .Field("reputationThreshold", &ReputationTalkBehaviour::reputationThreshold, brenic::kFieldPublic);
}
PLIMO_DESCRIBE(AttitudeTalkBehaviour, kMarrowtideImage, "", "AttitudeTalkBehaviour")
{
    d.Field("hostileDialogue", &AttitudeTalkBehaviour::hostileDialogue, brenic::kFieldPublic)
        .Field("friendlyDialogue", &AttitudeTalkBehaviour::friendlyDialogue, brenic::kFieldPublic);
}
// This class and the next add no fields of their own, so their descriptions are empty.
PLIMO_DESCRIBE(HoldBehaviour, kMarrowtideImage, "", "HoldBehaviour") {}
PLIMO_DESCRIBE(IdleBehaviour, kMarrowtideImage, "", "IdleBehaviour") {}
