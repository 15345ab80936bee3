#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

// Turns an id into a new object of the world: the id names one of the service's prefabs, and the copy,
// named after the prefab and switched on, is placed at the pose. An id completed by its place ("Raider@1,0",
// a spawner's in a maze tile) names the prefab before its '@', so that the rooms of one tile prefab keep
// apart saves of the same kind of unit.

namespace Marrowtide
{
class SpawnService : public GameBehaviour
{
    PLIMO_CLASS(SpawnService, GameBehaviour)
public:
    using PrefabList = System::Collections::Generic::List<brenic::Ref<PlimoEngine::GameObject>>;

    // The prefab's name an id stands for: the id up to its first '@', the whole id without one.
    static brenic::Ref<System::String> PrefabName(brenic::Ref<System::String> id);

    // Null, with an error line, for an id no prefab has.
    brenic::Ref<PlimoEngine::GameObject> SpawnObject(brenic::Ref<System::String> id,
                                                     PlimoEngine::Vector3 position,
                                                     PlimoEngine::Quaternion rotation);
    // The new object's component of the type; the object stays when it has none.
    template <typename T>
    brenic::Ref<T> Spawn(brenic::Ref<System::String> id, PlimoEngine::Vector3 position,
                         PlimoEngine::Quaternion rotation)
    {
        brenic::Ref<PlimoEngine::GameObject> made = SpawnObject(id, position, rotation);
        return made ? made->GetComponent<T>() : nullptr;
    }

    // A live assignment goes to the behaviours of the unit's controller (SetStateData); nothing else does.
    static void Assign(brenic::Ref<PlimoEngine::Component> unit, brenic::Ref<System::Object> assignment);

    brenic::Ref<PrefabList> prefabs;
};
} // namespace Marrowtide
