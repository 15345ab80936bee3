#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Rect.h"

#include <cstdint>

class LowerResBlitTexture;

struct Resolution
{
    int32_t width;
    int32_t height;
    int32_t refreshRate;
};

enum ScreenOrientation : int32_t
{
    kOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the enabled-orientations mask: bit (code - 1) for each orientation.
enum : uint32_t
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

// The player settings' auto-rotation choices, in their stored order.
struct AutorotationSettings
{
    bool portrait;
    bool portraitUpsideDown;
    bool landscapeRight;
    bool landscapeLeft;
};

// The engine's view of the screen: current and requested resolution, orientation and the orientations
// auto-rotation may use, cursor state, density and sleep timeout. One process-wide instance of the
// platform's subclass. Main thread only.
class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();

    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Kept until the next frame's screen stage applies it; -1 keeps the current value.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate);
    // The frame step: applies a pending request. True only when a request was applied successfully.
    virtual bool ApplyRequestedChanges();
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    virtual void OnDisplayRendering(int32_t display);
    virtual void GetResolutions(dynamic_array<Resolution>& resolutions);
    virtual Resolution GetDisplayResolution();
    virtual Resolution GetCurrentResolution();
    virtual bool GetAllowCursorHide();
    virtual void SetShowCursor(bool show);
    virtual int32_t GetCursorLockMode();
    virtual void SetCursorLock(bool locked);
    // Placeholders that hold their place among the operations; constant on these platforms.
    virtual bool GetCursorConfined();
    virtual void SetCursorConfined(bool confined);
    virtual int32_t GetSleepTimeout();
    virtual void SetSleepTimeout(int32_t timeout);
    virtual bool GetCursorCapture();
    virtual void SetCursorCapture(bool capture);
    virtual bool GetCursorInsideScreen();
    virtual void SetCursorInsideScreen(bool inside);
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual void RequestCurrentResolution();
    virtual float GetDPI();
    virtual bool GetIsFullscreen();
    virtual bool IsStereoscopic();
    virtual bool IsRenderingOffscreen();
    virtual void RequestOrientation(int32_t orientation);
    virtual int32_t GetScreenOrientation();
    virtual void SetScreenOrientation(int32_t orientation);
    virtual void SetAllowOrientation(uint32_t maskBit, bool allowed);
    virtual void OnFrameHook();

    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    bool GetShowCursorField() const { return m_ShowCursor; }
    uint32_t GetEnabledOrientations() const { return m_EnabledOrientations; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    bool HasPendingRequest() const
    {
        return m_RequestedWidth != -1 || m_RequestedHeight != -1 || m_RequestedFullscreen != -1 ||
               m_RequestedRefreshRate != -1;
    }

    // The hidden texture object through which the screen's own surfaces are sampled (the final blit):
    // made on first use, kept until the objects are destroyed or the manager goes.
    LowerResBlitTexture* GetLowerResBlitTexture();

    void SetAllowedOrientationsFromSettings(const AutorotationSettings& settings);
    // Player-settings orientation 0..3 requests portrait, upside down, landscape right, landscape left.
    void RequestOrientationFromSettings(int32_t value);

protected:
    // The resolution a request resolves to, missing parts taken from the current state.
    void ResolveRequest(int32_t& width, int32_t& height, bool& fullscreen, int32_t& refreshRate);

    int32_t m_RequestedWidth;
    int32_t m_RequestedHeight;
    int32_t m_RequestedFullscreen;
    int32_t m_RequestedRefreshRate;
    bool m_ShowCursor;
    bool m_CursorVisibleFlag;
    bool m_AllowCursorLock;
    bool m_CursorInsideScreen;
    bool m_Fullscreen;
    uint32_t m_EnabledOrientations;
    int32_t m_ScreenOrientation;
    int32_t m_RequestedOrientation;
    // By instance id: the world's destruction at shutdown may take the object first.
    int32_t m_LowerResBlitTextureID = 0;
};

// The Linux screen: one rendering surface whose size is given at start-up and changes only through
// successful resolution changes.
class ScreenManagerLinux : public ScreenManager
{
public:
    enum
    {
        kDefaultWidth = 1136,
        kDefaultHeight = 640,
        kMaxSurfaceSize = 16384,
        kRefreshRate = 60,
    };

    ScreenManagerLinux(int32_t width = kDefaultWidth, int32_t height = kDefaultHeight);

    void RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate) override;
    // Fails, changing nothing, for a size the surface cannot take.
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override;
    Resolution GetCurrentResolution() override;
    int32_t GetWidth() override { return m_Width; }
    int32_t GetHeight() override { return m_Height; }
    float GetDPI() override;
    int32_t GetSleepTimeout() override;
    void SetSleepTimeout(int32_t timeout) override;

    // The size the surface was last asked for, kept even when the change failed.
    int32_t GetRequestedSurfaceWidth() const { return m_RequestedSurfaceWidth; }
    int32_t GetRequestedSurfaceHeight() const { return m_RequestedSurfaceHeight; }

private:
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RequestedSurfaceWidth;
    int32_t m_RequestedSurfaceHeight;
};

enum : int32_t
{
    // Sleep timeouts of the platform: never dim, or the system's setting.
    kSleepTimeoutNever = -1,
    kSleepTimeoutSystemSetting = -2,
};

// The process-wide instance: created at engine initialisation, released at clean-up.
void CreateScreenManager(int32_t width = ScreenManagerLinux::kDefaultWidth,
                         int32_t height = ScreenManagerLinux::kDefaultHeight);
// Takes over a manager made with PLIMO_NEW(..., kMemManager), for a screen that behaves otherwise than
// this platform's (the cursor-lock query, say); the previous one is released.
void CreateScreenManager(ScreenManager* manager);
ScreenManager& GetScreenManager();
ScreenManager* FindScreenManager();
void ReleaseScreenManager();

// {0, 0, width, height}: display 0 from the screen manager, others from the platform's display
// records. False for a display the platform does not know.
bool GetDisplaySize(int32_t display, Rectf& size);
