#pragma once

#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

// The device's screen: the size and orientation come from what the views report (ScreenState);
// resolution and orientation requests are kept there for the views to read back when they rebuild
// surfaces or rotate. It never changes the display itself.
class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate) override;
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override;
    void GetResolutions(dynamic_array<Resolution>& resolutions) override;
    Resolution GetCurrentResolution() override;
    int32_t GetSleepTimeout() override;
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    float GetDPI() override;
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() override;
    // Refused: the orientation follows the views.
    void SetScreenOrientation(int32_t orientation) override;
};

// Installs a new one as the engine's screen manager.
void InstallScreenManagerIPhone();
