#pragma once

#include "Game/World/WorldObject.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// Keeps one unit of the world near the player across saves: its pose and items are saved under the
// spawner's id in the save slot, so it reappears where it was left with what it carried; once removed it
// stays gone for this game, or comes back after RespawnDelay. Spawning happens only while the player is
// between NearRange and FarRange (horizontally); the spawner is switched off while its unit lives.

namespace Marrowtide
{
class Character;
class Combatant;
class ItemCatalogue;
class SaveData;
class SpawnService;

class UnitSpawner : public WorldObject
{
    PLIMO_CLASS(UnitSpawner, WorldObject)
public:
    using SpawnHandler = System::Action<brenic::Ref<UnitSpawner>, brenic::Ref<Character>>;

    void Ctor();

    void add_Spawned(brenic::Ref<SpawnHandler> handler);
    void remove_Spawned(brenic::Ref<SpawnHandler> handler);
    // After every spawn, with the new unit.
    void RaiseSpawned(brenic::Ref<Character> unit);

    brenic::Ref<System::String> DoneKey();
    brenic::Ref<System::String> TimerKey();
    brenic::Ref<System::String> PositionKey();
    brenic::Ref<System::String> RotationKey();
    brenic::Ref<System::String> ItemsKey();

    void Setup(brenic::Ref<System::Object> assignment_) override;
    void OnPlayerAttached(brenic::Ref<SaveData> record, brenic::Ref<Character> character);
    // The saved items when there are, else new copies of the level's loadout; then the level-ups.
    brenic::Ref<Character> SpawnUnit(brenic::Ref<System::String> unitId, PlimoEngine::Vector3 position,
                                        PlimoEngine::Quaternion rotation);
    virtual void OnSpawned(brenic::Ref<Character> spawned);
    virtual void OnUnitRemoved(brenic::Ref<Character> removed);
    void SaveState() override;

    float get_Countdown() { return countdown; }
    bool get_Done() { return done; }

private:
    brenic::Ref<SpawnHandler> Spawned;

public:
    brenic::Ref<SpawnService> spawnService;
    brenic::Ref<System::Object> assignment;
    float NearRange;
    float FarRange;
    bool Respawns;
    float RespawnDelay;
    brenic::Ref<Character> unit;
    int32_t level;
    brenic::Ref<Character> target;
    float countdown;
    bool done;

private:
    brenic::Ref<ItemCatalogue> catalogue;

    void Update();
    // The removal event's handler: anything but the unit type raises the invalid-cast exception.
    void OnUnitDestroyed(brenic::Ref<Combatant> removed);
    void SpawnHere();
    void OnDrawGizmos();

    friend struct brenic::Describe<UnitSpawner>;
};
} // namespace Marrowtide
