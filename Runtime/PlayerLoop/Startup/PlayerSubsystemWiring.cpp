#include "Runtime/PlayerLoop/Startup/PlayerSubsystemWiring.h"

#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

namespace
{
bool s_ScreenManagerExists = false;

template <typename Function>
void Fill(Function*& entry, Function* function)
{
    if (entry == nullptr)
        entry = function;
}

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
    Fill(loop.timeUpdate, &TimeUpdate);
    Fill(loop.stepFixedTime, &StepFixedTime);
    Fill(loop.processInput, &ProcessInput);
    Fill(loop.isInputResetRequested, &IsInputResetRequested);
    Fill(loop.resetInputState, &ResetInputState);
    Fill(loop.inputEndFrame, &InputEndFrame);
    Fill(loop.getMousePosition, &MousePosition);
    Fill(loop.getScreenSize, &ScreenSize);
    Fill(loop.setCursorInsideScreen, &SetCursorInside);
    Fill(loop.applyRequestedScreenChanges, &ApplyScreenChanges);
    Fill(loop.isDisplayActive, &IsDisplayActive);

    PlayerStartupServices& startup = GetPlayerStartupServices();
    Fill(startup.createScreenManager, &CreateScreen);
    Fill(startup.releaseScreenManager, &ReleaseScreen);
    Fill(startup.resetTime, &ResetTime);
    Fill(startup.setTimePaused, &SetTimePaused);
    Fill(startup.setQuitRequests, &SetQuitRequests);
    Fill(startup.screenPauseStep, &ScreenPauseStep);
    Fill(startup.screenQuitStep, &ScreenQuitStep);

    PlatformEntryHooks& platform = GetPlatformEntryHooks();
    Fill(platform.isQuitApplicationRequested, &IsQuitApplicationRequested);
    Fill(platform.isQuitPlayerRequested, &IsQuitPlayerRequested);
    Fill(platform.enabledOrientationMask, &EnabledOrientations);
    Fill(platform.requestOrientation, &RequestOrientation);
}
