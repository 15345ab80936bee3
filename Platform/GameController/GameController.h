#pragma once

#include <cstddef>

// Stands in for the game-controller framework, which a desktop does not have: its controller class is
// looked up by bundle path and name and is absent here, unless a test has installed one.
namespace gc
{
struct ButtonInput
{
    bool pressed = false;
    // 0..1.
    float value = 0.0f;
};

struct DirectionPad
{
    // -1..1 each; y grows upward.
    float x = 0.0f;
    float y = 0.0f;
    ButtonInput up, right, down, left;
};

struct Gamepad
{
    DirectionPad dpad;
    ButtonInput buttonA, buttonB, buttonX, buttonY;
    ButtonInput leftShoulder, rightShoulder;
};

struct ExtendedGamepad
{
    DirectionPad dpad, leftThumbstick, rightThumbstick;
    ButtonInput buttonA, buttonB, buttonX, buttonY;
    ButtonInput leftShoulder, rightShoulder, leftTrigger, rightTrigger;
};

struct Motion
{
    float gravity[3] = {0, 0, 0};
    float userAcceleration[3] = {0, 0, 0};
    float rotationRate[3] = {0, 0, 0};
};

class Controller;
typedef void (*ControllerPausedHandler)(Controller* controller, void* context);

class Controller
{
public:
    virtual ~Controller() = default;
    // Null for a profile the controller lacks.
    virtual const ExtendedGamepad* extendedGamepad() const = 0;
    virtual const Gamepad* gamepad() const = 0;
    virtual const Motion* motion() const = 0;

    ControllerPausedHandler pausedHandler = nullptr;
    void* pausedContext = nullptr;
};

// The framework's controller class: what `controllers` answers.
class ControllerClass
{
public:
    virtual ~ControllerClass() = default;
    virtual size_t controllerCount() const = 0;
    virtual Controller* controller(size_t index) const = 0;
};

// The class of the framework at the bundle path; null when the framework is not there.
ControllerClass* LoadControllerClass(const char* bundlePath, const char* className);
// What later look-ups find (tests; null takes it away).
void InstallControllerClass(ControllerClass* controllerClass);
} // namespace gc
