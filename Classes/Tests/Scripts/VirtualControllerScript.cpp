// VirtualControllerScript: plugs SDL's virtual game controller into a windowed run and plays it, each step
// in the Update of its frame: attach, press A and push the left stick fully up, release both, press
// Start (released the frame after), detach; quitAt ends the run through Application.Quit. Every frame
// logs the controllers connected and what the input manager holds of them.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Desktop/Testing/VirtualController.h"
#include "Platform/GameController/GameController.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Input/KeyNames.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Steps are told apart by a count of this script's own Updates, not by the engine's frame count.
// With the values set in Ctor the controller is attached in Update 10, A and the stick are held
// from 15 to 20, Start from 25 to 26, the controller is detached in 30 and the run ends in 35.
class VirtualControllerScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(VirtualControllerScript, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        attachAt = 10;
        pressAt = 15;
        releaseAt = 20;
        startAt = 25;
        detachAt = 30;
        quitAt = 35;
        updates = 0;
    }
    int32_t attachAt;
    int32_t pressAt;
    int32_t releaseAt;
    int32_t startAt;
    int32_t detachAt;
    int32_t quitAt;

private:
    void Update();
    // Raised before it is compared, so the first Update is frame 1 and a step set to 0 does not
    // run.
    int32_t updates;
};
} // namespace PlimoPlayerTests

namespace
{
// The process's one virtual controller: it outlives the managed script object.
desktoptesting::VirtualController s_VirtualController;

// Without an input manager a key reads as "up", so the log line keeps its shape.
const char* VirtualKeyState(const InputManager* input, const char* key)
{
    return input != nullptr && input->GetKey(KeyNameToCode(key)) ? "down" : "up";
}
} // namespace

namespace PlimoPlayerTests
{
// The log line is written before the frame's step is played, so it shows the state the earlier
// frames left: the press made in frame 15 can show in the line of frame 16 at the earliest. The
// steps are separate tests rather than a chain, so steps given the same frame all run, in the
// order written here.
void VirtualControllerScript::Update()
{
    const int32_t frame = ++updates;
    const InputManager* input = GetInputManager();
    const gc::ControllerClass* controllers =
        gc::LoadControllerClass("/System/Library/Frameworks/GameController.framework", "GCController");
    char line[256];
    // A count of -1 means the controller class could not be loaded, which sets it apart from 0 for
    // no controller connected. Adding 0.0f to the axis turns a negative zero into a positive one,
    // so a stick at rest prints "0.0" and not "-0.0".
    std::snprintf(
        line, sizeof(line),
        "VirtualControllerScript: frame %d controllers %d, joystick button 14 %s, joystick 1 button 14 "
        "%s, pause %s, axis 1 %.1f",
        frame, controllers != nullptr ? static_cast<int>(controllers->controllerCount()) : -1,
        VirtualKeyState(input, "joystick button 14"), VirtualKeyState(input, "joystick 1 button 14"),
        VirtualKeyState(input, "joystick 1 button 0"),
        (input != nullptr ? input->GetJoystickAxis(1, 1) : 0.0f) + 0.0f);
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    // Attach is called only in its own frame; if it fails, that is logged and the run goes on to
    // quitAt.
    if (frame == attachAt && !s_VirtualController.Attach())
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8("VirtualControllerScript: no virtual controller"));
    if (frame == pressAt)
    {
        s_VirtualController.SetButton(SDL_CONTROLLER_BUTTON_A, true);
        // SDL's vertical stick axis is negative upwards, and -32768 is the lowest value of its
        // 16-bit range.
        s_VirtualController.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    }
    if (frame == releaseAt)
    {
        s_VirtualController.SetButton(SDL_CONTROLLER_BUTTON_A, false);
        s_VirtualController.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    }
    if (frame == startAt)
        s_VirtualController.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    // Start has no release field of its own: moving startAt moves this release with it.
    if (frame == startAt + 1)
        s_VirtualController.SetButton(SDL_CONTROLLER_BUTTON_START, false);
    if (frame == detachAt)
        s_VirtualController.Detach();
    if (frame == quitAt)
        PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::VirtualControllerScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "VirtualControllerScript")
{
    d.Field("attachAt", &PlimoPlayerTests::VirtualControllerScript::attachAt, brenic::kFieldPublic);
    d.Field("pressAt", &PlimoPlayerTests::VirtualControllerScript::pressAt, brenic::kFieldPublic);
    d.Field("releaseAt", &PlimoPlayerTests::VirtualControllerScript::releaseAt, brenic::kFieldPublic);
    d.Field("startAt", &PlimoPlayerTests::VirtualControllerScript::startAt, brenic::kFieldPublic);
    d.Field("detachAt", &PlimoPlayerTests::VirtualControllerScript::detachAt, brenic::kFieldPublic);
    d.Field("quitAt", &PlimoPlayerTests::VirtualControllerScript::quitAt, brenic::kFieldPublic);
    d.Field("updates", &PlimoPlayerTests::VirtualControllerScript::updates);
}
