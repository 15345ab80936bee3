#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/Object.h"

// Project-wide and scene-wide singletons, reachable through a fixed slot of the manager table.
class GameManager : public Object
{
    PLIMO_DECLARE_OBJECT_CLASS(GameManager, Object)
public:
    GameManager(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
    // A destroyed manager leaves no dangling slot behind.
    void OnWillDestroy() override;
};

class GlobalGameManager : public GameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager)
public:
    GlobalGameManager(MemLabelIdentifier label, ObjectCreationMode mode) : GameManager(label, mode) {}
    const char* GetName() const override { return GetTypeRecord()->className; }
};

class LevelGameManager : public GameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(LevelGameManager, GameManager)
public:
    LevelGameManager(MemLabelIdentifier label, ObjectCreationMode mode) : GameManager(label, mode) {}
};

enum ManagerIndex : int
{
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kMonoManager = 5,
    kGraphicsSettings = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettings = 10,
    kQualitySettings = 11,
    kResourceManager = 12,
    kNetworkManager = 13,
    kMasterServerInterface = 14,
    kNavMeshProjectSettings = 15,
    kPhysics2DSettings = 16,
    kClusterInputManager = 17,
    kRuntimeInitializeOnLoadManager = 18,
    kCloudWebServicesManager = 19,
    kPlimoAnalyticsManager = 20,
    kPlimoConnectSettings = 21,
    kCrashReportManager = 22,
    kPerformanceReportingManager = 23,
    kGlobalManagerCount = 24,
    kOcclusionCullingSettings = 24,
    kRenderSettings = 25,
    kLightmapSettings = 26,
    kNavMeshSettings = 27,
    kManagerCount = 28,
};

// The process-wide table of manager slots and the class each slot holds. Main thread only.
struct GameManagerTable
{
    Object* managers[kManagerCount];
    const TypeRecord* types[kManagerCount];

    // Fills the type records by exact class name, once the classes are numbered.
    static void LookUpManagerTypes();
    static const char* GetManagerClassName(int index);
};

GameManagerTable& GetGameManagerTable();
void SetGameManager(int index, Object* manager);
// Inline: per-frame paths (a coroutine step listing its next one) look a manager up every time.
extern GameManagerTable g_GameManagerTable;
inline Object* GetGameManager(int index)
{
    return g_GameManagerTable.managers[index];
}
Object* GetGameManagerFromContext(int index);
bool GetGameManagerIfExists(int index);
bool IsPlayModeActive();
// The player always plays; tests of edit-mode behaviour switch it off.
void SetPlayModeActive(bool active);

// What loading the global managers needs of the persistent manager and the preload data, which live
// in a higher layer; it installs these at start-up.
struct GlobalManagerLoadingHooks
{
    // Instance ID of the object with a local file ID in the file at the path, assigned without loading.
    int32_t (*instanceIDFromPathAndLocalID)(const char* path, int64_t localFileID) = nullptr;
    // Every listed object that is not in memory yet.
    void (*loadObjects)(const int32_t* instanceIDs, int count) = nullptr;
    // 0 on success.
    int (*loadFileCompletely)(const char* path) = nullptr;
    // The preload data's asset list, copied out.
    void (*getPreloadDataAssets)(Object* preloadData, dynamic_array<int32_t>& assets) = nullptr;
    // The preload data class; null means the class named "PreloadData" in the registry.
    const TypeRecord* preloadDataType = nullptr;
};

void SetGlobalManagerLoadingHooks(const GlobalManagerLoadingHooks& hooks);

// Empty on success, else the message the start-up reports before quitting.
core::string LoadGlobalManagersEarly(const char* path);
core::string LoadGlobalManagers(const char* managersPath, const char* assetsPath, uint32_t indexMask);
