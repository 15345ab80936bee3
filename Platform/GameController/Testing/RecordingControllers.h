#pragma once

#include "Platform/GameController/GameController.h"

#include <cstddef>

// A controller class that tests fill: up to four controllers whose profiles they set, and whose pause
// button they press through the handler the engine installed.
namespace gc
{
class RecordingController final : public Controller
{
public:
    const ExtendedGamepad* extendedGamepad() const override { return hasExtended ? &extended : nullptr; }
    const Gamepad* gamepad() const override { return &basic; }
    const Motion* motion() const override { return hasMotion ? &motionState : nullptr; }
    // The pause button, as the framework reports it.
    void PressPause()
    {
        if (pausedHandler != nullptr)
            pausedHandler(this, pausedContext);
    }

    bool hasExtended = true;
    bool hasMotion = false;
    ExtendedGamepad extended;
    Gamepad basic;
    Motion motionState;
};

class RecordingControllerClass final : public ControllerClass
{
public:
    static constexpr size_t kMaxControllers = 6;
    size_t controllerCount() const override { return count; }
    Controller* controller(size_t index) const override
    {
        return index < count ? const_cast<RecordingController*>(&controllers[index]) : nullptr;
    }

    RecordingController controllers[kMaxControllers];
    size_t count = 0;
};
} // namespace gc
