/*
 * Starts the object model for scene tests, creates root objects for them and clears the scenes
 * between tests. EnsureSceneTestEnvironment has to run before objects are created, since it
 * registers the classes and starts messages. ResetSceneManager destroys the objects first and
 * unloads the scenes afterwards.
 */
#include "Runtime/Serialization/Tests/SceneTestSupport.h"

#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"

#include <mutex>

PLIMO_REGISTER_CLASS(RenderSettings, 31501);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

void EnsureSceneTestEnvironment()
{
    EnsureSerializedFileTestClasses();
    static std::once_flag once;
    // The order matters: the message handler is initialized before the three classes, and its
    // supported bits are built after them, so that they cover what the classes set up.
    std::call_once(once,
                   []
                   {
                       TypeRegistry& registry = GetTypeRegistry();
                       GetMessageHandler().Initialize(&registry, Object::GetClassTypeRecord());
                       GameObject::InitializeClass();
                       Transform::InitializeClass();
                       Behaviour::InitializeClass();
                       GetMessageHandler().BuildSupportedBits();
                       GameManagerTable::LookUpManagerTypes();
                   });
}

GameObject* NewRootGameObject(const char* name)
{
    // The component names form a variable argument list that ends at the null pointer.
    return NewGameObjectWithComponents(name, "Transform", nullptr);
}

Transform* TransformOf(GameObject* gameObject)
{
    return static_cast<Transform*>(gameObject->GetTransformComponent());
}

#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

namespace
{
void DestroyRoots(RuntimeScene& scene)
{
    while (!scene.GetRoots().IsEmpty())
    {
        Transform* root = scene.GetRoots().Front();
        DestroyObjectImmediateChecked(root->GetGameObjectPtr(), true);
        // The loop ends only if every round takes the front root off the list. A root still in
        // front after its destruction is unlinked here, or the loop would not advance.
        if (!scene.GetRoots().IsEmpty() && scene.GetRoots().Front() == root)
            SceneRootList::Remove(*root);
    }
}
} // namespace

void ResetSceneManager(RuntimeSceneManager& manager)
{
    for (size_t i = 0; i < manager.GetSceneCount(); ++i)
        DestroyRoots(*manager.GetSceneAt(i));
    DestroyRoots(manager.GetDontDestroyOnLoadScene());
    manager.UnloadLoadingScenes();
    manager.UnloadAllScenes();
    // Clears manager slots from 24 up, which includes slot 25 of the render settings. Lower slots
    // keep their managers.
    for (int slot = 24; slot < kManagerCount; ++slot)
        SetGameManager(slot, nullptr);
}
