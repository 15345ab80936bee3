#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"

#include "Platform/Brenic/Runtime.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Callbacks/ModuleRegistry.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/EngineVersionText.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/FileSystem/Archive/ArchiveFileSystem.h"
#include "Runtime/FileSystem/AsyncRead/AsyncReadManager.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/RenderLoops/GrabPass/GrabPasses.h"
#include "Runtime/RenderLoops/Skybox/Skybox.h"
#include "Runtime/SceneGraph/Destruction/BatchDelete.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Serialized/ShaderPlatform.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <pthread.h>

namespace
{
bool s_EarlyInitialized = false;
bool s_GraphicsInitialized = false;
bool s_ClassesRegistered = false;
void (*s_RegisterEngineClasses)() = nullptr;
ScriptingRuntimeHooks s_ScriptingRuntimeHooks;
pthread_t s_MainThread = {};

// The file system keeps the current directory in a fixed buffer; longer paths are cut.
const size_t kCurrentDirectoryCapacity = 1040;

void RegisterClassesOnce()
{
    if (s_ClassesRegistered)
        return;
    s_ClassesRegistered = true;
    if (s_RegisterEngineClasses != nullptr)
        s_RegisterEngineClasses();
    GetTypeRegistry().AssignRuntimeTypeIndices();
}

enum : uint32_t
{
    // The hide flag of objects that a scene load or the world's destruction must leave alone.
    kKeptHideFlag = 4,
};

bool IsKept(const Object& object)
{
    return (object.GetHideFlags() & kKeptHideFlag) != 0;
}

// Without a transform a game object is a root of its own.
bool IsRootGameObject(const GameObject& gameObject, bool withoutTransform)
{
    const Transform* transform = gameObject.QueryComponent<Transform>();
    return transform == nullptr ? withoutTransform : transform->GetParent() == nullptr;
}

// First pass: the roots (and game objects without a transform) that are neither persistent nor kept.
// Second pass: every non-persistent game object whose transform has no parent.
void DestroyRootGameObjects(dynamic_array<int32_t>& ids, bool firstPass)
{
    ids.clear();
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::FindInstanceIDInMap(id));
        if (gameObject == nullptr || gameObject->IsPersistent() || (firstPass && IsKept(*gameObject)))
            continue;
        if (IsRootGameObject(*gameObject, firstPass))
            DestroyObjectImmediateChecked(gameObject, true);
    }
}

// Each object is looked up again before it goes: destroying one may have taken others with it.
template <typename Predicate>
void DestroyObjectsWhere(dynamic_array<int32_t>& ids, Predicate predicate)
{
    ids.clear();
    Object::FindInstanceIDsOfType(Object::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        Object* object = Object::FindInstanceIDInMap(id);
        if (object != nullptr && predicate(*object))
            Object::DestroyAndFree(object);
    }
}
// Files that other files name are opened only from the player's own folders.
void SetPlayerTrustedFolders(const core::string& dataFolder, const core::string& applicationFolder)
{
    dynamic_array<core::string> folders(kMemTempAlloc);
    folders.push_back(dataFolder);
    folders.push_back(applicationFolder);
    FileSystem* fileSystem = GetFileSystem();
    if (LocalFileSystemHandler* local = fileSystem != nullptr ? fileSystem->GetLocalHandler() : nullptr)
    {
        const core::string caches = local->GetCachesFolder();
        if (!caches.empty())
            folders.push_back(caches);
    }
    GetPersistentManager().SetTrustedFolders(folders);
}

void CreateScreenManagerOnce()
{
    if (FindScreenManager() == nullptr)
        CreateScreenManager();
}

void DetachDontDestroyOnLoadRoots()
{
    SceneRootList& roots = GetSceneManager().GetDontDestroyOnLoadScene().GetRoots();
    while (!roots.IsEmpty())
        SceneRootList::Remove(*roots.Front());
}

core::string FirstScenePath()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && !settings->scenes.empty() ? settings->scenes[0] : core::string();
}
} // namespace

void SetScriptingRuntimeHooks(const ScriptingRuntimeHooks& hooks)
{
    s_ScriptingRuntimeHooks = hooks;
}

bool StartScriptingRuntime(const char* managedFolder, int argc, const char* const* argv)
{
    if (s_ScriptingRuntimeHooks.startScriptingRuntime == nullptr)
        return true;
    return s_ScriptingRuntimeHooks.startScriptingRuntime(managedFolder, managedFolder, argc, argv);
}

void ShutdownScriptingRuntime()
{
    if (s_ScriptingRuntimeHooks.shutdownScriptingRuntime != nullptr)
        s_ScriptingRuntimeHooks.shutdownScriptingRuntime();
}

void SetEngineClassList(void (*registerClasses)())
{
    s_RegisterEngineClasses = registerClasses;
}

bool IsRuntimeInitializedEarly()
{
    return s_EarlyInitialized;
}

bool IsEngineGraphicsInitialized()
{
    return s_GraphicsInitialized;
}

bool IsMainThread()
{
    return pthread_equal(pthread_self(), s_MainThread) != 0;
}

void InitializeRuntimeEarly()
{
    if (s_EarlyInitialized)
        return;
    s_MainThread = pthread_self();
    s_EarlyInitialized = true;
    InitializeMemoryManager();
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationFolder)
{
    SetCurrentDirectory(dataFolder.size() < kCurrentDirectoryCapacity
                            ? dataFolder
                            : core::string(dataFolder.c_str(), kCurrentDirectoryCapacity - 1));
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
    GetPersistentManager().SetPathRemap("library/plimo default resources",
                                        AppendPathName(applicationFolder, "Data/plimo default resources"));
    core::string builtinExtra("Resources/plimo_builtin_extra");
    core::string lowered(builtinExtra);
    for (char& c : lowered)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    GetPersistentManager().SetPathRemap(lowered, builtinExtra);
    SetPlayerTrustedFolders(dataFolder, applicationFolder);

    if (!InitializeEngineNoGraphics())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    // A missing or unmountable archive is reported by the mount and the local files are used.
    const core::string archivePath = AppendPathName(dataFolder, "data.plimo3d");
    InstallPlayerDataArchive(dataFolder.c_str(), archivePath.c_str());

    if (!FileExists(AppendPathName(dataFolder, "globalgamemanagers")))
    {
        ConsolePrintf("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder.c_str());
        return false;
    }
    core::string error = LoadGlobalManagersEarly("globalgamemanagers");
    // The first scene load takes the first listed scene; without one there is nothing to run.
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (error.empty() && buildSettings != nullptr && buildSettings->scenes.empty())
        error = "The build settings list no scenes: there is no first scene to load.";
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    EngineCallbackHub::Get().initializedEngineNoGraphics.Invoke();
    return true;
}

bool InitializeEngineNoGraphics()
{
    s_MainThread = pthread_self();
    if (!IsBatchDeleteThreadRunning())
        StartBatchDeleteThread();
    RegisterClassesOnce();
    BuildNoScanTypeSet();
    if (GetAsyncReadManager() == nullptr)
        CreateAsyncReadManager();
    GetMessageHandler().Initialize(&GetTypeRegistry(), Object::GetClassTypeRecord());
    GameManagerTable::LookUpManagerTypes();

    ModuleRegistry::RegisterModulesOnce(ModuleRegistry::Get());
    ModuleRegistry::Get().initializeModules.Invoke();
    CreateScreenManagerOnce();
    GetTypeRegistry().CallClassInitializers();
    CreateTemporaryRenderTexturePool();
    InstallPlayerLoopCallbacks();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_GraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", GetEngineVersionString());
    CreateJobSystemQueue();
    GetTypeRegistry().CallClassPostInitializers();
    GetMessageHandler().BuildSupportedBits();
    InitializeBuiltinResources();
    ShaderPassContext::Create();
    CreateCustomRenderTextureManager();
    ShaderLab::InitGlobalMaximumLOD();
    Shader::LoadDefaultShaders();
    s_GraphicsInitialized = true;
    EngineCallbackHub::Get().initializedEngineGraphicsParts.Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const core::string unsupported = CheckGPURequirements(GetGraphicsCaps());
    if (!unsupported.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    const core::string error = LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", ~0u);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Preloaded variants are prepared and the project's define sets chosen once, for the device that now
    // exists.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (GraphicsSettings* settings = TryGetGraphicsSettings(); settings != nullptr && device != nullptr)
    {
        settings->WarmupPreloadedShaders();
        settings->SelectCurrentPlatformDefines(
            int32_t(ShaderPlatform::GetShaderPlatformForRenderer(int(device->GetRenderer()))));
    }
    // Shaders read the clock from the first frame on.
    const TimeManager* time = FindTimeManager();
    if (device != nullptr && time != nullptr)
        ShaderLab::SetTimeShaderValues(
            *device, -1.0f, {time->GetCurTime(), time->GetDeltaTime(), time->GetSmoothDeltaTime()});
    EngineCallbackHub::Get().initializedEngineWithGraphics.Invoke();
    return true;
}

AsyncOperation* LoadFirstScene(bool asynchronous)
{
    DetachDontDestroyOnLoadRoots();
    if (TimeManager* time = FindTimeManager())
        time->ResetTime(true);
    const core::string scenePath = FirstScenePath();
    RuntimeSceneManager& scenes = GetSceneManager();
    if (!asynchronous)
    {
        scenes.LoadScene(scenePath, core::string("level0"), core::string("sharedassets0.assets"), GUID{}, 0,
                         kLoadSceneFirst);
        return nullptr;
    }
    return scenes.LoadSceneAsync(scenePath, core::string("level0"), core::string("sharedassets0.assets"),
                                 GUID{}, 0, kLoadSceneFirst, false, nullptr);
}

AsyncOperation* PlayerLoadFirstScene(bool asynchronous)
{
    GetSceneManager().CreateSceneAndMakeActive();
    EngineCallbackHub::Get().beforeFirstSceneLoad.Invoke();
    return LoadFirstScene(asynchronous);
}

bool PlayerShutdown()
{
    SetPlayerPause(true, true);
    NotifyQuit();
    EngineCallbackHub::Get().playerQuit.Invoke();
    // Preferences set up to the last quit handler reach the disk.
    PlayerPrefs::Sync();
    DestroyPreloadManager();
    CleanupEngine();
    // The managed finalisers' last pass, once the world and its wrappers are gone.
    brenic::DrainFinalizers();
    ShutdownScriptingRuntime();
    // Device jobs free their blocks when they finish; the workers must not be stopped before that.
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        device->SyncPendingDynamicVBOJob();
        device->SyncFrameJobFences();
    }
    DestroyJobSystemQueue();
    if (GetPersistentManagerPtr() != nullptr)
        DestroyPersistentManager();
    if (GetAsyncReadManager() != nullptr)
        DestroyAsyncReadManager();
    return true;
}

void CleanupEngine()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->FinishRendering();
    ReleaseSkyboxBuffers();
    // The pool destroys its textures while the device still holds their surfaces; grab textures were
    // the pool's.
    ShaderLab::ForgetGrabTextures();
    DestroyCustomRenderTextureManager();
    DestroyTemporaryRenderTexturePool();
    // The built-in textures go before the world, so that the device's default-texture query never names
    // a freed texture and a later start makes them afresh.
    CleanupBuiltinTextures();
    DestroyWorld();
    GetMessageHandler().Clear();
    GetTypeRegistry().CallClassCleanups();
    ModuleRegistry::Get().cleanupModules.Invoke();
    CleanupEngineGraphics();
    if (IsBatchDeleteThreadRunning())
        StopBatchDeleteThread();
    if (FindScreenManager() != nullptr)
        ReleaseScreenManager();
}

void CleanupEngineGraphics()
{
    if (!s_GraphicsInitialized)
        return;
    Shader::UnloadDefaultShaders();
    GetBuiltinResourceManager().DestroyAllResources();
    ShaderPassContext::Destroy();
    s_GraphicsInitialized = false;
}

void DestroyWorld()
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.cleanupEngineFirst.Invoke();

    // Scene hierarchies go from their roots, so that destroying one never meets a freed parent; a game
    // object still under a parent after both passes goes below as a plain object, never through a
    // hierarchy that may name it twice.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    DestroyRootGameObjects(ids, true);
    DestroyRootGameObjects(ids, false);
    // Scriptable objects hear OnDisable before they go, as when unused assets are unloaded.
    ids.clear();
    Object::FindInstanceIDsOfType(Object::GetClassTypeRecord(), ids);
    WillUnloadScriptComponents(ids.data(), ids.size());

    // Destroying a persistent object forgets it under the persistent manager's lock: that lock is taken
    // first, as loading takes it before the map's, so the two are never taken in the other order.
    PersistentManager* loadedFrom = GetPersistentManagerPtr();
    if (loadedFrom != nullptr)
        loadedFrom->LockManager();
    Object::LockInstanceIDMap();
    const TypeRecord* managerType = GameManager::GetClassTypeRecord();
    DestroyObjectsWhere(ids, [&](const Object& object)
                        { return !IsKept(object) && !object.IsDerivedFrom(managerType); });
    hub.cleanupEngineAfterSceneObjects.Invoke();
    DestroyObjectsWhere(ids, [&](const Object& object) { return !object.IsDerivedFrom(managerType); });

    // Managers from the last index down; the player settings go with the rest.
    for (int index = kManagerCount - 1; index >= 1; --index)
    {
        Object* manager = GetGameManager(index);
        if (manager == nullptr)
            continue;
        if (PersistentManager* persistent = GetPersistentManagerPtr())
            persistent->ReleasePersistentObject(manager->GetInstanceID(), kReleaseDestroyed);
        Object::DestroyAndFree(manager);
        SetGameManager(index, nullptr);
    }
    DestroyObjectsWhere(ids, [](const Object&) { return true; });
    Object::UnlockInstanceIDMap();
    if (loadedFrom != nullptr)
        loadedFrom->UnlockManager();
    hub.cleanupEngineLast.Invoke();
}

void CleanupRuntimeLate()
{
    if (!s_EarlyInitialized)
        return;
    s_EarlyInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    if (GetFileSystem() != nullptr)
    {
        SetCurrentDirectory(core::string());
        DestroyFileSystem();
    }
    GetMemoryManager().PerFrameUpkeep(true);
    ReleaseMemoryManager();
}
