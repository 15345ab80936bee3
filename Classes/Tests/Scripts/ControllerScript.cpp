// ControllerScript: installs a recording game-controller class with one controller before the first poll
// and holds its A button for the Updates of frames holdFrom up to holdUntil (the poll of the following
// frame reads it), presses its pause button once in the Update of frame pauseOnce and twice in that of
// pauseTwice, and pushes the left stick fully up from frame holdFrom. Every frame logs whether the input
// manager holds "joystick button 14", "joystick 1 button 14" and "joystick 1 button 0", and joystick 1's
// axis 1.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/GameController/Testing/RecordingControllers.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Input/KeyNames.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class ControllerScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ControllerScript, PlimoEngine::MonoBehaviour)
public:
    int32_t holdFrom;
    int32_t holdUntil;
    int32_t pauseOnce;
    int32_t pauseTwice;
    // The frame whose Update ends the run through Application.Quit.
    int32_t quitAt;

private:
    void Awake();
    void Update();
};
} // namespace PlimoPlayerTests

namespace
{
// The process's controllers: the framework's class lives as long as the process.
gc::RecordingControllerClass s_Controllers;

const char* ControllerKeyState(InputManager* input, const char* key)
{
    return input != nullptr && input->GetKey(KeyNameToCode(key)) ? "down" : "up";
}
} // namespace

namespace PlimoPlayerTests
{
void ControllerScript::Awake()
{
    s_Controllers.count = 1;
    gc::InstallControllerClass(&s_Controllers);
}

void ControllerScript::Update()
{
    const int32_t frame = PlimoEngine::Time::get_frameCount();
    InputManager* input = GetInputManager();
    char line[192];
    std::snprintf(
        line, sizeof(line),
        "ControllerScript: frame %d joystick button 14 %s, joystick 1 button 14 %s, pause %s, axis 1 %.1f",
        frame, ControllerKeyState(input, "joystick button 14"),
        ControllerKeyState(input, "joystick 1 button 14"), ControllerKeyState(input, "joystick 1 button 0"),
        // Adding 0 shows a negated 0 as 0.
        (input != nullptr ? input->GetJoystickAxis(1, 1) : 0.0f) + 0.0f);
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    gc::RecordingController& controller = s_Controllers.controllers[0];
    controller.extended.buttonA.pressed = frame >= holdFrom && frame < holdUntil;
    controller.extended.leftThumbstick.y = frame >= holdFrom ? 1.0f : 0.0f;
    if (frame == pauseOnce)
        controller.PressPause();
    if (frame == pauseTwice)
    {
        controller.PressPause();
        controller.PressPause();
    }
    if (frame == quitAt)
        PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ControllerScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "ControllerScript")
{
    d.Field("holdFrom", &PlimoPlayerTests::ControllerScript::holdFrom, brenic::kFieldPublic);
    d.Field("holdUntil", &PlimoPlayerTests::ControllerScript::holdUntil, brenic::kFieldPublic);
    d.Field("pauseOnce", &PlimoPlayerTests::ControllerScript::pauseOnce, brenic::kFieldPublic);
    d.Field("pauseTwice", &PlimoPlayerTests::ControllerScript::pauseTwice, brenic::kFieldPublic);
    d.Field("quitAt", &PlimoPlayerTests::ControllerScript::quitAt, brenic::kFieldPublic);
}
