/*
 * Holds a character in an aiming stance and charges the player for the first injury. The penalized
 * flag and the damage subscription go together: Attach subscribes only while the flag is down, and
 * OnDamaged raises it and unsubscribes. Attaching him again after the penalty therefore does not
 * charge a second time.
 */
#include "Game/AI/Behaviours/StandoffBehaviour.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
namespace
{
Ref<Combatant::DamageHandler> StandoffDamageHandler(Ref<StandoffBehaviour> self)
{
    // Each call builds a new delegate, so removal relies on the event matching target and method,
    // not the same delegate object. The method is looked up by name and by its two parameters.
    return brenic::NewDelegate<Combatant::DamageHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<StandoffBehaviour>(), "OnDamaged", 2));
}
} // namespace

void StandoffBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<Character> self = get_Character();
    // Out of agent mode he stands as an obstacle the others walk around.
    self->mover->SetAgentMode(false);
    self->SetAiming(true);
    if (!penalized)
        self->add_Damaged(StandoffDamageHandler(this));
}

void StandoffBehaviour::Detach(Ref<NpcUnit>)
{
    Ref<Character> self = get_Character();
    // Once penalized, OnDamaged has already taken the handler off.
    if (!penalized)
        self->remove_Damaged(StandoffDamageHandler(this));
    self->SetAiming(false);
}

void StandoffBehaviour::OnTurn(Ref<NpcUnit> unit_)
{
    unit_->EndTurn();
}

void StandoffBehaviour::OnDamaged(Ref<Combatant> combatant, DamageRecord)
{
    // Raised even when no save data exists, so the one penalty is then used up without a change of
    // standing.
    penalized = true;
    if (Ref<SaveData> save = get_SaveData(); Exists(save))
        save->ChangeStanding(reputationPenalty);
    if (Exists(combatant))
        combatant->remove_Damaged(StandoffDamageHandler(this));
}
} // namespace Marrowtide

using Marrowtide::StandoffBehaviour;
PLIMO_DESCRIBE(StandoffBehaviour, kMarrowtideImage, "", "StandoffBehaviour")
{
    d.Field("reputationPenalty", &StandoffBehaviour::reputationPenalty, brenic::kFieldPublic)
        .Field("penalized", &StandoffBehaviour::penalized);
    // The name must stay the same as the one StandoffDamageHandler looks up.
    d.Method("OnDamaged", &StandoffBehaviour::OnDamaged);
}
