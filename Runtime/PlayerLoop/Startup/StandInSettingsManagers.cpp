#include "Runtime/PlayerLoop/Startup/StandInSettingsManagers.h"

#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"

#include "Runtime/SceneGraph/Objects/ObjectPersistenceHooks.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"

namespace
{
// One class per stand-in: each needs a record of its own.
template <int ClassID>
class StandInGlobalManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    static TypeRecord s_TypeRecord;
    static const TypeRecord* GetClassTypeRecord() { return &s_TypeRecord; }
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    StandInGlobalManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
    {
    }
};
template <int ClassID>
TypeRecord StandInGlobalManager<ClassID>::s_TypeRecord;

class StandInPreloadData : public NamedObject
{
public:
    typedef NamedObject Super;
    static TypeRecord s_TypeRecord;
    static const TypeRecord* GetClassTypeRecord() { return &s_TypeRecord; }
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    StandInPreloadData(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
TypeRecord StandInPreloadData::s_TypeRecord;

template <class T>
void RegisterIfMissing(TypeRegistry& registry, int32_t classID, const char* name)
{
    if (registry.FindTypeByName(name) != nullptr || registry.FindTypeByClassID(classID) != nullptr)
        return;
    registry.RegisterType(ClassRegistration::Describe<T>(classID, name, ClassRegistrationOptions{}));
}

GlobalManagerLoadingHooks s_Hooks;

void LoadObjectsByDereference(const int32_t* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
        Object::IDToPointer(instanceIDs[i]);
}

int LoadFileByDereference(const char* path)
{
    PersistentManager& manager = GetPersistentManager();
    dynamic_array<int64_t> localIdentifiers(kMemTempAlloc);
    manager.ListLoadableObjects(core::string(path), localIdentifiers);
    if (localIdentifiers.empty() && manager.FileForPath(core::string(path)) == nullptr)
        return 1;
    for (int64_t localIdentifier : localIdentifiers)
        Object::IDToPointer(manager.InstanceIDForPathAndLocalID(core::string(path), localIdentifier));
    return 0;
}

Object* LoadPersistentObject(int32_t instanceID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (instanceID <= 0 || manager == nullptr)
        return nullptr;
    Mutex::AutoLock lock(manager->GetManagerMutex());
    FileObjectKey key;
    if (!manager->GetInstanceIDTable().Lookup(instanceID, &key))
        return nullptr;
    LoadedSerializedFile* file = manager->FileHoldingObject(key);
    if (file == nullptr)
        return nullptr;
    const TypeRecord* type = file->GetClassOfObject(key.localIdentifier);
    if (type == nullptr || type->factory == nullptr || type->isAbstract)
        return nullptr;
    // Out of the map until it is read completely.
    Object* object =
        Object::CreateObjectOfType(type, instanceID, kMemBaseObject, kCreateObjectFromNonMainThread);
    if (object == nullptr)
        return nullptr;
    const int32_t previous = manager->GetActiveReadingFile();
    manager->SetActiveReadingFile(key.fileIndex);
    bool found = false;
    const bool complete = file->ReadObject(key.localIdentifier, 0, true, nullptr, &found, *object);
    manager->SetActiveReadingFile(previous);
    if (!complete)
    {
        Object::FreeAfterPreDestroy(object);
        return nullptr;
    }
    Object::RegisterInstanceID(object);
    object->PostLoadThreaded();
    object->CheckConsistency();
    object->PostLoad(3);
    return object;
}
// Loads every object of the scene's shared assets and level file at once, synchronously.
Object* LoadSceneWhole(const core::string& scenePath, const char* levelFile, const char* sharedAssets,
                       bool asynchronous)
{
    (void)scenePath;
    (void)asynchronous;
    if (GetPersistentManagerPtr() == nullptr)
        return nullptr;
    LoadFileByDereference(sharedAssets);
    LoadFileByDereference(levelFile);
    return nullptr;
}
} // namespace

void InstallStandInSceneLoading(PlayerStartupServices& services)
{
    if (services.loadScene == nullptr)
        services.loadScene = &LoadSceneWhole;
}

void RegisterStandInSettingsManagers(TypeRegistry& registry)
{
    RegisterIfMissing<StandInGlobalManager<129>>(registry, 129, "PlayerSettings");
    RegisterIfMissing<StandInGlobalManager<13>>(registry, 13, "InputManager");
    RegisterIfMissing<StandInGlobalManager<141>>(registry, 141, "BuildSettings");
    RegisterIfMissing<StandInGlobalManager<30>>(registry, 30, "GraphicsSettings");
    RegisterIfMissing<StandInGlobalManager<47>>(registry, 47, "QualitySettings");
    RegisterIfMissing<StandInGlobalManager<300>>(registry, 300, "RuntimeInitializeOnLoadManager");
    RegisterIfMissing<StandInGlobalManager<147>>(registry, 147, "ResourceManager");
    RegisterIfMissing<StandInGlobalManager<5>>(registry, 5, "TimeManager");
    RegisterIfMissing<StandInPreloadData>(registry, 150, "PreloadData");
}

GlobalManagerLoadingHooks& GetPlayerGlobalManagerLoadingHooks()
{
    if (s_Hooks.loadObjects == nullptr)
        s_Hooks.loadObjects = &LoadObjectsByDereference;
    if (s_Hooks.loadFileCompletely == nullptr)
        s_Hooks.loadFileCompletely = &LoadFileByDereference;
    return s_Hooks;
}

void InstallStandInPersistentObjectLoader()
{
    ObjectPersistenceHooks hooks = GetObjectPersistenceHooks();
    if (hooks.loadPersistentObject != nullptr)
        return;
    hooks.loadPersistentObject = &LoadPersistentObject;
    SetObjectPersistenceHooks(hooks);
}
