/*
 * Connects the service tables of the player loop and of start-up to the scene, preload and
 * persistent managers by way of small adapter functions. Installing leaves occupied entries alone,
 * so running it twice changes nothing, and code that wants its own service sets it beforehand or
 * overwrites it afterwards. The loading hooks are separate: they are built as a fresh table and
 * handed to the caller.
 */
#include "Runtime/PlayerLoop/Startup/PlayerSceneWiring.h"

#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/FillIfEmpty.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"
#include "Runtime/Serialization/PersistentManager/LoadProgress.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Scenes/PreloadData.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

namespace
{
void PreloadIntegrate()
{
    // The loop can run while there is no preload manager; such a frame integrates nothing.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdateForFrame();
}

core::string FirstScenePath()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // The first entry of the build's scene list. Missing settings and an empty list both give an
    // empty string, so a caller cannot tell the two apart.
    return settings != nullptr && !settings->scenes.empty() ? settings->scenes[0] : core::string();
}

void CreateFirstRuntimeScene()
{
    GetSceneManager().CreateSceneAndMakeActive();
}

void DetachDontDestroyOnLoadRoots()
{
    SceneRootList& roots = GetSceneManager().GetDontDestroyOnLoadScene().GetRoots();
    // Asks for the front root anew in each round, because removing a root changes the list being
    // walked. The loop ends because each removal shortens the list.
    while (!roots.IsEmpty())
        SceneRootList::Remove(*roots.Front());
}

// The first scene replaces whatever is loaded; the start-up method lists run around it.
AsyncOperation* LoadScene(const core::string& scenePath, const char* levelFile, const char* sharedAssets,
                          bool asynchronous)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    // Null is the normal answer of the synchronous path, not a failure: the load call has returned
    // and there is no operation to wait for. The asynchronous path hands its operation to the
    // caller, who follows it and releases it.
    if (!asynchronous)
    {
        scenes.LoadScene(scenePath, core::string(levelFile), core::string(sharedAssets), GUID{}, 0,
                         kLoadSceneFirst);
        return nullptr;
    }
    return scenes.LoadSceneAsync(scenePath, core::string(levelFile), core::string(sharedAssets), GUID{}, 0,
                                 kLoadSceneFirst, false, nullptr);
}

bool IsOperationDone(AsyncOperation* operation)
{
    return operation->IsDone();
}

bool IsSceneActivationAllowed(AsyncOperation* operation)
{
    return operation->GetAllowSceneActivation();
}

void AllowSceneActivation(AsyncOperation* operation)
{
    operation->SetAllowSceneActivation(true);
}

void ReleaseOperation(AsyncOperation* operation)
{
    operation->Release();
}

void ReleaseRuntimeScenes()
{
    // Uses the pointer accessor, so that releasing with no scene manager does nothing, unlike the
    // loading functions above, which need one.
    if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
        scenes->UnloadAllScenes();
}

void LoadObjects(const int32_t* instanceIDs, int count)
{
    PersistentManager& manager = GetPersistentManager();
    LoadProgress progress;
    manager.LoadObjectList(instanceIDs, count, progress);
    // Comes after the list load, so that objects still pending from it are finished before the
    // caller goes on.
    manager.FinishPendingObjects();
}

int LoadFileCompletely(const char* path)
{
    return GetPersistentManager().LoadWholeFileNow(core::string(path));
}

void PreloadDataAssets(Object* preloadData, dynamic_array<int32_t>& assets)
{
    const PreloadData* data = ObjectCast<PreloadData>(preloadData);
    // An object of another type adds nothing and leaves the caller's array as it was.
    if (data == nullptr)
        return;
    assets.reserve(assets.size() + data->m_Assets.size());
    for (const PPtr<Object>& asset : data->m_Assets)
        assets.push_back(asset.GetInstanceID());
}
} // namespace

void InstallPlayerSceneServices()
{
    FillIfEmpty(GetPlayerLoopServices().preloadIntegrate, &PreloadIntegrate);

    PlayerStartupServices& startup = GetPlayerStartupServices();
    FillIfEmpty(startup.firstScenePath, &FirstScenePath);
    FillIfEmpty(startup.createFirstRuntimeScene, &CreateFirstRuntimeScene);
    FillIfEmpty(startup.detachDontDestroyOnLoadRoots, &DetachDontDestroyOnLoadRoots);
    FillIfEmpty(startup.loadScene, &LoadScene);
    // The preload manager's own stop and destroy functions already have the signature of their
    // entries and need no adapter.
    FillIfEmpty(startup.stopPreloadManager, &StopPreloadManager);
    FillIfEmpty(startup.destroyPreloadManager, &DestroyPreloadManager);
    FillIfEmpty(startup.releaseRuntimeScenes, &ReleaseRuntimeScenes);

    PlatformEntryHooks& platform = GetPlatformEntryHooks();
    FillIfEmpty(platform.isOperationDone, &IsOperationDone);
    FillIfEmpty(platform.isSceneActivationAllowed, &IsSceneActivationAllowed);
    FillIfEmpty(platform.allowSceneActivation, &AllowSceneActivation);
    FillIfEmpty(platform.releaseOperation, &ReleaseOperation);
}

GlobalManagerLoadingHooks MakePlayerGlobalManagerLoadingHooks()
{
    GlobalManagerLoadingHooks hooks;
    hooks.loadObjects = &LoadObjects;
    hooks.loadFileCompletely = &LoadFileCompletely;
    hooks.getPreloadDataAssets = &PreloadDataAssets;
    // Belongs with getPreloadDataAssets, which yields assets only for objects of this type.
    hooks.preloadDataType = PreloadData::GetClassTypeRecord();
    return hooks;
}
