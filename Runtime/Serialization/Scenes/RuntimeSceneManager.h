#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"

#include <cstdint>

class AsyncOperation;
struct GarbageCollectorObjectMapping;
class Object;
class Transform;

// Scene load modes.
enum SceneLoadMode : int32_t
{
    // Replaces the loaded scenes.
    kLoadSceneSingle = 0,
    kLoadSceneAdditive = 1,
    // The first scene at start-up: as single, and the start-up method lists run around it.
    kLoadSceneFirst = 2,
};

// Where a scene's data lie.
struct SceneInfo
{
    core::string path;
    core::string levelFile;
    core::string sharedAssetsPath;
    int32_t buildIndex = -1;
};

// The scenes of the running game: loaded and loading records, the active scene, the DontDestroyOnLoad
// scene and each scene's level managers. Main thread only.
class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();

    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    virtual RuntimeScene* GetSceneByHandle(int32_t handle);
    // Moves every root of source to destination, then unloads source.
    virtual bool MergeScenes(RuntimeScene* source, RuntimeScene* destination);

    bool FindSceneInfo(const core::string& name, int32_t buildIndex, SceneInfo& info);
    // Null, with the reason logged, for a scene that is not in the build settings or a loaded bundle.
    AsyncOperation* LoadSceneByNameOrIndex(const core::string& name, int32_t buildIndex, bool additive,
                                           bool mustCompleteNextFrame);
    // The caller owns one reference of the operation.
    AsyncOperation* LoadSceneAsync(const core::string& path, const core::string& levelFile,
                                   const core::string& sharedAssetsPath, const GUID& guid, int32_t buildIndex,
                                   SceneLoadMode mode, bool mustCompleteNextFrame, RuntimeScene** scene);
    // Waits for every queued load.
    RuntimeScene* LoadScene(const core::string& path, const core::string& levelFile,
                            const core::string& sharedAssetsPath, const GUID& guid, int32_t buildIndex,
                            SceneLoadMode mode);

    // The first scene of the build settings at start-up (load mode 2), waited for. Null, with an
    // error, when the build lists no scene.
    RuntimeScene* LoadFirstScene();

    RuntimeScene* CreateScene();
    bool CreateSceneAndMakeActive();

    // The active scene, else the scene being integrated, else null.
    RuntimeScene* GetActiveScene();
    bool SetActiveScene(RuntimeScene* scene);

    bool CanUnloadScene(RuntimeScene* scene);
    bool UnloadScene(RuntimeScene* scene);
    void UnloadAllScenes();
    void UnloadLoadingScenes();

    // Integration of a load (the scene load operation).
    void PushIntegratingScene(RuntimeScene* scene);
    RuntimeScene* GetIntegratingScene() const;
    void FinishSceneLoad(RuntimeScene* scene, SceneLoadMode mode);
    // A single-mode load replaces the loaded scenes: each becomes "being unloaded" until
    // UnloadScenesBeingUnloaded finishes it.
    void MarkLoadedScenesForReplacement(RuntimeScene* replacement);
    void UnloadScenesBeingUnloaded();

    // candidates: the loaded objects of manager classes (the post-load queue's first list).
    void AssignLevelManagers(RuntimeScene* scene, const dynamic_array<Object*>& candidates);
    void InstallLevelManagers(RuntimeScene* scene);
    // Slots 24-27; loads a persistent manager when needed.
    Object* GetLevelManager(RuntimeScene* scene, int slot);
    // Every scene whose state is not "not loaded".
    void CollectLoadedScenes(dynamic_array<RuntimeScene*>& scenes);

    bool DontDestroyOnLoad(Object* object);
    void AddRootTransform(RuntimeScene* scene, Transform& transform);
    void RemoveRootTransform(Transform& transform);

    RuntimeScene& GetDontDestroyOnLoadScene() { return m_DontDestroyOnLoadScene; }
    size_t GetSceneCount() const { return m_Scenes.size(); }
    RuntimeScene* GetSceneAt(size_t index) const { return m_Scenes[index]; }
    size_t GetLoadingSceneCount() const { return m_LoadingScenes.size(); }

private:
    void UnloadSceneContents(RuntimeScene* scene);
    void DestroyLevelManagers(RuntimeScene* scene);
    void RemoveFromScenes(RuntimeScene* scene);
    static void OnSceneUnloading(PlimoScene* scene);
    static void OnActiveSceneChanged(PlimoScene* previous, PlimoScene* next);
    static void OnCollectGarbageRoots(GarbageCollectorObjectMapping* collector);

    dynamic_array<RuntimeScene*> m_Scenes;
    dynamic_array<RuntimeScene*> m_LoadingScenes;
    RuntimeScene* m_ActiveScene;
    dynamic_array<RuntimeScene*> m_IntegratingScenes;
    RuntimeScene m_DontDestroyOnLoadScene;
};

RuntimeSceneManager& GetSceneManager();
RuntimeSceneManager* GetSceneManagerPtr();

// What the scene manager tells managed code; the scripting bridge installs the calls to the managed
// statics of the scene-management class.
struct SceneManagerScriptingHooks
{
    void (*sceneLoaded)(int32_t sceneHandle, int32_t mode) = nullptr;
    void (*sceneUnloaded)(int32_t sceneHandle) = nullptr;
    void (*activeSceneChanged)(int32_t previousHandle, int32_t nextHandle) = nullptr;
};
void SetSceneManagerScriptingHooks(const SceneManagerScriptingHooks& hooks);

// Managed bindings.
int32_t GetActiveSceneHandleForScript();
core::string GetSceneNameForScript(int32_t handle);
