/*
 * Runs the application from launch to termination around one shared object. ApplicationMain makes
 * the registered delegate, sends it the launch and runs the main loop. Signals and
 * RequestTermination merely set a flag, which a turn observer turns into the real ending through
 * TerminateIfRequested.
 */
#include "Platform/UIKit/Application.h"

#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/RunLoop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace uikit
{
namespace
{
// Written from a signal handler, hence the volatile sig_atomic_t. It lives outside the Application
// object, so the handler need not touch that object.
volatile std::sig_atomic_t s_TerminationRequested = 0;

struct DelegateClass
{
    const char* name;
    ApplicationDelegateMaker maker;
};
DelegateClass s_DelegateClasses[8];
int s_DelegateClassCount = 0;

void OnTerminationSignal(int)
{
    // Does no more than store the flag, since delegate code and notification posting cannot be
    // relied on inside a signal handler.
    s_TerminationRequested = 1;
}

void TerminateAtTurnEnd(void*)
{
    Application::Shared().TerminateIfRequested();
}
} // namespace

// A known name gets the new maker and uses no further entry; a ninth distinct name aborts. The
// name pointer is stored, not its text, so the string must outlive the table.
void RegisterApplicationDelegateClass(const char* name, ApplicationDelegateMaker maker)
{
    for (int i = 0; i < s_DelegateClassCount; ++i)
    {
        if (std::strcmp(s_DelegateClasses[i].name, name) == 0)
        {
            s_DelegateClasses[i].maker = maker;
            return;
        }
    }
    if (s_DelegateClassCount == static_cast<int>(sizeof(s_DelegateClasses) / sizeof(s_DelegateClasses[0])))
    {
        std::fprintf(stderr, "too many application delegate classes\n");
        std::abort();
    }
    s_DelegateClasses[s_DelegateClassCount++] = {name, maker};
}

Application& Application::Shared()
{
    static Application s_Application;
    return s_Application;
}

// The delegate hears of the change before the notification's observers do, and without a delegate
// the notification still goes out. The other posting events keep this order.
void Application::BecomeActive()
{
    if (m_Delegate != nullptr)
        m_Delegate->DidBecomeActive(*this);
    NotificationCenter::Default().Post(kUIApplicationDidBecomeActiveNotification, this);
}

void Application::ResignActive()
{
    if (m_Delegate != nullptr)
        m_Delegate->WillResignActive(*this);
    NotificationCenter::Default().Post(kUIApplicationWillResignActiveNotification, this);
}

void Application::EnterBackground()
{
    if (m_Delegate != nullptr)
        m_Delegate->DidEnterBackground(*this);
    NotificationCenter::Default().Post(kUIApplicationDidEnterBackgroundNotification, this);
}

void Application::EnterForeground()
{
    if (m_Delegate != nullptr)
        m_Delegate->WillEnterForeground(*this);
    NotificationCenter::Default().Post(kUIApplicationWillEnterForegroundNotification, this);
}

// Reaches the delegate alone; nothing is posted.
void Application::ReceiveLocalNotification(const LocalNotificationHolder* notification)
{
    if (m_Delegate != nullptr)
        m_Delegate->DidReceiveLocalNotification(*this, notification);
}

void Application::ReceiveMemoryWarning()
{
    if (m_Delegate != nullptr)
        m_Delegate->DidReceiveMemoryWarning(*this);
    NotificationCenter::Default().Post(kUIApplicationDidReceiveMemoryWarningNotification, this);
}

bool Application::OpenURL(const char* url, const char* sourceApplication, const char* annotation)
{
    return m_Delegate != nullptr && m_Delegate->OpenURL(*this, url, sourceApplication, annotation);
}

void Application::RequestTermination()
{
    s_TerminationRequested = 1;
}

bool Application::IsTerminationRequested() const
{
    return s_TerminationRequested != 0;
}

// Answers true only for the call that carries out the ending. A SIGTERM sets the flag, and the
// observer's call ends the application; the request ApplicationMain makes after the loop is then
// consumed here and answered false, so WillTerminate is heard once.
bool Application::TerminateIfRequested()
{
    if (s_TerminationRequested == 0)
        return false;
    s_TerminationRequested = 0;
    if (m_Terminated)
        return false;
    // Set before the delegate is called, so a request made and delivered from within WillTerminate
    // cannot start a second ending.
    m_Terminated = true;
    if (m_Delegate != nullptr)
        m_Delegate->WillTerminate(*this);
    NotificationCenter::Default().Post(kUIApplicationWillTerminateNotification, this);
    RunLoop::Main().Stop();
    return true;
}

void Application::ResetForTests()
{
    // The shared object lasts as long as the process, so its state is put back by hand. Registered
    // delegate classes stay.
    s_TerminationRequested = 0;
    m_Delegate = nullptr;
    m_Terminated = false;
    isIgnoringInteractionEvents = false;
    idleTimerDisabled = false;
    statusBarOrientation = 1;
    statusBarHidden = false;
    m_KeyWindow = nullptr;
}

int ApplicationMain(int /*argc*/, char** /*argv*/, const char* /*principalClassName*/,
                    const char* delegateClassName)
{
    ApplicationDelegateMaker maker = nullptr;
    // Needs no early exit, as registration keeps names unique. A null name matches nothing and
    // ends in the abort below.
    for (int i = 0; i < s_DelegateClassCount; ++i)
    {
        if (delegateClassName != nullptr && std::strcmp(s_DelegateClasses[i].name, delegateClassName) == 0)
            maker = s_DelegateClasses[i].maker;
    }
    if (maker == nullptr)
    {
        std::fprintf(stderr, "no application delegate class named %s\n",
                     delegateClassName != nullptr ? delegateClassName : "(null)");
        std::abort();
    }

    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    // Interrupted calls go on: the request is only read at the end of a turn.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    Application& application = Application::Shared();
    ApplicationDelegate* delegate = maker();
    // The delegate is in place before any launch call, so code run during launch can already reach
    // it through the shared application.
    application.SetDelegate(delegate);
    RunLoop& loop = RunLoop::Main();
    // Added before the launch calls, so a termination requested during launch is still pending
    // when the observer first runs.
    loop.AddTurnObserver(&TerminateAtTurnEnd, nullptr);

    // Launch options are passed as null, and the answers of both launch calls are not looked at.
    delegate->WillFinishLaunching(application, nullptr);
    delegate->DidFinishLaunching(application, nullptr);
    NotificationCenter::Default().Post(kUIApplicationDidFinishLaunchingNotification, &application);
    application.BecomeActive();
    loop.Run();
    // A loop with nothing left to run ends the application as the system would.
    application.RequestTermination();
    application.TerminateIfRequested();
    return 0;
}
} // namespace uikit
