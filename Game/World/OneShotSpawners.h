#pragma once

#include "Game/World/WorldObject.h"

#include <cstdint>

// Spawners that place their id once, at their own pose, when activated, and never respawn.

namespace Marrowtide
{
class Combatant;
class ItemCatalogue;
class NpcCharacter;
class SpawnService;
class Stash;

// A unit with a loadout and level-ups for its level, sent on to the destination.
class SquadSpawner : public WorldObject
{
    PLIMO_CLASS(SquadSpawner, WorldObject)
public:
    void Activate() override;

    brenic::Ref<SpawnService> spawnService;
    int32_t level;
    brenic::Ref<PlimoEngine::Transform> destination;
    brenic::Ref<NpcCharacter> unit;

private:
    void OnDrawGizmos();
};

// A unit that, once removed, stays gone for this game; it carries the stash's contents.
class OneShotSpawner : public WorldObject
{
    PLIMO_CLASS(OneShotSpawner, WorldObject)
public:
    brenic::Ref<System::String> DoneKey();
    bool IsDone();
    void SetDone(int32_t value);
    void MarkDone(brenic::Ref<Combatant> removed);
    void Activate() override;
    void SaveState() override;

    brenic::Ref<SpawnService> spawnService;
    brenic::Ref<Stash> stash;
    brenic::Ref<NpcCharacter> unit;
};

// A unit that carries a copy of every item of one of the catalogue's sets.
class SetSpawner : public WorldObject
{
    PLIMO_CLASS(SetSpawner, WorldObject)
public:
    void Activate() override;

    brenic::Ref<SpawnService> spawnService;
    int32_t setNumber;
    brenic::Ref<NpcCharacter> unit;
};

// An object whose target component is pointed at the destination.
class OneShotMarkerSpawner : public WorldObject
{
    PLIMO_CLASS(OneShotMarkerSpawner, WorldObject)
public:
    void Activate() override;

    brenic::Ref<SpawnService> spawnService;
    brenic::Ref<PlimoEngine::Transform> destination;
    brenic::Ref<PlimoEngine::GameObject> spawned;
};
} // namespace Marrowtide
