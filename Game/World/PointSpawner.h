#pragma once

#include "Game/World/WorldObject.h"

// Keeps one unit at one of several spawn points: a unit left in play comes back where it was with what it
// carried; a removed one, or one whose player died, is followed after RespawnDelay by a new unit at a
// newly drawn point, spawned while the living player is between the ranges of that point.

namespace Marrowtide
{
class Character;
class Combatant;
class ItemCatalogue;
class SaveData;
class SpawnService;

class PointSpawner : public WorldObject
{
    PLIMO_CLASS(PointSpawner, WorldObject)
public:
    using PointArray = brenic::Array<brenic::Ref<PlimoEngine::Transform>>;

    void Ctor();

    void Setup(brenic::Ref<System::Object> assignment_) override;
    void OnPlayerAttached(brenic::Ref<SaveData> record, brenic::Ref<Character> character);
    void OnPlayerDied(brenic::Ref<Combatant> player);
    brenic::Ref<Character> SpawnUnit(brenic::Ref<System::String> unitId, PlimoEngine::Vector3 position,
                                        PlimoEngine::Quaternion rotation);
    virtual void OnSpawned(brenic::Ref<Character> spawned);
    virtual void OnUnitRemoved(brenic::Ref<Character> removed);
    void SaveState() override;

    brenic::Ref<SpawnService> spawnService;
    brenic::Ref<System::Object> assignment;
    float NearRange;
    float FarRange;
    brenic::Ref<Character> unit;
    int32_t level;
    float RespawnDelay;
    brenic::Ref<PointArray> spawnPoints;
    brenic::Ref<Character> target;
    float countdown;
    int32_t chosenPoint;

private:
    brenic::Ref<ItemCatalogue> catalogue;

    void Update();
    void OnUnitDestroyed(brenic::Ref<Combatant> removed);
    brenic::Ref<PlimoEngine::Transform> ChosenPoint() { return (*spawnPoints)[chosenPoint]; }
    void DrawPoint();
    void OnDrawGizmos();

    friend struct brenic::Describe<PointSpawner>;
};
} // namespace Marrowtide
