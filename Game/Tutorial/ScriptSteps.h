#pragma once

#include "Game/Tutorial/ScriptStep.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// The two kinds of step a scene places: walk the actor to a container (stocked with its items at start)
// and have it use the container; or bring a character with items into the world, walk the actor to it and
// have it deal with that character.

namespace Marrowtide
{
class Character;
class Item;
class SpawnService;
class StorageContainer;

class MoveToStep : public ScriptStep
{
    PLIMO_CLASS(MoveToStep, ScriptStep)
public:
    void Begin(brenic::Ref<IActor> actor_) override;

    brenic::Ref<StorageContainer> goal;
    brenic::Ref<brenic::Array<brenic::Ref<Item>>> goalItems;

private:
    void Start();
    void Update();
    void OnDrawGizmos();

    friend struct brenic::Describe<MoveToStep>;
};

class SpawnStep : public ScriptStep
{
    PLIMO_CLASS(SpawnStep, ScriptStep)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    void Begin(brenic::Ref<IActor> actor_) override;

    brenic::Ref<PlimoEngine::Object> interactArgA;
    brenic::Ref<PlimoEngine::Object> interactArgB;
    brenic::Ref<ItemList> spawnItems;
    brenic::Ref<SpawnService> spawner;
    brenic::Ref<Character> spawned;

private:
    void Start();
    void Update();
    void OnDrawGizmos();

    friend struct brenic::Describe<SpawnStep>;
};
} // namespace Marrowtide
