/*
 * Checks the scene manager's own bookkeeping without loading a level file: creating, activating,
 * merging and unloading scenes, and looking them up. The scripting hooks installed in SetUp write
 * each notification as a line of text into one static list, which the tests compare to check both
 * content and order. Scenes, roots and level managers are made directly by the tests, so it
 * matters who destroys them. Build settings are installed only by the test that needs them and
 * removed again in TearDown.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Tests/SceneTestSupport.h"
#include "Runtime/Serialization/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_ScriptEvents;

class SceneManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSceneTestEnvironment();
        m_Scenes = &GetSceneManager();
        // The reset comes before the hooks are installed and the list is cleared, so what it
        // unloads does not show up in a test's events.
        ResetSceneManager(*m_Scenes);
        s_ScriptEvents.clear();
        SceneManagerScriptingHooks hooks;
        hooks.sceneLoaded = [](int32_t handle, int32_t mode)
        { s_ScriptEvents.push_back("loaded " + std::to_string(handle) + " " + std::to_string(mode)); };
        hooks.sceneUnloaded = [](int32_t handle)
        { s_ScriptEvents.push_back("unloaded " + std::to_string(handle)); };
        hooks.activeSceneChanged = [](int32_t previous, int32_t next)
        { s_ScriptEvents.push_back("active " + std::to_string(previous) + " " + std::to_string(next)); };
        SetSceneManagerScriptingHooks(hooks);
    }
    void TearDown() override
    {
        ResetSceneManager(*m_Scenes);
        SetSceneManagerScriptingHooks(SceneManagerScriptingHooks());
        if (m_Build != nullptr)
        {
            // The global slot is emptied before the delete so that it does not keep a pointer to
            // freed build settings.
            SetGameManager(kBuildSettings, nullptr);
            DeleteObject(m_Build);
        }
    }

    void InstallBuildSettings(std::initializer_list<const char*> scenes)
    {
        m_Build = NewObject<BuildSettings>();
        // The position in the list becomes the build index, so the first path given is scene 0.
        for (const char* scene : scenes)
            m_Build->scenes.push_back(core::string(scene));
        m_Build->PostLoad(kPostLoadDefault);
        SetGameManager(kBuildSettings, m_Build);
    }

    // Builds the same text as the activeSceneChanged hook in SetUp; the two formats have to be
    // changed together.
    static std::string Active(int32_t previous, int32_t next)
    {
        return "active " + std::to_string(previous) + " " + std::to_string(next);
    }

    LogCapture m_Log;
    RuntimeSceneManager* m_Scenes = nullptr;
    BuildSettings* m_Build = nullptr;
};
} // namespace

TEST_F(SceneManagerTest, CreatedScenesGetDefaultLevelManagersAndTheFirstBecomesActive)
{
    EXPECT_EQ(m_Scenes->GetActiveScene(), nullptr);
    ASSERT_TRUE(m_Scenes->CreateSceneAndMakeActive());
    RuntimeScene* first = m_Scenes->GetActiveScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLoadState(), RuntimeScene::kLoaded);
    EXPECT_EQ(first->GetMemoryLabel(), kMemSceneManager);
    EXPECT_EQ(first->GetBuildIndex(), -1);
    EXPECT_TRUE(first->GetPath().empty());
    // Just the highest bit is set. The cast comes before the shift because shifting an int by 63
    // places is undefined.
    EXPECT_EQ(first->GetCullingMask(), uint64_t(1) << 63);
    // Handles come from the instance-ID counter: negative, even, never an object's.
    EXPECT_LT(first->GetHandle(), 0);
    // Works for negative numbers as well: the remainder of an even handle is 0, that of an odd one
    // would be -1.
    EXPECT_EQ(first->GetHandle() % 2, 0);
    EXPECT_EQ(Object::FindInstanceIDInMap(first->GetHandle()), nullptr);

    // No render settings in the scene: a default one named after its class, installed.
    Object* render = m_Scenes->GetLevelManager(first, kRenderSettings);
    ASSERT_NE(render, nullptr);
    EXPECT_STREQ(render->GetName(), "RenderSettings");
    EXPECT_EQ(GetGameManager(kRenderSettings), render);
    // Not each kind of level manager gets a default: without navigation settings the lookup gives
    // null.
    EXPECT_EQ(m_Scenes->GetLevelManager(first, kNavMeshSettings), nullptr);
    // The previous handle is reported as 0 when no scene was active before.
    EXPECT_EQ(s_ScriptEvents, (std::vector<std::string>{Active(0, first->GetHandle())}));

    RuntimeScene* second = m_Scenes->CreateScene();
    EXPECT_EQ(m_Scenes->GetActiveScene(), first);
    // Activating the scene that is already active changes nothing and returns false.
    EXPECT_FALSE(m_Scenes->SetActiveScene(first));
    EXPECT_TRUE(m_Scenes->SetActiveScene(second));
    // The installed render settings follow the active scene.
    EXPECT_EQ(GetGameManager(kRenderSettings), m_Scenes->GetLevelManager(second, kRenderSettings));
    EXPECT_EQ(s_ScriptEvents.back(), Active(first->GetHandle(), second->GetHandle()));

    EXPECT_EQ(m_Scenes->GetSceneByHandle(second->GetHandle()), second);
    RuntimeScene& keep = m_Scenes->GetDontDestroyOnLoadScene();
    // The DontDestroyOnLoad scene can be found by its handle, yet the list of loaded scenes below
    // holds just the two created ones.
    EXPECT_EQ(m_Scenes->GetSceneByHandle(keep.GetHandle()), &keep);
    EXPECT_STREQ(keep.GetName().c_str(), "DontDestroyOnLoad");
    EXPECT_EQ(m_Scenes->GetSceneByHandle(12345), nullptr);
    EXPECT_EQ(GetActiveSceneHandleForScript(), second->GetHandle());
    dynamic_array<RuntimeScene*> loaded(kMemTempAlloc);
    m_Scenes->CollectLoadedScenes(loaded);
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(SceneManagerTest, DuplicateLevelManagersAreReportedAndTheFirstIsKept)
{
    RuntimeScene* scene = m_Scenes->CreateScene();
    // Assigning again forgets the created scene's default manager: it is the caller's to destroy.
    Object* createdDefault = m_Scenes->GetLevelManager(scene, kRenderSettings);
    RenderSettings* a = NewObject<RenderSettings>();
    RenderSettings* b = NewObject<RenderSettings>();
    dynamic_array<Object*> candidates(kMemTempAlloc);
    candidates.push_back(a);
    candidates.push_back(b);
    // The order of the candidates decides: the first of a type is assigned and the second is
    // reported.
    m_Scenes->AssignLevelManagers(scene, candidates);
    EXPECT_EQ(m_Scenes->GetLevelManager(scene, kRenderSettings), a);
    EXPECT_TRUE(m_Log.Contains("Multiple managers are loaded of type: RenderSettings", kLogModeError));
    // The rejected candidate belongs to no scene, so the test deletes it; the accepted one stays
    // because the scene still refers to it.
    DeleteObject(b);
    DeleteObject(createdDefault);
}

TEST_F(SceneManagerTest, NewRootsJoinTheActiveSceneAndDontDestroyOnLoadTakesOnlyRoots)
{
    ASSERT_TRUE(m_Scenes->CreateSceneAndMakeActive());
    RuntimeScene* scene = m_Scenes->GetActiveScene();
    GameObject* root = NewRootGameObject("root");
    GameObject* child = NewRootGameObject("child");
    TransformOf(child)->SetParent(TransformOf(root));
    EXPECT_EQ(TransformOf(root)->GetScene(), scene);
    // The child left the root list when it got a parent, which leaves its parent at the front.
    EXPECT_EQ(scene->GetRoots().Front(), TransformOf(root));

    EXPECT_FALSE(m_Scenes->DontDestroyOnLoad(child));
    EXPECT_TRUE(
        m_Log.Contains("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.",
                       kLogModeWarning));
    // The refused call must not have moved anything.
    EXPECT_EQ(TransformOf(root)->GetScene(), scene);

    // A component stands for its game object.
    EXPECT_TRUE(m_Scenes->DontDestroyOnLoad(TransformOf(root)));
    EXPECT_EQ(TransformOf(root)->GetScene(), &m_Scenes->GetDontDestroyOnLoadScene());
    // Only the root was passed, but its child reports the new scene too.
    EXPECT_EQ(TransformOf(child)->GetScene(), &m_Scenes->GetDontDestroyOnLoadScene());
    EXPECT_TRUE(scene->GetRoots().IsEmpty());

    SampleAsset* asset = NewSampleAsset();
    // An asset is neither a game object nor a component, so there is no root to move.
    EXPECT_FALSE(m_Scenes->DontDestroyOnLoad(asset));
    DeleteObject(asset);
}

TEST_F(SceneManagerTest, UnloadingMovesTheActiveSceneAndRefusesTheLastLoadedScene)
{
    ASSERT_TRUE(m_Scenes->CreateSceneAndMakeActive());
    RuntimeScene* first = m_Scenes->GetActiveScene();
    RuntimeScene* second = m_Scenes->CreateScene();
    // Creating the second scene did not activate it, so the new root joins the first.
    GameObject* inFirst = NewRootGameObject("inFirst");
    // IDs and handle are read now because the objects behind them are destroyed by the unload.
    const int32_t inFirstID = inFirst->GetInstanceID();
    const int32_t renderID = m_Scenes->GetLevelManager(first, kRenderSettings)->GetInstanceID();
    const int32_t firstHandle = first->GetHandle();
    // Without this reference the load state could not be read after the manager has dropped the
    // scene.
    first->Retain();
    s_ScriptEvents.clear();

    EXPECT_TRUE(m_Scenes->UnloadScene(first));
    EXPECT_EQ(m_Scenes->GetActiveScene(), second);
    EXPECT_EQ(Object::FindInstanceIDInMap(inFirstID), nullptr);
    EXPECT_EQ(Object::FindInstanceIDInMap(renderID), nullptr);
    EXPECT_EQ(first->GetLoadState(), RuntimeScene::kNotLoaded);
    EXPECT_EQ(m_Scenes->GetSceneByHandle(firstHandle), nullptr);
    // The change of the active scene is reported before the unload, so scripts hear of the new
    // active scene first.
    EXPECT_EQ(s_ScriptEvents, (std::vector<std::string>{Active(firstHandle, second->GetHandle()),
                                                        "unloaded " + std::to_string(firstHandle)}));
    // No longer listed: not unloadable again.
    EXPECT_FALSE(m_Scenes->CanUnloadScene(first));
    first->Release();

    EXPECT_FALSE(m_Scenes->UnloadScene(second));
    EXPECT_TRUE(
        m_Log.Contains("Unloading the last loaded scene (build index: -1), is not supported. Please use "
                       "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                       kLogModeWarning));
    EXPECT_EQ(second->GetLoadState(), RuntimeScene::kLoaded);
}

TEST_F(SceneManagerTest, MergingMovesTheRootsAndUnloadingAllLeavesTheObjectsToTheCaller)
{
    ASSERT_TRUE(m_Scenes->CreateSceneAndMakeActive());
    RuntimeScene* destination = m_Scenes->GetActiveScene();
    RuntimeScene* source = m_Scenes->CreateScene();
    GameObject* a = NewRootGameObject("a");
    // The root joined the active scene when it was created; it is taken out there by hand and then
    // added to the other scene.
    m_Scenes->RemoveRootTransform(*TransformOf(a));
    m_Scenes->AddRootTransform(source, *TransformOf(a));
    EXPECT_EQ(TransformOf(a)->GetScene(), source);
    // A local struct with a static function supplies the plain function that the callback list
    // takes.
    struct Merged
    {
        static void Record(PlimoScene* from, PlimoScene* to)
        {
            s_ScriptEvents.push_back("merged " +
                                     std::to_string(RuntimeScene::FromPlimoScene(from)->GetHandle()) + " " +
                                     std::to_string(RuntimeScene::FromPlimoScene(to)->GetHandle()));
        }
    };
    EngineCallbackHub::Get().scenesMerged.Register(&Merged::Record);
    // Read before the merge, which removes the source scene from the manager.
    const int32_t sourceHandle = source->GetHandle();
    EXPECT_TRUE(m_Scenes->MergeScenes(source, destination));
    EngineCallbackHub::Get().scenesMerged.Unregister(&Merged::Record);
    EXPECT_EQ(TransformOf(a)->GetScene(), destination);
    EXPECT_EQ(m_Scenes->GetSceneByHandle(sourceHandle), nullptr);
    // Searches for the line instead of comparing the whole list, since earlier and other events
    // are in it too.
    EXPECT_NE(
        std::find(s_ScriptEvents.begin(), s_ScriptEvents.end(),
                  "merged " + std::to_string(sourceHandle) + " " + std::to_string(destination->GetHandle())),
        s_ScriptEvents.end());

    s_ScriptEvents.clear();
    const int32_t handle = destination->GetHandle();
    m_Scenes->UnloadAllScenes();
    EXPECT_EQ(m_Scenes->GetActiveScene(), nullptr);
    EXPECT_EQ(m_Scenes->GetSceneCount(), 0u);
    // Only the unload is reported; no change of the active scene is sent, although there is none
    // afterwards.
    EXPECT_EQ(s_ScriptEvents, (std::vector<std::string>{"unloaded " + std::to_string(handle)}));
    // The object lives on, in no scene.
    EXPECT_EQ(TransformOf(a)->GetScene(), nullptr);
    // Unloading all scenes left this object alive, so the test destroys it.
    DestroyObjectImmediateChecked(a, true);
}

TEST_F(SceneManagerTest, SceneInfoComesFromTheBuildSettingsByIndexOrName)
{
    InstallBuildSettings(
        {"Assets/Menu.plimo", "Assets/Battle.plimo", "Assets/Map.plimo", "Assets/Shop.plimo"});
    SceneInfo info;
    ASSERT_TRUE(m_Scenes->FindSceneInfo(core::string(), 0, info));
    EXPECT_STREQ(info.path.c_str(), "Assets/Menu.plimo");
    // The file names are made from the build index: 0 gives level0 and sharedassets0.assets, 3
    // gives level3 and sharedassets3.assets.
    EXPECT_STREQ(info.levelFile.c_str(), "level0");
    EXPECT_STREQ(info.sharedAssetsPath.c_str(), "sharedassets0.assets");
    // With index -1 the name decides, and the bare name "Shop" is enough to match
    // "Assets/Shop.plimo".
    ASSERT_TRUE(m_Scenes->FindSceneInfo(core::string("Shop"), -1, info));
    EXPECT_EQ(info.buildIndex, 3);
    EXPECT_STREQ(info.levelFile.c_str(), "level3");
    EXPECT_STREQ(info.sharedAssetsPath.c_str(), "sharedassets3.assets");
    // Four scenes have the indices 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(m_Scenes->FindSceneInfo(core::string(), 4, info));
    EXPECT_FALSE(m_Scenes->FindSceneInfo(core::string(), -2, info));
    EXPECT_FALSE(m_Scenes->FindSceneInfo(core::string("Nowhere"), -1, info));
    // The Shop lookup had left 3 here; a failed lookup must not leave that old result behind.
    EXPECT_EQ(info.buildIndex, -1);
}
