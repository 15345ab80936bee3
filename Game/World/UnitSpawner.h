#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// Places a unit of the world; those who hand the new unit something listen to Spawned.

namespace Marrowtide
{
class Character;

class UnitSpawner : public GameBehaviour
{
    PLIMO_CLASS(UnitSpawner, GameBehaviour)
public:
    using SpawnHandler = System::Action<brenic::Ref<UnitSpawner>, brenic::Ref<Character>>;

    void add_Spawned(brenic::Ref<SpawnHandler> handler);
    void remove_Spawned(brenic::Ref<SpawnHandler> handler);
    // After every spawn, with the new unit.
    void RaiseSpawned(brenic::Ref<Character> unit);

    brenic::Ref<System::String> id;

private:
    brenic::Ref<SpawnHandler> Spawned;

    friend struct brenic::Describe<UnitSpawner>;
};
} // namespace Marrowtide
