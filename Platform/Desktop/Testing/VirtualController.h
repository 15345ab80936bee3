#pragma once

#include <SDL.h>

// SDL's virtual game controller, for the tests of the desktop's controllers: attached, played and
// detached as a controller plugged in and played would be. Main thread, after the window opened.
namespace desktoptesting
{
class VirtualController
{
public:
    // A controller still attached at exit goes with SDL.
    VirtualController() = default;
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    // Every button and axis of a game controller, in SDL's own order.
    bool Attach()
    {
        if (m_Joystick != nullptr)
            return true;
        SDL_VirtualJoystickDesc description = {};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        description.name = "Virtual controller";
        const int index = SDL_JoystickAttachVirtualEx(&description);
        if (index < 0)
            return false;
        m_Joystick = SDL_JoystickOpen(index);
        return m_Joystick != nullptr;
    }
    void SetButton(SDL_GameControllerButton button, bool pressed)
    {
        if (m_Joystick != nullptr)
            SDL_JoystickSetVirtualButton(m_Joystick, button, pressed ? 1 : 0);
    }
    void SetAxis(SDL_GameControllerAxis axis, Sint16 value)
    {
        if (m_Joystick != nullptr)
            SDL_JoystickSetVirtualAxis(m_Joystick, axis, value);
    }
    // The device list may have changed since the attach: the device is found by its instance.
    void Detach()
    {
        if (m_Joystick == nullptr)
            return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_Joystick);
        SDL_JoystickClose(m_Joystick);
        m_Joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
            {
                SDL_JoystickDetachVirtual(i);
                return;
            }
    }

private:
    SDL_Joystick* m_Joystick = nullptr;
};
} // namespace desktoptesting
