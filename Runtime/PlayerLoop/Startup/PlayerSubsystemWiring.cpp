#include "Runtime/PlayerLoop/Startup/PlayerSubsystemWiring.h"

#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Startup/FillIfEmpty.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

namespace
{
bool s_ScreenManagerExists = false;

void TimeUpdate()
{
    if (TimeManager* time = FindTimeManager())
        time->Update();
}

bool StepFixedTime()
{
    TimeManager* time = FindTimeManager();
    return time != nullptr && time->StepFixedTime();
}

void ResetTime()
{
    if (TimeManager* time = FindTimeManager())
        time->ResetTime(true);
}

void SetTimePaused(bool)
{
    if (TimeManager* time = FindTimeManager())
        time->SetPaused();
}

void ProcessInput()
{
    if (InputManager* input = GetInputManager())
        input->ProcessInput();
}

bool IsInputResetRequested()
{
    const InputManager* input = GetInputManager();
    return input != nullptr && input->IsInputResetRequested();
}

void ResetInputState()
{
    if (InputManager* input = GetInputManager())
        input->ResetInputState();
}

void InputEndFrame()
{
    if (InputManager* input = GetInputManager())
        input->EndFrame();
}

void MousePosition(float* x, float* y)
{
    const InputManager* input = GetInputManager();
    *x = input != nullptr ? input->GetMousePositionX() : 0.0f;
    *y = input != nullptr ? input->GetMousePositionY() : 0.0f;
}

void SetQuitRequests()
{
    if (InputManager* input = GetInputManager())
        input->RequestQuit();
}

bool IsQuitApplicationRequested()
{
    const InputManager* input = GetInputManager();
    return input != nullptr && input->IsQuitApplicationRequested();
}

bool IsQuitPlayerRequested()
{
    const InputManager* input = GetInputManager();
    return input != nullptr && input->IsQuitPlayerRequested();
}

void CreateScreen()
{
    if (!s_ScreenManagerExists)
        CreateScreenManager();
    s_ScreenManagerExists = true;
}

void ReleaseScreen()
{
    if (s_ScreenManagerExists)
        ReleaseScreenManager();
    s_ScreenManagerExists = false;
}

void ScreenSize(int* width, int* height)
{
    *width = s_ScreenManagerExists ? GetScreenManager().GetWidth() : 0;
    *height = s_ScreenManagerExists ? GetScreenManager().GetHeight() : 0;
}

void SetCursorInside(bool inside)
{
    if (s_ScreenManagerExists)
        GetScreenManager().SetCursorInsideScreen(inside);
}

bool ApplyScreenChanges()
{
    return s_ScreenManagerExists && GetScreenManager().ApplyRequestedChanges();
}

void ScreenPauseStep()
{
    if (!s_ScreenManagerExists)
        return;
    GetScreenManager().SetCursorInsideScreen(false);
    GetScreenManager().SetAllowCursorLock(false);
}

void ScreenQuitStep()
{
    if (!s_ScreenManagerExists)
        return;
    ScreenManager& screen = GetScreenManager();
    screen.SetShowCursor(true);
    screen.SetCursorInsideScreen(false);
    screen.SetCursorLock(false);
    screen.SetAllowCursorLock(false);
}

uint32_t EnabledOrientations()
{
    return s_ScreenManagerExists ? GetScreenManager().GetEnabledOrientations() : 0u;
}

void RequestOrientation(int orientation)
{
    if (s_ScreenManagerExists)
        GetScreenManager().RequestOrientation(orientation);
}
} // namespace

void InstallPlayerManagerServices()
{
    PlayerLoopServices& loop = GetPlayerLoopServices();
    FillIfEmpty(loop.timeUpdate, &TimeUpdate);
    FillIfEmpty(loop.stepFixedTime, &StepFixedTime);
    FillIfEmpty(loop.processInput, &ProcessInput);
    FillIfEmpty(loop.isInputResetRequested, &IsInputResetRequested);
    FillIfEmpty(loop.resetInputState, &ResetInputState);
    FillIfEmpty(loop.inputEndFrame, &InputEndFrame);
    FillIfEmpty(loop.getMousePosition, &MousePosition);
    FillIfEmpty(loop.getScreenSize, &ScreenSize);
    FillIfEmpty(loop.setCursorInsideScreen, &SetCursorInside);
    FillIfEmpty(loop.applyRequestedScreenChanges, &ApplyScreenChanges);
    FillIfEmpty(loop.isDisplayActive, &IsDisplayActive);

    PlayerStartupServices& startup = GetPlayerStartupServices();
    FillIfEmpty(startup.createScreenManager, &CreateScreen);
    FillIfEmpty(startup.releaseScreenManager, &ReleaseScreen);
    FillIfEmpty(startup.resetTime, &ResetTime);
    FillIfEmpty(startup.setTimePaused, &SetTimePaused);
    FillIfEmpty(startup.setQuitRequests, &SetQuitRequests);
    FillIfEmpty(startup.screenPauseStep, &ScreenPauseStep);
    FillIfEmpty(startup.screenQuitStep, &ScreenQuitStep);

    PlatformEntryHooks& platform = GetPlatformEntryHooks();
    FillIfEmpty(platform.isQuitApplicationRequested, &IsQuitApplicationRequested);
    FillIfEmpty(platform.isQuitPlayerRequested, &IsQuitPlayerRequested);
    FillIfEmpty(platform.enabledOrientationMask, &EnabledOrientations);
    FillIfEmpty(platform.requestOrientation, &RequestOrientation);
}
