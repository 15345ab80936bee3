/*
 * Gives each spawned unit the spawner's reference by writing it into components the unit carries.
 * All three overrides run UnitSpawner's own step first and then look the components up, so a unit
 * without them simply keeps what the base step gave it. A null reference is written as it stands.
 */
#include "Game/World/LinkedSpawners.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/World/SpawnLinks.h"
#include "Game/World/SpawnService.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void LinkedSpawner::OnSpawned(Ref<Character> spawned)
{
    UnitSpawner::OnSpawned(spawned);
    if (Ref<UnitLink> link = spawned->GetComponent<UnitLink>(); Exists(link))
        link->reference = reference;
}

// The two components are looked up independently: a unit with just a UnitFollower still gets its
// target, and one with both gets the same object in each.
void DoubleLinkedSpawner::OnSpawned(Ref<Character> spawned)
{
    UnitSpawner::OnSpawned(spawned);
    if (Ref<UnitLink> link = spawned->GetComponent<UnitLink>(); Exists(link))
        link->reference = reference;
    if (Ref<UnitFollower> follower = spawned->GetComponent<UnitFollower>(); Exists(follower))
        follower->target = reference;
}

// Writes to a UnitAltLink alone; a unit that carries only a UnitLink gets no reference here.
void AltLinkedSpawner::OnSpawned(Ref<Character> spawned)
{
    UnitSpawner::OnSpawned(spawned);
    if (Ref<UnitAltLink> link = spawned->GetComponent<UnitAltLink>(); Exists(link))
        link->reference = reference;
}
} // namespace Marrowtide

using Marrowtide::AltLinkedSpawner;
using Marrowtide::DoubleLinkedSpawner;
using Marrowtide::LinkedSpawner;

PLIMO_DESCRIBE(LinkedSpawner, kMarrowtideImage, "", "LinkedSpawner")
{
    d.Field("reference", &LinkedSpawner::reference, brenic::kFieldPublic);
    d.Method("OnSpawned", &LinkedSpawner::OnSpawned);
}

PLIMO_DESCRIBE(DoubleLinkedSpawner, kMarrowtideImage, "", "DoubleLinkedSpawner")
{
    d.Field("reference", &DoubleLinkedSpawner::reference, brenic::kFieldPublic);
    d.Method("OnSpawned", &DoubleLinkedSpawner::OnSpawned);
}

PLIMO_DESCRIBE(AltLinkedSpawner, kMarrowtideImage, "", "AltLinkedSpawner")
{
    d.Field("reference", &AltLinkedSpawner::reference, brenic::kFieldPublic);
    d.Method("OnSpawned", &AltLinkedSpawner::OnSpawned);
}
