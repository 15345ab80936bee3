#pragma once

#include "Runtime/Core/Callbacks/CallbackList.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Serialization/Scenes/LoadOperation.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

class PersistentManager;
class PostLoadQueue;
class RuntimeScene;
struct LoadProgress;

// Timing of one scene load, in milliseconds.
struct SceneLoadTimes
{
    int32_t buildIndex;
    double threadMs;
    double integrateMainThreadMs;
    double timeSlicedMs;
    double totalMs;
};
typedef CallbackList<const SceneLoadTimes&, const char*> SceneLoadTimingListeners;
SceneLoadTimingListeners& GetSceneLoadTimingListeners();
// Run after a single-mode load has destroyed the previous scenes' objects.
CallbackList<>& GetAfterSceneObjectsUnloadedCallbacks();

// What a level change drives in later subsystems; each installs its step as it arrives.
struct LevelChangeHooks
{
    // A full collection of the managed heap; the scripting runtime installs it.
    void (*collectManagedGarbage)() = nullptr;
    // Last step of a single or first-scene load: the game clock skips one advance and counts the time
    // since the level loaded from here. The time manager sits in a higher layer.
    void (*didLoadLevel)() = nullptr;
    // Every scene load starts with it: the platform hides its on-screen keyboard.
    void (*sceneLoadStarting)() = nullptr;
};
void SetLevelChangeHooks(const LevelChangeHooks& hooks);

// Loads a scene's level file with its shared assets on the loading thread and turns it into live
// objects on the main thread.
class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation(RuntimeScene* scene, const core::string& levelFile, SceneLoadMode mode,
                       bool mustCompleteNextFrame);
    ~LoadSceneOperation() override;

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    void ReportTimes(double threadMs, double integrateMainThreadMs, double timeSlicedMs,
                     double totalMs) override;
    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    core::string GetDebugName() override { return m_LevelFile; }

    RuntimeScene* GetScene() const { return m_Scene; }
    SceneLoadMode GetLoadMode() const { return m_LoadMode; }
    PostLoadQueue* GetPostLoadQueue() const { return m_PostLoadQueue; }
    float GetBatchProgress() const { return m_BatchProgress; }

private:
    // Perform's steps, on the loading thread.
    void CollectPreloadIDs(PersistentManager& manager);
    void ListLevelObjects(PersistentManager& manager, dynamic_array<int64_t>& levelLocals,
                          dynamic_array<size_t>& postLoadPositions);
    void LoadSharedAssets(PersistentManager& manager, LoadProgress& progress);
    void LoadLevelFile(PersistentManager& manager, dynamic_array<int64_t>& levelLocals,
                       const dynamic_array<size_t>& postLoadPositions, LoadProgress& progress);
    void QueuePendingObjects(PersistentManager& manager);

    void IntegrateSingle();
    void AwakeScene();
    void UnloadPreviousSceneObjects();
    void CompleteLevelChange();

    RuntimeScene* m_Scene;
    core::string m_LevelFile;
    PostLoadQueue* m_PostLoadQueue;
    SceneLoadMode m_LoadMode;
    bool m_AllowSceneActivation;
    bool m_IntegrationDelayed;
    bool m_MustCompleteNextFrame;
};

// Closes files nothing uses on the loading thread, then collects unused assets on the main thread.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    UnloadUnusedAssetsOperation(MemLabelIdentifier label, int includeScripting);
    void Perform() override;
    void IntegrateMainThread() override;
    bool ContinuesWithoutIntegration() override { return false; }
    core::string GetDebugName() override { return core::string("UnloadUnusedAssets"); }

private:
    int32_t m_IncludeScripting;
};

// Queued with the preload manager; the caller owns one reference.
UnloadUnusedAssetsOperation* QueueUnloadUnusedAssets(int includeScripting);
