/*
 * Runs one frame by walking the callback table in three passes: the stages before the fixed steps,
 * the fixed stages once per granted step, and the stages after them. It also holds the rendering
 * and presenting steps, which are separate functions that PlayerLoop does not call directly. They
 * share small main-loop flags, such as whether a frame waits to be presented and which display is
 * being drawn. Slots outside the three orders run only where something calls them by number.
 */
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"

#include "Platform/Brenic/Runtime.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GI/Debug/GIDebugTextureView.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"

// Zero-initialised static storage: the table is empty before any initialiser runs.
PlayerLoopCallback PlayerLoopCallbacks[kPlayerLoopSlotCount];

// clang-format off
const uint8_t kPlayerLoopPreFixedOrder[] = {
    0, 1, 3, 2, 4, 5, 6,
    8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
    35, 36};
// Slot 50 runs second, right after 37, not at the end as its number suggests.
const uint8_t kPlayerLoopFixedOrder[] = {37, 50, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
// Position decides, not the slot number: 79, 80 and 112 run before 75 to 77, and 78 waits until
// after 90. Slots 7, 100 and 114 to 125 are in none of the three orders, so storing a callback
// there does not make the frame call it.
const uint8_t kPlayerLoopPostFixedOrder[] = {
    51, 52, 53, 54, 59, 55, 56, 57, 58,
    60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74,
    79, 80, 112, 75, 76, 77,
    81, 82, 83, 84, 85, 86, 87, 88, 89, 90,
    78, 91, 92, 93, 113, 94, 95, 96, 97, 98, 99, 111,
    101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
// clang-format on
const int kPlayerLoopPreFixedCount = sizeof(kPlayerLoopPreFixedOrder);
// The size in bytes equals the number of entries only because an entry is one byte; a wider
// element type would need a division.
const int kPlayerLoopFixedCount = sizeof(kPlayerLoopFixedOrder);
const int kPlayerLoopPostFixedCount = sizeof(kPlayerLoopPostFixedOrder);

namespace
{
bool s_LoopRunning = false;
bool s_WorldPlaying = false;
bool s_RenderingEnabled = true;
bool s_FrameAwaitingPresent = true;
int32_t s_TargetFrameRate = -1;
int s_DisplayIndex = 0;

// The time manager decides how many fixed steps a frame runs.
class TimeManagerFixedSteps final : public FixedStepSource
{
public:
    bool StepFixedTime() override
    {
        TimeManager* time = FindTimeManager();
        // Without a time manager the frame runs no fixed step.
        return time != nullptr && time->StepFixedTime();
    }
};

// Read right before the call, so a stage may fill or empty a later slot of the same frame.
inline void CallSlots(const uint8_t* order, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const PlayerLoopCallback callback = PlayerLoopCallbacks[order[i]];
        if (callback != nullptr)
            callback();
    }
}

inline void CallSlot(int slot)
{
    const PlayerLoopCallback callback = PlayerLoopCallbacks[slot];
    if (callback != nullptr)
        callback();
}

// Clears the guard however the frame is left.
struct LoopRunningScope
{
    LoopRunningScope() { s_LoopRunning = true; }
    ~LoopRunningScope() { s_LoopRunning = false; }
};
} // namespace

void PlayerLoop()
{
    TimeManagerFixedSteps fixedSteps;
    PlayerLoop(fixedSteps);
}

void PlayerLoop(FixedStepSource& fixedSteps)
{
    // This test comes before the scope object below, so a refused nested call returns without
    // clearing the outer frame's guard.
    if (s_LoopRunning)
    {
        LogMessage("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                   "recursively. Please contact Customer Support with a sample project so that we can "
                   "reproduce the problem and troubleshoot it.",
                   0, "", 51, kLogModeError, 0);
        return;
    }
    // Lives until the function returns, so the guard also covers the finalisers drained at the
    // end.
    LoopRunningScope running;
    // Taken once, so the stages of a frame see the same answer even if play mode changes midway.
    // The value stays readable until the next frame starts.
    s_WorldPlaying = IsPlayModeActive();

    CallSlots(kPlayerLoopPreFixedOrder, kPlayerLoopPreFixedCount);
    // The source is asked before each pass: true, true, false runs the fixed stages twice. It must
    // return false at some point, or the frame never ends.
    while (fixedSteps.StepFixedTime())
        CallSlots(kPlayerLoopFixedOrder, kPlayerLoopFixedCount);
    CallSlots(kPlayerLoopPostFixedOrder, kPlayerLoopPostFixedCount);
    // Managed finalisers run here and nowhere else: on the main thread, after every stage of the frame.
    brenic::DrainFinalizers();
}

bool IsPlayerLoopRunning()
{
    return s_LoopRunning;
}

void ClearPlayerLoopCallbacks()
{
    // Empties the whole table, including the extension slots that the frame order does not walk.
    for (PlayerLoopCallback& slot : PlayerLoopCallbacks)
        slot = nullptr;
}

bool IsWorldPlayingThisFrame()
{
    return s_WorldPlaying;
}

bool IsPlayerRenderingEnabled()
{
    return s_RenderingEnabled;
}

void SetPlayerRenderingEnabled(bool enabled)
{
    s_RenderingEnabled = enabled;
}

int32_t GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

bool IsFrameAwaitingPresent()
{
    return s_FrameAwaitingPresent;
}

void SetFrameAwaitingPresent(bool awaiting)
{
    s_FrameAwaitingPresent = awaiting;
}

int GetPlayerLoopDisplayIndex()
{
    return s_DisplayIndex;
}

namespace
{
// Each on-screen camera that rendered shows the GI debug view over its image, when something selected it.
void DrawGIDebugViewAfterCamera()
{
    // No state means no debug view was selected, and the camera's image is left as it is.
    if (GIDebugState* state = GetGIDebugState())
    {
        ScreenManager& screen = GetScreenManager();
        DrawGIDebugView(*state, screen.GetWidth(), screen.GetHeight(), GetTimeManager().GetRealtimeSinceStartup());
    }
}
} // namespace


// Draws off-screen cameras first, then each active display, then the overlays. With presentNow
// false the device frame is left open and marked as awaiting, so ending and presenting it falls to
// the caller.
void PlayerRenderFrame(bool presentNow)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Handling the invalid state may succeed without making the device valid at once, so the state
    // is tested again. When handling fails, the frame is dropped and the awaiting flag keeps its
    // old value.
    while (!device->IsValidState())
    {
        if (!device->HandleInvalidState())
        {
            LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "",
                       782, kLogModeLog, 0);
            return;
        }
    }
    CameraRenderList& cameras = GetCameraRenderList();
    RenderOffscreenCameras(cameras);
    // Off-screen rendering may leave a render texture active; null selects the default target
    // before the displays are drawn.
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    // The frame may already be open, and it must not be begun twice.
    if (!device->IsInsideFrame())
        device->BeginFrame();

    for (int display = 0; display < kMaxDisplayCount; ++display)
    {
        if (!IsDisplayActive(display))
            continue;
        // Set before the cameras and slots run, since callbacks learn their display from
        // GetPlayerLoopDisplayIndex.
        s_DisplayIndex = display;
        RenderOnscreenCameras(cameras, display, &DrawGIDebugViewAfterCamera);
        CallSlot(kSlotExtensionDisplayRender);
        // The GUI slot draws with sRGB conversion off. The previous setting is saved and put back
        // so that the change does not reach later drawing.
        const bool sRGBWrite = device->GetSRGBWrite();
        device->SetSRGBWrite(false);
        CallSlot(kSlotExtensionDisplayGUI);
        device->SetSRGBWrite(sRGBWrite);
    }
    s_DisplayIndex = 0;
    RunReflectionProbeFrameSteps();
    // Over whatever the cameras drew: the splash while it runs, the development watermark always.
    DrawSplashScreenAndWatermarks();

    if (device->IsFrameStepInRender())
        RunDeviceFrameStepInRender(*device);
    // Set even when presenting at once, because PresentFrame clears it again.
    s_FrameAwaitingPresent = true;
    if (presentNow)
    {
        // PresentFrame does not end the device frame itself, so this has to come first.
        device->EndFrame();
        PresentFrame();
    }
}

void PresentFrame()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
    {
        device->SetInvertProjectionY(false);
        device->PresentFrame();
    }
    // Cleared even without a device, so nothing keeps waiting for a frame that cannot be shown.
    s_FrameAwaitingPresent = false;
}

void RunEndOfFrameCalls(bool runExtension)
{
    // Delayed calls run before the extension slot, which therefore sees their effects. A missing
    // manager skips only the delayed calls.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(kEndOfFrame);
    if (runExtension)
        CallSlot(kSlotExtensionEndOfFrame);
}

void InvokeCameraExtensionSlots()
{
    // Slots 115 and 116 are not in the frame order; this call is what runs them, in this sequence.
    CallSlot(kSlotExtensionCamerasFirst);
    CallSlot(kSlotExtensionCamerasSecond);
}

void SleepTenMilliseconds()
{
    // The argument is in seconds: 0.01 is ten milliseconds.
    Thread::Sleep(0.01);
}
