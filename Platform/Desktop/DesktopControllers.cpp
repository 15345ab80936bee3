/*
 * Keeps a fixed table of open SDL controllers and serves it to the game-controller layer, which
 * asks for them by index. Starting installs the table; device events then add and remove entries,
 * and a Start press calls the entry's pause handler at once. Buttons, sticks and triggers are
 * copied from SDL at each refresh, so a reader sees the values of the last refresh and not live
 * ones. All of it works on one shared table without a lock, and events are ignored until the start
 * has succeeded.
 */
#include "Platform/Desktop/DesktopControllers.h"

#include "Platform/GameController/GameController.h"

#include <cstddef>

namespace
{
const size_t kMaxControllers = 8;

// Offers the extended profile alone: the other two profiles are null, so a caller has to test
// them.
class DesktopController final : public gc::Controller
{
public:
    const gc::ExtendedGamepad* extendedGamepad() const override { return &extended; }
    const gc::Gamepad* gamepad() const override { return nullptr; }
    const gc::Motion* motion() const override { return nullptr; }

    // Opened by Connect and closed by Disconnect; null in an entry that is not in use.
    SDL_GameController* device = nullptr;
    // SDL's instance id, which stays the same while the controller is connected, unlike a device
    // index. -1 is SDL's invalid id.
    SDL_JoystickID id = -1;
    gc::ExtendedGamepad extended;
};

class DesktopControllerClass final : public gc::ControllerClass
{
public:
    size_t controllerCount() const override { return count; }
    gc::Controller* controller(size_t index) const override
    {
        // The method is const but hands out a controller that can be changed, hence the cast. An
        // index from count upward gives null, even where the array has a free entry.
        return index < count ? const_cast<DesktopController*>(&controllers[index]) : nullptr;
    }

    // Entries 0 to count - 1 are in use, without gaps. A pointer into the array names a place:
    // after a disconnect the place may hold the next controller.
    DesktopController controllers[kMaxControllers];
    size_t count = 0;
    bool started = false;
};
DesktopControllerClass s_Controllers;

DesktopController* Find(SDL_JoystickID id)
{
    for (size_t i = 0; i < s_Controllers.count; ++i)
        if (s_Controllers.controllers[i].id == id)
            return &s_Controllers.controllers[i];
    return nullptr;
}

void Connect(int deviceIndex)
{
    // With eight controllers in the table a further one is ignored, as is a joystick that SDL has
    // no controller mapping for.
    if (s_Controllers.count == kMaxControllers || !SDL_IsGameController(deviceIndex))
        return;
    // A device index may shift when devices come and go, so the entry is kept under the instance
    // id instead.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A controller announced twice is neither opened again nor given a second place.
    if (Find(id) != nullptr)
        return;
    SDL_GameController* device = SDL_GameControllerOpen(deviceIndex);
    if (device == nullptr)
        return;
    DesktopController& controller = s_Controllers.controllers[s_Controllers.count++];
    controller = DesktopController();
    controller.device = device;
    controller.id = id;
}

// Later controllers move up a place: the list stays in connection order. The engine's pause handler
// stays with the controller it was given to.
void Disconnect(SDL_JoystickID id)
{
    DesktopController* gone = Find(id);
    if (gone == nullptr)
        return;
    SDL_GameControllerClose(gone->device);
    const size_t index = static_cast<size_t>(gone - s_Controllers.controllers);
    // With three controllers and the first one gone, entry 1 is copied to 0 and entry 2 to 1; then
    // the count falls to 2 and entry 2 is reset.
    for (size_t i = index; i + 1 < s_Controllers.count; ++i)
    {
        DesktopController& to = s_Controllers.controllers[i];
        const DesktopController& from = s_Controllers.controllers[i + 1];
        // Copied field by field: a field added to the entry has to be copied here too, or it would
        // stay with the place and not follow its controller.
        to.device = from.device;
        to.id = from.id;
        to.extended = from.extended;
        to.pausedHandler = from.pausedHandler;
        to.pausedContext = from.pausedContext;
    }
    s_Controllers.controllers[--s_Controllers.count] = DesktopController();
}

float Axis(SDL_GameController* device, SDL_GameControllerAxis axis)
{
    // SDL's axes run from -32768 to 32767, so the lowest value gives slightly less than -1 and is
    // clamped; 16384 gives about 0.5.
    const float value = SDL_GameControllerGetAxis(device, axis) / 32767.0f;
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

void Button(gc::ButtonInput& button, SDL_GameController* device, SDL_GameControllerButton which)
{
    button.pressed = SDL_GameControllerGetButton(device, which) != 0;
    button.value = button.pressed ? 1.0f : 0.0f;
}

void Trigger(gc::ButtonInput& button, SDL_GameController* device, SDL_GameControllerAxis axis)
{
    button.value = Axis(device, axis);
    if (button.value < 0.0f)
        button.value = 0.0f;
    // There is no dead zone: the smallest pull above zero counts as pressed.
    button.pressed = button.value > 0.0f;
}

// SDL's stick y grows downward, the platform's upward.
void Stick(gc::DirectionPad& stick, SDL_GameController* device, SDL_GameControllerAxis x,
           SDL_GameControllerAxis y)
{
    stick.x = Axis(device, x);
    stick.y = -Axis(device, y);
}
} // namespace

bool DesktopStartControllers()
{
    if (s_Controllers.started)
        return true;
    // Controllers keep playing while the window has no focus (a window manager may give it none).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    s_Controllers.started = true;
    gc::InstallControllerClass(&s_Controllers);
    return true;
}

void DesktopStopControllers()
{
    if (!s_Controllers.started)
        return;
    // The class is withdrawn before the entries are closed, so that nobody can reach a closed
    // device through it.
    gc::InstallControllerClass(nullptr);
    // Taking the last entry each time leaves nothing to move up.
    while (s_Controllers.count > 0)
        Disconnect(s_Controllers.controllers[s_Controllers.count - 1].id);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_Controllers.started = false;
}

void DesktopHandleControllerEvent(const SDL_Event& event)
{
    if (!s_Controllers.started)
        return;
    switch (event.type)
    {
    // For an added device SDL's event carries the device index, for a removed one the instance id;
    // Connect and Disconnect each take the kind they are given.
    case SDL_CONTROLLERDEVICEADDED:
        Connect(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        Disconnect(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START)
            if (DesktopController* controller = Find(event.cbutton.which))
                if (controller->pausedHandler != nullptr)
                    controller->pausedHandler(controller, controller->pausedContext);
        break;
    default:
        break;
    }
}

void DesktopRefreshControllers()
{
    for (size_t i = 0; i < s_Controllers.count; ++i)
    {
        DesktopController& controller = s_Controllers.controllers[i];
        SDL_GameController* device = controller.device;
        gc::ExtendedGamepad& pad = controller.extended;
        Stick(pad.leftThumbstick, device, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
        Stick(pad.rightThumbstick, device, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
        Button(pad.dpad.up, device, SDL_CONTROLLER_BUTTON_DPAD_UP);
        Button(pad.dpad.down, device, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        Button(pad.dpad.left, device, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        Button(pad.dpad.right, device, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        // Each direction counts 0 or 1: right alone gives x = 1, left and right together give 0.
        // Up is positive, as for the sticks.
        pad.dpad.x = pad.dpad.right.value - pad.dpad.left.value;
        pad.dpad.y = pad.dpad.up.value - pad.dpad.down.value;
        Button(pad.buttonA, device, SDL_CONTROLLER_BUTTON_A);
        Button(pad.buttonB, device, SDL_CONTROLLER_BUTTON_B);
        Button(pad.buttonX, device, SDL_CONTROLLER_BUTTON_X);
        Button(pad.buttonY, device, SDL_CONTROLLER_BUTTON_Y);
        Button(pad.leftShoulder, device, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        Button(pad.rightShoulder, device, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        Trigger(pad.leftTrigger, device, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        Trigger(pad.rightTrigger, device, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    }
}
