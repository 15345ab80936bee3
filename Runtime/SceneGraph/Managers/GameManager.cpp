/*
 * Holds the table of engine managers and fills its global slots from data files at start-up. A
 * slot index ties together a manager pointer, its type record, its class name and, for loading, a
 * local file ID one higher than the index. LookUpManagerTypes has to run before either loading
 * function, since a slot without a type record accepts no object. The loading itself is done by
 * hooks that a higher layer installs, and failures come back as message text, with an empty string
 * for success.
 */
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

PLIMO_REGISTER_CLASS(GameManager, 9, .isAbstract = true);
PLIMO_REGISTER_CLASS(GlobalGameManager, 6, .isAbstract = true);
PLIMO_REGISTER_CLASS(LevelGameManager, 3, .isAbstract = true);

// Constant-initialised, so the table is empty before any static initialiser could look at it.
GameManagerTable g_GameManagerTable{};

namespace
{
// Play mode is on from the start, so code that never calls SetPlayModeActive sees it as active.
uint8_t s_PlayModeActive = 1;
GlobalManagerLoadingHooks s_LoadingHooks;

// Indexed by ManagerIndex, so the order here must match that enum: entry 6 is GraphicsSettings
// because kGraphicsSettings is 6. A name added to one has to be added at the same place in the
// other, as lookup of types and error messages both rely on it.
const char* const kManagerClassNames[kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshProjectSettings",
    "Physics2DSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "PlimoAnalyticsManager",
    "PlimoConnectSettings",
    "CrashReportManager",
    "PerformanceReportingManager",
    "OcclusionCullingSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

// The index is used unchecked and must lie between 0 and kManagerCount - 1. Index 6 gives "Failed
// to load GraphicsSettings (internal index #6)." followed by the advice.
core::string FailedToLoadMessage(int index)
{
    return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built "
                  "with mismatching\r\neditor and platform support versions.",
                  kManagerClassNames[index], index);
}

Object* DereferenceLocalObject(const char* path, int64_t localFileID)
{
    // Without the hook no object can be located, which callers see as a missing object.
    if (s_LoadingHooks.instanceIDFromPathAndLocalID == nullptr)
        return nullptr;
    return Object::IDToPointer(s_LoadingHooks.instanceIDFromPathAndLocalID(path, localFileID));
}

// A wrong class counts as missing: it is never stored, so no caller finds a manager of another class
// in a slot.
bool StoreManagerIfOfSlotClass(int index, Object* object)
{
    // The slot is overwritten either way, so a failed load also clears a manager that was there
    // before. A slot whose class is not registered refuses all objects.
    const TypeRecord* type = g_GameManagerTable.types[index];
    const bool fits = object != nullptr && type != nullptr && object->IsDerivedFrom(type);
    g_GameManagerTable.managers[index] = fits ? object : nullptr;
    return fits;
}
} // namespace

void GameManager::OnWillDestroy()
{
    // The whole table is scanned because a manager does not know its slot. One that was never
    // stored matches nothing.
    for (Object*& slot : g_GameManagerTable.managers)
    {
        if (slot == this)
            slot = nullptr;
    }
}

GameManagerTable& GetGameManagerTable()
{
    return g_GameManagerTable;
}

void GameManagerTable::LookUpManagerTypes()
{
    TypeRegistry& registry = GetTypeRegistry();
    // A class that is not registered leaves null in its slot; LoadGlobalManagers skips such a
    // slot, while LoadGlobalManagersEarly reports it as a failure.
    for (int i = 0; i < kManagerCount; ++i)
        g_GameManagerTable.types[i] = registry.FindTypeByName(kManagerClassNames[i]);
}

const char* GameManagerTable::GetManagerClassName(int index)
{
    return index >= 0 && index < kManagerCount ? kManagerClassNames[index] : "";
}

void SetGameManager(int index, Object* manager)
{
    // Stores the pointer without comparing it with the slot's class, unlike the loading path. Null
    // empties the slot, and the index must be within the table.
    g_GameManagerTable.managers[index] = manager;
}

Object* GetGameManagerFromContext(int index)
{
    return g_GameManagerTable.managers[index];
}

bool GetGameManagerIfExists(int index)
{
    return g_GameManagerTable.managers[index] != nullptr;
}

bool IsPlayModeActive()
{
    return s_PlayModeActive != 0;
}

void SetPlayModeActive(bool active)
{
    s_PlayModeActive = active ? 1 : 0;
}

void SetGlobalManagerLoadingHooks(const GlobalManagerLoadingHooks& hooks)
{
    s_LoadingHooks = hooks;
}

core::string LoadGlobalManagersEarly(const char* path)
{
    // These managers are all required: the first one that is missing or of another class ends the
    // loading with its message, and later ones are not tried.
    static const int kEarlyManagers[] = {kPlayerSettings,  kInputManager,
                                         kBuildSettings,   kGraphicsSettings,
                                         kQualitySettings, kRuntimeInitializeOnLoadManager};
    for (int index : kEarlyManagers)
    {
        // Local file IDs start at 1 and slots at 0, so kBuildSettings, slot 10, is read from ID
        // 11.
        Object* object = DereferenceLocalObject(path, index + 1);
        if (!StoreManagerIfOfSlotClass(index, object))
            return FailedToLoadMessage(index);
    }
    return core::string();
}

core::string LoadGlobalManagers(const char* managersPath, const char* assetsPath, uint32_t indexMask)
{
    for (int index = 0; index < kGlobalManagerCount; ++index)
    {
        // Bit n of the mask selects slot n: a mask of 5 loads slots 0 and 2, from local IDs 1 and
        // 3. The shift stays within 32 bits because only the 24 global slots are visited; the
        // scene-wide slots from 24 on are not loaded here.
        if ((indexMask & (1u << index)) == 0 || g_GameManagerTable.types[index] == nullptr)
            continue;
        Object* object = DereferenceLocalObject(managersPath, index + 1);
        // A missing manager is fine here; one of another class means the data is damaged.
        if (!StoreManagerIfOfSlotClass(index, object) && object != nullptr)
            return FailedToLoadMessage(index);
    }

    const TypeRecord* preloadType = s_LoadingHooks.preloadDataType != nullptr
                                        ? s_LoadingHooks.preloadDataType
                                        : GetTypeRegistry().FindTypeByName("PreloadData");
    // The preload data is expected at local ID 1 of the assets file. An object of another class
    // there is reported the same way as a missing one.
    Object* preloadData = DereferenceLocalObject(assetsPath, 1);
    if (preloadData == nullptr || preloadType == nullptr || !preloadData->IsDerivedFrom(preloadType))
        return core::string("PreloadData is missing. It should always be there.");

    dynamic_array<int32_t> assets(kMemTempAlloc);
    if (s_LoadingHooks.getPreloadDataAssets != nullptr)
        s_LoadingHooks.getPreloadDataAssets(preloadData, assets);
    // The listed assets are loaded before the rest of the file. An empty list, or a missing hook
    // for either step, just skips this part.
    if (s_LoadingHooks.loadObjects != nullptr && !assets.empty())
        s_LoadingHooks.loadObjects(assets.data(), static_cast<int>(assets.size()));
    // This hook is not optional: without it the function reports failure, as it does for a nonzero
    // result.
    if (s_LoadingHooks.loadFileCompletely == nullptr || s_LoadingHooks.loadFileCompletely(assetsPath) != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
