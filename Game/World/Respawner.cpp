/*
 * Keeps one character alive at the respawner's own pose, with a delay after each death that
 * survives saving. Init loads the timer and subscribes to the save data; a restored player brings
 * an immediate attempt, and Update makes the later ones while the component is enabled. OnSpawned
 * switches it off, and the character's death restarts the timer and switches it on. The timer
 * counts down only in Update, so it stands still while no player exists.
 */
#include "Game/World/Respawner.h"

#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Flow/SaveData.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/Progress/ProgressKeys.h"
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
// Update also multiplies the frame time by this, so the timer keeps pace with the clock only while
// both uses share one value.
constexpr int32_t kRespawnerCheckPeriod = 20;

template <typename D>
Ref<D> RespawnerHandler(Ref<Respawner> self, const char* method, int32_t arguments)
{
    return brenic::NewDelegate<D>(Ref<System::Object>(self),
                                  brenic::FindMethod(brenic::ClassOf<Respawner>(), method, arguments));
}
} // namespace

void Respawner::Ctor()
{
    nearRadius = 12.0f;
    farRadius = 20.0f;
    // In seconds, as the timer is reduced by frame time.
    respawnDelay = 120.0f;
}

Ref<System::String> Respawner::TimerKey()
{
    // The identity is all that tells one respawner's keys from another's, so two sharing an
    // identity would overwrite each other's timer and place.
    return SlotKeyFor("Save{0}.Respawner.{1}.Timer", spawnIdentity);
}

Ref<System::String> Respawner::PositionKey()
{
    return SlotKeyFor("Save{0}.Respawner.{1}.Position", spawnIdentity);
}

Ref<System::String> Respawner::RotationKey()
{
    return SlotKeyFor("Save{0}.Respawner.{1}.Rotation", spawnIdentity);
}

void Respawner::Init(Ref<System::Object> route_)
{
    route = route_;
    // Read before subscribing, because OnPlayerRestored decides by this timer. A respawner never
    // saved gets 0 and may spawn at once.
    respawnTimer = PE::PlayerPrefs::GetFloat(TimerKey(), 0.0f);
    if (Ref<SaveData> record = SaveData::get_Instance(); Exists(record))
    {
        Ref<SaveData::CharacterHandler> handler =
            RespawnerHandler<SaveData::CharacterHandler>(Ref<Respawner>(this), "OnPlayerRestored", 2);
        // Removed first so that a second Init doesn't leave two subscriptions.
        record->remove_CharacterAttached(handler);
        record->add_CharacterAttached(handler);
    }
}

Ref<NpcCharacter> Respawner::Spawn(Ref<System::String> identity, PE::Vector3 position,
                                   PE::Quaternion rotation)
{
    // Without a service the answer is null, which OnSpawned takes as nothing made.
    return Exists(spawnService) ? spawnService->Spawn<NpcCharacter>(identity, position, rotation) : nullptr;
}

void Respawner::OnPlayerRestored(Ref<SaveData>, Ref<Character> character)
{
    // Stored before the early return: Update needs the player to count down a timer that is still
    // running.
    player = character;
    if (respawnTimer > 0.0f || !Exists(character))
        return;
    const PE::Vector3 at = character->get_Position();
    // The saved place goes before the respawner's own pose. Either way only farRadius counts here,
    // so the character may stand nearer to the player than nearRadius. If the player is too far
    // from the saved place, later attempts by Update use the respawner's own pose.
    if (PE::PlayerPrefs::HasKey(PositionKey()))
    {
        const PE::Vector3 saved = PrefsArrays::GetVector3(PositionKey());
        if (!VectorUtil::IsWithinRangeXZ(at, saved, farRadius))
            return;
        OnSpawned(Spawn(spawnIdentity, saved, PrefsArrays::GetQuaternion(RotationKey())));
        return;
    }
    if (!VectorUtil::IsWithinRangeXZ(at, get_Position(), farRadius))
        return;
    OnSpawned(Spawn(spawnIdentity, get_Position(), get_Rotation()));
}

void Respawner::Update()
{
    if (!Exists(player) || Exists(spawned) || !EveryNthCall(kRespawnerCheckPeriod))
        return;
    if (respawnTimer > 0.0f)
    {
        // At 0.02 s a frame a check takes off 0.4 s, so the default 120 s last about 300 checks,
        // or 6000 calls. The check that reaches 0 still returns; spawning waits for the next one.
        respawnTimer -= PE::Time::get_deltaTime() * static_cast<float>(kRespawnerCheckPeriod);
        return;
    }
    const PE::Vector3 at = player->get_Position();
    // By default a player 15 away qualifies, while at 10 the character would appear too close and
    // at 25 it isn't needed yet.
    if (VectorUtil::IsOutOfRangeXZ(at, get_Position(), nearRadius) &&
        VectorUtil::IsWithinRangeXZ(at, get_Position(), farRadius))
        OnSpawned(Spawn(spawnIdentity, get_Position(), get_Rotation()));
}

void Respawner::OnSpawned(Ref<NpcCharacter> character)
{
    // A service that made nothing leaves the respawner waiting, to try again on a later check.
    if (!Exists(character))
        return;
    spawned = character;
    // Tied to death and not to removal, so the delay already runs while the body is still in the
    // scene.
    character->add_Died(RespawnerHandler<Combatant::CombatantHandler>(Ref<Respawner>(this), "OnDied", 1));
    SpawnService::Assign(character, route);
    // Stops the checks until OnSpawnedDied switches them on again.
    set_enabled(false);
}

void Respawner::OnDied(Ref<Combatant> character)
{
    // Turns the event's Combatant into the type OnSpawnedDied expects.
    OnSpawnedDied(brenic::CastClass<NpcCharacter>(character));
}

void Respawner::OnSpawnedDied(Ref<NpcCharacter> character)
{
    if (character)
        character->remove_Died(RespawnerHandler<Combatant::CombatantHandler>(Ref<Respawner>(this), "OnDied", 1));
    // Cleared before enabling, since Update does nothing while spawned exists.
    spawned = nullptr;
    respawnTimer = respawnDelay;
    set_enabled(true);
}

void Respawner::SaveState()
{
    if (Exists(spawned))
    {
        PrefsArrays::SetVector3(PositionKey(), spawned->get_Position());
        PrefsArrays::SetQuaternion(RotationKey(), spawned->get_Rotation());
        // A character in play is saved with a zero timer, so that the next load may bring it back
        // at its saved place without waiting.
        PE::PlayerPrefs::SetFloat(TimerKey(), 0.0f);
    }
    else
        PE::PlayerPrefs::SetFloat(TimerKey(), respawnTimer);
}

void Respawner::OnDrawGizmos()
{
    DrawRangeSpheres(get_Position(), nearRadius, farRadius);
}
} // namespace Marrowtide

using Marrowtide::Respawner;
PLIMO_DESCRIBE(Respawner, kMarrowtideImage, "", "Respawner")
{
    d.Field("spawnIdentity", &Respawner::spawnIdentity, brenic::kFieldPublic)
        .Field("spawnService", &Respawner::spawnService, brenic::kFieldPublic)
        .Field("route", &Respawner::route)
        .Field("spawned", &Respawner::spawned)
        .Field("nearRadius", &Respawner::nearRadius, brenic::kFieldPublic)
        .Field("farRadius", &Respawner::farRadius, brenic::kFieldPublic)
        .Field("respawnDelay", &Respawner::respawnDelay, brenic::kFieldPublic)
        .Field("player", &Respawner::player)
        .Field("respawnTimer", &Respawner::respawnTimer);
    // RespawnerHandler looks up OnPlayerRestored and OnDied by name, so their entries here must
    // match the strings passed to it.
    d.Method("Setup", &Respawner::Setup);
    d.Method("Init", &Respawner::Init);
    d.Method("Spawn", &Respawner::Spawn);
    d.Method("OnPlayerRestored", &Respawner::OnPlayerRestored);
    d.Method("OnSpawned", &Respawner::OnSpawned);
    d.Method("OnSpawnedDied", &Respawner::OnSpawnedDied);
    d.Method("OnDied", &Respawner::OnDied);
    d.Method("SaveState", &Respawner::SaveState);
    d.Method("Update", &Respawner::Update);
    d.Method("OnDrawGizmos", &Respawner::OnDrawGizmos);
}
