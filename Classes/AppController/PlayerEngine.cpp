/*
 * Connects the application controller to the engine by forwarding each call of the
 * AppControllerEngine interface to a free function. The adapter holds no state of its own, so
 * whatever an answer depends on lives behind those functions. The controller receives it by
 * reference when the application kit creates the delegate, and another implementation of the
 * interface can stand in without touching the controller.
 */
#include "Classes/AppController/PlayerEngine.h"

#include "Classes/LifeCycle/AppControllerEngine.h"
#include "Classes/Messages/PlatformMessages.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"

namespace
{
class EntryPointEngine final : public AppControllerEngine
{
public:
    bool IsBatchMode() override { return EngineIsBatchMode(); }
    void StartWithoutGraphics(const char* bundlePath) override { EngineStartWithoutGraphics(bundlePath); }
    void StartGraphics(int resetFlag) override { EngineStartGraphics(resetFlag); }
    void LoadFirstScene() override { EngineLoadFirstScene(); }
    void UpdateInput() override { EngineUpdateInput(); }
    void RunPlayerLoop() override { EngineRunPlayerLoop(); }
    void Shutdown() override { EngineShutdown(); }
    bool IsPaused() override { return EngineIsPaused(); }
    // Pausing and resuming hand over the application's message queue, which the interface leaves
    // out so that the controller need not know of it.
    void WillPause() override { EngineWillPause(GetApplicationMessageQueue()); }
    void WillResume() override { EngineWillResume(GetApplicationMessageQueue()); }
    void Pause(int pause) override { PlimoPause(pause); }
    void SetFocus(bool focused) override { EngineSetFocus(focused); }
    void OnLowMemory() override { EngineOnLowMemory(); }
    int32_t BackgroundBehavior() override { return EngineBackgroundBehavior(); }
    int32_t TargetFrameRate() override { return EngineTargetFrameRate(); }
    // The caller passes the capacity of its array and reads as many entries as the returned count
    // says, so the count must not exceed maxCount.
    int RenderingAPIList(int maxCount, int* apis) override { return EngineRenderingAPIList(maxCount, apis); }
    // Asked once per repaint, before the frame and also while the engine is paused, so a keyboard
    // request does not have to wait for the player loop.
    void ShowPendingKeyboard() override { DeliverPendingKeyboardShow(); }
    bool AutorotationEnabled() override { return EngineAutorotationEnabled(); }
    int32_t RequestedOrientation() override { return EngineRequestedOrientation(); }
    bool OrientationChangePending() override { return EngineOrientationChangePending(); }
    void OrientationRequestApplied() override { EngineOrientationRequestApplied(); }
    bool OrientationAllowed(int orientation) override { return EngineOrientationAllowed(orientation); }
    void OrientationChanged() override { EngineOrientationChanged(); }
    bool UsesSystemAutorotation() override { return EngineUsesSystemAutorotation(); }
    int32_t ViewSizeChanged(uint32_t width, uint32_t height, int32_t orientation) override
    {
        return EngineViewSizeChanged(width, height, orientation);
    }
    void RenderingResolution(int32_t* width, int32_t* height) override
    {
        EngineRenderingResolution(width, height);
    }
    int AntiAliasingSamples() override { return EngineAntiAliasingSamples(); }
    bool LinearColorSpace() override { return EngineLinearColorSpace(); }
    bool DepthStencilDisabled() override { return EngineDepthStencilDisabled(); }
    void SetMainSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        EngineSetMainSurfaces(color, depth);
    }
    void UpdateDisplays(int /*displayCount*/) override
    {
        // The engine renders only display 0; scripts hear of the changed list at the next frame.
        NotifyDisplaysChanged();
    }
};
} // namespace

AppControllerEngine& PlayerEngine()
{
    // Constructed on the first call and kept until the process exits, so the reference the
    // controller stores stays valid for the controller's whole working life.
    static EntryPointEngine s_Engine;
    return s_Engine;
}
