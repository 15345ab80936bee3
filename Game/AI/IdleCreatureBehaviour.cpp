/*
 * Halts the creature when attached and gives up each battle turn it is handed.
 */
#include "Game/AI/IdleCreatureBehaviour.h"

#include "Game/AI/StateUnit.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void IdleCreatureBehaviour::Attach(brenic::Ref<StateUnit> unit_)
{
    CreatureBehaviour::Attach(unit_);
    get_Character()->mover->Stop();
}

void IdleCreatureBehaviour::OnTurn(brenic::Ref<StateUnit> unit_)
{
    // Ends the turn through the unit passed in, not through a stored one.
    unit_->EndTurn();
}
} // namespace Marrowtide

using Marrowtide::IdleCreatureBehaviour;
PLIMO_DESCRIBE(IdleCreatureBehaviour, kMarrowtideImage, "", "IdleCreatureBehaviour")
{
    d.Method("OnTurn", &IdleCreatureBehaviour::OnTurn);
}
