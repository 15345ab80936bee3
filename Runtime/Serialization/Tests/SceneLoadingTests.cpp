/*
 * Runs whole scene loads against real files in a temporary folder and checks what they replace,
 * keep, report and call. SetUp writes one level file and one shared assets file and registers
 * listeners that append to static lists. A test starts a load, steps frames through the preload
 * manager until the operation is done, then compares the scene state with those lists. Many
 * recorded events carry the number of post-load steps seen so far, which places them in time
 * relative to the object loading. TearDown has to end running operations before it takes away the
 * listeners and managers they use.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialization/Scenes/PreloadData.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialization/Tests/ProceduralLoadRecorder.h"
#include "Runtime/Serialization/Tests/SceneTestSupport.h"
#include "Runtime/Serialization/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// A project-wide manager stored in a level file by mistake: never loaded from there.
class StrayGlobalManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(StrayGlobalManager, GlobalGameManager)
public:
    StrayGlobalManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

// The loading thread prints too, so the captured lines are guarded.
std::mutex s_ConsoleMutex;
std::vector<std::string> s_Console;
// Formats into a fixed buffer, where vsnprintf cuts longer lines to 511 characters, and takes the
// lock only for the append.
int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    std::lock_guard<std::mutex> lock(s_ConsoleMutex);
    s_Console.push_back(buffer);
    return 1;
}

int CountConsole(const char* prefix)
{
    std::lock_guard<std::mutex> lock(s_ConsoleMutex);
    int count = 0;
    // rfind with position 0 matches only at the start of the line, so "Unloading " does not count
    // a line that begins with "UnloadTime: ".
    for (const std::string& line : s_Console)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Written by the listeners in the order they are called; tests compare the whole list or its last
// entry to check that order.
std::vector<std::string> s_SceneEvents;
std::vector<std::pair<int32_t, std::string>> s_Timings;

// Owns the files, managers and listeners of one test. Everything registered globally in SetUp is
// taken back in TearDown, since the lists and the hub outlive the fixture.
class SceneLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSceneTestEnvironment();
        // The file system may already exist from elsewhere in the process. The flag remembers
        // whether this fixture made it, and TearDown destroys it only in that case.
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        CreatePersistentManager();
        dynamic_array<core::string> trusted(kMemTempAlloc);
        trusted.push_back(core::string(m_Folder.Path().c_str()));
        GetPersistentManager().SetTrustedFolders(trusted);
        m_Scenes = &GetSceneManager();
        ResetSceneManager(*m_Scenes);
        {
            // The lock has its own block so that it is released before the rest of the setup,
            // which may print and would need the same mutex.
            std::lock_guard<std::mutex> lock(s_ConsoleMutex);
            s_Console.clear();
        }
        s_SceneEvents.clear();
        s_Timings.clear();
        SampleAsset::s_PostLoads.clear();
        SetConsoleLogHandler(&CaptureConsole);
        GetSceneLoadTimingListeners().Register(&RecordTiming);
        EngineCallbackHub::Get().beforeSceneIntegration.Register(&RecordLoaded);
        EngineCallbackHub::Get().afterSceneIntegration.Register(&RecordAwoken);
        RuntimeInitializeOnLoadManager::InitializeClass();
        SceneManagerScriptingHooks hooks;
        hooks.sceneLoaded = [](int32_t, int32_t mode)
        { s_SceneEvents.push_back("sceneLoaded " + std::to_string(mode)); };
        SetSceneManagerScriptingHooks(hooks);
        WriteSceneFiles();
    }
    void TearDown() override
    {
        // Goes before the wait below: while a recorder holds procedural work back, a load does not
        // finish.
        ProceduralLoadRecorder::Uninstall();
        // Lets pending loads end while their listeners, files and managers are all still there.
        GetPreloadManager().WaitForAllOperations();
        ResetSceneManager(*m_Scenes);
        RuntimeInitializeOnLoadManager::CleanupClass();
        SetSceneManagerScriptingHooks(SceneManagerScriptingHooks());
        EngineCallbackHub::Get().beforeSceneIntegration.Unregister(&RecordLoaded);
        EngineCallbackHub::Get().afterSceneIntegration.Unregister(&RecordAwoken);
        GetSceneLoadTimingListeners().Unregister(&RecordTiming);
        SetConsoleLogHandler(nullptr);
        for (Object* object : m_Extra)
            DeleteObject(object);
        // What the loads made goes with the persistent manager that numbered it.
        for (const TypeRecord* type :
             {SampleAsset::GetClassTypeRecord(), OtherAsset::GetClassTypeRecord(),
              PreloadData::GetClassTypeRecord(), RenderSettings::GetClassTypeRecord(),
              StrayGlobalManager::GetClassTypeRecord()})
        {
            // The objects are collected into a list first and destroyed afterwards, so the search
            // does not run over a set that is shrinking.
            dynamic_array<Object*> objects(kMemTempAlloc);
            Object::FindObjectsOfType(type, objects);
            for (Object* object : objects)
                Object::DestroyAndFree(object);
        }
        // The preload manager is stopped and destroyed before the persistent manager, and the file
        // system goes last.
        StopPreloadManager();
        DestroyPreloadManager();
        DestroyPersistentManager();
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }

    static void RecordTiming(const SceneLoadTimes& times, const char* name)
    {
        s_Timings.emplace_back(times.buildIndex, name);
    }
    // Writes the mode and the number of post-load steps so far: "objectsLoaded 0 1" is mode 0 with
    // one sample asset past its post-load step.
    static void RecordLoaded(PlimoScene*, LoadSceneOperation*, int mode)
    {
        s_SceneEvents.push_back("objectsLoaded " + std::to_string(mode) + " " +
                                std::to_string(SampleAsset::s_PostLoads.size()));
    }
    static void RecordAwoken(PlimoScene*, LoadSceneOperation*, int mode)
    {
        s_SceneEvents.push_back("objectsAwoken " + std::to_string(mode) + " " +
                                std::to_string(SampleAsset::s_PostLoads.size()));
    }

    // level0: render settings, two sample assets (one refers to the shared asset), another asset and a
    // stray project-wide manager. sharedassets0.assets: the preload data and the shared asset.
    void WriteSceneFiles()
    {
        // A failed ASSERT returns from this helper only, but googletest then skips the test body,
        // because the fatal failure happened during SetUp.
        m_LevelFile = core::string(m_Folder.File("level0").c_str());
        m_SharedAssets = core::string(m_Folder.File("sharedassets0.assets").c_str());
        {
            SerializedFileWriter shared;
            PreloadData* preload = NewObject<PreloadData>();
            SampleAsset* sharedAsset = NewSampleAsset();
            sharedAsset->m_Value = 99;
            // Gives the shared asset its file ID 2 before the preload data is added, since the
            // preload data holds a reference to it that has to be written as that ID.
            shared.MapObject(2, *sharedAsset);
            preload->m_Assets.push_back(PPtr<Object>(sharedAsset));
            ASSERT_TRUE(shared.AddObject(1, *preload));
            ASSERT_TRUE(shared.AddObject(2, *sharedAsset));
            ASSERT_TRUE(shared.WriteToFile(m_SharedAssets));
            // Both originals go once the file is written, so what tests find later under these
            // types was made by a load.
            DeleteObject(preload);
            DeleteObject(sharedAsset);
        }
        SerializedFileWriter level;
        RenderSettings* render = NewObject<RenderSettings>();
        render->m_FogDensity = 0.5f;
        SampleAsset* first = NewSampleAsset();
        first->m_Value = 1;
        SampleAsset* second = NewSampleAsset();
        second->m_Value = 2;
        OtherAsset* other = NewObject<OtherAsset>();
        StrayGlobalManager* stray = NewObject<StrayGlobalManager>();
        ASSERT_TRUE(level.AddObject(1, *render));
        ASSERT_TRUE(level.AddObject(2, *first));
        ASSERT_TRUE(level.AddObject(3, *second));
        ASSERT_TRUE(level.AddObject(4, *other));
        ASSERT_TRUE(level.AddObject(5, *stray));
        ASSERT_TRUE(level.WriteToFile(m_LevelFile));
        // The level's originals go for the same reason: the check for zero live stray managers
        // would otherwise count this one.
        for (Object* object :
             {static_cast<Object*>(render), static_cast<Object*>(first), static_cast<Object*>(second),
              static_cast<Object*>(other), static_cast<Object*>(stray)})
            DeleteObject(object);
    }

    // Starts a load with the fixture's shared assets and a fixed scene path; the name "Battle"
    // comes from that path, whatever level file is given. The caller gets the operation with a
    // reference to release, and the scene through the out parameter at once, still in its loading
    // state.
    AsyncOperation* Load(SceneLoadMode mode, RuntimeScene** scene, const core::string& levelFile)
    {
        return m_Scenes->LoadSceneAsync(core::string("Assets/Battle.plimo"), levelFile, m_SharedAssets,
                                        GUID{{0, 0, 0, 0}}, 0, mode, false, scene);
    }

    // Frames until the operation is done (at most limit).
    int RunFrames(AsyncOperation* operation, int limit = 2000)
    {
        // Returns the number of frames stepped. Reaching the limit is no failure here, so callers
        // check IsDone themselves; tests that expect a load to hang pass a small limit.
        int frames = 0;
        while (!operation->IsDone() && frames < limit)
        {
            GetPreloadManager().UpdateForFrame();
            // Gives the loading thread time to work. Without the pause the frame limit could be
            // used up before the files are read.
            Thread::Sleep(0.001);
            ++frames;
        }
        return frames;
    }

    static int CountLiveObjectsOf(const TypeRecord* type)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        Object::FindInstanceIDsOfType(type, ids);
        return static_cast<int>(ids.size());
    }

    LogCapture m_Log;
    TemporaryFolder m_Folder;
    RuntimeSceneManager* m_Scenes = nullptr;
    core::string m_LevelFile;
    core::string m_SharedAssets;
    // Objects a test creates and hands over for TearDown to delete, so they are freed even when a
    // failed ASSERT leaves the test early.
    std::vector<Object*> m_Extra;
    bool m_CreatedFileSystem = false;
};
} // namespace

PLIMO_REGISTER_CLASS(StrayGlobalManager, 31502);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(StrayGlobalManager)

TEST_F(SceneLoadingTest, SingleLoadReplacesTheScenesKeepsDontDestroyOnLoadAndBecomesActive)
{
    ASSERT_TRUE(m_Scenes->CreateSceneAndMakeActive());
    RuntimeScene* previous = m_Scenes->GetActiveScene();
    const int32_t previousHandle = previous->GetHandle();
    GameObject* doomed = NewRootGameObject("doomed");
    GameObject* doomedChild = NewRootGameObject("doomedChild");
    // The child starts as a root and becomes part of the doomed hierarchy only here, so the test
    // covers nested objects as well as roots.
    TransformOf(doomedChild)->SetParent(TransformOf(doomed));
    GameObject* kept = NewRootGameObject("kept");
    GameObject* keptChild = NewRootGameObject("keptChild");
    TransformOf(keptChild)->SetParent(TransformOf(kept));
    ASSERT_TRUE(m_Scenes->DontDestroyOnLoad(kept));
    // The doomed objects are gone after the load and their pointers unusable, so the checks look
    // them up by ID.
    const int32_t ids[] = {doomed->GetInstanceID(), doomedChild->GetInstanceID(), kept->GetInstanceID(),
                           keptChild->GetInstanceID()};
    // Remembered to prove that the load restores the flags exactly after marking the kept objects.
    const uint32_t keptFlags = keptChild->GetHideFlags();

    RuntimeScene* scene = nullptr;
    AsyncOperation* operation = Load(kLoadSceneSingle, &scene, m_LevelFile);
    ASSERT_NE(operation, nullptr);
    // No frame has been stepped yet: the scene exists and has its name, but its content is still
    // to come.
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoading);
    EXPECT_EQ(scene->GetMemoryLabel(), kMemSceneLoad);
    EXPECT_STREQ(scene->GetName().c_str(), "Battle");
    RunFrames(operation);
    ASSERT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
    // The queued unload of unused assets runs behind the load.
    GetPreloadManager().WaitForAllOperations();

    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoaded);
    EXPECT_EQ(m_Scenes->GetActiveScene(), scene);
    EXPECT_EQ(m_Scenes->GetSceneByHandle(previousHandle), nullptr);
    // The previous scene has left the list, and the scene that holds the kept objects is not
    // counted.
    EXPECT_EQ(m_Scenes->GetSceneCount(), 1u);
    EXPECT_EQ(Object::FindInstanceIDInMap(ids[0]), nullptr);
    EXPECT_EQ(Object::FindInstanceIDInMap(ids[1]), nullptr);
    ASSERT_NE(Object::FindInstanceIDInMap(ids[2]), nullptr);
    ASSERT_NE(Object::FindInstanceIDInMap(ids[3]), nullptr);
    EXPECT_EQ(keptChild->GetHideFlags(), keptFlags);
    // Bit 4 is the mark that kept objects carry while the old scenes are emptied; it must not stay
    // set.
    EXPECT_EQ(kept->GetHideFlags() & 4u, 0u);

    // The scene's own render settings, installed; the stray project-wide manager was never loaded.
    RenderSettings* render = static_cast<RenderSettings*>(m_Scenes->GetLevelManager(scene, kRenderSettings));
    ASSERT_NE(render, nullptr);
    EXPECT_FLOAT_EQ(render->m_FogDensity, 0.5f);
    // Becoming the active scene also puts its render settings into the global slot, which the
    // additive test below shows is otherwise left alone.
    EXPECT_EQ(GetGameManager(kRenderSettings), render);
    EXPECT_EQ(CountLiveObjectsOf(StrayGlobalManager::GetClassTypeRecord()), 0);
    // The preloaded shared asset and both level assets are live; the level's got their post-load step
    // between the two listener calls.
    EXPECT_EQ(SampleAsset::s_PostLoads.size(), 3u);
    EXPECT_EQ(s_SceneEvents,
              (std::vector<std::string>{"objectsLoaded 0 1", "objectsAwoken 0 3", "sceneLoaded 0"}));
    // One line reports the unloading of the old scenes, the other the unload of unused assets that
    // a single load queues.
    EXPECT_EQ(CountConsole("UnloadTime: "), 1);
    EXPECT_EQ(CountConsole("Unloading "), 1);
    ASSERT_EQ(s_Timings.size(), 1u);
    EXPECT_EQ(s_Timings[0], (std::pair<int32_t, std::string>(0, "Battle")));
}

namespace
{
// The kept objects of a DontDestroyOnLoad hierarchy, as marked while the previous scenes' objects go.
std::vector<int32_t> s_KeptWhileUnloading;
std::vector<int32_t> s_Watched;
void RecordKeptObjects()
{
    // Runs as a callback once the old scenes' objects are unloaded. It keeps the order of
    // s_Watched, so both lists can be compared directly; an object that is gone or unmarked is
    // simply left out and makes them differ.
    for (int32_t id : s_Watched)
        if (Object* object = Object::FindInstanceIDInMap(id);
            object != nullptr && (object->GetHideFlags() & 4u))
            s_KeptWhileUnloading.push_back(id);
}
} // namespace

TEST_F(SceneLoadingTest, SingleLoadKeepsEveryObjectOfADontDestroyOnLoadHierarchy)
{
    ASSERT_TRUE(m_Scenes->CreateSceneAndMakeActive());
    GameObject* kept = NewGameObjectWithComponents("kept", "Transform", "MeshRenderer", nullptr);
    GameObject* keptChild = NewGameObjectWithComponents("keptChild", "Transform", "MeshRenderer", nullptr);
    TransformOf(keptChild)->SetParent(TransformOf(kept));
    // Passes the transform rather than the game object; the whole hierarchy below it has to be
    // kept all the same.
    ASSERT_TRUE(m_Scenes->DontDestroyOnLoad(TransformOf(kept)));
    s_Watched.clear();
    for (GameObject* gameObject : {kept, keptChild})
    {
        // Each game object is followed by its components, which gives six IDs: two game objects
        // with a Transform and a MeshRenderer each.
        s_Watched.push_back(gameObject->GetInstanceID());
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            s_Watched.push_back(gameObject->GetComponentAtIndex(i).GetInstanceID());
    }
    s_KeptWhileUnloading.clear();
    GetAfterSceneObjectsUnloadedCallbacks().Register(&RecordKeptObjects);

    RuntimeScene* scene = nullptr;
    AsyncOperation* operation = Load(kLoadSceneSingle, &scene, m_LevelFile);
    RunFrames(operation);
    // Unregistered before the ASSERT below, because a failure there leaves the test and the
    // callback would stay in the global list for later tests.
    GetAfterSceneObjectsUnloadedCallbacks().Unregister(&RecordKeptObjects);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    GetPreloadManager().WaitForAllOperations();

    // Game objects, transforms and the other components alike, and the mark is gone afterwards.
    EXPECT_EQ(s_KeptWhileUnloading, s_Watched);
    for (int32_t id : s_Watched)
    {
        Object* object = Object::FindInstanceIDInMap(id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetHideFlags() & 4u, 0u);
    }
}

TEST_F(SceneLoadingTest, AdditiveLoadKeepsTheActiveSceneAndQueuesNoUnload)
{
    ASSERT_TRUE(m_Scenes->CreateSceneAndMakeActive());
    RuntimeScene* active = m_Scenes->GetActiveScene();
    // Taken before the load, to see afterwards that the global slot still holds the active scene's
    // settings.
    Object* activeRender = GetGameManager(kRenderSettings);
    GameObject* survivor = NewRootGameObject("survivor");
    RuntimeScene* scene = nullptr;
    AsyncOperation* operation = Load(kLoadSceneAdditive, &scene, m_LevelFile);
    RunFrames(operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    GetPreloadManager().WaitForAllOperations();
    EXPECT_EQ(m_Scenes->GetActiveScene(), active);
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoaded);
    EXPECT_EQ(m_Scenes->GetSceneCount(), 2u);
    EXPECT_EQ(GetGameManager(kRenderSettings), activeRender);
    // The new scene has render settings of its own, but they stay uninstalled as long as another
    // scene is active.
    EXPECT_NE(m_Scenes->GetLevelManager(scene, kRenderSettings), activeRender);
    EXPECT_NE(Object::FindInstanceIDInMap(survivor->GetInstanceID()), nullptr);
    EXPECT_EQ(CountConsole("UnloadTime: "), 0);
    EXPECT_EQ(CountConsole("Unloading "), 0);
    // An additive load reports mode 1 where a single load reports 0.
    EXPECT_EQ(s_SceneEvents.back(), "sceneLoaded 1");
}

TEST_F(SceneLoadingTest, FirstSceneRunsTheStartUpMethodsAroundItsIntegration)
{
    // Static because the hooks are plain function pointers: a lambda that captures nothing can
    // convert to one, and it may still use a static variable.
    static std::vector<std::string> calls;
    calls.clear();
    RuntimeInitializeMethodHooks hooks;
    hooks.isLoadedScriptAssembly = [](const char*) { return true; };
    // The name itself serves as the class handle, and the method hook below does the same. The
    // pointers stay valid as long as the manager's tables are not changed.
    hooks.findClass = [](const char*, const char*, const char* name) -> void*
    { return const_cast<char*>(name); };
    hooks.findMethod = [](void*, const char* method, int) -> void* { return const_cast<char*>(method); };
    hooks.invokeStatic = [](void*, void* method)
    {
        // Notes the method together with the number of post-load steps so far, so "Before 1" means
        // one asset had finished when Before ran.
        calls.push_back(std::string(static_cast<const char*>(method)) + " " +
                        std::to_string(SampleAsset::s_PostLoads.size()));
    };
    SetRuntimeInitializeMethodHooks(hooks);
    RuntimeInitializeOnLoadManager* methods = NewObject<RuntimeInitializeOnLoadManager>();
    m_Extra.push_back(methods);
    methods->m_AssemblyNames = {core::string("Game.dll")};
    methods->m_NamespaceNames = {core::string()};
    RuntimeInitializeOnLoadManager::ClassInfo info;
    info.m_ClassName = "Boot";
    // The only class entry, with default indices that select the first and only assembly and
    // namespace.
    methods->m_ClassInfos = {info};
    RuntimeInitializeOnLoadManager::ClassMethodInfo before;
    before.m_MethodName = "Before";
    RuntimeInitializeOnLoadManager::ClassMethodInfo after;
    after.m_MethodName = "After";
    methods->m_ClassMethodInfos = {before, after};
    // These numbers are positions in m_ClassMethodInfos: 0 is Before, 1 is After.
    methods->m_BeforeMethodExecutionOrders = {0};
    methods->m_AfterMethodExecutionOrders = {1};
    SetGameManager(kRuntimeInitializeOnLoadManager, methods);

    struct LevelWasLoaded
    {
        static void Handler(Object*, int, MessageData&) { s_SceneEvents.push_back("OnLevelWasLoaded"); }
    };
    RuntimeScene* scene = nullptr;
    AsyncOperation* operation = Load(kLoadSceneFirst, &scene, m_LevelFile);
    RunFrames(operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    // Before: after the shared asset, before the level's post-load steps; after: at the very end.
    EXPECT_EQ(calls, (std::vector<std::string>{"Before 1", "After 3"}));
    EXPECT_EQ(m_Scenes->GetActiveScene(), scene);
    EXPECT_EQ(CountConsole("UnloadTime: "), 1);
    // The first scene queues no unload of unused assets.
    EXPECT_EQ(CountConsole("Unloading "), 0);

    // A script's later load runs neither phase.
    calls.clear();
    // Reuses both variables; the first operation has already been released, and the scene pointer
    // now names the second scene.
    operation = Load(kLoadSceneAdditive, &scene, m_LevelFile);
    RunFrames(operation);
    operation->Release();
    EXPECT_TRUE(calls.empty());
    // TearDown deletes the manager through m_Extra, so the global slot must let go of it first.
    SetGameManager(kRuntimeInitializeOnLoadManager, nullptr);
    SetRuntimeInitializeMethodHooks(RuntimeInitializeMethodHooks());
}

TEST_F(SceneLoadingTest, WithoutSceneActivationTheLoadWaitsAtNinetyPercent)
{
    RuntimeScene* scene = nullptr;
    AsyncOperation* operation = Load(kLoadSceneAdditive, &scene, m_LevelFile);
    // Set before the first frame, so the load cannot get past the waiting point.
    operation->SetAllowSceneActivation(false);
    // The load cannot finish here, so all 200 frames are used up; that leaves time to reach the
    // waiting point.
    RunFrames(operation, 200);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoading);
    operation->SetAllowSceneActivation(true);
    const int frames = RunFrames(operation);
    EXPECT_TRUE(operation->IsDone());
    // Reading was finished during the wait and only the activation is left, so a few frames are
    // enough.
    EXPECT_LE(frames, 3);
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoaded);
    operation->Release();
}

// A scene load counts itself in the procedural system from its loading thread and is not done while
// procedural work is outstanding; the preload steps drive that work meanwhile.
TEST_F(SceneLoadingTest, OutstandingProceduralWorkHoldsTheLoadBackAndIsSteppedMeanwhile)
{
    ProceduralLoadRecorder& procedural = ProceduralLoadRecorder::Get();
    procedural.Install(1);
    // Set before the load starts, so the work the load counts stays outstanding from the
    // beginning.
    procedural.held.store(true);
    RuntimeScene* scene = nullptr;
    AsyncOperation* operation = Load(kLoadSceneAdditive, &scene, m_LevelFile);
    RunFrames(operation, 200);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoading);
    EXPECT_EQ(procedural.loads.load(), 1);
    EXPECT_FALSE(procedural.steps.empty());
    // While the work is held, no recorded step may carry true.
    EXPECT_EQ(std::count(procedural.steps.begin(), procedural.steps.end(), true), 0);

    procedural.held.store(false);
    RunFrames(operation);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoaded);
    // The load has to give back what it counted, or the next load would be held back too.
    EXPECT_EQ(procedural.outstanding.load(), 0);
    operation->Release();
}

TEST_F(SceneLoadingTest, AnUnreadableLevelFileIsReportedAndTheSceneStillLoads)
{
    ASSERT_TRUE(m_Scenes->CreateSceneAndMakeActive());
    GameObject* replaced = NewRootGameObject("replaced");
    const int32_t replacedID = replaced->GetInstanceID();

    // A missing file is an error, and the scene loads empty and replaces the loaded ones.
    RuntimeScene* scene = nullptr;
    const core::string missing(m_Folder.File("level7").c_str());
    AsyncOperation* operation = Load(kLoadSceneSingle, &scene, missing);
    // An extra reference keeps the scene readable for the checks below, whatever the operation and
    // the manager let go of; it is released once they are done.
    scene->Retain();
    RunFrames(operation);
    ASSERT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
    GetPreloadManager().WaitForAllOperations();
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoaded);
    EXPECT_EQ(m_Scenes->GetActiveScene(), scene);
    EXPECT_EQ(m_Scenes->GetLoadingSceneCount(), 0u);
    EXPECT_EQ(Object::FindInstanceIDInMap(replacedID), nullptr);
    EXPECT_EQ(CountConsole("UnloadTime: "), 1);
    EXPECT_TRUE(m_Log.Contains(
        std::string("Scene 'Assets/Battle.plimo' couldn't be loaded because its level file '") +
            missing.c_str() + "' is missing.",
        kLogModeError));
    // Exactly one entry: the missing file must not lead to follow-up errors.
    EXPECT_EQ(m_Log.Entries().size(), 1u);
    // Empties the log so that the count for the damaged file starts from zero again.
    m_Log.Clear();
    scene->Release();

    // A damaged file is reported with the persistent manager's reason, once, and still loads.
    ASSERT_TRUE(WriteBytesToFile(m_Folder.File("level8"), std::vector<uint8_t>(64, 0xEE)));
    const core::string damaged(m_Folder.File("level8").c_str());
    operation = Load(kLoadSceneAdditive, &scene, damaged);
    RunFrames(operation);
    ASSERT_TRUE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoaded);
    EXPECT_TRUE(
        m_Log.Contains(std::string("Failed to load '") + damaged.c_str() +
                           "' because its serialized file version is higher than what this version of Plimo "
                           "supports.",
                       kLogModeError));
    EXPECT_EQ(m_Log.Entries().size(), 1u);
    operation->Release();
}

TEST_F(SceneLoadingTest, ScenesOutsideTheBuildAreReportedWithTheirReason)
{
    BuildSettings* build = NewObject<BuildSettings>();
    m_Extra.push_back(build);
    build->scenes = {core::string("Assets/Battle.plimo")};
    // Called by hand because this object was created in the test and not loaded from a file.
    build->PostLoad(kPostLoadDefault);
    SetGameManager(kBuildSettings, build);
    struct Case
    {
        const char* name;
        int32_t index;
        const char* message;
    };
    // An empty name with an index past the single listed scene, an unknown name with -1 so that
    // the name decides, and an empty name with -2, where neither can identify a scene. Each has
    // its own message.
    const Case cases[] = {
        {"", 1,
         "Scene with build index: 1 couldn't be loaded because it has not been added to the build "
         "settings.\nTo "
         "add a scene to the build settings use the menu File->Build Settings..."},
        {"Nowhere", -1,
         "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or the "
         "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
         "Settings..."},
        {"", -2, "Cannot load scene: Invalid scene name (empty string) and invalid build index -2"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Scenes->LoadSceneByNameOrIndex(core::string(c.name), c.index, false, false), nullptr);
        EXPECT_TRUE(m_Log.Contains(c.message, kLogModeError)) << c.message;
    }
    // A refused load must not leave a half-made scene in the list.
    EXPECT_EQ(m_Scenes->GetSceneCount(), 0u);

    // An empty build has no first scene.
    build->scenes.clear();
    EXPECT_EQ(m_Scenes->LoadFirstScene(), nullptr);
    EXPECT_TRUE(m_Log.Contains("The build settings list no scenes: there is no first scene to load."));
    // Empties the slot before TearDown deletes the build settings through m_Extra.
    SetGameManager(kBuildSettings, nullptr);
}
