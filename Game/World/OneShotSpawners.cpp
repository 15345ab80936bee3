/*
 * Spawners that place a unit or an object at their own pose through the spawn service when
 * activated. SquadSpawner equips, levels and sends off its unit, SetSpawner equips from a numbered
 * set, and OneShotMarkerSpawner passes a target position to what it spawned. Only OneShotSpawner
 * remembers its outcome: it writes a flag to PlayerPrefs when its unit is destroyed and spawns
 * nothing while that flag is set.
 */
#include "Game/World/OneShotSpawners.h"

#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/World/SpawnLinks.h"
#include "Game/World/SpawnService.h"
#include "Game/World/Stash.h"
#include "Game/World/UnitSaves.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// The unit receives copies made at its own pose, so the listed prefabs are not handed over
// themselves. A prefab listed twice gives two items.
void GiveCopies(Ref<NpcCharacter> unit, Ref<ItemCatalogue::ItemList> prefabs)
{
    for (int32_t i = 0; i < prefabs->get_Count(); ++i)
        unit->AddItem(Item::CreateCopy(prefabs->get_Item(i), unit->get_Position(), unit->get_Rotation()));
}
} // namespace

void SquadSpawner::Activate()
{
    unit = spawnService->Spawn<NpcCharacter>(id, get_Position(), get_Rotation());
    // Without a catalogue the unit is still spawned and levelled, only without a loadout.
    if (Ref<ItemCatalogue> catalogue = ItemCatalogue::get_Instance(); Exists(catalogue))
        GiveCopies(unit, catalogue->PickLoadout(level));
    unit->LevelUp(level);
    // The follower is given the destination transform itself, while MoveTo below gets just the
    // position it has at this moment.
    if (Ref<UnitFollower> follower = unit->GetComponent<UnitFollower>(); Exists(follower))
        follower->target = destination;
    if (Exists(destination) && Exists(unit->mover))
        unit->mover->MoveTo(destination->get_position());
}

void SquadSpawner::OnDrawGizmos()
{
    PE::Gizmos::set_color(PE::Color::get_blue());
    PE::Gizmos::DrawWireSphere(get_Position(), 0.5f);
    if (Exists(destination))
        PE::Gizmos::DrawLine(get_Position(), destination->get_position());
}

Ref<System::String> OneShotSpawner::DoneKey()
{
    // The flag is tied to the id, so two spawners with the same id share it.
    return UnitKey("Done", id);
}

bool OneShotSpawner::IsDone()
{
    // A key that was never written reads as 0, which means not done. SetDone(0) therefore lets the
    // spawner work again.
    return PE::PlayerPrefs::GetInt(DoneKey(), 0) > 0;
}

void OneShotSpawner::SetDone(int32_t value)
{
    PE::PlayerPrefs::SetInt(DoneKey(), value);
}

void OneShotSpawner::MarkDone(Ref<Combatant>)
{
    // Runs when the unit is destroyed, not when it is spawned. A unit that was never destroyed
    // leaves the flag unset, and the next Activate spawns again.
    SetDone(1);
}

void OneShotSpawner::Activate()
{
    if (IsDone())
        return;
    unit = spawnService->Spawn<NpcCharacter>(id, get_Position(), get_Rotation());
    // MarkDone is looked up by name with one parameter, so its name and signature must stay in
    // step with this call.
    unit->add_Destroyed(brenic::NewDelegate<Combatant::CombatantHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<OneShotSpawner>(), "MarkDone", 1)));
    if (Exists(stash))
        stash->Attach(unit);
}

void OneShotSpawner::SaveState()
{
    // Only the stash needs saving here, since MarkDone writes the flag as soon as the unit is
    // destroyed.
    if (Exists(stash))
        stash->SaveState();
}

void SetSpawner::Activate()
{
    // No flag is checked, so each activation spawns again and the field then refers to the latest
    // unit.
    unit = spawnService->Spawn<NpcCharacter>(id, get_Position(), get_Rotation());
    if (Ref<ItemCatalogue> catalogue = ItemCatalogue::get_Instance(); Exists(catalogue))
        GiveCopies(unit, catalogue->GetSet(setNumber));
}

void OneShotMarkerSpawner::Activate()
{
    spawned = spawnService->SpawnObject(id, get_Position(), get_Rotation());
    // The spawn may yield nothing, and then there is no component to look for.
    if (!Exists(spawned))
        return;
    // The target gets the destination's position at spawn time, so moving the destination later
    // does not change it. An object without a UnitTarget is left as spawned.
    if (Ref<UnitTarget> target = spawned->GetComponent<UnitTarget>(); Exists(target) && Exists(destination))
        target->targetPosition = destination->get_position();
}
} // namespace Marrowtide

using Marrowtide::OneShotMarkerSpawner;
using Marrowtide::OneShotSpawner;
using Marrowtide::SetSpawner;
using Marrowtide::SquadSpawner;

PLIMO_DESCRIBE(SquadSpawner, kMarrowtideImage, "", "SquadSpawner")
{
    d.Field("spawnService", &SquadSpawner::spawnService, brenic::kFieldPublic)
        .Field("level", &SquadSpawner::level, brenic::kFieldPublic)
        .Field("destination", &SquadSpawner::destination, brenic::kFieldPublic)
        .Field("unit", &SquadSpawner::unit);
    d.Method("Activate", &SquadSpawner::Activate);
    d.Method("OnDrawGizmos", &SquadSpawner::OnDrawGizmos);
}

PLIMO_DESCRIBE(OneShotSpawner, kMarrowtideImage, "", "OneShotSpawner")
{
    d.Field("spawnService", &OneShotSpawner::spawnService, brenic::kFieldPublic)
        .Field("stash", &OneShotSpawner::stash, brenic::kFieldPublic)
        .Field("unit", &OneShotSpawner::unit);
    d.Method("DoneKey", &OneShotSpawner::DoneKey);
    d.Method("IsDone", &OneShotSpawner::IsDone);
    d.Method("SetDone", &OneShotSpawner::SetDone);
    // Activate finds the method by this name when it subscribes to the unit's destruction.
    d.Method("MarkDone", &OneShotSpawner::MarkDone);
    d.Method("Activate", &OneShotSpawner::Activate);
    d.Method("SaveState", &OneShotSpawner::SaveState);
}

PLIMO_DESCRIBE(SetSpawner, kMarrowtideImage, "", "SetSpawner")
{
    d.Field("spawnService", &SetSpawner::spawnService, brenic::kFieldPublic)
        .Field("setNumber", &SetSpawner::setNumber, brenic::kFieldPublic)
        .Field("unit", &SetSpawner::unit);
    d.Method("Activate", &SetSpawner::Activate);
}

PLIMO_DESCRIBE(OneShotMarkerSpawner, kMarrowtideImage, "", "OneShotMarkerSpawner")
{
    d.Field("spawnService", &OneShotMarkerSpawner::spawnService, brenic::kFieldPublic)
        .Field("destination", &OneShotMarkerSpawner::destination, brenic::kFieldPublic)
        .Field("spawned", &OneShotMarkerSpawner::spawned);
    d.Method("Activate", &OneShotMarkerSpawner::Activate);
}
