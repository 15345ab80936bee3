/*
 * Passes a zone on from a listener to its creature's behaviours: SetZone stores it through the
 * base, then writes it to the fighting and roaming behaviours found on the creature's object and
 * its children.
 */
#include "Game/AI/ZoneCreature.h"

#include "Game/AI/CreatureCombatBehaviour.h"
#include "Game/AI/CreatureRoamBehaviour.h"
#include "Game/Characters/Creature.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void ZoneCreature::SetZone(Ref<ActivityZone> value)
{
    ZoneListener::SetZone(value);
    // The base has already kept the zone; without a creature only the forwarding is skipped.
    if (!Exists(creature))
        return;
    Ref<PlimoEngine::GameObject> owner = creature->get_gameObject();
    auto fighters = owner->GetComponentsInChildren<CreatureCombatBehaviour>();
    for (int32_t i = 0; i < fighters->GetLength(); ++i)
        (*fighters)[i]->set_Zone(value);
    auto roamers = owner->GetComponentsInChildren<CreatureRoamBehaviour>();
    for (int32_t i = 0; i < roamers->GetLength(); ++i)
        (*roamers)[i]->set_Zone(value);
}
} // namespace Marrowtide

using Marrowtide::ZoneCreature;
PLIMO_DESCRIBE(ZoneCreature, kMarrowtideImage, "", "ZoneCreature")
{
    d.Field("creature", &ZoneCreature::creature, brenic::kFieldPublic);
}
