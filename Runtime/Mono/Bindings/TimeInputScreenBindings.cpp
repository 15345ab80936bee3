/*
 * Passes script reads and writes of time, screen, cursor, mouse, axes and touches to the managers
 * that own those values. Nothing is cached here: each call fetches its manager and asks it again.
 * Mouse button and touch indices are checked before the query, so a bad one raises an argument
 * exception. The mouse position is delivered as a vector whose z is 0.
 */
#include "Platform/Touch/TouchTable.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

// PlimoEngine.Time, Screen, Cursor and Input: reads and writes of the player loop's managers.

namespace
{
// The managers exist from the global managers' load to shutdown; scripts run only in between.
TimeManager& Time()
{
    return *FindTimeManager();
}

InputManager& Input()
{
    return *GetInputManager();
}

void CheckMouseButton(int32_t button)
{
    // The cast folds both bounds into one test: -1 becomes 4294967295, which is above 6. Indices 0
    // to 6 pass.
    if (static_cast<uint32_t>(button) > 6)
        Scripting::RaiseArgumentException("Invalid mouse button index.");
}
} // namespace

namespace PlimoBindings
{
float Time_get_deltaTime()
{
    return Time().GetDeltaTime();
}
PLIMO_REGISTER_BINDING(Time, get_deltaTime, Time_get_deltaTime)

float Time_get_time()
{
    // Rounded to float on the way out. From 131072 seconds on, about 36 hours, neighbouring float
    // values lie 1/64 second apart, so short differences get coarse.
    return static_cast<float>(Time().GetCurTime());
}
PLIMO_REGISTER_BINDING(Time, get_time, Time_get_time)

int32_t Time_get_frameCount()
{
    return Time().GetFrameCount();
}
PLIMO_REGISTER_BINDING(Time, get_frameCount, Time_get_frameCount)

float Time_get_maximumDeltaTime()
{
    return Time().GetMaximumDeltaTime();
}
PLIMO_REGISTER_BINDING(Time, get_maximumDeltaTime, Time_get_maximumDeltaTime)

// The time manager refuses values outside [0, 100] (and NaN) with its logged error.
void Time_set_timeScale(float scale)
{
    Time().SetTimeScale(scale);
}
PLIMO_REGISTER_BINDING(Time, set_timeScale, Time_set_timeScale)

float Time_get_realtimeSinceStartup()
{
    return static_cast<float>(Time().GetRealtimeSinceStartup());
}
PLIMO_REGISTER_BINDING(Time, get_realtimeSinceStartup, Time_get_realtimeSinceStartup)

int32_t Screen_get_width()
{
    return GetScreenManager().GetCurrentResolution().width;
}
PLIMO_REGISTER_BINDING(Screen, get_width, Screen_get_width)

int32_t Screen_get_height()
{
    return GetScreenManager().GetCurrentResolution().height;
}
PLIMO_REGISTER_BINDING(Screen, get_height, Screen_get_height)

void Cursor_set_visible(bool visible)
{
    GetScreenManager().SetShowCursor(visible);
}
PLIMO_REGISTER_BINDING(Cursor, set_visible, Cursor_set_visible)

float Input_GetAxis(ScriptingStringPtr name)
{
    const core::string axis = ToUTF8(name);
    return Input().GetAxis(axis);
}
PLIMO_REGISTER_BINDING(Input, GetAxis, Input_GetAxis)

bool Input_GetMouseButton(int32_t button)
{
    // Raises before the input manager is asked, so the three mouse button bindings pass it only
    // indices from 0 to 6.
    CheckMouseButton(button);
    return Input().GetMouseButton(button);
}
PLIMO_REGISTER_BINDING(Input, GetMouseButton, Input_GetMouseButton)

bool Input_GetMouseButtonDown(int32_t button)
{
    CheckMouseButton(button);
    return Input().GetMouseButtonDown(button);
}
PLIMO_REGISTER_BINDING(Input, GetMouseButtonDown, Input_GetMouseButtonDown)

bool Input_GetMouseButtonUp(int32_t button)
{
    CheckMouseButton(button);
    return Input().GetMouseButtonUp(button);
}
PLIMO_REGISTER_BINDING(Input, GetMouseButtonUp, Input_GetMouseButtonUp)

void Input_INTERNAL_get_mousePosition(Vector3f* position)
{
    *position = Vector3f(Input().GetMousePositionX(), Input().GetMousePositionY(), 0.0f);
}
PLIMO_REGISTER_BINDING(Input, INTERNAL_get_mousePosition, Input_INTERNAL_get_mousePosition)
int32_t Input_get_touchCount()
{
    return static_cast<int32_t>(GetTouchCount());
}
PLIMO_REGISTER_BINDING(Input, get_touchCount, Input_get_touchCount)

void Input_INTERNAL_CALL_GetTouch(int32_t index, void* touch)
{
    // The sign is tested first, so the cast only meets values it keeps. With two touches, 0 and 1
    // pass and 2 raises; with none, every index raises.
    if (index < 0 || static_cast<uint32_t>(index) >= GetTouchCount())
        Scripting::RaiseArgumentException("Index out of bounds.");
    // GetTouch fills the caller's buffer. A false answer for an index already found in range is
    // reported as an internal error, not as a bad argument.
    if (!GetTouch(static_cast<uint32_t>(index), touch))
        Scripting::RaisePlimoException("Internal error.");
}
PLIMO_REGISTER_BINDING(Input, INTERNAL_CALL_GetTouch, Input_INTERNAL_CALL_GetTouch)
} // namespace PlimoBindings
