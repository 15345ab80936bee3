/*
 * Runs a cycle in which one unit is spawned, watched and replaced. Setup subscribes to the save
 * data; an attached player triggers an immediate attempt at the saved place or a drawn point, and
 * Update makes later attempts. OnSpawned stores the unit and switches the component off, and
 * OnUnitRemoved starts the countdown, draws the next point and switches it on again. The unit
 * reference, the countdown and the enabled flag together tell which stage the cycle is in, so they
 * have to change together.
 */
#include "Game/World/PointSpawner.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Flow/SaveData.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/World/SpawnService.h"
#include "Game/World/UnitSaves.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Used twice in Update, as the number of calls between checks and as the factor for the time they
// stand for; both must stay the same number.
constexpr int32_t kPointCheckPeriod = 20;

// The handler is looked up by name and argument count, so both have to follow when a handler is
// renamed or its parameters change.
template <typename D>
Ref<D> PointHandler(Ref<PointSpawner> self, const char* method, int32_t arguments)
{
    return brenic::NewDelegate<D>(Ref<System::Object>(self),
                                  brenic::FindMethod(brenic::ClassOf<PointSpawner>(), method, arguments));
}
} // namespace

void PointSpawner::Ctor()
{
    // The defaults leave a band 8 wide, between 12 and 20, in which Update may spawn.
    NearRange = 12.0f;
    FarRange = 20.0f;
}

void PointSpawner::Setup(Ref<System::Object> assignment_)
{
    assignment = assignment_;
    if (Ref<SaveData> record = SaveData::get_Instance(); Exists(record))
    {
        Ref<SaveData::CharacterHandler> handler =
            PointHandler<SaveData::CharacterHandler>(Ref<PointSpawner>(this), "OnPlayerAttached", 2);
        // Removing an equal handler first keeps a repeated Setup from subscribing twice, which
        // would run OnPlayerAttached twice for one character.
        record->remove_CharacterAttached(handler);
        record->add_CharacterAttached(handler);
    }
}

void PointSpawner::DrawPoint()
{
    // The result indexes spawnPoints directly, so the array needs at least one entry. Nothing
    // excludes the previous point, so the same one may be drawn again.
    chosenPoint = PE::Random::Range(0, spawnPoints->GetLength());
}

// Only FarRange is tested here, unlike in Update: a unit may appear close to a player who has just
// been attached. When the place is too far off, nothing is spawned and the component stays as it
// is, leaving the next attempt to Update.
void PointSpawner::OnPlayerAttached(Ref<SaveData>, Ref<Character> character)
{
    target = character;
    character->add_Died(
        PointHandler<Combatant::CombatantHandler>(Ref<PointSpawner>(this), "OnPlayerDied", 1));
    const PE::Vector3 player = character->get_Position();
    Ref<System::String> positionKey = UnitKey("Position", id);
    Ref<Character> spawned;
    // A saved position marks a unit that was in play at the last save, and it takes precedence
    // over drawing a point.
    if (PE::PlayerPrefs::HasKey(positionKey))
    {
        const PE::Vector3 saved = PrefsArrays::GetVector3(positionKey);
        if (!VectorUtil::IsWithinRangeXZ(player, saved, FarRange))
            return;
        spawned = SpawnUnit(id, saved, PrefsArrays::GetQuaternion(UnitKey("Rotation", id)));
    }
    else
    {
        DrawPoint();
        Ref<PE::Transform> point = ChosenPoint();
        if (!VectorUtil::IsWithinRangeXZ(player, point->get_position(), FarRange))
            return;
        spawned = SpawnUnit(id, point->get_position(), point->get_rotation());
    }
    OnSpawned(spawned);
}

void PointSpawner::OnPlayerDied(Ref<Combatant>)
{
    if (!Exists(unit))
        return;
    // With the reference gone, SaveState can't write this unit back after its save is forgotten.
    // The Destroyed handler stays subscribed, so the unit's own removal still goes through
    // OnUnitRemoved and starts the delay.
    unit = nullptr;
    ForgetUnit(id);
}

void PointSpawner::Update()
{
    // These tests come before the call counter, so the counter is only consulted while a living
    // player is present and a unit is lacking.
    if (!Exists(target) || !target->IsAlive() || Exists(unit))
        return;
    if (!EveryNthCall(kPointCheckPeriod))
        return;
    if (countdown > 0.0f)
    {
        // One frame's time stands for all 20 calls since the last check. At 0.02 s a frame each
        // check takes off 0.4 s, so a delay of 10 s lasts about 25 checks.
        countdown -= static_cast<float>(kPointCheckPeriod) * PE::Time::get_deltaTime();
        return;
    }
    Ref<PE::Transform> point = ChosenPoint();
    const PE::Vector3 player = target->get_Position();
    // With the default ranges a player 15 away from the point gets a spawn, one at 10 or 25
    // doesn't. The point isn't redrawn while waiting, so the player has to come into the band of
    // this one.
    if (VectorUtil::IsOutOfRangeXZ(player, point->get_position(), NearRange) &&
        VectorUtil::IsWithinRangeXZ(player, point->get_position(), FarRange))
        OnSpawned(SpawnUnit(id, point->get_position(), point->get_rotation()));
}

Ref<Character> PointSpawner::SpawnUnit(Ref<System::String> unitId, PE::Vector3 position,
                                          PE::Quaternion rotation)
{
    return SpawnStocked(spawnService, catalogue, unitId, level, position, rotation);
}

void PointSpawner::OnSpawned(Ref<Character> spawned)
{
    if (!Exists(spawned))
    {
        // A spawn that gave nothing also switches the component off, so Update doesn't try again
        // on each check.
        set_enabled(false);
        return;
    }
    unit = spawned;
    // Listens for the unit's removal rather than its death, so a body still lying in the scene
    // holds back the next unit.
    spawned->add_Destroyed(
        PointHandler<Combatant::CombatantHandler>(Ref<PointSpawner>(this), "OnUnitDestroyed", 1));
    SpawnService::Assign(spawned, assignment);
    set_enabled(false);
}

void PointSpawner::OnUnitDestroyed(Ref<Combatant> removed)
{
    // The event passes a Combatant; the cast lets overrides of OnUnitRemoved work with a
    // Character.
    OnUnitRemoved(brenic::CastClass<Character>(removed));
}

void PointSpawner::OnUnitRemoved(Ref<Character> removed)
{
    removed->remove_Destroyed(
        PointHandler<Combatant::CombatantHandler>(Ref<PointSpawner>(this), "OnUnitDestroyed", 1));
    // Update returns early as long as unit exists, so it has to be cleared before the component is
    // switched on again.
    unit = nullptr;
    // Without this the next attached player would find the saved position and bring the removed
    // unit back.
    ForgetUnit(id);
    countdown = RespawnDelay;
    DrawPoint();
    set_enabled(true);
}

// With no unit nothing is written, so a saved unit whose place the player hasn't come near keeps
// its save.
void PointSpawner::SaveState()
{
    // A fallen unit is saved as removed: the next load draws a new one rather than raising the body.
    if (Exists(unit) && unit->IsAlive())
        SaveUnit(id, unit);
    else if (Exists(unit))
        ForgetUnit(id);
}

void PointSpawner::OnDrawGizmos()
{
    if (!spawnPoints)
        return;
    for (int32_t i = 0; i < spawnPoints->GetLength(); ++i)
        if (Exists((*spawnPoints)[i]))
            DrawRangeSpheres((*spawnPoints)[i]->get_position(), NearRange, FarRange);
}
} // namespace Marrowtide

using Marrowtide::PointSpawner;
PLIMO_DESCRIBE(PointSpawner, kMarrowtideImage, "", "PointSpawner")
{
    d.Field("spawnService", &PointSpawner::spawnService, brenic::kFieldPublic)
        .Field("assignment", &PointSpawner::assignment)
        .Field("NearRange", &PointSpawner::NearRange, brenic::kFieldPublic)
        .Field("FarRange", &PointSpawner::FarRange, brenic::kFieldPublic)
        .Field("unit", &PointSpawner::unit)
        .Field("level", &PointSpawner::level, brenic::kFieldPublic)
        .Field("RespawnDelay", &PointSpawner::RespawnDelay, brenic::kFieldPublic)
        .Field("spawnPoints", &PointSpawner::spawnPoints, brenic::kFieldPublic)
        .Field("target", &PointSpawner::target)
        .Field("countdown", &PointSpawner::countdown)
        .Field("chosenPoint", &PointSpawner::chosenPoint)
        .Field("catalogue", &PointSpawner::catalogue);
    // The names given to PointHandler, OnPlayerAttached, OnPlayerDied and OnUnitDestroyed, are
    // registered here; keep both places in step.
    d.Method("Setup", &PointSpawner::Setup);
    d.Method("OnPlayerAttached", &PointSpawner::OnPlayerAttached);
    d.Method("OnPlayerDied", &PointSpawner::OnPlayerDied);
    d.Method("SpawnUnit", &PointSpawner::SpawnUnit);
    d.Method("OnSpawned", &PointSpawner::OnSpawned);
    d.Method("OnUnitRemoved", &PointSpawner::OnUnitRemoved);
    d.Method("OnUnitDestroyed", &PointSpawner::OnUnitDestroyed);
    d.Method("SaveState", &PointSpawner::SaveState);
    d.Method("Update", &PointSpawner::Update);
    d.Method("OnDrawGizmos", &PointSpawner::OnDrawGizmos);
}
