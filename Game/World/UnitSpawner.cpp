/*
 * Spawns one unit when the player is near enough and follows it until it is removed. Setup reads
 * the saved state and waits for SaveData to report the player; OnPlayerAttached then tries the
 * saved place or the spawner's own, and after that Update keeps trying. Both ways end in
 * OnSpawned, which stores the unit, listens for its removal and switches the spawner off.
 * OnUnitRemoved either marks the spawner done or starts the countdown and switches it on again.
 * SaveState writes what the next Setup reads.
 */
#include "Game/World/UnitSpawner.h"

#include "Game/Characters/Character.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Flow/SaveData.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/World/SpawnService.h"
#include "Game/World/UnitSaves.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Update does its work on one call in this many and scales its countdown step by the same number,
// so the two change together.
constexpr int32_t kSpawnerCheckPeriod = 20;

// The method is found by name and argument count, so the strings passed in must follow any
// renaming. Adding and removing each build a delegate of their own; removal relies on one with the
// same target and method being a match.
template <typename D>
Ref<D> SpawnerHandler(Ref<UnitSpawner> self, const char* method, int32_t arguments)
{
    return brenic::NewDelegate<D>(Ref<System::Object>(self),
                                  brenic::FindMethod(brenic::ClassOf<UnitSpawner>(), method, arguments));
}
} // namespace

void UnitSpawner::Ctor()
{
    NearRange = 12.0f;
    FarRange = 20.0f;
    RespawnDelay = 120.0f;
}

void UnitSpawner::add_Spawned(Ref<SpawnHandler> handler)
{
    AddHandler(Spawned, handler);
}

void UnitSpawner::remove_Spawned(Ref<SpawnHandler> handler)
{
    RemoveHandler(Spawned, handler);
}

void UnitSpawner::RaiseSpawned(Ref<Character> spawned)
{
    RaiseEvent(Spawned, Ref<UnitSpawner>(this), spawned);
}

Ref<System::String> UnitSpawner::DoneKey()
{
    return UnitKey("Done", id);
}

Ref<System::String> UnitSpawner::TimerKey()
{
    return UnitKey("Timer", id);
}

Ref<System::String> UnitSpawner::PositionKey()
{
    return UnitKey("Position", id);
}

Ref<System::String> UnitSpawner::RotationKey()
{
    return UnitKey("Rotation", id);
}

Ref<System::String> UnitSpawner::ItemsKey()
{
    return UnitKey("Items", id);
}

void UnitSpawner::Setup(Ref<System::Object> assignment_)
{
    assignment = assignment_;
    done = PE::PlayerPrefs::GetInt(DoneKey(), 0) > 0;
    if (done)
    {
        set_enabled(false);
        return;
    }
    if (Respawns)
        countdown = PE::PlayerPrefs::GetFloat(TimerKey(), 0.0f);
    if (Ref<SaveData> record = SaveData::get_Instance(); Exists(record))
    {
        // Set up again, it still listens once.
        Ref<SaveData::CharacterHandler> handler =
            SpawnerHandler<SaveData::CharacterHandler>(Ref<UnitSpawner>(this), "OnPlayerAttached", 2);
        record->remove_CharacterAttached(handler);
        record->add_CharacterAttached(handler);
    }
}

void UnitSpawner::OnPlayerAttached(Ref<SaveData>, Ref<Character> character)
{
    target = character;
    // Update can take over the wait from here, because target is already set.
    if (Respawns && countdown > 0.0f)
        return;
    const PE::Vector3 player = character->get_Position();
    Ref<Character> spawned;
    if (PE::PlayerPrefs::HasKey(PositionKey()))
    {
        const PE::Vector3 saved = PrefsArrays::GetVector3(PositionKey());
        // Only the far range counts here, so a unit saved right beside the player still appears.
        // When the saved place is too far off, Update may later spawn the unit at the spawner's
        // own place, and SpawnStocked still gives it the saved items.
        if (!VectorUtil::IsWithinRangeXZ(player, saved, FarRange))
            return;
        spawned = SpawnUnit(id, saved, PrefsArrays::GetQuaternion(RotationKey()));
    }
    else
    {
        if (!VectorUtil::IsWithinRangeXZ(player, get_Position(), FarRange))
            return;
        spawned = SpawnUnit(id, get_Position(), get_Rotation());
    }
    OnSpawned(spawned);
}

void UnitSpawner::Update()
{
    if (!Exists(target) || Exists(unit))
        return;
    if (!EveryNthCall(kSpawnerCheckPeriod))
        return;
    if (countdown > 0.0f)
    {
        // With a frame time of 0.02 each pass takes off 0.4, so a delay of 120 runs out after 300
        // passes, or 6000 frames. Reaching zero only ends the wait; the range test comes on a
        // later pass.
        countdown -= static_cast<float>(kSpawnerCheckPeriod) * PE::Time::get_deltaTime();
        return;
    }
    const PE::Vector3 player = target->get_Position();
    // With the default ranges of 12 and 20, a player 15 away brings the unit in, while one at 5 or
    // 25 does not.
    if (VectorUtil::IsOutOfRangeXZ(player, get_Position(), NearRange) &&
        VectorUtil::IsWithinRangeXZ(player, get_Position(), FarRange))
        SpawnHere();
}

void UnitSpawner::SpawnHere()
{
    OnSpawned(SpawnUnit(id, get_Position(), get_Rotation()));
}

Ref<Character> UnitSpawner::SpawnUnit(Ref<System::String> unitId, PE::Vector3 position,
                                         PE::Quaternion rotation)
{
    Ref<Character> spawned = SpawnStocked(spawnService, catalogue, unitId, level, position, rotation);
    // Listeners run before OnSpawned stores the unit, so the unit field does not hold it yet.
    if (Exists(spawned))
        RaiseSpawned(spawned);
    return spawned;
}

void UnitSpawner::OnSpawned(Ref<Character> spawned)
{
    // An id with no character to spawn was reported by the service; asking again would only repeat it.
    if (!Exists(spawned))
    {
        set_enabled(false);
        return;
    }
    unit = spawned;
    spawned->add_Destroyed(
        SpawnerHandler<Combatant::CombatantHandler>(Ref<UnitSpawner>(this), "OnUnitDestroyed", 1));
    SpawnService::Assign(spawned, assignment);
    set_enabled(false);
}

void UnitSpawner::OnUnitDestroyed(Ref<Combatant> removed)
{
    OnUnitRemoved(brenic::CastClass<Character>(removed));
}

void UnitSpawner::OnUnitRemoved(Ref<Character> removed)
{
    removed->remove_Destroyed(
        SpawnerHandler<Combatant::CombatantHandler>(Ref<UnitSpawner>(this), "OnUnitDestroyed", 1));
    unit = nullptr;
    if (!Respawns)
    {
        // OnSpawned switched the spawner off and it stays off; SaveState later writes the flag.
        done = true;
        return;
    }
    // Saved items left in place would go to the next unit instead of a new loadout.
    ForgetUnit(id);
    countdown = RespawnDelay;
    set_enabled(true);
}

void UnitSpawner::SaveState()
{
    if (Exists(unit) && unit->IsAlive())
    {
        SaveUnit(id, unit);
        // While the unit lives no wait is pending, so a time left from an earlier save is
        // overwritten.
        if (Respawns)
            PE::PlayerPrefs::SetFloat(TimerKey(), 0.0f);
        return;
    }
    // A fallen unit's body stays in the scene, but the save holds it as removed: saved as it lies, the
    // next load would raise it whole where it fell.
    const bool fallen = Exists(unit);
    if (fallen)
        ForgetUnit(id);
    // The countdown starts in OnUnitRemoved, which has not run for a body still in the scene, so
    // the full delay is saved for it.
    if (Respawns)
        PE::PlayerPrefs::SetFloat(TimerKey(), fallen ? RespawnDelay : countdown);
    else
        PE::PlayerPrefs::SetInt(DoneKey(), done || fallen ? 1 : 0);
}

void UnitSpawner::OnDrawGizmos()
{
    DrawRangeSpheres(get_Position(), NearRange, FarRange);
}
} // namespace Marrowtide

using Marrowtide::UnitSpawner;
PLIMO_DESCRIBE(UnitSpawner, kMarrowtideImage, "", "UnitSpawner")
{
    d.Field("Spawned", &UnitSpawner::Spawned)
        .Field("spawnService", &UnitSpawner::spawnService, brenic::kFieldPublic)
        .Field("assignment", &UnitSpawner::assignment)
        .Field("NearRange", &UnitSpawner::NearRange, brenic::kFieldPublic)
        .Field("FarRange", &UnitSpawner::FarRange, brenic::kFieldPublic)
        .Field("Respawns", &UnitSpawner::Respawns, brenic::kFieldPublic)
        .Field("RespawnDelay", &UnitSpawner::RespawnDelay, brenic::kFieldPublic)
        .Field("unit", &UnitSpawner::unit)
        .Field("level", &UnitSpawner::level, brenic::kFieldPublic)
        .Field("target", &UnitSpawner::target)
        .Field("countdown", &UnitSpawner::countdown)
        .Field("done", &UnitSpawner::done)
        .Field("catalogue", &UnitSpawner::catalogue);
    d.Method("add_Spawned", &UnitSpawner::add_Spawned);
    d.Method("remove_Spawned", &UnitSpawner::remove_Spawned);
    d.Method("RaiseSpawned", &UnitSpawner::RaiseSpawned);
    d.Method("Setup", &UnitSpawner::Setup);
    d.Method("OnPlayerAttached", &UnitSpawner::OnPlayerAttached);
    d.Method("SpawnUnit", &UnitSpawner::SpawnUnit);
    d.Method("OnSpawned", &UnitSpawner::OnSpawned);
    d.Method("OnUnitRemoved", &UnitSpawner::OnUnitRemoved);
    d.Method("OnUnitDestroyed", &UnitSpawner::OnUnitDestroyed);
    d.Method("SaveState", &UnitSpawner::SaveState);
    d.Method("Update", &UnitSpawner::Update);
    d.Method("OnDrawGizmos", &UnitSpawner::OnDrawGizmos);
}
