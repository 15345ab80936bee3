#pragma once

#include <cstdint>

struct RenderSurfaceBase;

// What the application controller asks of the engine. The player's answers are the engine's entry
// points (PlayerEngine); tests give the controller one that records.
class AppControllerEngine
{
public:
    virtual ~AppControllerEngine() = default;

    virtual bool IsBatchMode() = 0;
    virtual void StartWithoutGraphics(const char* bundlePath) = 0;
    virtual void StartGraphics(int resetFlag) = 0;
    virtual void LoadFirstScene() = 0;
    virtual void UpdateInput() = 0;
    virtual void RunPlayerLoop() = 0;
    virtual void Shutdown() = 0;

    virtual bool IsPaused() = 0;
    virtual void WillPause() = 0;
    virtual void WillResume() = 0;
    virtual void Pause(int pause) = 0;
    virtual void SetFocus(bool focused) = 0;
    virtual void OnLowMemory() = 0;
    virtual int32_t BackgroundBehavior() = 0;
    virtual int32_t TargetFrameRate() = 0;
    virtual int RenderingAPIList(int maxCount, int* apis) = 0;
    virtual void ShowPendingKeyboard() = 0;

    virtual bool AutorotationEnabled() = 0;
    virtual int32_t RequestedOrientation() = 0;
    virtual bool OrientationChangePending() = 0;
    virtual void OrientationRequestApplied() = 0;
    virtual bool OrientationAllowed(int orientation) = 0;
    virtual void OrientationChanged() = 0;
    virtual bool UsesSystemAutorotation() = 0;
    virtual int32_t ViewSizeChanged(uint32_t width, uint32_t height, int32_t orientation) = 0;

    virtual void RenderingResolution(int32_t* width, int32_t* height) = 0;
    virtual int AntiAliasingSamples() = 0;
    virtual bool LinearColorSpace() = 0;
    virtual bool DepthStencilDisabled() = 0;
    virtual void SetMainSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) = 0;
    // The number of screens with a display connection changed: the engine's display list follows.
    virtual void UpdateDisplays(int displayCount) = 0;
};
