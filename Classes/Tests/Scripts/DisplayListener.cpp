// DisplayListener: listens to the display list's updates and attaches an external screen right after the
// display-link tick connectAt, logging both with the frame count.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Display.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UIKit/Views.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class DisplayListener : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DisplayListener, PlimoEngine::MonoBehaviour)
public:
    // Counts display-link ticks, while quitAt below is compared with Time's frame count; the two
    // need not run in step.
    int32_t connectAt;
    int32_t quitAt;
    void OnDisplaysUpdated();

private:
    void Awake();
    void Update();
};
} // namespace PlimoPlayerTests

namespace
{
// Reads the frame count at the moment of the call, so the line dates the callback that made it.
void DisplayListenerLog(const char* what)
{
    char line[128];
    std::snprintf(line, sizeof(line), "DisplayListener: %s at frame %d", what,
                  PlimoEngine::Time::get_frameCount());
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}

// Run by the run loop, not by the component, and needs no context, hence the ignored argument. It
// logs after Connect returns, so lines that Connect itself sets off come before "connected".
void ConnectScreen(void*)
{
    uikit::Screen::Connect(640, 480);
    DisplayListenerLog("connected");
}
} // namespace

namespace PlimoPlayerTests
{
void DisplayListener::Awake()
{
    // The class's initialiser clears the listener: it runs first.
    brenic::EnsureClassInitialized(brenic::ClassOf<PlimoEngine::Display>());
    // Looked up by name with 0 parameters, so this string must stay equal to the one given to
    // d.Method in the description at the end.
    brenic::Ref<System::Reflection::MethodInfo> method =
        brenic::TypeObjectOf<DisplayListener>()->GetMethod(brenic::Strings::FromUtf8("OnDisplaysUpdated"), 0);
    // Assigning replaces any earlier listener. It happens before the screen is scheduled, so the
    // listener is in place when the screen connects.
    PlimoEngine::Display::onDisplaysUpdated = brenic::CastClass<PlimoEngine::DisplaysUpdatedDelegate>(
        System::Delegate::CreateDelegate(brenic::TypeObjectOf<PlimoEngine::DisplaysUpdatedDelegate>(),
                                         brenic::Ref<DisplayListener>(this), method));
    // The cast to unsigned needs a connectAt that is not negative: -1 would become
    // 18446744073709551615.
    uikit::RunLoop::Main().PerformAfterTick(uint64_t(connectAt), &ConnectScreen, nullptr);
}

void DisplayListener::Update()
{
    // Needs an Update in exactly this frame; a quitAt already passed never matches.
    if (PlimoEngine::Time::get_frameCount() == quitAt)
        PlimoEngine::Application::Quit();
}

void DisplayListener::OnDisplaysUpdated()
{
    DisplayListenerLog("displays updated");
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::DisplayListener, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "DisplayListener")
{
    d.Field("connectAt", &PlimoPlayerTests::DisplayListener::connectAt, brenic::kFieldPublic);
    d.Field("quitAt", &PlimoPlayerTests::DisplayListener::quitAt, brenic::kFieldPublic);
    d.Method("OnDisplaysUpdated", &PlimoPlayerTests::DisplayListener::OnDisplaysUpdated);
}
