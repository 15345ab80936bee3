#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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
    Step((std::string("startScriptingRuntime ") + managedFolder).c_str());
    return true;
}

AsyncOperation* LoadScene(const core::string& path, const char* levelFile, const char* sharedAssets,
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

// The quit releases the memory manager under the test framework's own objects, so the whole run
// happens in a child process that reports its steps back and ends without clean-up.
std::vector<std::string> RunPlayerInChild()
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        InstallRecorders();
        const char* argv[] = {"player", "-batchmode"};
        PlatformPreInit(2, argv);
        PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
        // The early managers, in their fixed order, are in the table.
        bool early = true;
        for (int index : {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings,
                          kRuntimeInitializeOnLoadManager})
            early = early && GetGameManager(index) != nullptr;
        Step(early ? "early managers loaded" : "early managers missing");
        for (int orientation : s_Orientations)
            Step(("orientation " + std::to_string(orientation)).c_str());
        Step(PlayerLoopCallbacks[0] != nullptr && PlayerLoopCallbacks[110] != nullptr ? "loop installed"
                                                                                      : "loop empty");
        PlatformInitGraphics(true);
        Step(IsGfxDevice() && CurrentGfxDevice().GetRenderer() == kGfxRendererNull ? "null device"
                                                                                   : "no device");
        Step(GetGameManager(kTimeManager) != nullptr && GetGameManager(kResourceManager) != nullptr
                 ? "all managers loaded"
                 : "managers missing");
        PlatformLoadFirstScene();
        Step(s_LoadedScene.c_str());
        PlayerLoopCallbacks[kSlotGameCenterUpdate] = &CountFrame;
        for (int tick = 0; tick < 10 && IsRuntimeInitializedEarly(); ++tick)
        {
            PlatformBeforeFrame();
            PlatformFrame();
        }
        Step(IsRuntimeInitializedEarly() || IsGfxDevice() ? "still running" : "ended");
        std::string report;
        for (const std::string& step : s_Steps)
            report += step + "\n";
        const ssize_t written = write(channel[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string report;
    char buffer[4096];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof(buffer))) > 0)
        report.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> steps;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        steps.push_back(line);
    return steps;
}
} // namespace

TEST(PlayerStartup, RunsEveryStepInOrderOnTheSampleBundleAndQuitsAfterTheRequestedFrame)
{
    const std::vector<std::string> expected = {
        "startScriptingRuntime " PLIMO_SAMPLE_BUNDLE "/Data/Managed", "createScreenManager", "settingsLoaded",
        "setAllowedOrientationsFromSettings", "early managers loaded",
        // Default orientation 4 (auto-rotation) requests orientation 5.
        "orientation 5", "loop installed", "clearStoredResetValue", "createLowerResBlitTexture",
        "graphicsReady", "startMotionSensors", "enableInputProcessing", "null device", "all managers loaded",
        "createFirstRuntimeScene", "beforeFirstSceneLoad", "detachDontDestroyOnLoadRoots", "resetTime",
        "loadScene", "Assets/Scenes/Sample.plimo|level0|sharedassets0.assets|sync", "enableInputProcessing",
        "frame", "frame", "frame",
        // The quit request ends the engine after the third frame's loop.
        "setTimePaused(true)", "screenPauseStep", "pauseChanged(true)", "setQuitRequests", "screenQuitStep",
        "stopPreloadManager", "releaseRuntimeScenes", "playerQuitList", "destroyPreloadManager",
        "syncPlayerPrefs", "cleanupFirst", "cleanupLast", "releaseScreenManager", "shutdownScriptingRuntime",
        "releaseDisplays", "applicationQuitHandler", "ended"};
    EXPECT_EQ(expected, RunPlayerInChild());
}

TEST(PlayerStartup, LoadsTheFirstSceneThroughTheSceneManager)
{
    const char* argv[] = {"player", "-batchmode"};
    PlatformPreInit(2, argv);
    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
    PlatformInitGraphics(false);
    EXPECT_EQ(0, CountGameObjects());
    PlatformLoadFirstScene();
    EXPECT_EQ(4, CountGameObjects());
    // The build settings' first scene is the loaded, active one, and its game objects are its roots
    // with their transforms linked.
    RuntimeScene* scene = GetSceneManager().GetActiveScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_TRUE(scene->IsLoaded());
    ASSERT_FALSE(GetBuildSettings().scenes.empty());
    EXPECT_EQ(GetBuildSettings().scenes[0], scene->GetPath());
    EXPECT_FALSE(scene->GetRoots().IsEmpty());
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        const GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, gameObject->GetTransformComponent()) << gameObject->GetName();
        EXPECT_EQ(gameObject, gameObject->GetTransformComponent()->GetGameObjectPtr());
    }
    // The frame runs the time manager read from the sample's settings.
    ASSERT_NE(nullptr, FindTimeManager());
    EXPECT_FLOAT_EQ(0.02f, FindTimeManager()->GetFixedDeltaTime());
    const int32_t framesBefore = FindTimeManager()->GetFrameCount();
    PlatformFrame();
    PlatformFrame();
    EXPECT_EQ(framesBefore + 2, FindTimeManager()->GetFrameCount());
    PlayerShutdown();
    EXPECT_EQ(0, CountGameObjects());
}

int32_t s_KeptID = 0;
bool s_KeptOutlivedTheSceneObjects = false;

void CheckSceneObjectsDestroyed()
{
    s_KeptOutlivedTheSceneObjects = Object::FindInstanceIDInMap(s_KeptID) != nullptr && CountGameObjects() == 1;
}

TEST(PlayerStartup, KeptObjectsOutliveTheSceneObjectsUntilTheyAreAnnouncedDestroyed)
{
    const char* argv[] = {"player", "-batchmode"};
    PlatformPreInit(2, argv);
    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
    PlatformInitGraphics(false);
    PlatformLoadFirstScene();
    ASSERT_EQ(4, CountGameObjects());
    // A kept game object without a transform is no root of a hierarchy: the plain-object passes take it,
    // and the first of them leaves it for after the objects-destroyed callback.
    GameObject* kept = NewGameObjectWithComponents("kept", nullptr);
    kept->SetHideFlags(kept->GetHideFlags() | 4);
    s_KeptID = kept->GetInstanceID();
    EngineCallbackHub::Get().cleanupEngineAfterSceneObjects.Register(&CheckSceneObjectsDestroyed);
    PlayerShutdown();
    EXPECT_TRUE(s_KeptOutlivedTheSceneObjects);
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
