#include "Runtime/Navigation/Manager/NavMeshSettings.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

PLIMO_REGISTER_CLASS(NavMeshSettings, 196, .initializer = &NavMeshSettings::InitializeClass,
                     .cleanup = &NavMeshSettings::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

namespace
{
int32_t SceneHandle(PlimoScene* scene)
{
    return scene != nullptr ? RuntimeScene::FromPlimoScene(scene)->GetHandle() : 0;
}

// Heard once the scene's objects and managers are in place, before they wake: an agent enabled in the
// scene then finds the scene's navigation already in the world.
void OnSceneLoaded(PlimoScene* scene, LoadSceneOperation*, int mode)
{
    if (scene == nullptr)
        return;
    // An additive load leaves the installed managers alone: the scene's own settings are those it was
    // given from its objects.
    Object* settings =
        mode == kLoadSceneAdditive
            ? Object::IDToPointer(RuntimeScene::FromPlimoScene(scene)->GetLevelManagerID(kNavMeshSettings))
            : GetGameManager(kNavMeshSettings);
    if (settings == nullptr || !settings->Is<NavMeshSettings>())
        return;
    // The reference comes from a file: it may name anything.
    Object* data = Object::IDToPointer(static_cast<NavMeshSettings*>(settings)->GetNavMeshDataID());
    if (data != nullptr && data->Is<NavMeshData>())
        GetNavMeshManager().AddSceneNavMeshData(SceneHandle(scene), static_cast<NavMeshData*>(data));
}

void OnSceneUnloading(PlimoScene* scene)
{
    GetNavMeshManager().RemoveSceneNavMeshData(SceneHandle(scene));
}

void OnScenesMerged(PlimoScene* source, PlimoScene* destination)
{
    GetNavMeshManager().MergeSceneNavMeshData(SceneHandle(source), SceneHandle(destination));
}

void OnCollectingUnusedAssets(GarbageCollectorObjectMapping* collector)
{
    GetNavMeshManager().MarkLoadedData(collector);
}
} // namespace

NavMeshSettings::NavMeshSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_NavMeshData(0)
{
}

NavMeshSettings::~NavMeshSettings() = default;

template <class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    // The manager base stores nothing.
    transfer.SetVersion(2);
    PPtr<NavMeshData> data(m_NavMeshData);
    transfer.Transfer(data, "m_NavMeshData");
    m_NavMeshData = data.GetInstanceID();
}

void NavMeshSettings::InitializeClass()
{
    CreateNavMeshManager();
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.sceneUnloading.Register(&OnSceneUnloading);
    hub.beforeSceneIntegration.Register(&OnSceneLoaded);
    hub.collectingUnusedAssets.Register(&OnCollectingUnusedAssets);
    hub.scenesMerged.Register(&OnScenesMerged);
}

void NavMeshSettings::CleanupClass()
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.sceneUnloading.Unregister(&OnSceneUnloading);
    hub.beforeSceneIntegration.Unregister(&OnSceneLoaded);
    hub.collectingUnusedAssets.Unregister(&OnCollectingUnusedAssets);
    hub.scenesMerged.Unregister(&OnScenesMerged);
    DestroyNavMeshManager();
}
