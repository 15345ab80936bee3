/*
 * Loads a scene in two halves. On the loading thread it reads the preload list, the shared assets
 * and the level file, and sends the results down two routes: objects that need a class-ordered
 * step go to the post-load queue, the others to the ID queue that the base class drains in time
 * slices. Once that queue is drained, the main thread clears the previous scenes unless the load
 * is additive, then registers and post-loads the queued objects. Both queues are gone after
 * integration, while the scene is retained for the operation's whole life. A second, smaller
 * operation splits the clean-up of unused files and assets between the same two threads.
 */
#include "Runtime/Serialization/Scenes/LoadSceneOperation.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Strings/ConstantString.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/FileSystem/AssetBundles/AssetBundleManager.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/PersistentManager/PersistentObjectQueries.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Preload/ProceduralLoadHooks.h"
#include "Runtime/Serialization/Scenes/PreloadData.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include <chrono>

namespace
{
SceneLoadTimingListeners s_TimingListeners;
CallbackList<> s_AfterSceneObjectsUnloaded;
LevelChangeHooks s_LevelChangeHooks;

enum : uint32_t
{
    // Marks the objects a single-mode load must keep while it destroys the previous scenes' objects.
    kKeptDuringLoadHideFlag = 4,
};

// Classes whose objects need no class-ordered step: they are handed over through the ID queue.
// A material builds its properties as it is handed over, before the post-load queue's objects are in
// the instance-ID map: its shader comes through the same queue, so that the material's reference takes
// a shader of its own file on demand instead of falling back to the error shader.
bool IsAssetWithoutOrderedStep(const TypeRecord* type)
{
    static const char* const kNames[] = {"Material", "Shader",    "Sprite", "AnimationClip",
                                         "Texture",  "AudioClip", "Mesh"};
    const TypeRegistry& registry = GetTypeRegistry();
    for (const char* name : kNames)
    {
        const TypeRecord* base = registry.FindTypeByName(name);
        // Subclasses match too, and a name the registry does not know is skipped. The type itself
        // must not be null; ListLevelObjects checks that before calling.
        if (base != nullptr && type->IsDerivedFrom(base))
            return true;
    }
    return false;
}

// Runs as an after-read callback and copies the batch progress, which the persistent manager
// writes, into the progress that the operation reports. The object is ignored, so a null one does
// no harm.
void MirrorProgress(Object*, void* operation)
{
    static_cast<LoadSceneOperation*>(operation)->SetProgress(
        static_cast<LoadSceneOperation*>(operation)->GetBatchProgress());
}

// The game object goes in before its dependencies are collected, so the collector stops at it; that
// loses nothing: its components take its hide flags, and the walk reaches every transform below.
void CollectHierarchy(Transform& transform, InstanceIDSet& ids)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
    {
        ids.insert(gameObject->GetInstanceID());
        CollectStrongDependencies(gameObject->GetInstanceID(), ids);
    }
    // Children are walked even when this transform has no game object, so a gap in the hierarchy
    // does not cut off what lies below it.
    ids.insert(transform.GetInstanceID());
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(transform.GetChild(i), ids);
}
} // namespace

SceneLoadTimingListeners& GetSceneLoadTimingListeners()
{
    return s_TimingListeners;
}

CallbackList<>& GetAfterSceneObjectsUnloadedCallbacks()
{
    return s_AfterSceneObjectsUnloaded;
}

void SetLevelChangeHooks(const LevelChangeHooks& hooks)
{
    s_LevelChangeHooks = hooks;
}

LoadSceneOperation::LoadSceneOperation(RuntimeScene* scene, const core::string& levelFile, SceneLoadMode mode,
                                       bool mustCompleteNextFrame)
    : LoadOperation(kMemFile), m_Scene(scene), m_LevelFile(levelFile, kMemFile),
      m_PostLoadQueue(PLIMO_NEW(PostLoadQueue, kMemFile)(kMemFile)), m_LoadMode(mode),
      m_AllowSceneActivation(true), m_IntegrationDelayed(false),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
    // Balanced by the Release in the destructor; it keeps the scene alive while the operation
    // waits in the queue and integrates.
    m_Scene->Retain();
    if (s_LevelChangeHooks.sceneLoadStarting != nullptr)
        s_LevelChangeHooks.sceneLoadStarting();
}

LoadSceneOperation::~LoadSceneOperation()
{
    // Still set only when the operation is destroyed without having been integrated;
    // IntegrateMainThread deletes the queue and nulls the pointer.
    if (m_PostLoadQueue != nullptr)
        PLIMO_DELETE(m_PostLoadQueue, kMemFile);
    m_Scene->Release();
}

void LoadSceneOperation::ReportTimes(double threadMs, double integrateMainThreadMs, double timeSlicedMs,
                                     double totalMs)
{
    const SceneLoadTimes times{m_Scene->GetBuildIndex(), threadMs, integrateMainThreadMs, timeSlicedMs,
                               totalMs};
    s_TimingListeners.Invoke(times, m_Scene->GetName().c_str());
}

void LoadSceneOperation::Perform()
{
    // Procedural materials made from here on belong to this load.
    CountProceduralLoad();
    PersistentManager& manager = GetPersistentManager();
    // A level file that cannot be read is reported and the scene is built from whatever could be read;
    // one the build names but the data lacks is reported too, instead of passing for an empty scene.
    const core::string error = manager.DescribeFileLoadError(m_LevelFile);
    // Both cases only log. The steps below still run, so integration also happens for a scene with
    // a broken or missing level file.
    if (!error.empty())
        LogReport(kLogModeError, 0, "%s", error.c_str());
    else if (manager.FileForPath(m_LevelFile) == nullptr)
        LogReport(kLogModeError, 0, "Scene '%s' couldn't be loaded because its level file '%s' is missing.",
                  m_Scene->GetPath().c_str(), m_LevelFile.c_str());

    // Both lists are gathered before the main reading starts because their sizes make up the
    // progress total: 20 preload IDs and 80 level objects give 100.
    CollectPreloadIDs(manager);
    dynamic_array<int64_t> levelLocals(kMemTempAlloc);
    dynamic_array<size_t> postLoadPositions(kMemTempAlloc);
    ListLevelObjects(manager, levelLocals, postLoadPositions);

    LoadProgress progress;
    progress.output = &m_BatchProgress;
    progress.scale = 0.9f;
    progress.total = static_cast<float>(m_PreloadIDs.size() + levelLocals.size());
    // The callbacks receive bare pointers to the queues and to this operation, so neither may be
    // freed while Perform runs. FreeQueues is therefore left to integration and the destructor.
    progress.afterRead.push_back(LoadProgress::AfterReadCallback{&OnObjectLoadedOnThread, m_Queues});
    progress.afterRead.push_back(LoadProgress::AfterReadCallback{&MirrorProgress, this});

    manager.LoadObjectList(m_PreloadIDs.data(), static_cast<int>(m_PreloadIDs.size()), progress);
    m_PreloadIDs.clear_dealloc();
    LoadSharedAssets(manager, progress);
    LoadLevelFile(manager, levelLocals, postLoadPositions, progress);
    // The last tenth belongs to the main thread: IntegrateMainThread sets 1.0 when the scene is
    // live.
    SetProgress(0.9f);
}

void LoadSceneOperation::CollectPreloadIDs(PersistentManager& manager)
{
    // The shared-assets file's preload data (local identifier 1) lists what the scene needs first, with
    // the asset bundles it depends on.
    const core::string& sharedAssets = m_Scene->GetSharedAssetsPath();
    m_PreloadIDs.clear();
    // A scene without a shared-assets file has no preload list, and the list just cleared stays
    // empty.
    if (sharedAssets.empty())
        return;
    const int32_t preloadID = manager.InstanceIDForPathAndLocalID(sharedAssets, 1);
    // The lock covers only the lookup. It is released before ReadObjectNow, which is needed only
    // when the preload data is not in memory yet.
    Object::LockInstanceIDMap();
    Object* found = Object::FindInstanceIDInMap(preloadID);
    Object::UnlockInstanceIDMap();
    if (found == nullptr)
        found = manager.ReadObjectNow(preloadID);
    PreloadData* preload = ObjectCast<PreloadData>(found);
    // Without usable preload data the load goes on with an empty list; the shared assets and the
    // level file are still read.
    if (preload == nullptr)
        return;
    for (const PPtr<Object>& asset : preload->m_Assets)
        m_PreloadIDs.push_back(asset.GetInstanceID());
    if (preload->m_Dependencies.empty())
        return;
    dynamic_array<ConstantString> names(kMemTempAlloc);
    for (const core::string& name : preload->m_Dependencies)
        names.push_back(ConstantString(name.c_str(), kMemTempAlloc));
    PersistentObjectQueries objects;
    // The bundle dependencies go into the same list, behind the scene's own assets, so that
    // Perform loads both in one batch.
    CollectLoadDependencies(GetAssetBundleManager(), nullptr, names, m_PreloadIDs, false, false, objects);
}

void LoadSceneOperation::ListLevelObjects(PersistentManager& manager, dynamic_array<int64_t>& levelLocals,
                                          dynamic_array<size_t>& postLoadPositions)
{
    // Project-wide managers stored in a level file are never loaded from it; assets that need no
    // class-ordered step are handed over through the ID queue instead of the post-load queue.
    manager.LockManager();
    dynamic_array<int64_t> locals(kMemTempAlloc);
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    // Fills two parallel arrays: classes[i] is the class of the object locals[i].
    manager.ListLoadableObjectsWithClasses(m_LevelFile, locals, classes);
    const TypeRecord* globalManager = GlobalGameManager::GetClassTypeRecord();
    for (size_t i = 0; i < locals.size(); ++i)
    {
        if (classes[i] != nullptr && classes[i]->IsDerivedFrom(globalManager))
            continue;
        // Records the index the object is about to get in levelLocals, as its instance ID is known
        // only after the read. For a global manager, a game object, a texture and a transform,
        // levelLocals holds the last three and the positions are 0 and 2. An object of unknown
        // class is loaded too, but gets no position and so takes the ID queue.
        if (classes[i] != nullptr && !IsAssetWithoutOrderedStep(classes[i]))
            postLoadPositions.push_back(levelLocals.size());
        levelLocals.push_back(locals[i]);
    }
    manager.UnlockManager();
}

void LoadSceneOperation::LoadSharedAssets(PersistentManager& manager, LoadProgress& progress)
{
    // Done before the early return below, so it also happens for a scene without shared assets. A
    // missing level file gives null and is skipped.
    if (LoadedSerializedFile* level = manager.FileForPath(m_LevelFile))
        level->SetObjectMemoryLabel(m_Scene->GetMemoryLabel());
    const core::string& sharedAssets = m_Scene->GetSharedAssetsPath();
    if (sharedAssets.empty())
        return;
    // Null arrays and a count of -1 stand for no selection: the whole file is read, unlike the
    // level file, which is read by an explicit list.
    manager.LoadWholeFile(sharedAssets, nullptr, nullptr, -1, false, progress);
    // Queued before the level file is read, so the main thread can already hand over shared assets
    // during that longer step.
    QueuePendingObjects(manager);
}

void LoadSceneOperation::LoadLevelFile(PersistentManager& manager, dynamic_array<int64_t>& levelLocals,
                                       const dynamic_array<size_t>& postLoadPositions, LoadProgress& progress)
{
    const core::string& sharedAssets = m_Scene->GetSharedAssetsPath();
    // Held until both files have been dealt with, so reading the level, sorting its objects into
    // the two routes and unloading the files form one step for other users of this lock.
    manager.LockManager();
    if (LoadedSerializedFile* level = manager.FileForPath(m_LevelFile))
        level->SetObjectMemoryLabel(m_Scene->GetMemoryLabel());
    // Parallel to levelLocals: the read fills in the instance ID of each listed object at the same
    // index.
    dynamic_array<int32_t> levelIDs(levelLocals.size(), 0, kMemTempAlloc);
    manager.LoadWholeFile(m_LevelFile, levelLocals.data(), levelIDs.data(),
                          static_cast<int>(levelLocals.size()), true, progress);

    dynamic_array<int32_t> ordered(kMemTempAlloc);
    ordered.reserve(postLoadPositions.size());
    // Translates positions into instance IDs, keeping file order: positions 0 and 2 pick
    // levelIDs[0] and levelIDs[2].
    for (size_t position : postLoadPositions)
        ordered.push_back(levelIDs[position]);
    // Must come before QueuePendingObjects, which queues whatever is still pending. In the other
    // order, game objects and components would land in the ID queue and be handed over one by one,
    // without their class-ordered step.
    manager.MovePendingObjectsToQueue(ordered.data(), static_cast<int>(ordered.size()), *m_PostLoadQueue);
    QueuePendingObjects(manager);

    // Files are closed only after their objects have been routed, and one marked as kept loaded
    // stays open for its other users.
    if (!manager.IsFileKeptLoaded(m_LevelFile))
        manager.UnloadFile(m_LevelFile, false);
    if (!sharedAssets.empty() && !manager.IsFileKeptLoaded(sharedAssets))
        manager.UnloadFile(sharedAssets, false);
    manager.UnlockManager();
}

void LoadSceneOperation::QueuePendingObjects(PersistentManager& manager)
{
    dynamic_array<int32_t> pending(kMemTempAlloc);
    // The list is not limited to the file just read; it covers everything the manager still holds
    // as pending at this moment.
    manager.ListPendingInstanceIDs(pending);
    for (int32_t id : pending)
        m_Queues->ids.Push(id);
}

bool LoadSceneOperation::IntegrateTimeSliced(int budgetMs)
{
    const bool drained = LoadOperation::IntegrateTimeSliced(budgetMs);
    // The scene becomes integrable one frame after its objects are all handed over.
    if (drained && GetState() == kPerformed && !m_IntegrationDelayed)
    {
        m_IntegrationDelayed = true;
        return false;
    }
    return drained;
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    // The objects have been handed over by now, so the ID queue has no further use.
    FreeQueues();
    scenes.PushIntegratingScene(m_Scene);
    switch (m_LoadMode)
    {
    case kLoadSceneSingle:
        IntegrateSingle();
        break;
    case kLoadSceneAdditive:
        // Nothing is destroyed in this mode, so the new objects can join the instance-ID map
        // straight away.
        m_PostLoadQueue->RegisterAllInInstanceIDMap();
        AwakeScene();
        break;
    case kLoadSceneFirst:
        // Same path as a single load, except that IntegrateSingle leaves out the level-loaded
        // message. The physics manager is then post-loaded once more, on top of the call in
        // CompleteLevelChange.
        IntegrateSingle();
        if (Object* physics = GetGameManager(kPhysicsManager))
            physics->PostLoad(kPostLoadDefault);
        break;
    }
    scenes.FinishSceneLoad(m_Scene, m_LoadMode);
    // Placed after FinishSceneLoad, so the load methods run when the first scene has been
    // completed.
    if (m_LoadMode == kLoadSceneFirst)
        if (RuntimeInitializeOnLoadManager* methods = GetRuntimeInitializeOnLoadManager())
            methods->RunLoadMethods(0);
    PLIMO_DELETE(m_PostLoadQueue, kMemFile);
    // The destructor deletes a non-null queue, so leaving the pointer set would free it twice.
    m_PostLoadQueue = nullptr;
    SetProgress(1.0f);
}

void LoadSceneOperation::IntegrateSingle()
{
    // What the DontDestroyOnLoad scene holds survives: its objects are marked while the rest goes.
    InstanceIDSet reachable;
    SceneRootList& keptRoots = GetSceneManager().GetDontDestroyOnLoadScene().GetRoots();
    // The roots form a circular list whose head is a sentinel without an owner. An empty list has
    // head.next pointing at the head itself, and the loop does not run.
    for (TransformSceneRootLink* link = keptRoots.head.next; link != &keptRoots.head; link = link->next)
        CollectHierarchy(*link->owner, reachable);
    dynamic_array<int32_t> marked(kMemTempAlloc);
    for (int32_t id : reachable)
    {
        Object* object = Object::FindInstanceIDInMap(id);
        // The collected IDs may name objects that are not loaded. Objects that already carry the
        // flag are left out of the marked list, so the clean-up below does not strip a flag this
        // load did not set.
        if (object == nullptr || (object->GetHideFlags() & kKeptDuringLoadHideFlag) != 0)
            continue;
        // Only this one bit changes: flags of 1 become 5 here and return to 1 after the unloading.
        object->SetHideFlags(object->GetHideFlags() | kKeptDuringLoadHideFlag);
        marked.push_back(id);
    }

    // The loaded scenes are replaced: they go once their objects are gone.
    GetSceneManager().MarkLoadedScenesForReplacement(m_Scene);
    // Relies on the marks set above; clearing them earlier would destroy what the
    // DontDestroyOnLoad scene holds.
    UnloadPreviousSceneObjects();

    // Looked up again by ID instead of through saved pointers, because an object may have been
    // destroyed in the meantime.
    for (int32_t id : marked)
        if (Object* object = Object::FindInstanceIDInMap(id))
            object->SetHideFlags(object->GetHideFlags() & ~uint32_t(kKeptDuringLoadHideFlag));

    // Must follow the unloading. That step finds its victims through the instance-ID map, so new
    // objects registered earlier would be destroyed together with the old scenes.
    m_PostLoadQueue->RegisterAllInInstanceIDMap();
    AwakeScene();
    CompleteLevelChange();
    // Sent after the new scene is awake, so its own objects receive the message too.
    if (m_LoadMode != kLoadSceneFirst)
    {
        MessageData data;
        data.SetInt(m_Scene->GetBuildIndex());
        BroadcastMessageToAllObjects(kOnLevelWasLoaded, data);
    }
    if (s_LevelChangeHooks.didLoadLevel != nullptr)
        s_LevelChangeHooks.didLoadLevel();
}

void LoadSceneOperation::UnloadPreviousSceneObjects()
{
    const auto start = std::chrono::steady_clock::now();
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    // Only game objects are gathered. The IDs are copied first because destroying objects while
    // walking the live map would change it underneath the loop.
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), candidates);
    dynamic_array<int32_t> doomed(kMemTempAlloc);
    for (int32_t id : candidates)
    {
        Object* object = Object::FindInstanceIDInMap(id);
        // Spares persistent objects and those IntegrateSingle has marked.
        if (object != nullptr && !object->IsPersistent() &&
            (object->GetHideFlags() & kKeptDuringLoadHideFlag) == 0)
            doomed.push_back(id);
    }
    // Roots first: destroying a root takes its children with it.
    for (int32_t id : doomed)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::FindInstanceIDInMap(id));
        // An earlier pass of this loop may already have destroyed it along with its root.
        if (gameObject == nullptr)
            continue;
        Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent());
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectImmediateChecked(gameObject, true);
    }
    // Catches what the first pass skipped and did not take along: game objects without a
    // transform, and children whose parent is being kept.
    for (int32_t id : doomed)
        if (Object* object = Object::FindInstanceIDInMap(id))
            DestroyObjectImmediateChecked(object, true);

    // The scenes marked by IntegrateSingle can go now that their objects are destroyed; the
    // listeners run after that and so see neither.
    GetSceneManager().UnloadScenesBeingUnloaded();
    s_AfterSceneObjectsUnloaded.Invoke();
    const double elapsedNs = static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
    // Converts nanoseconds to seconds and then to milliseconds: 2500000 ns become 0.0025 s and
    // print as 2.5 ms. The time includes the scene unloading and the listeners above.
    ConsolePrintf("UnloadTime: %f ms\n", elapsedNs * 0.000000001 * 1000.0);
}

void LoadSceneOperation::CompleteLevelChange()
{
    EngineCallbackHub::Get().afterLoadReplacingScenes.Invoke();
    ClearLogMessageOnceSet();
    // Runs after the old objects are destroyed and the new scene is awake, so the collection sees
    // the heap as the new level leaves it.
    if (s_LevelChangeHooks.collectManagedGarbage != nullptr)
        s_LevelChangeHooks.collectManagedGarbage();
    // Re-applies the physics settings.
    if (Object* physics = GetGameManager(kPhysicsManager))
        physics->PostLoad(kPostLoadDefault);
    // Gives delayed calls that wait for the end of a load their turn, after the callbacks and the
    // physics settings.
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->Update(kAfterLoadingCompleted);
}

// Expects the queue's objects to be in the instance-ID map already; both callers register them
// just before.
void LoadSceneOperation::AwakeScene()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    dynamic_array<Object*> managers(kMemTempAlloc);
    // Group 0 of the post-load queue holds the level managers. They are given to the scene before
    // anything is post-loaded, so objects waking up below find them in place.
    for (size_t i = 0; i < m_PostLoadQueue->GetCount(0); ++i)
        managers.push_back(m_PostLoadQueue->GetItem(0, i).object);
    scenes.AssignLevelManagers(m_Scene, managers);
    // An additive scene keeps its managers to itself, and those already installed stay in force.
    if (m_LoadMode != kLoadSceneAdditive)
        scenes.InstallLevelManagers(m_Scene);
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.beforeSceneIntegration.Invoke(m_Scene, this, m_LoadMode);
    // All objects are checked before the first one is post-loaded, so none wakes up next to a
    // neighbour that has not been checked yet.
    m_PostLoadQueue->CheckConsistencyAll();
    m_PostLoadQueue->PostLoadByInstanceID(kPostLoadFromFile);
    hub.afterSceneIntegration.Invoke(m_Scene, this, m_LoadMode);
}

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(MemLabelIdentifier label, int includeScripting)
    : PreloadManagerOperation(label), m_IncludeScripting(includeScripting)
{
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadUnusedFiles();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    // Any non-zero value includes scripting. This runs after Perform has closed the unused files
    // on the loading thread.
    UnloadUnusedAssetsImmediate(m_IncludeScripting != 0);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* QueueUnloadUnusedAssets(int includeScripting)
{
    UnloadUnusedAssetsOperation* operation =
        PLIMO_NEW_ASYNC_OPERATION(UnloadUnusedAssetsOperation, kMemDefault)(kMemDefault, includeScripting);
    // Queued only when fully built, because the loading thread may pick it up at once.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
