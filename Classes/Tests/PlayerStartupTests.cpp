#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each case runs in a process of its own (CTest runs them one by one), as the player does: start-up
// steps run once per process.

namespace
{
std::vector<std::string> s_Steps;
int s_Frames = 0;
int s_QuitAfterFrames = 3;
std::vector<int> s_Orientations;
std::string s_LoadedScene;

void Step(const char* name)
{
    s_Steps.push_back(name);
}

template <const char* Name>
void Record()
{
    Step(Name);
}

#define PLIMO_STEP(name)                                                                                     \
    constexpr char k##name[] = #name;                                                                        \
    void (*const name)() = &Record<k##name>;
PLIMO_STEP(createScreenManager)
PLIMO_STEP(releaseScreenManager)
PLIMO_STEP(shutdownScriptingRuntime)
PLIMO_STEP(resetTime)
PLIMO_STEP(createFirstRuntimeScene)
PLIMO_STEP(detachDontDestroyOnLoadRoots)
PLIMO_STEP(stopPreloadManager)
PLIMO_STEP(destroyPreloadManager)
PLIMO_STEP(releaseRuntimeScenes)
PLIMO_STEP(syncPlayerPrefs)
PLIMO_STEP(setQuitRequests)
PLIMO_STEP(screenQuitStep)
PLIMO_STEP(screenPauseStep)
PLIMO_STEP(clearStoredResetValue)
PLIMO_STEP(startMotionSensors)
PLIMO_STEP(enableInputProcessing)
PLIMO_STEP(releaseDisplays)
PLIMO_STEP(applicationQuitHandler)
PLIMO_STEP(setAllowedOrientationsFromSettings)
PLIMO_STEP(createLowerResBlitTexture)
PLIMO_STEP(settingsLoaded)
PLIMO_STEP(graphicsReady)
PLIMO_STEP(beforeFirstSceneLoad)
PLIMO_STEP(playerQuitList)
PLIMO_STEP(cleanupFirst)
PLIMO_STEP(cleanupLast)
#undef PLIMO_STEP

bool StartScripting(const char* managedFolder)
{
    Step("startScriptingRuntime");
    EXPECT_EQ(std::string(PLIMO_SAMPLE_BUNDLE "/Data/Managed"), managedFolder);
    return true;
}

Object* LoadScene(const core::string& path, const char* levelFile, const char* sharedAssets,
                  bool asynchronous)
{
    Step("loadScene");
    s_LoadedScene = std::string(path.c_str()) + "|" + levelFile + "|" + sharedAssets +
                    (asynchronous ? "|async" : "|sync");
    return nullptr;
}

core::string FirstScenePath()
{
    return core::string("Assets/Scenes/Sample.plimo");
}

void SetTimePaused(bool paused)
{
    Step(paused ? "setTimePaused(true)" : "setTimePaused(false)");
}

void Paused(bool paused)
{
    Step(paused ? "pauseChanged(true)" : "pauseChanged(false)");
}

bool QuitApplicationRequested()
{
    return s_Frames >= s_QuitAfterFrames;
}

int DefaultOrientation()
{
    return 4;
}

void RequestOrientation(int orientation)
{
    s_Orientations.push_back(orientation);
}

void CountFrame()
{
    ++s_Frames;
    Step("frame");
}

void InstallRecorders()
{
    PlayerStartupServices& services = GetPlayerStartupServices();
    services.createScreenManager = createScreenManager;
    services.releaseScreenManager = releaseScreenManager;
    services.startScriptingRuntime = &StartScripting;
    services.shutdownScriptingRuntime = shutdownScriptingRuntime;
    services.resetTime = resetTime;
    services.firstScenePath = &FirstScenePath;
    services.createFirstRuntimeScene = createFirstRuntimeScene;
    services.detachDontDestroyOnLoadRoots = detachDontDestroyOnLoadRoots;
    services.loadScene = &LoadScene;
    services.stopPreloadManager = stopPreloadManager;
    services.destroyPreloadManager = destroyPreloadManager;
    services.releaseRuntimeScenes = releaseRuntimeScenes;
    services.syncPlayerPrefs = syncPlayerPrefs;
    services.setQuitRequests = setQuitRequests;
    services.setTimePaused = &SetTimePaused;
    services.screenQuitStep = screenQuitStep;
    services.screenPauseStep = screenPauseStep;

    PlatformEntryHooks& hooks = GetPlatformEntryHooks();
    hooks.clearStoredResetValue = clearStoredResetValue;
    hooks.startMotionSensors = startMotionSensors;
    hooks.enableInputProcessing = enableInputProcessing;
    hooks.releaseDisplays = releaseDisplays;
    hooks.applicationQuitHandler = applicationQuitHandler;
    hooks.setAllowedOrientationsFromSettings = setAllowedOrientationsFromSettings;
    hooks.createLowerResBlitTexture = createLowerResBlitTexture;
    hooks.defaultOrientation = &DefaultOrientation;
    hooks.requestOrientation = &RequestOrientation;
    hooks.isQuitApplicationRequested = &QuitApplicationRequested;

    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.initializedEngineNoGraphics.Register(settingsLoaded);
    hub.initializedEngineWithGraphics.Register(graphicsReady);
    hub.beforeFirstSceneLoad.Register(beforeFirstSceneLoad);
    hub.playerQuit.Register(playerQuitList);
    hub.cleanupEngineFirst.Register(cleanupFirst);
    hub.cleanupEngineLast.Register(cleanupLast);
    hub.applicationPaused.Register(&Paused);
}

int CountGameObjects()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), ids);
    return static_cast<int>(ids.size());
}
} // namespace

TEST(PlayerStartup, RunsEveryStepInOrderOnTheSampleBundleAndQuitsAfterTheRequestedFrame)
{
    InstallRecorders();
    const char* argv[] = {"player", "-batchmode"};
    PlatformPreInit(2, argv);
    EXPECT_TRUE(IsRuntimeInitializedEarly());

    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
    // The early managers, in their fixed order, are in the table.
    for (int index : {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings,
                      kRuntimeInitializeOnLoadManager})
        EXPECT_NE(nullptr, GetGameManager(index)) << GameManagerTable::GetManagerClassName(index);
    EXPECT_EQ(std::vector<int>{5}, s_Orientations);
    // The loop table was filled by engine initialisation.
    EXPECT_NE(nullptr, PlayerLoopCallbacks[0]);
    EXPECT_NE(nullptr, PlayerLoopCallbacks[110]);

    PlatformInitGraphics(true);
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(kGfxRendererNull, CurrentGfxDevice().GetRenderer());
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    EXPECT_NE(nullptr, GetGameManager(kTimeManager));
    EXPECT_NE(nullptr, GetGameManager(kResourceManager));

    PlatformLoadFirstScene();
    EXPECT_EQ("Assets/Scenes/Sample.plimo|level0|sharedassets0.assets|sync", s_LoadedScene);

    PlayerLoopCallbacks[kSlotGameCenterUpdate] = &CountFrame;
    for (int tick = 0; tick < 10 && IsRuntimeInitializedEarly(); ++tick)
    {
        PlatformBeforeFrame();
        PlatformFrame();
    }
    EXPECT_EQ(3, s_Frames);
    EXPECT_FALSE(IsRuntimeInitializedEarly());
    EXPECT_FALSE(IsGfxDevice());

    const std::vector<std::string> expected = {
        "startScriptingRuntime", "createScreenManager", "settingsLoaded",
        "setAllowedOrientationsFromSettings", "clearStoredResetValue", "createLowerResBlitTexture",
        "graphicsReady", "startMotionSensors", "enableInputProcessing", "createFirstRuntimeScene",
        "beforeFirstSceneLoad", "detachDontDestroyOnLoadRoots", "resetTime", "loadScene",
        "enableInputProcessing", "frame", "frame", "frame",
        // The quit request ends the engine after the third frame's loop.
        "setTimePaused(true)", "screenPauseStep", "pauseChanged(true)", "setQuitRequests", "screenQuitStep",
        "stopPreloadManager", "releaseRuntimeScenes", "playerQuitList", "destroyPreloadManager",
        "syncPlayerPrefs", "cleanupFirst", "cleanupLast", "releaseScreenManager", "shutdownScriptingRuntime",
        "releaseDisplays", "applicationQuitHandler"};
    EXPECT_EQ(expected, s_Steps);
}

TEST(PlayerStartup, ReadsTheFirstSceneWholeWithoutTheSceneManager)
{
    const char* argv[] = {"player", "-batchmode"};
    PlatformPreInit(2, argv);
    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
    PlatformInitGraphics(false);
    EXPECT_EQ(0, CountGameObjects());
    PlatformLoadFirstScene();
    EXPECT_EQ(4, CountGameObjects());
    PlatformFrame();
    PlayerShutdown();
    EXPECT_EQ(0, CountGameObjects());
}

TEST(PlayerStartup, GraphicsStartRunsOnceAndLateCleanupNeedsAnEarlyStart)
{
    CleanupRuntimeLate();
    EXPECT_FALSE(IsRuntimeInitializedEarly());
    const char* argv[] = {"player"};
    PlatformPreInit(1, argv);
    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
    ASSERT_TRUE(InitializeEngineGraphics());
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
}
