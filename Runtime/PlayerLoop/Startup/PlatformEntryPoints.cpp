#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/FileSystem/AssetCatalogFileSystemHandler.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"

#include <cstdlib>

namespace
{
PlatformEntryHooks s_Hooks;
PlayerPauseState s_PauseState = kPlayerRunning;
AssetCatalogFileSystemHandler* s_AssetCatalogHandler = nullptr;
AsyncOperation* s_PendingFirstScene = nullptr;
bool s_PauseMessageSent = false;
bool s_InputStarted = false;
bool s_ApplicationHasFocus = false;

void FailStartup(const char* text)
{
    ConsolePrintf("   %s\n", text);
    if (s_Hooks.exitProcess != nullptr)
        s_Hooks.exitProcess(1);
    else
        std::exit(1);
}

bool SplashScreenEnabled()
{
    return s_Hooks.isSplashScreenEnabled != nullptr && s_Hooks.isSplashScreenEnabled();
}

bool BuildSettingsExist()
{
    return s_Hooks.buildSettingsExist != nullptr ? s_Hooks.buildSettingsExist()
                                                 : GetGameManager(kBuildSettings) != nullptr;
}

// A bool argument when withArgument, else none.
void Broadcast(const MessageDef& message, bool withArgument, bool argument)
{
    MessageData data;
    if (withArgument)
        data.SetBool(argument);
    BroadcastMessageToAllObjects(message, data);
}
} // namespace

PlatformEntryHooks& GetPlatformEntryHooks()
{
    return s_Hooks;
}

void PlatformPreInit(int argc, const char* const* argv)
{
    ParseCommandLine(argc, argv);
    InitializeRuntimeEarly();
}

void PlatformInitApplication(const char* bundlePath)
{
    const core::string dataFolder = AppendPathName(bundlePath, "Data");
    const core::string managedFolder = AppendPathName(dataFolder, "Managed");
    PlayerStartupServices& services = GetPlayerStartupServices();
    if (services.startScriptingRuntime != nullptr && !services.startScriptingRuntime(managedFolder.c_str()))
        return FailStartup("BRENIC intialization failed");

    if (s_AssetCatalogHandler == nullptr && GetFileSystem() != nullptr)
    {
        s_AssetCatalogHandler = PLIMO_NEW(AssetCatalogFileSystemHandler, kMemFile)("res:");
        GetFileSystem()->AddHandler(s_AssetCatalogHandler);
    }

    if (!PlayerInitEngineNoGraphics(dataFolder, core::string(bundlePath)))
        return FailStartup("engine intialization failed");

    if (s_Hooks.setAllowedOrientationsFromSettings != nullptr)
        s_Hooks.setAllowedOrientationsFromSettings();
    if (s_Hooks.defaultOrientation != nullptr && s_Hooks.requestOrientation != nullptr)
    {
        static const int kOrientationForSetting[] = {1, 2, 4, 3, 5};
        const int setting = s_Hooks.defaultOrientation();
        if (setting >= 0 && setting <= 4)
            s_Hooks.requestOrientation(kOrientationForSetting[setting]);
    }
}

void PlatformInitGraphics(bool resetFlag)
{
    if (resetFlag && s_Hooks.clearStoredResetValue != nullptr)
        s_Hooks.clearStoredResetValue();
    if (!InitializeGfxDevice())
        return FailStartup("gfx device intialization failed");
    if (s_Hooks.createLowerResBlitTexture != nullptr)
        s_Hooks.createLowerResBlitTexture();
    if (!PlayerInitEngineGraphics())
        return FailStartup("gfx intialization failed");
    if (s_Hooks.startMotionSensors != nullptr)
        s_Hooks.startMotionSensors();
    if (s_Hooks.enableInputProcessing != nullptr)
        s_Hooks.enableInputProcessing();
    if (SplashScreenEnabled() && s_Hooks.beginSplashScreen != nullptr)
        s_Hooks.beginSplashScreen();
}

void PlatformLoadFirstScene()
{
    if (!SplashScreenEnabled())
    {
        PlayerLoadFirstScene(false);
    }
    else
    {
        s_PendingFirstScene = PlayerLoadFirstScene(true);
        // Activation waits until the splash screen is past its first stage; PlatformFrameStep allows it.
    }
    if (GfxDevice* device = CurrentGfxDevicePtr())
        device->StartFrameTimeStats();
}

void PlatformQuit()
{
    if (s_AssetCatalogHandler != nullptr)
    {
        if (GetFileSystem() != nullptr)
            GetFileSystem()->RemoveHandler(s_AssetCatalogHandler);
        PLIMO_DELETE(s_AssetCatalogHandler, kMemFile);
        s_AssetCatalogHandler = nullptr;
    }
    PlayerShutdown();
    if (s_Hooks.releaseDisplays != nullptr)
        s_Hooks.releaseDisplays();
    DestroyGfxDevice();
    CleanupRuntimeLate();
}

void PlatformBeforeFrame()
{
    if (s_PauseState != kPlayerRunning)
        return;
    const bool splashDone =
        !SplashScreenEnabled() || (s_Hooks.isSplashFinished != nullptr && s_Hooks.isSplashFinished());
    if (!splashDone)
        return;
    if (!s_InputStarted)
    {
        s_InputStarted = true;
        if (s_Hooks.enableInputProcessing != nullptr)
            s_Hooks.enableInputProcessing();
    }
    if (s_Hooks.sampleSensorsAndAgeTouches != nullptr)
        s_Hooks.sampleSensorsAndAgeTouches();
}

void PlatformFrame()
{
    PlatformFrameStep(false);
}

void PlatformFrameStep(bool paused)
{
    SetBatchMode(paused);
    SetPlayerRenderingEnabled(!paused);
    PlayerLoop();

    if (SplashScreenEnabled() && s_PendingFirstScene != nullptr &&
        s_Hooks.isSplashPastFirstStage != nullptr && s_Hooks.isSplashPastFirstStage())
    {
        if (s_Hooks.isOperationDone != nullptr && s_Hooks.isOperationDone(s_PendingFirstScene))
        {
            if (s_Hooks.releaseOperation != nullptr)
                s_Hooks.releaseOperation(s_PendingFirstScene);
            s_PendingFirstScene = nullptr;
            if (s_Hooks.setSplashTimerPaused != nullptr)
                s_Hooks.setSplashTimerPaused(false);
        }
        else if (s_Hooks.isSceneActivationAllowed != nullptr &&
                 s_Hooks.isSceneActivationAllowed(s_PendingFirstScene))
        {
        }
        else
        {
            if (s_Hooks.allowSceneActivation != nullptr)
                s_Hooks.allowSceneActivation(s_PendingFirstScene);
            if (s_Hooks.fadeOutSplashScreen != nullptr)
                s_Hooks.fadeOutSplashScreen();
            if (s_Hooks.setSplashTimerPaused != nullptr)
                s_Hooks.setSplashTimerPaused(true);
        }
    }

    if (s_Hooks.isQuitApplicationRequested != nullptr && s_Hooks.isQuitApplicationRequested())
    {
        PlatformQuit();
        if (s_Hooks.applicationQuitHandler != nullptr)
            s_Hooks.applicationQuitHandler();
    }
    else if (s_Hooks.isQuitPlayerRequested != nullptr && s_Hooks.isQuitPlayerRequested())
    {
        PlatformQuit();
        if (s_Hooks.playerQuitHandler != nullptr)
            s_Hooks.playerQuitHandler();
    }
}

int32_t GetDisplayLinkFrameRate()
{
    const int32_t target = GetTargetFrameRate();
    if (target <= 0)
        return 30;
    return target > 60 ? 60 : target;
}

void CheckMainThread()
{
    if (!IsMainThread())
        ConsolePrintf("Warning: Calling PlimoPause functions should be done on the main thread!");
}

void PlatformPause(int paused)
{
    CheckMainThread();
    if (!s_PauseMessageSent)
        Broadcast(kOnApplicationPause, true, paused == 1);
    s_PauseMessageSent = false;
    SetPlayerPause(paused != 0, true);
    if (PlayerStartupServices& services = GetPlayerStartupServices(); services.syncPlayerPrefs != nullptr)
        services.syncPlayerPrefs();
}

bool PlatformIsPaused()
{
    CheckMainThread();
    return s_PauseState == kPlayerPaused;
}

void PlatformWillResignActive()
{
    CheckMainThread();
    const bool resumeQueued = s_Hooks.isPauseMessageQueued != nullptr && s_Hooks.isPauseMessageQueued(false);
    if (s_PauseState == kPlayerRunning && !resumeQueued)
    {
        s_PauseMessageSent = true;
        if (s_Hooks.queuePauseMessage != nullptr)
            s_Hooks.queuePauseMessage(true);
    }
}

void PlatformDidBecomeActive()
{
    CheckMainThread();
    const bool pauseQueued = s_Hooks.isPauseMessageQueued != nullptr && s_Hooks.isPauseMessageQueued(true);
    if (s_PauseState == kPlayerPaused && !pauseQueued)
    {
        s_PauseMessageSent = true;
        if (s_Hooks.queuePauseMessage != nullptr)
            s_Hooks.queuePauseMessage(false);
    }
}

void PlatformSetFocus(bool focused)
{
    SetApplicationFocus(focused);
}

void PlatformLowMemory()
{
    NotifyLowMemory();
}

PlayerPauseState GetPlayerPauseState()
{
    return s_PauseState;
}

void SetPlayerPause(bool paused, bool notify)
{
    const PlayerPauseState state = paused ? kPlayerPaused : kPlayerRunning;
    if (state == s_PauseState || !BuildSettingsExist())
        return;
    PlayerStartupServices& services = GetPlayerStartupServices();
    if (services.setTimePaused != nullptr)
        services.setTimePaused(paused);
    if (paused && services.screenPauseStep != nullptr)
        services.screenPauseStep();
    s_PauseState = state;
    if (notify)
        EngineCallbackHub::Get().applicationPaused.Invoke(paused);
}

void SetApplicationFocus(bool focused)
{
    if (!BuildSettingsExist())
        return;
    s_ApplicationHasFocus = focused;
    Broadcast(kOnApplicationFocus, true, focused);
}

void NotifyLowMemory()
{
    EngineCallbackHub::Get().lowMemory.Invoke();
}

void NotifyQuit()
{
    if (GetGameManager(kPlayerSettings) == nullptr)
        return;
    PlayerStartupServices& services = GetPlayerStartupServices();
    if (services.setQuitRequests != nullptr)
        services.setQuitRequests();
    Broadcast(kOnApplicationQuit, false, false);
    if (services.screenQuitStep != nullptr)
        services.screenQuitStep();
    if (services.stopPreloadManager != nullptr)
        services.stopPreloadManager();
    if (services.releaseRuntimeScenes != nullptr)
        services.releaseRuntimeScenes();
}

bool IsOrientationEnabled(int code)
{
    if (s_Hooks.enabledOrientationMask == nullptr || code < 1 || code > 32)
        return false;
    return (s_Hooks.enabledOrientationMask() >> (code - 1)) & 1u;
}

int SelectRenderingAPIs(int maxCount, int* apis)
{
    const int* configured = nullptr;
    int configuredCount = 0;
    if (s_Hooks.getGraphicsAPIs != nullptr)
        s_Hooks.getGraphicsAPIs(&configured, &configuredCount);
    const int considered = maxCount < configuredCount ? maxCount : configuredCount;
    int count = 0;
    for (int i = 0; i < considered; ++i)
    {
        const int api = configured[i];
        const int mapped = api == 16 ? 4 : api == 11 ? 3 : api == 8 ? 2 : 0;
        if (mapped != 0)
            apis[count++] = mapped;
    }
    if (count == 0 && maxCount > 0)
    {
        apis[0] = 2;
        count = 1;
    }
    return count;
}
