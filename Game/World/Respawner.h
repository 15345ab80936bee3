#pragma once

#include "Game/World/WorldObject.h"

// Keeps one character of the world alive: spawned where it last stood (saved in the slot) or here, while
// the player is near enough but not too near; after its death it comes back once the respawn delay has
// run out. The delay is counted in steps of twenty frames, so it runs down while the player is away.

namespace Marrowtide
{
class Character;
class Combatant;
class NpcCharacter;
class SaveData;
class SpawnService;

class Respawner : public WorldObject
{
    PLIMO_CLASS(Respawner, WorldObject)
public:
    void Ctor();

    brenic::Ref<System::String> TimerKey();
    brenic::Ref<System::String> PositionKey();
    brenic::Ref<System::String> RotationKey();

    // The setup hook: the route handed to every spawned character's unit.
    void Setup(brenic::Ref<System::Object> route_) override { Init(route_); }
    void Init(brenic::Ref<System::Object> route_);
    brenic::Ref<NpcCharacter> Spawn(brenic::Ref<System::String> identity, PlimoEngine::Vector3 position,
                                    PlimoEngine::Quaternion rotation);
    void OnPlayerRestored(brenic::Ref<SaveData> record, brenic::Ref<Character> character);
    virtual void OnSpawned(brenic::Ref<NpcCharacter> character);
    void OnSpawnedDied(brenic::Ref<NpcCharacter> character);
    void SaveState() override;

    brenic::Ref<System::String> spawnIdentity;
    brenic::Ref<SpawnService> spawnService;
    brenic::Ref<System::Object> route;
    brenic::Ref<NpcCharacter> spawned;
    float nearRadius;
    float farRadius;
    float respawnDelay;
    brenic::Ref<Character> player;
    float respawnTimer;

private:
    void Update();
    // The death event's handler: anything but a character raises the invalid-cast exception.
    void OnDied(brenic::Ref<Combatant> character);
    void OnDrawGizmos();

    friend struct brenic::Describe<Respawner>;
};
} // namespace Marrowtide
