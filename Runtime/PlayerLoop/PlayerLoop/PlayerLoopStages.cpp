#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourManager.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <iterator>

// The player loop's own stages. Work of subsystems that are not part of the build yet is reached
// through PlayerLoopServices and does nothing while its entry is empty.

namespace
{
bool s_ForcedPresent = true;
bool s_InputResetSample = false;

inline const PlayerLoopServices& Services()
{
    return GetPlayerLoopServices();
}

inline bool DevicePresentsAtFrameEnd()
{
    GfxDevice* device = CurrentGfxDevicePtr();
    return device == nullptr || device->PresentsAtFrameEnd();
}

inline void UpdateDelayedCalls(uint32_t mask)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(mask);
}

inline void CallExtension(int slot)
{
    if (PlayerLoopCallback callback = PlayerLoopCallbacks[slot])
        callback();
}

void EmptyStage()
{
}

void FrameStart()
{
    if (Services().timeUpdate != nullptr)
        Services().timeUpdate();
}

void AsyncUploadTimeSlice()
{
    // Texture uploads arrive with the texture subsystem.
}

void MainThreadJobCallbacks()
{
    GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
}

void CursorInsideScreen()
{
    if (IsBatchMode() || Services().setCursorInsideScreen == nullptr ||
        Services().getMousePosition == nullptr || Services().getScreenSize == nullptr)
        return;
    float x = 0.0f, y = 0.0f;
    int width = 0, height = 0;
    Services().getMousePosition(&x, &y);
    Services().getScreenSize(&width, &height);
    Services().setCursorInsideScreen(x >= 0.0f && x <= width && y >= 0.0f && y <= height);
}

void PresentLateFrame()
{
    if (!IsBatchMode() && !DevicePresentsAtFrameEnd() && IsFrameAwaitingPresent())
        PresentFrame();
}

void ResetFrameStatsAtStart()
{
    if (!DevicePresentsAtFrameEnd())
        CurrentGfxDevice().ResetFrameStats();
}

void PlatformEvents()
{
    if (Services().deliverPlatformEvents != nullptr)
        Services().deliverPlatformEvents();
}

void PreloadIntegration()
{
    if (Services().preloadIntegrate != nullptr)
        Services().preloadIntegrate();
}

void RendererVisibility()
{
    // The scene renderer list's bookkeeping arrives with the renderers; it runs only while rendering.
}

void TemporaryRenderTextures()
{
    CallExtension(kSlotExtensionTextCache);
}

void ProcessInput()
{
    if (IsWorldPlayingThisFrame() && Services().processInput != nullptr)
        Services().processInput();
}

void DelayedCallsFrameStart()
{
    UpdateDelayedCalls(4);
}

void PlatformMessages()
{
    if (Services().deliverPlatformMessages != nullptr)
        Services().deliverPlatformMessages();
}

void FixedBehaviourUpdate()
{
    if (IsWorldPlayingThisFrame())
        FixedBehaviourManagerInstance().Update();
}

void DelayedCallsFixed()
{
    if (IsWorldPlayingThisFrame())
        UpdateDelayedCalls(1);
}

void SynchronizationContextTasks()
{
    if (Services().executeSynchronizationContextTasks != nullptr)
        Services().executeSynchronizationContextTasks();
}

void SampleInputReset()
{
    s_InputResetSample = Services().isInputResetRequested != nullptr && Services().isInputResetRequested();
}

void SendMouseEvents()
{
    if (IsWorldPlayingThisFrame() && Services().usesOnMouseEvents != nullptr &&
        Services().usesOnMouseEvents() && Services().sendMouseEvents != nullptr)
        Services().sendMouseEvents(1);
}

void BehaviourUpdate()
{
    BehaviourManagerInstance().Update();
}

void DelayedCallsAfterUpdate()
{
    UpdateDelayedCalls(2);
}

void NetworkManagerUpdate()
{
    if (IsWorldPlayingThisFrame() && GetGameManager(kNetworkManager) != nullptr &&
        Services().networkManagerUpdate != nullptr)
        Services().networkManagerUpdate();
}

void MasterServerUpdate()
{
    if (IsWorldPlayingThisFrame() && GetGameManager(kMasterServerInterface) != nullptr &&
        Services().masterServerUpdate != nullptr)
        Services().masterServerUpdate();
}

void LateBehaviourUpdate()
{
    LateBehaviourManagerInstance().Update();
}

void BeforeRenderGroup()
{
    CallExtension(kSlotExtensionBeforeRender121);
    CallExtension(kSlotExtensionBeforeRender123);
    CallExtension(kSlotExtensionBeforeRenderManaged);
}

void InvokeOnBeforeRender()
{
    if (Services().invokeOnBeforeRender != nullptr)
        Services().invokeOnBeforeRender();
}

void ProceduralMaterials()
{
    // Runs when a procedural-material system exists; none is part of the build yet.
}

void TextureStreaming()
{
    // Runs only while rendering on a valid device; the texture subsystem brings the bookkeeping.
}

void PreRenderUpdates()
{
    // Particle, renderer-registry and light hooks join here with their subsystems.
}

void QueuedSendMessages()
{
    if (Services().flushQueuedSendMessages != nullptr)
        Services().flushQueuedSendMessages();
}

void BeforeRenderExtensions()
{
    CallExtension(kSlotExtensionBeforeRenderFirst);
    CallExtension(kSlotExtensionBeforeRenderLast);
}

void RenderStage()
{
    if (IsPlayerRenderingEnabled() && !IsBatchMode())
        PlayerRenderFrame(false);
}

void BatchModeCameras()
{
    if (IsPlayerRenderingEnabled() && IsBatchMode() && Services().updateCamerasWithoutRendering != nullptr)
        Services().updateCamerasWithoutRendering();
}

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
    const bool presentsAtEnd = device.PresentsAtFrameEnd();
    if (device.IsInsideFrame())
        device.EndFrame();
    if (presentsAtEnd || s_ForcedPresent)
        PresentFrame();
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
    if (Services().applyRequestedScreenChanges != nullptr && Services().applyRequestedScreenChanges())
    {
        SetFrameAwaitingPresent(false);
        s_ForcedPresent = true;
    }
}

void InputEndFrame()
{
    if (Services().inputEndFrame != nullptr)
        Services().inputEndFrame();
}

void ClearGUIEvents()
{
    if (Services().clearGUIEvents != nullptr)
        Services().clearGUIEvents();
}

void DeferredShaderCleanup()
{
    // Shaders and materials bring their deferred clean-up.
}

void ResetInputIfRequested()
{
    if (Services().isInputResetRequested != nullptr && Services().isInputResetRequested() &&
        !s_InputResetSample && Services().resetInputState != nullptr)
        Services().resetInputState();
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
    uint8_t slot;
    PlayerLoopCallback stage;
};

// clang-format off
const InstalledStage kCoreStages[] = {
    {0, FrameStart}, {1, AsyncUploadTimeSlice}, {8, EmptyStage}, {13, MainThreadJobCallbacks},
    {14, CursorInsideScreen}, {16, EmptyStage}, {17, PresentLateFrame}, {18, ResetFrameStatsAtStart},
    {19, PlatformEvents}, {21, PreloadIntegration}, {22, RendererVisibility}, {23, TemporaryRenderTextures},
    {26, ProcessInput}, {29, DelayedCallsFrameStart}, {31, PlatformMessages}, {37, EmptyStage},
    {40, FixedBehaviourUpdate}, {47, DelayedCallsFixed}, {48, SynchronizationContextTasks},
    {53, SampleInputReset}, {55, SendMouseEvents}, {60, BehaviourUpdate}, {62, DelayedCallsAfterUpdate},
    {68, NetworkManagerUpdate}, {69, MasterServerUpdate}, {73, LateBehaviourUpdate}, {74, BeforeRenderGroup},
    {124, InvokeOnBeforeRender}, {76, InvokeCameraExtensionSlots}, {80, DelayedCallsAfterUpdate},
    {83, ProceduralMaterials}, {84, TextureStreaming}, {85, PreRenderUpdates}, {88, QueuedSendMessages},
    {93, BeforeRenderExtensions}, {94, RenderStage}, {95, BatchModeCameras}, {96, EndOfFrameCalls},
    {98, EndFrameAndPresent}, {99, PostRender}, {111, AfterRenderExtension}, {101, ScreenStage},
    {102, InputEndFrame}, {103, ClearGUIEvents}, {104, DeferredShaderCleanup}, {105, ResetInputIfRequested},
    {108, MemoryManagerFrame}, {110, ResetFrameStatsAtEnd},
};
// clang-format on
static_assert(std::size(kCoreStages) == 48, "the player loop installs 48 stages");
} // namespace

bool IsForcedPresent()
{
    return s_ForcedPresent;
}

void InstallPlayerLoopCallbacks()
{
    for (const InstalledStage& installed : kCoreStages)
        PlayerLoopCallbacks[installed.slot] = installed.stage;
}
