#pragma once

#include <cstdint>

struct LocalNotificationHolder;

// Stands in for the shared application and its delegate: the program's launch, the life-cycle events
// the system sends (which harnesses and test scripts raise here), and termination, which SIGTERM and
// SIGINT request.
namespace uikit
{
class Application;
class PropertyList;
class Window;

// What the system calls on the main thread; defaults do what a delegate without the method would.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool WillFinishLaunching(Application&, const PropertyList* /*options*/) { return true; }
    virtual bool DidFinishLaunching(Application&, const PropertyList* /*options*/) { return true; }
    virtual void DidBecomeActive(Application&) {}
    virtual void WillResignActive(Application&) {}
    virtual void DidEnterBackground(Application&) {}
    virtual void WillEnterForeground(Application&) {}
    virtual void DidReceiveMemoryWarning(Application&) {}
    // The notification is the sender's; a delegate that keeps it makes a copy.
    virtual void DidReceiveLocalNotification(Application&, const LocalNotificationHolder* /*notification*/) {}
    virtual void WillTerminate(Application&) {}
    // Null for an absent source application or annotation.
    virtual bool OpenURL(Application&, const char* /*url*/, const char* /*sourceApplication*/,
                         const char* /*annotation*/)
    {
        return false;
    }
    virtual uint32_t SupportedInterfaceOrientations(Application&, Window*) { return 30; }
};

typedef ApplicationDelegate* (*ApplicationDelegateMaker)();
// Delegate classes by name, as the program entry names its delegate. Names are kept as given.
void RegisterApplicationDelegateClass(const char* name, ApplicationDelegateMaker maker);

class Application
{
public:
    static Application& Shared();
    ApplicationDelegate* delegate() const { return m_Delegate; }
    void SetDelegate(ApplicationDelegate* delegate) { m_Delegate = delegate; }
    bool isIgnoringInteractionEvents = false;
    bool idleTimerDisabled = false;
    int32_t statusBarOrientation = 1;
    bool statusBarHidden = false;
    // The window made key last; null once it is gone.
    Window* keyWindow() const { return m_KeyWindow; }
    void SetKeyWindow(Window* window) { m_KeyWindow = window; }

    // The system's events: each calls the delegate, then posts the matching notification.
    void BecomeActive();
    void ResignActive();
    void EnterBackground();
    void EnterForeground();
    void ReceiveMemoryWarning();
    void ReceiveLocalNotification(const LocalNotificationHolder* notification);
    bool OpenURL(const char* url, const char* sourceApplication, const char* annotation);
    // The system ends the application: at the end of the current run-loop turn the delegate hears
    // WillTerminate and the run loop stops. Safe from a signal handler.
    void RequestTermination();
    bool IsTerminationRequested() const;
    // Delivers a requested termination now, once per process; false when none was requested.
    bool TerminateIfRequested();

    void ResetForTests();

private:
    ApplicationDelegate* m_Delegate = nullptr;
    Window* m_KeyWindow = nullptr;
    bool m_Terminated = false;
};

// Makes the delegate of the named class (a fatal error when none is registered), sends the launch,
// activates the application and runs the main run loop until termination or until nothing is left to
// run (which counts as termination). SIGTERM and SIGINT only request termination; SIGPIPE is the
// caller's. Answers 0.
int ApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
} // namespace uikit
