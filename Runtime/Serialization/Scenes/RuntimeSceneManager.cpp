/*
 * Tracks scene records and drives them from integration through activation to teardown. A load
 * pushes its scene on a stack; FinishSceneLoad marks it loaded, pops it and may activate it.
 * Unloading empties a scene, then drops it from m_Scenes. m_Scenes and m_LoadingScenes each hold a
 * reference to their records, while the active pointer and the integrating stack take none.
 * Activation and unloading are announced through the engine callback hub, whose handlers here pass
 * scene handles to the scripting hooks.
 */
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/FileSystem/AssetBundles/AssetBundleManager.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

#include <algorithm>

namespace
{
RuntimeRegisteredGlobal<RuntimeSceneManager> s_SceneManager("RuntimeSceneManager", "Scenes",
                                                            kRuntimeGlobalCreateAtInitialization, 0,
                                                            kMemSceneManager);
// The entries are null until a table is installed, so each call through them tests its pointer
// first.
SceneManagerScriptingHooks s_ScriptingHooks;

// Uses the pointer accessor, so a call made while no manager exists yields null.
PlimoScene* GetLoadingSceneForRoots()
{
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    return manager != nullptr ? manager->GetIntegratingScene() : nullptr;
}

PlimoScene* GetActiveSceneForRoots()
{
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    return manager != nullptr ? manager->GetActiveScene() : nullptr;
}

SceneRootList* GetRootListOf(PlimoScene* scene)
{
    return scene != nullptr ? &RuntimeScene::FromPlimoScene(scene)->GetRoots() : nullptr;
}

uint64_t GetCullingMaskOf(PlimoScene* scene)
{
    // Without a scene all 64 bits are set, so the mask excludes nothing; a new scene record starts
    // with bit 63 alone.
    return scene != nullptr ? RuntimeScene::FromPlimoScene(scene)->GetCullingMask() : ~0ull;
}

// Handle 0 stands for no scene: the first activation, for example, reports 0 as the previous
// scene.
int32_t HandleOf(const RuntimeScene* scene)
{
    return scene != nullptr ? scene->GetHandle() : 0;
}

void DestroyRootsOf(RuntimeScene* scene)
{
    SceneRootList& roots = scene->GetRoots();
    // Takes the front root afresh on each pass, because destroying a game object changes the list
    // being walked.
    while (!roots.IsEmpty())
    {
        Transform* root = roots.Front();
        GameObject* gameObject = root->GetGameObjectPtr();
        if (gameObject != nullptr)
            DestroyObjectImmediateChecked(gameObject, true);
        // Destruction unlinks the root; one that survives (or has no game object) is unlinked here
        // so the loop ends.
        if (!roots.IsEmpty() && roots.Front() == root)
            SceneRootList::Remove(*root);
    }
}
} // namespace

void SetSceneManagerScriptingHooks(const SceneManagerScriptingHooks& hooks)
{
    s_ScriptingHooks = hooks;
}

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager), m_LoadingScenes(kMemSceneManager), m_ActiveScene(nullptr),
      m_IntegratingScenes(kMemSceneManager),
      m_DontDestroyOnLoadScene(kMemSceneManager, core::string("DontDestroyOnLoad"), core::string(), kZeroGUID,
                               -1)
{
    // Set by hand, since this record is a plain member that goes through neither CreateScene nor
    // FinishSceneLoad. It is not in m_Scenes either, so the unload loops and the loaded-scene
    // count pass over it.
    m_DontDestroyOnLoadScene.SetLoadState(RuntimeScene::kLoaded);
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.sceneUnloading.Register(&RuntimeSceneManager::OnSceneUnloading);
    hub.activeSceneChanged.Register(&RuntimeSceneManager::OnActiveSceneChanged);
    hub.collectingUnusedAssets.Register(&RuntimeSceneManager::OnCollectGarbageRoots);
    SceneRootAccess access;
    access.getLoadingScene = &GetLoadingSceneForRoots;
    access.getActiveScene = &GetActiveSceneForRoots;
    access.getRootList = &GetRootListOf;
    access.getSceneCullingMask = &GetCullingMaskOf;
    SetSceneRootAccess(access);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    // The root access is withdrawn before anything else, so the root removals below no longer
    // reach this manager through it.
    SetSceneRootAccess(SceneRootAccess());
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.sceneUnloading.Unregister(&RuntimeSceneManager::OnSceneUnloading);
    hub.activeSceneChanged.Unregister(&RuntimeSceneManager::OnActiveSceneChanged);
    hub.collectingUnusedAssets.Unregister(&RuntimeSceneManager::OnCollectGarbageRoots);
    // Drops the loading list's own references. A record that is also in m_Scenes lives on until
    // the next loop releases it.
    for (RuntimeScene* scene : m_LoadingScenes)
        scene->Release();
    for (RuntimeScene* scene : m_Scenes)
    {
        // The objects outlive the records: leave no root pointing at a freed scene.
        while (!scene->GetRoots().IsEmpty())
            SceneRootList::Remove(*scene->GetRoots().Front());
        scene->Release();
    }
    while (!m_DontDestroyOnLoadScene.GetRoots().IsEmpty())
        SceneRootList::Remove(*m_DontDestroyOnLoadScene.GetRoots().Front());
}

void RuntimeSceneManager::OnSceneUnloading(PlimoScene* scene)
{
    if (s_ScriptingHooks.sceneUnloaded != nullptr)
        s_ScriptingHooks.sceneUnloaded(HandleOf(RuntimeScene::FromPlimoScene(scene)));
}

void RuntimeSceneManager::OnCollectGarbageRoots(GarbageCollectorObjectMapping* collector)
{
    // The level managers belong to their scenes: nothing else may hold them.
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    if (manager == nullptr)
        return;
    // An ID of 0 marks an empty slot and is skipped.
    for (RuntimeScene* scene : manager->m_Scenes)
        for (int slot = RuntimeScene::kFirstLevelManagerSlot; slot < kManagerCount; ++slot)
            if (scene->GetLevelManagerID(slot) != 0)
                GarbageCollector::MarkInstanceID(scene->GetLevelManagerID(slot), collector);
}

void RuntimeSceneManager::OnActiveSceneChanged(PlimoScene* previous, PlimoScene* next)
{
    if (s_ScriptingHooks.activeSceneChanged != nullptr)
        s_ScriptingHooks.activeSceneChanged(HandleOf(RuntimeScene::FromPlimoScene(previous)),
                                            HandleOf(RuntimeScene::FromPlimoScene(next)));
}

// Looks a scene up by name when buildIndex is -1, otherwise by index alone. Loaded bundles are
// tried before the build settings, so a bundle scene hides a build scene of the same name. On
// false, info may be partly filled and must not be used.
bool RuntimeSceneManager::FindSceneInfo(const core::string& name, int32_t buildIndex, SceneInfo& info)
{
    info = SceneInfo();
    BuildSettings* settings = GetBuildSettingsPtr();
    const size_t sceneCount = settings != nullptr ? settings->scenes.size() : 0;
    const auto takeScene = [&](size_t index)
    {
        info.path = settings->scenes[index];
        info.levelFile = settings->GetLevelFileName(static_cast<int>(index));
    };
    if (buildIndex == -1)
    {
        core::string bundleFolder;
        core::string levelFile;
        PersistentManager* persistent = GetPersistentManagerPtr();
        // A bundle scene counts only while its level file is kept loaded; otherwise the name is
        // looked up in the build settings.
        if (GetSceneFilePath(GetAssetBundleManager(), name, &bundleFolder, &levelFile) &&
            persistent != nullptr && persistent->IsFileKeptLoaded(levelFile))
        {
            AssetBundleRecord* bundle = nullptr;
            {
                ReaderWriterLock::AutoReadLock lock(GetAssetBundleManager().GetLock());
                FindSceneBundle(GetAssetBundleManager(), name, &bundle, &info.path);
            }
            // The build index keeps its default of -1, which tells a bundle scene from one in the
            // build settings.
            info.levelFile = levelFile;
            info.sharedAssetsPath = levelFile + ".sharedAssets";
            return true;
        }
        const int index = settings != nullptr ? settings->GetSceneIndex(name) : -1;
        info.buildIndex = index;
        // An unknown name gives index -1, leaves path and level file empty, and is turned down by
        // the check after the branches.
        if (index >= 0 && static_cast<size_t>(index) < sceneCount)
            takeScene(static_cast<size_t>(index));
    }
    else
    {
        info.buildIndex = buildIndex;
        // The unsigned cast lets one comparison refuse negative indices too: -2 becomes
        // 4294967294. Without build settings sceneCount is 0, so every index is refused and
        // takeScene never touches the null pointer.
        if (static_cast<uint32_t>(buildIndex) >= sceneCount)
            return false;
        takeScene(static_cast<size_t>(buildIndex));
    }
    if (info.path.empty() && info.levelFile.empty())
        return false;
    // Build scenes take their shared assets file from the index: index 3 gives
    // "sharedassets3.assets".
    info.sharedAssetsPath = Format("sharedassets%d.assets", info.buildIndex);
    return true;
}

RuntimeScene* RuntimeSceneManager::CreateScene()
{
    RuntimeScene* scene =
        RuntimeScene::Create(kMemSceneManager, core::string(), core::string(), kZeroGUID, -1);
    // The reference from Create now belongs to m_Scenes; the caller gets a borrowed pointer.
    m_Scenes.push_back(scene);
    // With no candidates, every slot whose type has a factory gets a default manager. This comes
    // before the loaded state, because SetActiveScene accepts loaded scenes and installs these
    // managers.
    AssignLevelManagers(scene, dynamic_array<Object*>(kMemTempAlloc));
    scene->SetLoadState(RuntimeScene::kLoaded);
    return scene;
}

bool RuntimeSceneManager::CreateSceneAndMakeActive()
{
    return SetActiveScene(CreateScene());
}

RuntimeScene* RuntimeSceneManager::GetActiveScene()
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return GetIntegratingScene();
}

RuntimeScene* RuntimeSceneManager::GetIntegratingScene() const
{
    // The array serves as a stack: when loads nest, the scene pushed last is the one being
    // integrated.
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes[m_IntegratingScenes.size() - 1];
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene)
{
    // Activating the scene that is already active returns false and sends no callback.
    if (scene == nullptr || !scene->IsLoaded() || scene == m_ActiveScene)
        return false;
    RuntimeScene* previous = m_ActiveScene;
    // The pointer and the global managers change before the callback, so listeners that ask for
    // the active scene already get the new one. previous may be null.
    m_ActiveScene = scene;
    InstallLevelManagers(scene);
    EngineCallbackHub::Get().activeSceneChanged.Invoke(previous, scene);
    return true;
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle)
{
    for (RuntimeScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    if (m_DontDestroyOnLoadScene.GetHandle() == handle)
        return &m_DontDestroyOnLoadScene;
    return nullptr;
}

void RuntimeSceneManager::PushIntegratingScene(RuntimeScene* scene)
{
    // No reference is taken: the record must stay alive until FinishSceneLoad pops it.
    m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::FinishSceneLoad(RuntimeScene* scene, SceneLoadMode mode)
{
    // Must come before the activation below, since SetActiveScene refuses a scene that is not
    // loaded. The state goes to the top of the stack, so scene is expected to be the one pushed
    // last.
    if (RuntimeScene* top = GetIntegratingScene())
        top->SetLoadState(RuntimeScene::kLoaded);
    auto loading = std::find(m_LoadingScenes.begin(), m_LoadingScenes.end(), scene);
    if (loading != m_LoadingScenes.end())
    {
        m_LoadingScenes.erase(loading);
        // Ends the loading list's reference. The rest of the method still uses scene, which relies
        // on another reference such as the one m_Scenes holds.
        scene->Release();
    }
    if (!m_IntegratingScenes.empty())
        m_IntegratingScenes.pop_back();
    // A load that replaces the loaded scenes makes its scene the active one; an additive load only
    // fills the place when none is active.
    if (mode != kLoadSceneAdditive)
        SetActiveScene(scene);
    else if (m_ActiveScene == nullptr)
        SetActiveScene(scene);
    // Called last, so scripts see the scene loaded and any change of active scene done.
    if (s_ScriptingHooks.sceneLoaded != nullptr)
        s_ScriptingHooks.sceneLoaded(scene->GetHandle(), static_cast<int32_t>(mode));
}

void RuntimeSceneManager::MarkLoadedScenesForReplacement(RuntimeScene* replacement)
{
    // Only the state changes here; the contents stay until UnloadScenesBeingUnloaded. As these
    // scenes no longer count as loaded, none of them can be picked as the next active scene while
    // the others go.
    for (RuntimeScene* scene : m_Scenes)
        if (scene != replacement && scene->IsLoaded())
            scene->SetLoadState(RuntimeScene::kUnloading);
}

void RuntimeSceneManager::UnloadScenesBeingUnloaded()
{
    // Collected first, because RemoveFromScenes erases from m_Scenes and would upset a loop over
    // it. CanUnloadScene is not asked, so even the last loaded scene can go.
    dynamic_array<RuntimeScene*> unloading(kMemTempAlloc);
    for (RuntimeScene* scene : m_Scenes)
        if (scene->GetLoadState() == RuntimeScene::kUnloading)
            unloading.push_back(scene);
    for (RuntimeScene* scene : unloading)
    {
        UnloadSceneContents(scene);
        RemoveFromScenes(scene);
    }
}

// Works in two passes: the first takes loaded managers from candidates, the second creates
// defaults for slots still at 0. Old IDs are cleared beforehand without destroying their objects.
void RuntimeSceneManager::AssignLevelManagers(RuntimeScene* scene, const dynamic_array<Object*>& candidates)
{
    const GameManagerTable& table = GetGameManagerTable();
    for (int slot = RuntimeScene::kFirstLevelManagerSlot; slot < kManagerCount; ++slot)
        scene->SetLevelManagerID(slot, 0);
    for (int slot = RuntimeScene::kFirstLevelManagerSlot; slot < kManagerCount; ++slot)
    {
        const TypeRecord* type = table.types[slot];
        if (type == nullptr)
            continue;
        for (Object* object : candidates)
        {
            if (object == nullptr || object->GetTypeRecord() != type)
                continue;
            // The first live candidate wins. With two of the same type, the second is logged and
            // ignored; an ID whose object is gone does not count as taken.
            if (scene->GetLevelManagerID(slot) != 0 &&
                Object::IDToPointer(scene->GetLevelManagerID(slot)) != nullptr)
            {
                core::string message = Format("Multiple managers are loaded of type: %s", type->className);
                LogReport(kLogModeError, object->GetInstanceID(), "%s", message.c_str());
                continue;
            }
            // A type that is not a level manager stores 0, which leaves the slot to the default
            // pass.
            scene->SetLevelManagerID(slot, object->Is<LevelGameManager>() ? object->GetInstanceID() : 0);
        }
    }
    for (int slot = RuntimeScene::kFirstLevelManagerSlot; slot < kManagerCount; ++slot)
    {
        const TypeRecord* type = table.types[slot];
        if (type == nullptr || type->factory == nullptr || scene->GetLevelManagerID(slot) != 0)
            continue;
        Object* manager = Object::CreateObjectOfType(type, 0, kMemBaseObject);
        if (manager == nullptr)
            continue;
        // No file supplies data for this object, so the defaults stand in for it before the
        // post-load step runs.
        manager->ResetDefaults();
        manager->PostLoad(kPostLoadDefault);
        manager->SetName(type->className);
        scene->SetLevelManagerID(slot, manager->GetInstanceID());
    }
}

void RuntimeSceneManager::InstallLevelManagers(RuntimeScene* scene)
{
    // A slot without a live object is skipped, so the global table keeps whatever manager it had
    // there.
    for (int slot = RuntimeScene::kFirstLevelManagerSlot; slot < kManagerCount; ++slot)
        if (Object* manager = Object::IDToPointer(scene->GetLevelManagerID(slot)))
            SetGameManager(slot, manager);
}

Object* RuntimeSceneManager::GetLevelManager(RuntimeScene* scene, int slot)
{
    // The range check protects the array behind the getter, which subtracts 24: slot 24 reads
    // element 0, and slot 23 would read before the array.
    if (scene == nullptr || slot < RuntimeScene::kFirstLevelManagerSlot || slot >= kManagerCount)
        return nullptr;
    return Object::IDToPointer(scene->GetLevelManagerID(slot));
}

void RuntimeSceneManager::CollectLoadedScenes(dynamic_array<RuntimeScene*>& scenes)
{
    // Appends without clearing the caller's array; scenes that are loading or unloading are
    // included.
    for (RuntimeScene* scene : m_Scenes)
        if (scene->GetLoadState() != RuntimeScene::kNotLoaded)
            scenes.push_back(scene);
}

bool RuntimeSceneManager::CanUnloadScene(RuntimeScene* scene)
{
    // The pointer is only compared until it is found in m_Scenes, so an unknown one is refused
    // without being read.
    if (std::find(m_Scenes.begin(), m_Scenes.end(), scene) == m_Scenes.end())
        return false;
    switch (scene->GetLoadState())
    {
    case RuntimeScene::kNotLoaded:
        return true;
    case RuntimeScene::kLoading:
    case RuntimeScene::kUnloading:
        return false;
    default:
        break;
    }
    // The scene itself is loaded at this point and is counted, so more than 1 means another loaded
    // scene remains. With exactly 1 the request is refused with a warning.
    int loaded = 0;
    for (RuntimeScene* other : m_Scenes)
        if (other->IsLoaded())
            ++loaded;
    if (loaded > 1)
        return true;
    core::string message =
        Format("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
               "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
               scene->GetPath().c_str(), scene->GetBuildIndex());
    LogReport(kLogModeWarning, 0, "%s", message.c_str());
    return false;
}

bool RuntimeSceneManager::UnloadScene(RuntimeScene* scene)
{
    if (!CanUnloadScene(scene))
        return false;
    // Set before the teardown, so a callback that asks to unload this scene again is refused by
    // CanUnloadScene, and SetActiveScene will not pick it.
    scene->SetLoadState(RuntimeScene::kUnloading);
    UnloadSceneContents(scene);
    RemoveFromScenes(scene);
    return true;
}

void RuntimeSceneManager::RemoveFromScenes(RuntimeScene* scene)
{
    auto at = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    if (at == m_Scenes.end())
        return;
    m_Scenes.erase(at);
    // Cleared before the release, which may free the record. Callers must not use scene afterwards
    // unless they hold their own reference.
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    scene->Release();
}

void RuntimeSceneManager::UnloadSceneContents(RuntimeScene* scene)
{
    // The active role moves on before anything is destroyed, so code run by the destruction does
    // not find the dying scene active.
    if (scene == m_ActiveScene)
    {
        RuntimeScene* next = nullptr;
        for (RuntimeScene* other : m_Scenes)
            if (other != scene && other->IsLoaded())
            {
                next = other;
                break;
            }
        if (next != nullptr)
            SetActiveScene(next);
        else
            // Nothing else is loaded (a single-mode load replacing every scene): the loaded scene
            // becomes active when it finishes.
            m_ActiveScene = nullptr;
    }
    DestroyRootsOf(scene);
    // Listeners run between the two destructions: the scene's roots are gone, but its level
    // managers and its handle are still there.
    EngineCallbackHub::Get().sceneUnloading.Invoke(scene);
    DestroyLevelManagers(scene);
    scene->SetLoadState(RuntimeScene::kNotLoaded);
}

void RuntimeSceneManager::DestroyLevelManagers(RuntimeScene* scene)
{
    for (int slot = RuntimeScene::kFirstLevelManagerSlot; slot < kManagerCount; ++slot)
    {
        if (Object* manager = Object::IDToPointer(scene->GetLevelManagerID(slot)))
            DestroyObjectImmediateChecked(manager, true);
        // Cleared even when no object was found, so the record never leads to a destroyed manager.
        scene->SetLevelManagerID(slot, 0);
    }
}

void RuntimeSceneManager::UnloadAllScenes()
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    // All loaded scenes are announced before the first is taken apart, so each listener still
    // finds the other scenes' records and managers in place.
    for (RuntimeScene* scene : m_Scenes)
        if (scene->IsLoaded())
            hub.sceneUnloading.Invoke(scene);
    dynamic_array<RuntimeScene*> kept(kMemSceneManager);
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetLoadState() == RuntimeScene::kLoading)
        {
            // Not released: the reference passes to the kept list along with the pointer.
            kept.push_back(scene);
            continue;
        }
        if (scene->IsLoaded())
        {
            DestroyLevelManagers(scene);
            // The objects are the caller's to destroy.
            while (!scene->GetRoots().IsEmpty())
                SceneRootList::Remove(*scene->GetRoots().Front());
        }
        scene->Release();
    }
    // The kept scenes become the scene list; the old pointers, already released or carried over,
    // go with the local array.
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::UnloadLoadingScenes()
{
    dynamic_array<RuntimeScene*> loading(kMemTempAlloc);
    // Empties the member first, so code called during the unloads sees no loading scenes.
    loading.swap(m_LoadingScenes);
    for (RuntimeScene* scene : loading)
    {
        // The scenes array still holds a reference while the contents go.
        scene->Release();
        UnloadSceneContents(scene);
        RemoveFromScenes(scene);
    }
}

bool RuntimeSceneManager::MergeScenes(RuntimeScene* source, RuntimeScene* destination)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return false;
    SceneRootList& roots = source->GetRoots();
    // Each root leaves the source list before it joins the destination, which also shortens the
    // list until the loop ends.
    while (!roots.IsEmpty())
    {
        Transform* root = roots.Front();
        SceneRootList::Remove(*root);
        SceneRootList::Add(destination, *root);
    }
    // Sent while source still exists, so listeners can read both records. The unload that follows
    // finds no roots left to destroy.
    EngineCallbackHub::Get().scenesMerged.Invoke(source, destination);
    return UnloadScene(source);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object* object)
{
    GameObject* gameObject = nullptr;
    if (Component* component = ObjectCast<Component>(object))
        gameObject = component->GetGameObjectPtr();
    else
        gameObject = ObjectCast<GameObject>(object);
    if (gameObject == nullptr)
        return false;
    Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent());
    // A child cannot be kept on its own, as it lives under its parent in that parent's scene; only
    // a root can change lists.
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        LogReport(kLogModeWarning, object->GetInstanceID(),
                  "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    // Taken out of its present scene's root list first, so unloading that scene no longer reaches
    // the object.
    RemoveRootTransform(*transform);
    AddRootTransform(&m_DontDestroyOnLoadScene, *transform);
    return true;
}

void RuntimeSceneManager::AddRootTransform(RuntimeScene* scene, Transform& transform)
{
    // The root list announces the new root itself.
    SceneRootList::Add(scene, transform);
}

void RuntimeSceneManager::RemoveRootTransform(Transform& transform)
{
    SceneRootList::Remove(transform);
}

RuntimeSceneManager& GetSceneManager()
{
    return s_SceneManager.Get();
}

// For code that may run while no manager exists, such as the root access functions and the garbage
// collection handler; callers must test for null.
RuntimeSceneManager* GetSceneManagerPtr()
{
    return s_SceneManager.GetIfExists();
}

int32_t GetActiveSceneHandleForScript()
{
    // Gives the integrating scene's handle when none is active, and 0 when there is neither.
    return HandleOf(GetSceneManager().GetActiveScene());
}

core::string GetSceneNameForScript(int32_t handle)
{
    RuntimeScene* scene = GetSceneManager().GetSceneByHandle(handle);
    // An unknown handle gives an empty name, not an error.
    return scene != nullptr ? scene->GetName() : core::string();
}
