/*
 * Turns a scene name, build index or path into a RuntimeScene object and a queued load operation.
 * Requests by name or index are first looked up with FindSceneInfo, and one that is not found is
 * logged and gives null. LoadSceneAsync is the common step: it creates the scene, records it in
 * m_Scenes and m_LoadingScenes, and hands a LoadSceneOperation to the preload manager. LoadScene
 * adds a blocking wait on top, and LoadFirstScene uses that for the first scene of the build
 * settings.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

#include <algorithm>

AsyncOperation* RuntimeSceneManager::LoadSceneByNameOrIndex(const core::string& name, int32_t buildIndex,
                                                            bool additive, bool mustCompleteNextFrame)
{
    SceneInfo info;
    if (FindSceneInfo(name, buildIndex, info))
    {
        RuntimeScene* scene = nullptr;
        return LoadSceneAsync(info.path, info.levelFile, info.sharedAssetsPath, kZeroGUID, info.buildIndex,
                              additive ? kLoadSceneAdditive : kLoadSceneSingle, mustCompleteNextFrame,
                              &scene);
    }
    core::string message;
    // The index decides the wording first: index 3 with a name given reports the index, -1 with a
    // name reports the name, and -1 with an empty name reports both as invalid.
    if (buildIndex >= 0)
        message = Format("Scene with build index: %d couldn't be loaded because it has not been added to the "
                         "build settings.\nTo add a scene to the build settings use the menu File->Build "
                         "Settings...",
                         buildIndex);
    else if (!name.empty())
        message =
            Format("Scene '%s' couldn't be loaded because it has not been added to the build settings or "
                   "the AssetBundle has not been loaded.\nTo add a scene to the build settings use the "
                   "menu File->Build Settings...",
                   name.c_str());
    else
        message = Format("Cannot load scene: Invalid scene name (empty string) and invalid build index %d",
                         buildIndex);
    LogReport(kLogModeError, 0, "%s", message.c_str());
    return nullptr;
}

AsyncOperation* RuntimeSceneManager::LoadSceneAsync(const core::string& path, const core::string& levelFile,
                                                    const core::string& sharedAssetsPath, const GUID& guid,
                                                    int32_t buildIndex, SceneLoadMode mode,
                                                    bool mustCompleteNextFrame, RuntimeScene** sceneOut)
{
    RuntimeScene* scene = RuntimeScene::Create(kMemSceneLoad, path, sharedAssetsPath, guid, buildIndex);
    if (sceneOut != nullptr)
        *sceneOut = scene;
    m_Scenes.push_back(scene);
    LoadSceneOperation* operation = PLIMO_NEW_ASYNC_OPERATION(LoadSceneOperation, kMemFile)(
        scene, levelFile, mode, mustCompleteNextFrame);
    // The loading state, the extra reference and the m_LoadingScenes entry are set before the
    // operation is queued, so the scene is already marked when the operation runs.
    scene->SetLoadState(RuntimeScene::kLoading);
    scene->Retain();
    m_LoadingScenes.push_back(scene);
    GetPreloadManager().AddToQueue(operation);
    // Only single mode queues an unload of unused assets, and it does so after the load is queued.
    // Nobody here waits for that operation, so its reference is dropped at once.
    if (mode == kLoadSceneSingle)
        QueueUnloadUnusedAssets(1)->Release();
    return operation;
}

RuntimeScene* RuntimeSceneManager::LoadScene(const core::string& path, const core::string& levelFile,
                                             const core::string& sharedAssetsPath, const GUID& guid,
                                             int32_t buildIndex, SceneLoadMode mode)
{
    RuntimeScene* scene = nullptr;
    if (AsyncOperation* operation =
            LoadSceneAsync(path, levelFile, sharedAssetsPath, guid, buildIndex, mode, false, &scene))
    {
        // Waits on the preload manager's operations as a whole, so earlier queued loads are
        // finished too. Only then is the operation's reference given up.
        GetPreloadManager().WaitForAllOperations();
        operation->Release();
    }
    // The pointer was set when the scene was created, so a non-null result does not prove that the
    // load succeeded.
    return scene;
}

RuntimeScene* RuntimeSceneManager::LoadFirstScene()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr || settings->scenes.empty())
    {
        LogReport(kLogModeError, 0, "The build settings list no scenes: there is no first scene to load.");
        return nullptr;
    }
    return LoadScene(settings->scenes[0], core::string("level0"), core::string("sharedassets0.assets"),
                     kZeroGUID, 0, kLoadSceneFirst);
}
