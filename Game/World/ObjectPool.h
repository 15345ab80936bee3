#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// Spare instances of spawned objects, kept for reuse under the name of the prefab they were made from,
// oldest handed back first. The pool neither activates nor hides what passes through it: callers do.

namespace Marrowtide
{
class ObjectPool : public GameBehaviour
{
    PLIMO_CLASS(ObjectPool, GameBehaviour)
public:
    using ObjectQueue = System::Collections::Generic::Queue<brenic::Ref<PlimoEngine::GameObject>>;
    using QueueMap = System::Collections::Generic::Dictionary<brenic::Ref<System::String>, brenic::Ref<ObjectQueue>>;

    void Ctor();
    static void Cctor() {}
    // The scene's pool, found again once destroyed; null when the scene has none.
    static brenic::Ref<ObjectPool> get_Instance();

    // A spare instance moved to the pose, else a new one.
    static brenic::Ref<PlimoEngine::GameObject> Spawn(brenic::Ref<PlimoEngine::GameObject> prefab,
                                                      PlimoEngine::Vector3 position,
                                                      PlimoEngine::Quaternion rotation);
    // A new instance named after the prefab.
    static brenic::Ref<PlimoEngine::GameObject> Create(brenic::Ref<PlimoEngine::GameObject> prefab,
                                                       PlimoEngine::Vector3 position,
                                                       PlimoEngine::Quaternion rotation);
    // Filed under the object's name at the time of the call.
    static void Despawn(brenic::Ref<PlimoEngine::GameObject> object);

private:
    brenic::Ref<QueueMap> pools;
    static brenic::Ref<ObjectPool> instance;

    friend struct brenic::Describe<ObjectPool>;
};
} // namespace Marrowtide
