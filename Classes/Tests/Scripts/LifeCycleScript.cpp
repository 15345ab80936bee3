// LifeCycleScript: raises the application's life-cycle events on chosen display-link ticks, as the
// system would, so that the player's answers can be watched from outside. Its table holds entries
// "tick event [argument]": resign, becomeActive, enterBackground, enterForeground, memoryWarning,
// openURL <url>, terminate, connectScreen <width>x<height>, disconnectScreen, localNotification <alert
// body> (logging the received list's count and last body), quit. The ticks are the
// run loop's, so events also come while the engine is paused. Each event is logged with the count of
// presented frames before and after it; the pause and focus messages are logged as they arrive.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Platform/Notifications/LocalNotificationHolder.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PlimoPlayerTests
{
class LifeCycleScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LifeCycleScript, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<brenic::Array<brenic::Ref<System::String>>> events;

private:
    void Awake();
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);
};
} // namespace PlimoPlayerTests

namespace
{
// One scheduled event, in engine memory: the managed object cannot hold it.
struct ScheduledEvent
{
    uint64_t tick;
    char name[32];
    char argument[224];
};

uikit::Screen* s_ConnectedScreen = nullptr;

void Log(const char* text)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(text));
}

void LogPresented(const ScheduledEvent& event, const char* when)
{
    char line[320];
    std::snprintf(line, sizeof(line), "LifeCycleScript: tick %llu %s %s, presented %llu",
                  static_cast<unsigned long long>(event.tick), event.name, when,
                  static_cast<unsigned long long>(EAGLGetLastFrame().number));
    Log(line);
}

void Raise(const ScheduledEvent& event)
{
    uikit::Application& application = uikit::Application::Shared();
    const char* name = event.name;
    if (std::strcmp(name, "resign") == 0)
        application.ResignActive();
    else if (std::strcmp(name, "becomeActive") == 0)
        application.BecomeActive();
    else if (std::strcmp(name, "enterBackground") == 0)
        application.EnterBackground();
    else if (std::strcmp(name, "enterForeground") == 0)
        application.EnterForeground();
    else if (std::strcmp(name, "memoryWarning") == 0)
        application.ReceiveMemoryWarning();
    else if (std::strcmp(name, "openURL") == 0)
        application.OpenURL(event.argument, nullptr, nullptr);
    else if (std::strcmp(name, "terminate") == 0)
        application.RequestTermination();
    else if (std::strcmp(name, "connectScreen") == 0)
    {
        int width = 0;
        int height = 0;
        if (std::sscanf(event.argument, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            s_ConnectedScreen = uikit::Screen::Connect(width, height);
    }
    else if (std::strcmp(name, "disconnectScreen") == 0)
    {
        uikit::Screen::Disconnect(s_ConnectedScreen);
        s_ConnectedScreen = nullptr;
    }
    else if (std::strcmp(name, "localNotification") == 0)
    {
        // The sender's notification goes once the delegate has it: what the list keeps is its own copy.
        LocalNotificationHolder* notification = CreateLocalNotificationHolder();
        LocalNotificationSetText(notification, kLocalNotificationAlertBody, event.argument);
        application.ReceiveLocalNotification(notification);
        DestroyLocalNotificationHolder(notification);
        const size_t count = GetReceivedLocalNotificationCount();
        const char* body =
            LocalNotificationGetText(GetReceivedLocalNotification(count - 1), kLocalNotificationAlertBody);
        char line[320];
        std::snprintf(line, sizeof(line), "LifeCycleScript: received %zu local notifications, last \"%s\"",
                      count, body != nullptr ? body : "(none)");
        Log(line);
    }
    else if (std::strcmp(name, "quit") == 0)
        PlimoEngine::Application::Quit();
}

void RunScheduledEvent(void* context)
{
    ScheduledEvent event = *static_cast<ScheduledEvent*>(context);
    PLIMO_DELETE(static_cast<ScheduledEvent*>(context), kMemDefault);
    LogPresented(event, "before");
    Raise(event);
    // A quit or termination ends the engine within the event: nothing more to say.
    if (std::strcmp(event.name, "quit") != 0 && std::strcmp(event.name, "terminate") != 0)
        LogPresented(event, "after");
}
} // namespace

namespace PlimoPlayerTests
{
void LifeCycleScript::Awake()
{
    for (int32_t i = 0; events && i < events->GetLength(); ++i)
    {
        const core::string entry = brenic::Strings::ToUtf8((*events)[i]);
        ScheduledEvent parsed = {};
        unsigned long long tick = 0;
        int consumed = 0;
        if (std::sscanf(entry.c_str(), "%llu %31s %n", &tick, parsed.name, &consumed) < 2)
        {
            Log(("LifeCycleScript: bad entry \"" + entry + "\"").c_str());
            continue;
        }
        parsed.tick = tick;
        std::snprintf(parsed.argument, sizeof(parsed.argument), "%s", entry.c_str() + consumed);
        ScheduledEvent* scheduled = PLIMO_NEW(ScheduledEvent, kMemDefault)(parsed);
        uikit::RunLoop::Main().PerformAfterTick(tick, &RunScheduledEvent, scheduled);
    }
}

void LifeCycleScript::OnApplicationPause(bool paused)
{
    Log(paused ? "LifeCycleScript: OnApplicationPause true" : "LifeCycleScript: OnApplicationPause false");
}

void LifeCycleScript::OnApplicationFocus(bool focused)
{
    Log(focused ? "LifeCycleScript: OnApplicationFocus true" : "LifeCycleScript: OnApplicationFocus false");
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::LifeCycleScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "LifeCycleScript")
{
    d.Field("events", &PlimoPlayerTests::LifeCycleScript::events, brenic::kFieldPublic);
}
