/*
 * Drives the player from start through its frames to shutdown, and turns application events into
 * pause, focus and quit notifications. The start runs as pre-init, application, graphics, first
 * scene, and later steps lean on earlier ones: the scripting runtime, for one, gets the arguments
 * that pre-init kept. A frame step runs the player loop, then moves on a first scene held back by
 * the splash screen, then acts on quit requests. The static variables carry that pending scene,
 * the pause state and the note that a pause message is already queued.
 */
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/FileSystem/AssetCatalogFileSystemHandler.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"

#include <cstdlib>

namespace
{
PlatformEntryHooks s_Hooks;
PlayerPauseState s_PauseState = kPlayerRunning;
AssetCatalogFileSystemHandler* s_AssetCatalogHandler = nullptr;
// Non-null while the first scene loads behind the splash screen; whoever clears it must release
// the operation first, as the frame step and PlatformQuit do.
AsyncOperation* s_PendingFirstScene = nullptr;
// Set when a resign or become-active event has queued the pause message, so that the PlatformPause
// call that follows does not broadcast it a second time.
bool s_PauseMessageSent = false;
bool s_ApplicationHasFocus = false;
bool s_TouchesStarted = false;
// Borrowed, not copied: the array given to PlatformPreInit must live until PlatformInitApplication
// has used it.
const char* const* s_ProgramArguments = nullptr;

// std::exit does not come back, so the steps after a failed call in the start functions never run
// on a half-started engine.
void FailStartup(const char* text)
{
    ConsolePrintf("   %s\n", text);
    std::exit(1);
}

// Serves as the sign that the global managers are loaded; pause and focus changes that come
// earlier are dropped.
bool BuildSettingsExist()
{
    return GetGameManager(kBuildSettings) != nullptr;
}

// The autorotation orientations and the default orientation of the player settings.
void ApplyOrientationSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    ScreenManager* screen = FindScreenManager();
    if (settings == nullptr || screen == nullptr)
        return;
    screen->SetAllowedOrientationsFromSettings(
        {settings->allowedAutorotateToPortrait, settings->allowedAutorotateToPortraitUpsideDown,
         settings->allowedAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeLeft});
    // Indexed by the setting's value: 0 requests portrait, 2 landscape right and 4 autorotation. A
    // value outside 0 to 4 requests nothing.
    static const int kOrientationForSetting[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight,
                                                 kLandscapeLeft, kAutoRotation};
    const int setting = settings->defaultScreenOrientation;
    if (setting >= 0 && setting <= 4)
        screen->RequestOrientation(kOrientationForSetting[setting]);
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
    s_ProgramArguments = argv;
    InitializeRuntimeEarly();
}

void PlatformInitApplication(const char* bundlePath)
{
    const core::string dataFolder = AppendPathName(bundlePath, "Data");
    const core::string managedFolder = AppendPathName(dataFolder, "Managed");
    if (!StartScriptingRuntime(managedFolder.c_str(), 1, s_ProgramArguments))
        return FailStartup("BRENIC intialization failed");
    // The handler is added before the engine starts, so that start-up loading can already go
    // through it. The null check keeps a second call from adding another one before PlatformQuit
    // has removed the first.
    if (s_AssetCatalogHandler == nullptr && GetFileSystem() != nullptr)
    {
        s_AssetCatalogHandler = PLIMO_NEW(AssetCatalogFileSystemHandler, kMemFile)("res:");
        GetFileSystem()->AddHandler(s_AssetCatalogHandler);
    }

    if (!PlayerInitEngineNoGraphics(dataFolder, core::string(bundlePath)))
        return FailStartup("engine intialization failed");

    ApplyOrientationSettings();
}

// The platform's stored value that resetFlag clears, its motion sensors and its input processing come
// with the platform layer that has them.
void PlatformInitGraphics(bool /*resetFlag*/)
{
    // The device comes first because the engine's graphics start on top of it; sensors, touches
    // and the splash screen follow only when both have succeeded.
    if (CreateGfxDevice(0) == nullptr)
        return FailStartup("gfx device intialization failed");
    if (!PlayerInitEngineGraphics())
        return FailStartup("gfx intialization failed");
    if (s_Hooks.startMotionSensors != nullptr)
        s_Hooks.startMotionSensors();
    if (s_Hooks.initTouches != nullptr)
        s_Hooks.initTouches();
    if (IsSplashScreenEnabled())
        BeginSplashScreen();
}

void PlatformLoadFirstScene()
{
    // Without a splash screen there is nothing to wait for, so no operation is kept and the scene
    // handling in PlatformFrameStep stays idle.
    if (!IsSplashScreenEnabled())
    {
        PlayerLoadFirstScene(false);
    }
    else if ((s_PendingFirstScene = PlayerLoadFirstScene(true)) != nullptr)
    {
        // Activation waits until the splash screen is past its first stage; PlatformFrameStep allows it.
        s_PendingFirstScene->SetAllowSceneActivation(false);
    }
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->BeginFrameStats();
}

void PlatformQuit()
{
    // Unregistered before it is deleted, or the file system would keep a pointer to freed memory.
    if (s_AssetCatalogHandler != nullptr)
    {
        if (GetFileSystem() != nullptr)
            GetFileSystem()->RemoveHandler(s_AssetCatalogHandler);
        PLIMO_DELETE(s_AssetCatalogHandler, kMemFile);
        s_AssetCatalogHandler = nullptr;
    }
    // Reached when the player quits before the splash screen has handed over to the first scene.
    if (s_PendingFirstScene != nullptr)
    {
        s_PendingFirstScene->Release();
        s_PendingFirstScene = nullptr;
    }
    PlayerShutdown();
    if (s_Hooks.shutdownTouches != nullptr)
        s_Hooks.shutdownTouches();
    if (s_Hooks.stopMotionSensors != nullptr)
        s_Hooks.stopMotionSensors();
    // Makes the first frame after another start reset the touches again.
    s_TouchesStarted = false;
    if (s_Hooks.destroyDisplayEngineSurfaces != nullptr)
        s_Hooks.destroyDisplayEngineSurfaces();
    ResetSplashScreen();
    DestroyGfxDevice();
    CleanupRuntimeLate();
}

bool PlatformBeforeFrame()
{
    if (s_Hooks.processTouchesForFrame == nullptr)
        return false;
    // Still true although nothing is processed: the platform has a hand-over, so the caller must
    // not drive the mouse from the touches itself.
    if (s_PauseState != kPlayerRunning || !IsGfxDevice())
        return true;
    if (!s_TouchesStarted && s_Hooks.initTouches != nullptr)
        s_Hooks.initTouches();
    s_TouchesStarted = true;
    if (s_Hooks.sampleDeviceMotion != nullptr)
        s_Hooks.sampleDeviceMotion();
    s_Hooks.processTouchesForFrame();
    return true;
}

void PlatformFrame()
{
    PlatformFrameStep(false);
}

void PlatformFrameStep(bool paused)
{
    // One flag sets batch mode and turns rendering off. EngineRunPlayerLoop passes the command
    // line's batch flag here, so a headless run still steps the loop but draws nothing.
    SetBatchMode(paused);
    SetPlayerRenderingEnabled(!paused);
    PlayerLoop();

    // Works over several frames. The first one past the splash screen's first stage allows
    // activation, starts the fade and stops the timer; the following ones change nothing while the
    // scene activates; the one that finds the operation done releases it and lets the timer run
    // on.
    if (IsSplashScreenEnabled() && s_PendingFirstScene != nullptr && IsSplashScreenPastFirstStage())
    {
        if (s_PendingFirstScene->IsDone())
        {
            s_PendingFirstScene->Release();
            s_PendingFirstScene = nullptr;
            SetSplashScreenTimerPaused(false);
        }
        else if (!s_PendingFirstScene->GetAllowSceneActivation())
        {
            s_PendingFirstScene->SetAllowSceneActivation(true);
            BeginSplashScreenFade();
            SetSplashScreenTimerPaused(true);
        }
    }

    // Read after the loop, so a quit requested during this frame is acted on at once. The
    // application's quit wins when both are requested, and the shutdown comes before the handler
    // because the handler may end the process.
    const InputManager* input = GetInputManager();
    if (input != nullptr && input->IsQuitApplicationRequested())
    {
        PlatformQuit();
        if (s_Hooks.applicationQuitHandler != nullptr)
            s_Hooks.applicationQuitHandler();
    }
    else if (input != nullptr && input->IsQuitPlayerRequested())
    {
        PlatformQuit();
        if (s_Hooks.playerQuitHandler != nullptr)
            s_Hooks.playerQuitHandler();
    }
}

int32_t GetDisplayLinkFrameRate()
{
    const int32_t target = GetTargetFrameRate();
    // Examples: -1 and 0 give 30, 45 stays 45 and 120 becomes 60.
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
    // Cleared on each call, so one queued message suppresses one broadcast at most.
    s_PauseMessageSent = false;
    SetPlayerPause(paused != 0, true);
}

bool PlatformIsPaused()
{
    CheckMainThread();
    return s_PauseState == kPlayerPaused;
}

void PlatformWillResignActive(PlatformPauseMessageQueue& messages)
{
    CheckMainThread();
    // Only queues the message; s_PauseState changes later, in SetPlayerPause. A resume message
    // still waiting in the queue keeps the pause message out.
    if (s_PauseState == kPlayerRunning && !messages.IsPauseMessageQueued(false))
    {
        s_PauseMessageSent = true;
        messages.QueuePauseMessage(true);
    }
}

void PlatformDidBecomeActive(PlatformPauseMessageQueue& messages)
{
    CheckMainThread();
    // The mirror case: a resume is queued only from the paused state and while no pause message is
    // waiting.
    if (s_PauseState == kPlayerPaused && !messages.IsPauseMessageQueued(true))
    {
        s_PauseMessageSent = true;
        messages.QueuePauseMessage(false);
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
    // Repeating the current state ends here, so listeners hear of real changes only.
    if (state == s_PauseState || !BuildSettingsExist())
        return;
    if (TimeManager* time = FindTimeManager())
        time->SetPaused();
    // The lookup happens only when pausing; on resume the pointer is null and the cursor settings
    // are left alone.
    if (ScreenManager* screen = paused ? FindScreenManager() : nullptr)
    {
        screen->SetCursorInsideScreen(false);
        screen->SetAllowCursorLock(false);
    }
    // Stored before the callbacks run, so a listener that asks for the pause state gets the new
    // one.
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

namespace
{
void (*s_NetworkQuitHook)() = nullptr;
}

void SetNetworkQuitHook(void (*hook)())
{
    s_NetworkQuitHook = hook;
}

void NotifyQuit()
{
    if (GetGameManager(kPlayerSettings) == nullptr)
        return;
    InputManager* input = GetInputManager();
    if (input != nullptr)
        input->RequestQuit();
    // Scripts hear of the quit while their scenes are still loaded; the unloading comes last.
    Broadcast(kOnApplicationQuit, false, false);
    // The request is read again instead of being taken for granted, since message handlers have
    // run since RequestQuit.
    if (s_NetworkQuitHook != nullptr && input != nullptr && input->IsQuitApplicationRequested())
        s_NetworkQuitHook();
    if (ScreenManager* screen = FindScreenManager())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideScreen(false);
        screen->SetCursorLock(false);
        screen->SetAllowCursorLock(false);
    }
    // Preloading stops before the scenes go, so that it does not work on scenes being unloaded.
    StopPreloadManager();
    if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
        scenes->UnloadAllScenes();
}

bool IsOrientationEnabled(int code)
{
    const ScreenManager* screen = FindScreenManager();
    if (screen == nullptr || code < 1 || code > 32)
        return false;
    // Code n is bit n - 1: with a mask of binary 0101, codes 1 and 3 are enabled and code 2 is
    // not. The range check above keeps the shift between 0 and 31.
    return (screen->GetEnabledOrientations() >> (code - 1)) & 1u;
}

int SelectRenderingAPIs(int maxCount, int* apis)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    const int* configured = settings != nullptr ? settings->m_GraphicsAPIs.data() : nullptr;
    const int configuredCount = settings != nullptr ? static_cast<int>(settings->m_GraphicsAPIs.size()) : 0;
    // The limit counts configured entries, not mapped ones. With maxCount 2 and the list 11, 7, 8,
    // only 11 and 7 are looked at; 7 has no mapping, so the result is the single entry 3. The
    // array needs room for maxCount entries.
    const int considered = maxCount < configuredCount ? maxCount : configuredCount;
    int count = 0;
    for (int i = 0; i < considered; ++i)
    {
        const int api = configured[i];
        const int mapped = api == 16 ? 4 : api == 11 ? 3 : api == 8 ? 2 : 0;
        if (mapped != 0)
            apis[count++] = mapped;
    }
    // Missing build settings or a list without a known API falls back to GLES2. With maxCount 0
    // nothing is written and the answer is 0.
    if (count == 0 && maxCount > 0)
    {
        apis[0] = 2;
        count = 1;
    }
    return count;
}
