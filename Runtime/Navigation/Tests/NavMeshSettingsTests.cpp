/*
 * Checks that initializing the scene settings class creates the navigation manager and connects it
 * to scene events and unused-asset collection, and that cleanup removes it. Each test starts with
 * a new manager and one data object holding a single tile. Events are sent through the global
 * callback hub, so the class has to be initialized before they are invoked.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Manager/NavMeshSettings.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"
#include "Runtime/SceneGraph/Objects/InstanceIDMap.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

#include <gtest/gtest.h>

#include <vector>

// The scene settings class's hold on the navigation manager: the scene events it hears and the
// collection of unused assets.

namespace
{
// Kept at file scope because the collection callback is a plain function and has no other way to
// receive the list.
std::vector<int32_t> s_Bystanders;
// Objects other cases left alive are not this case's to unload.
void MarkBystanders(GarbageCollectorObjectMapping* collector)
{
    for (int32_t id : s_Bystanders)
        GarbageCollector::MarkInstanceID(id, collector);
}

class NavMeshSettingsClassTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Drops a manager left by an earlier case, so the one under test is made by
        // InitializeClass.
        DestroyNavMeshManager();
        NavMeshSettings::InitializeClass();
        data = static_cast<NavMeshData*>(
            Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
        dataID = data->GetInstanceID();
        const std::vector<uint8_t> blob = MakeGridTile(0, 0, 2, 2, 1, 0, false);
        data->AddTile(blob.data(), blob.size(), Hash128());
    }
    void TearDown() override
    {
        // Looks the object up by ID because a collection may already have destroyed it, leaving
        // the data pointer dangling.
        if (Object* object = Object::FindInstanceIDInMap(dataID))
            Object::DestroyAndFree(object);
        NavMeshSettings::CleanupClass();
    }

    NavMeshData* data = nullptr;
    int32_t dataID = 0;
};
} // namespace

TEST_F(NavMeshSettingsClassTest, TheClassOwnsTheManagerAndHearsSceneEvents)
{
    EXPECT_TRUE(HasNavMeshManager());
    NavMeshManager& manager = GetNavMeshManager();
    RuntimeScene* scene = RuntimeScene::Create(kMemSceneManager, "Assets/A.plimo", "", GUID(), 0);
    // An additive scene without navigation settings changes nothing.
    EngineCallbackHub::Get().beforeSceneIntegration.Invoke(scene, nullptr, kLoadSceneAdditive);
    EXPECT_FALSE(manager.HasMesh());

    manager.AddSceneNavMeshData(scene->GetHandle(), data);
    ASSERT_NE(manager.GetSceneSurfaceID(scene->GetHandle()), 0);
    RuntimeScene* other = RuntimeScene::Create(kMemSceneManager, "Assets/B.plimo", "", GUID(), 1);
    // The merge hands the first scene's surface to the second, so unloading the first leaves the
    // mesh and unloading the second removes it.
    EngineCallbackHub::Get().scenesMerged.Invoke(scene, other);
    EngineCallbackHub::Get().sceneUnloading.Invoke(scene);
    EXPECT_TRUE(manager.HasMesh()) << "merged into the other scene";
    EngineCallbackHub::Get().sceneUnloading.Invoke(other);
    EXPECT_FALSE(manager.HasMesh());
    scene->Release();
    other->Release();

    // Destroys the manager, so the reference taken above must not be used from here on.
    NavMeshSettings::CleanupClass();
    EXPECT_FALSE(HasNavMeshManager());
    // Initialized again so that the cleanup in TearDown has a matching setup.
    NavMeshSettings::InitializeClass();
}

// Nothing else references the data, yet while a scene's instance of it is loaded it is kept.
TEST_F(NavMeshSettingsClassTest, UnusedAssetCollectionKeepsLoadedData)
{
    s_Bystanders.clear();
    // The map is locked while it is walked and released before the collection, which has to change
    // it.
    Object::LockInstanceIDMap();
    for (const auto& entry : *GetInstanceIDMap())
        if (entry.first != dataID)
            s_Bystanders.push_back(entry.first);
    Object::UnlockInstanceIDMap();
    EngineCallbackHub::Get().collectingUnusedAssets.Register(&MarkBystanders);

    GetNavMeshManager().AddSceneNavMeshData(1, data);
    UnloadUnusedAssetsImmediate(false);
    EXPECT_EQ(Object::FindInstanceIDInMap(dataID), data);
    EXPECT_TRUE(GetNavMeshManager().HasMesh());

    // Removing the scene's instance ends the manager's hold, so the next collection frees the
    // data; from then on only its ID may be used.
    GetNavMeshManager().RemoveSceneNavMeshData(1);
    UnloadUnusedAssetsImmediate(false);
    EXPECT_EQ(Object::FindInstanceIDInMap(dataID), nullptr) << "unloaded once nothing holds it";
    // The hub outlives this test, and a callback left registered would go on marking these old IDs
    // in later collections.
    EngineCallbackHub::Get().collectingUnusedAssets.Unregister(&MarkBystanders);
}
