// DesktopReporter: what a windowed run shows from inside, one line per frame: the frames presented and
// read back, the state of a few keys by name, the screen's size and orientation, the last presented
// frame's size, and the touches with their tap counts; the focus messages as they arrive. It ends the run
// through Application.Quit in its quitAt-th Update (never when 0).

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Platform/Input.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Desktop/Desktop.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Input/KeyNames.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Update numbers its lines with the component's own count. The focus lines carry no number, so
// only their place among the others in the log tells when they came.
class DesktopReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DesktopReporter, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        quitAt = 0;
        updates = 0;
    }
    // Compared with updates, the component's own count, and not with the engine's frame count.
    int32_t quitAt;

private:
    void Update();
    void OnApplicationFocus(bool focused);
    int32_t updates;
};
} // namespace PlimoPlayerTests

namespace
{
// Turns the UTF-8 text into a managed string for Debug.Log; the frame, touch and focus lines all
// pass through here.
void DesktopReporterLog(const char* text)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(text));
}
} // namespace

namespace PlimoPlayerTests
{
void DesktopReporter::Update()
{
    // Counted first, so the first line says frame 1 and a quitAt of 1 ends the run in the first
    // Update.
    ++updates;
    const InputManager* input = GetInputManager();
    const char* const keys[] = {"a", "space", "left shift", "up"};
    char held[96] = {};
    size_t used = 0;
    // Appends each held key at offset used. With "a" and "up" held, " [a]" adds 4 and " [up]" adds
    // 5, giving " [a] [up]" and used 9. All four names take 30 of the 96 bytes. snprintf returns
    // the length it wanted, not what it wrote, so if names are added the used < sizeof(held) test
    // keeps the remaining size from wrapping below zero.
    for (const char* key : keys)
    {
        const bool down = input != nullptr && input->GetKey(KeyNameToCode(key));
        if (down && used < sizeof(held))
            used += std::snprintf(held + used, sizeof(held) - used, " [%s]", key);
    }
    ScreenManager* screen = FindScreenManager();
    char line[320];
    // "keys%s" has no space before the value because each held name, and " none", brings its own.
    // Without a screen manager the size and orientation print as 0.
    std::snprintf(
        line, sizeof(line),
        "DesktopReporter: frame %d presented %llu read back %llu window %s screen %d x %d orientation %d "
        "keys%s drawable %d x %d",
        updates, static_cast<unsigned long long>(EAGLGetLastFrame().number),
        static_cast<unsigned long long>(EAGLFrameSinkReadBackCount()),
        DesktopIsWindowOpen() ? "open" : "none", screen != nullptr ? screen->GetWidth() : 0,
        screen != nullptr ? screen->GetHeight() : 0, screen != nullptr ? screen->GetScreenOrientation() : 0,
        used != 0 ? held : " none", EAGLGetLastFrame().width, EAGLGetLastFrame().height);
    DesktopReporterLog(line);
    // Each touch gets its own line after the frame line, with the same frame number, and reuses
    // the buffer already logged.
    const int32_t count = PlimoEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const PlimoEngine::Touch touch = PlimoEngine::Input::GetTouch(i);
        std::snprintf(line, sizeof(line), "DesktopReporter: frame %d finger %d phase %d at %.1f %.1f taps %d",
                      updates, touch.m_FingerId, static_cast<int>(touch.m_Phase), touch.m_Position.x,
                      touch.m_Position.y, touch.m_TapCount);
        DesktopReporterLog(line);
    }
    // Tested last, so the quitting frame is still logged in full. Only an exact match ends the
    // run: updates starts at 1, so a negative quitAt never does.
    if (quitAt != 0 && updates == quitAt)
        PlimoEngine::Application::Quit();
}

void DesktopReporter::OnApplicationFocus(bool focused)
{
    DesktopReporterLog(focused ? "DesktopReporter: focus true" : "DesktopReporter: focus false");
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::DesktopReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "DesktopReporter")
{
    d.Field("quitAt", &PlimoPlayerTests::DesktopReporter::quitAt, brenic::kFieldPublic);
    d.Field("updates", &PlimoPlayerTests::DesktopReporter::updates);
}
