/*
 * Adapts the time, input and screen managers to the functions that the player loop's service table
 * calls. Each adapter looks its manager up again on every call, so the table may be filled before
 * a manager exists and keeps working after one is released. A missing manager turns the call into
 * a no-op, false or zero. The install function then fills the entries that are still empty.
 */
#include "Runtime/PlayerLoop/Startup/PlayerSubsystemWiring.h"

#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Startup/FillIfEmpty.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

namespace
{
void TimeUpdate()
{
    if (TimeManager* time = FindTimeManager())
        time->Update();
}

// Without a time manager this reports no step, so a loop that runs while it returns true ends at
// once.
bool StepFixedTime()
{
    TimeManager* time = FindTimeManager();
    return time != nullptr && time->StepFixedTime();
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

// Both outputs are written even without an input manager, so the caller never reads an unset
// value.
void MousePosition(float* x, float* y)
{
    const InputManager* input = GetInputManager();
    *x = input != nullptr ? input->GetMousePositionX() : 0.0f;
    *y = input != nullptr ? input->GetMousePositionY() : 0.0f;
}

// GetScreenManager returns a reference, so existence is tested first; without a manager the size
// is 0 by 0.
void ScreenSize(int* width, int* height)
{
    *width = FindScreenManager() != nullptr ? GetScreenManager().GetWidth() : 0;
    *height = FindScreenManager() != nullptr ? GetScreenManager().GetHeight() : 0;
}

void SetCursorInside(bool inside)
{
    if (FindScreenManager() != nullptr)
        GetScreenManager().SetCursorInsideScreen(inside);
}

bool ApplyScreenChanges()
{
    // The short circuit keeps GetScreenManager from being reached when there is no manager.
    return FindScreenManager() != nullptr && GetScreenManager().ApplyRequestedChanges();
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

}
