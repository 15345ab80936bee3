/*
 * Fills slots of the shared PlayerLoopCallbacks table with the functions that make up a frame:
 * time, input, behaviour updates, rendering, presenting and per-frame clean-up.
 * InstallPlayerLoopCallbacks copies a static list of slot and function pairs into that table.
 * Stages take no arguments and return nothing, so they share state through file-level flags: one
 * links the screen stage to the end-of-frame present, another links two input stages. Many stages
 * test for their manager, or for the playing, rendering or batch-mode state, and otherwise do
 * nothing. Code outside the loop hooks in through setters that store a callback, null until set.
 */
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/RendererGroupRegistry.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsLayerCallbacks.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/IMGUI/GUIEventManager.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourManager.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <iterator>

// The player loop's own stages. A stage whose work belongs to a subsystem that is not part of the build
// yet (the platform layer's queues, cameras, scripting, networking, the GUI) does nothing until it comes.

namespace
{
// Starts true so that the first EndFrameAndPresent to pass its early return presents at once, even
// on a device that does not present at frame end. ScreenStage raises it again after a resolution
// change.
bool s_ForcedPresent = true;
// Whether an input reset was already requested when SampleInputReset ran; ResetInputIfRequested
// compares it with the later state.
bool s_InputResetSample = false;

// A missing device counts as presenting at frame end, so PresentLateFrame and
// ResetFrameStatsAtStart, which act only on false, stay idle without one.
inline bool DevicePresentsAtFrameEnd()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device == nullptr || device->IsPresentAtEndOfFrame();
}

// Several stages step the same manager; the mask tells it which kind of delayed call the stage is
// for.
inline void UpdateDelayedCalls(uint32_t mask)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(mask);
}

// Extension slots live in the same table as the stages. An empty one is skipped, so an extension
// need not be installed.
inline void CallExtension(int slot)
{
    if (PlayerLoopCallback callback = PlayerLoopCallbacks[slot])
        callback();
}

// Gives slots 8, 16 and 37 a callable entry that does nothing.
void EmptyStage()
{
}

void FrameStart()
{
    CameraRenderListFrameStart(GetCameraRenderList());
    if (TimeManager* time = FindTimeManager())
        time->Update();
}

void AsyncUploadTimeSlice()
{
    RunAsyncUploadStep();
}

void MainThreadJobCallbacks()
{
    GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
}

void CursorInsideScreen()
{
    ScreenManager* screen = FindScreenManager();
    const InputManager* input = GetInputManager();
    if (IsBatchMode() || screen == nullptr || input == nullptr)
        return;
    const float x = input->GetMousePositionX();
    const float y = input->GetMousePositionY();
    // Both edges count as inside: at a width of 1136, x = 1136 passes and x = -0.5 does not. The
    // call also makes the screen manager apply cursor visibility again, so it matters even when
    // the answer has not changed.
    screen->SetCursorInsideScreen(x >= 0.0f && x <= screen->GetWidth() && y >= 0.0f &&
                                  y <= screen->GetHeight());
}

// Shows the frame that EndFrameAndPresent ended but did not present. ScreenStage clears the
// awaiting flag after a resolution change, which leaves nothing to present here.
void PresentLateFrame()
{
    if (!IsBatchMode() && !DevicePresentsAtFrameEnd() && IsFrameAwaitingPresent())
        PresentFrame();
}

// This stage and ResetFrameStatsAtEnd test opposite conditions, so for a device whose answer stays
// the same one of them resets the statistics and the other does nothing.
void ResetFrameStatsAtStart()
{
    if (!DevicePresentsAtFrameEnd())
        CurrentGfxDevice().ResetFrameStats();
}

void PreloadIntegration()
{
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdateForFrame();
}

void RendererVisibility()
{
    // Renderers seen last frame and not since are told, and changes queued while cameras walked the
    // scene are applied; only while rendering.
    if (IsPlayerRenderingEnabled())
        GetSceneRendererList().UpdateVisibility();
}

void TemporaryRenderTextures()
{
    // Runs whether or not a render texture pool exists.
    CallExtension(kSlotExtensionTextCache);
    // Pooled render textures unused for 15 frames are destroyed.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->Expire(15);
}

void ProcessInput()
{
    // While the world is not playing the manager stays null and input is left unprocessed.
    if (InputManager* input = IsWorldPlayingThisFrame() ? GetInputManager() : nullptr)
        input->ProcessInput();
}

void DelayedCallsFrameStart()
{
    UpdateDelayedCalls(kRunStartupFrame);
}

void FixedBehaviourUpdate()
{
    if (IsWorldPlayingThisFrame())
        FixedBehaviourManagerInstance().Update();
}

void DelayedCallsFixed()
{
    if (IsWorldPlayingThisFrame())
        UpdateDelayedCalls(kRunFixedFrameRate);
}

void SynchronizationContextTasks()
{
    // The scripting bridge runs the synchronization context's tasks here.
}

// Splits reset requests into those made before this stage and those made after it. The flag is
// rewritten on each run, so an old sample does not linger, and a missing input manager samples as
// false.
void SampleInputReset()
{
    const InputManager* input = GetInputManager();
    s_InputResetSample = input != nullptr && input->IsInputResetRequested();
}

MouseEventsDispatch s_MouseEventsDispatch = nullptr;
PlayerLoopCallback s_MasterServerUpdate = nullptr;

void SendMouseEvents()
{
    // The dispatch needs all three: an installed callback, a playing world, and build settings
    // that say mouse events are used.
    const BuildSettings* build = GetBuildSettingsPtr();
    if (s_MouseEventsDispatch != nullptr && IsWorldPlayingThisFrame() && build != nullptr &&
        build->usesOnMouseEvents)
        s_MouseEventsDispatch();
}

// Has no playing check, unlike FixedBehaviourUpdate, so the manager is stepped whether or not the
// world plays.
void BehaviourUpdate()
{
    BehaviourManagerInstance().Update();
}

// Installed twice, in slots 62 and 80, so calls with the dynamic frame rate mask get two passes
// per run of the table. Anything added here happens twice as well.
void DelayedCallsAfterUpdate()
{
    UpdateDelayedCalls(kRunDynamicFrameRate);
}

PlayerLoopCallback s_NetworkManagerUpdate = nullptr;

void NetworkManagerUpdate()
{
    if (s_NetworkManagerUpdate != nullptr && IsWorldPlayingThisFrame())
        s_NetworkManagerUpdate();
}

void MasterServerUpdate()
{
    // The master server interface sits below the loop: it steps here while the world plays.
    if (s_MasterServerUpdate != nullptr && IsWorldPlayingThisFrame())
        s_MasterServerUpdate();
}

void LateBehaviourUpdate()
{
    LateBehaviourManagerInstance().Update();
}

void BeforeRenderGroup()
{
    // Renderer groups are brought up to date before the extensions run, so the extensions find
    // this frame's groups.
    RendererGroupRegistryInstance().UpdateRendererGroups();
    CallExtension(kSlotExtensionBeforeRender121);
    CallExtension(kSlotExtensionBeforeRender123);
    CallExtension(kSlotExtensionBeforeRenderManaged);
}

void InvokeOnBeforeRender()
{
    // The scripting bridge calls the managed before-render hooks here.
}

void ProceduralMaterials()
{
    // The player makes no procedural-material system; one made by a program that wants them steps here.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(false);
}

void CustomRenderTextureUpdate()
{
    // Only frames that are drawn update the material-driven textures.
    CustomRenderTextureManager* manager = GetCustomRenderTextureManager();
    TimeManager* time = FindTimeManager();
    // The order of the tests matters: IsGfxDevice must pass before CurrentGfxDevice is called,
    // because the latter hands out a reference.
    if (manager == nullptr || time == nullptr || !IsPlayerRenderingEnabled() || !IsGfxDevice() ||
        !CurrentGfxDevice().IsValidState())
        return;
    manager->Update(false, time->GetFrameCount(), time->GetDeltaTime());
}

void PreRenderUpdates()
{
    // So that cameras cull with this frame's positions.
    PreRenderUpdate();
}

void BeforeRenderExtensions()
{
    CallExtension(kSlotExtensionBeforeRenderFirst);
    CallExtension(kSlotExtensionBeforeRenderLast);
}

void RenderStage()
{
    // Only the drawing is conditional. The clearing below it also runs in batch mode and with
    // rendering off; otherwise the list would keep growing over frames that draw nothing.
    if (IsPlayerRenderingEnabled() && !IsBatchMode())
        PlayerRenderFrame(false);
    // What every camera was asked to draw this frame without a component ends with the frame's rendering.
    ClearIntermediateRendererList(GetSceneRendererList().GetIntermediateRenderers());
}

void BatchModeCameras()
{
    // Nothing is drawn in batch mode: what cameras were asked to draw without a component is dropped.
    if (IsBatchMode())
        DropIntermediateRenderers();
}

// Tests only the rendering switch, so with rendering enabled these calls run in batch mode too.
void EndOfFrameCalls()
{
    if (IsPlayerRenderingEnabled())
        RunEndOfFrameCalls(true);
}

void EndFrameAndPresent()
{
    if (!IsPlayerRenderingEnabled() || IsBatchMode())
        return;
    GfxDevice& device = CurrentGfxDevice();
    const bool presentsAtEnd = device.IsPresentAtEndOfFrame();
    // Rendering may have left no frame open, so EndFrame is called only for one that is.
    if (device.IsInsideFrame())
        device.EndFrame();
    // A device that does not present at frame end normally leaves the frame to PresentLateFrame;
    // the forced flag shows it here instead.
    if (presentsAtEnd || s_ForcedPresent)
        PresentFrame();
    // Cleared only past the early return, so a forced present raised while rendering is off waits
    // for the next frame that gets this far.
    s_ForcedPresent = false;
}

void PostRender()
{
    // Renderers get their post-render notification here once the scene renderer list exists.
}

void AfterRenderExtension()
{
    if (IsPlayerRenderingEnabled())
        CallExtension(kSlotExtensionAfterRender);
}

void ScreenStage()
{
    ScreenManager* screen = FindScreenManager();
    if (screen != nullptr && screen->ApplyRequestedChanges())
    {
        // After a successful change the frame still waiting is given up, so PresentLateFrame skips
        // it, and the next EndFrameAndPresent shows its frame without delay. A failed or absent
        // request leaves both flags alone.
        SetFrameAwaitingPresent(false);
        s_ForcedPresent = true;
    }
}

void InputEndFrame()
{
    if (InputManager* input = GetInputManager())
        input->EndFrame();
}

void ClearGUIEvents()
{
    GetGUIEventManager().Clear();
}

void DeferredShaderCleanup()
{
    Shader::ProcessPendingShaderChanges();
}

void ResetInputIfRequested()
{
    InputManager* input = GetInputManager();
    // Acts only on a request made after the sample. Sampled false and requested now: the state is
    // reset. Sampled true: this stage leaves it alone, because the request was there before the
    // sample.
    if (input != nullptr && input->IsInputResetRequested() && !s_InputResetSample)
        input->ResetInputState();
}

void MemoryManagerFrame()
{
    GetMemoryManager().PerFrameUpkeep(false);
}

void ResetFrameStatsAtEnd()
{
    if (DevicePresentsAtFrameEnd())
        CurrentGfxDevice().ResetFrameStats();
}

struct InstalledStage
{
    // Index into PlayerLoopCallbacks. Eight bits reach 255; the highest slot used here is 124.
    uint8_t slot;
    PlayerLoopCallback stage;
};

// clang-format off
const InstalledStage kCoreStages[] = {
    {0, FrameStart}, {1, AsyncUploadTimeSlice}, {8, EmptyStage}, {13, MainThreadJobCallbacks},
    {14, CursorInsideScreen}, {16, EmptyStage}, {17, PresentLateFrame}, {18, ResetFrameStatsAtStart},
    {21, PreloadIntegration}, {22, RendererVisibility}, {23, TemporaryRenderTextures},
    {26, ProcessInput}, {29, DelayedCallsFrameStart}, {37, EmptyStage},
    {40, FixedBehaviourUpdate}, {47, DelayedCallsFixed}, {48, SynchronizationContextTasks},
    {53, SampleInputReset}, {55, SendMouseEvents}, {60, BehaviourUpdate}, {62, DelayedCallsAfterUpdate},
    {68, NetworkManagerUpdate}, {69, MasterServerUpdate}, {73, LateBehaviourUpdate}, {74, BeforeRenderGroup},
    {124, InvokeOnBeforeRender}, {76, InvokeCameraExtensionSlots}, {80, DelayedCallsAfterUpdate},
    {83, ProceduralMaterials}, {84, CustomRenderTextureUpdate}, {85, PreRenderUpdates}, 
    {93, BeforeRenderExtensions}, {94, RenderStage}, {95, BatchModeCameras}, {96, EndOfFrameCalls},
    {98, EndFrameAndPresent}, {99, PostRender}, {111, AfterRenderExtension}, {101, ScreenStage},
    {102, InputEndFrame}, {103, ClearGUIEvents}, {104, DeferredShaderCleanup}, {105, ResetInputIfRequested},
    {108, MemoryManagerFrame}, {110, ResetFrameStatsAtEnd},
};
// clang-format on
static_assert(std::size(kCoreStages) == 45, "the player loop installs 45 stages");
} // namespace

void RunAsyncUploadStep()
{
    // Leaves before CurrentGfxDevice is needed, so a caller may run this step without a device.
    if (!IsGfxDevice())
        return;
    // Without quality settings the default level's budget: loads wait for these uploads.
    static const QualitySetting kDefaultLevel;
    const QualitySettings* quality = TryGetQualitySettings();
    // The reference binds either to the manager's current level or to the static default, which
    // outlives the call; nothing is copied.
    const QualitySetting& level = quality != nullptr ? quality->GetCurrentLevel() : kDefaultLevel;
    CurrentGfxDevice().AsyncResourceUploadStep(level.asyncUploadTimeSlice, level.asyncUploadBufferSize, 0);
}

// The three setters each hold one callback: a later call replaces the earlier one, and null turns
// the stage off again.
void SetNetworkManagerUpdate(PlayerLoopCallback update)
{
    s_NetworkManagerUpdate = update;
}

void SetMouseEventsDispatch(MouseEventsDispatch dispatch)
{
    s_MouseEventsDispatch = dispatch;
}

void SetMasterServerUpdate(PlayerLoopCallback update)
{
    s_MasterServerUpdate = update;
}

// True while the next EndFrameAndPresent that renders will present whatever kind of device is in
// use.
bool IsForcedPresent()
{
    return s_ForcedPresent;
}

void InstallPlayerLoopCallbacks()
{
    // Each entry writes its own slot, so the list's order has no effect: slot 124 stands between
    // 74 and 76. Slots not listed keep what they hold, and installing again writes the same
    // values.
    for (const InstalledStage& installed : kCoreStages)
        PlayerLoopCallbacks[installed.slot] = installed.stage;
}
