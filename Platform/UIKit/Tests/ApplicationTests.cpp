/*
 * Tests the application's launch and termination, the screen list, view layout and the device's
 * system version. The launch test runs the real ApplicationMain with a recording delegate, whose
 * display link ticks on the main run loop and raises the signal that ends it. Delegate and
 * observer write to one shared list, g_Calls, so a single comparison checks the order of events.
 * The notification centre, run loop, application and device are shared by the whole process, so
 * tests that change them undo their changes.
 */
#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UIKit/Views.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace uikit;

namespace
{
std::vector<std::string> g_Calls;

class RecordingDelegate : public ApplicationDelegate
{
public:
    bool DidFinishLaunching(Application&, const PropertyList*) override
    {
        g_Calls.push_back("launch");
        // The link gives the run loop something to do: without links or queued blocks,
        // RunLoop::Run would end after one turn.
        m_Link.AddToRunLoop(RunLoop::Main());
        return true;
    }
    void DidBecomeActive(Application&) override { g_Calls.push_back("active"); }
    void WillResignActive(Application&) override { g_Calls.push_back("resign"); }
    void WillTerminate(Application&) override
    {
        g_Calls.push_back("terminate");
        m_Link.Invalidate();
    }

private:
    static void Tick(void*)
    {
        // The first tick sends a signal; the termination comes at the end of that turn.
        g_Calls.push_back("tick");
        // "launch" and "active" come before it, so the first tick is the third entry and only that
        // tick raises the signal.
        if (g_Calls.size() == 3)
            std::raise(SIGTERM);
    }
    DisplayLink m_Link{&Tick, nullptr};
};

ApplicationDelegate* MakeRecordingDelegate()
{
    // Static, so the delegate and its display link are still there after ApplicationMain has
    // returned.
    static RecordingDelegate s_Delegate;
    return &s_Delegate;
}

void HearTerminate(void*, const Notification&)
{
    g_Calls.push_back("notified");
}
} // namespace

TEST(ApplicationMain, LaunchesActivatesAndEndsOnSIGTERMAtTheEndOfTheTurn)
{
    RegisterApplicationDelegateClass("RecordingDelegate", &MakeRecordingDelegate);
    // Only the address matters: it identifies the registration for the removal below, and
    // HearTerminate never reads it.
    int observer = 0;
    NotificationCenter::Default().AddObserver(&observer, kUIApplicationWillTerminateNotification,
                                              &HearTerminate);
    char name[] = "test";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(ApplicationMain(1, argv, nullptr, "RecordingDelegate"), 0);
    // "tick" before "terminate" shows that the signal did not cut the turn short, and "notified"
    // last shows that the delegate hears of the end before the observers do.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"launch", "active", "tick", "terminate", "notified"}));
    NotificationCenter::Default().RemoveObserver(&observer);
    RunLoop::Main().Reset();
    Application::Shared().ResetForTests();
    // Restores the default actions, so that a later SIGTERM or SIGINT ends the test process in the
    // usual way.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST(ApplicationMainDeathTest, AnUnknownDelegateClassIsFatal)
{
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // The statement runs in a child process, which must die with this text on its standard error;
    // the test process itself carries on.
    EXPECT_DEATH(ApplicationMain(1, argv, nullptr, "NoSuchDelegate"),
                 "no application delegate class named NoSuchDelegate");
}

TEST(Screens, ConnectAndDisconnectPostWithTheScreen)
{
    std::vector<const void*> posted;
    struct Hear
    {
        static void Handler(void* observer, const Notification& notification)
        {
            static_cast<std::vector<const void*>*>(observer)->push_back(notification.object);
        }
    };
    NotificationCenter::Default().AddObserver(&posted, kUIScreenDidConnectNotification, &Hear::Handler);
    NotificationCenter::Default().AddObserver(&posted, kUIScreenDidDisconnectNotification, &Hear::Handler);
    Screen* external = Screen::Connect(1920, 1080);
    ASSERT_EQ(Screen::All().size(), 2u);
    EXPECT_EQ(Screen::All()[0], &Screen::Main());
    EXPECT_EQ(external->bounds().width, 1920);
    Screen::Disconnect(&Screen::Main());
    EXPECT_EQ(Screen::All().size(), 2u) << "the main screen stays";
    Screen::Disconnect(external);
    EXPECT_EQ(Screen::All().size(), 1u);
    // Two entries: one from connecting and one from disconnecting the external screen. The attempt
    // on the main screen posted nothing. Only addresses are compared, so the disconnected screen
    // is not accessed.
    EXPECT_EQ(posted, (std::vector<const void*>{external, external}));
    NotificationCenter::Default().RemoveObserver(&posted);
}

TEST(Views, HierarchyAndLayout)
{
    struct Counting : View
    {
        using View::View;
        void LayoutSubviews() override { ++layouts; }
        int layouts = 0;
    };
    Window window({0, 0, 100, 50});
    Counting child({0, 0, 10, 10});
    Counting other({0, 0, 10, 10});
    window.AddSubview(&child);
    window.AddSubview(&other);
    window.BringSubviewToFront(&child);
    // The front view is the last in the list: child was added first and would otherwise stand
    // before other.
    EXPECT_EQ(window.subviews().back(), &child);
    window.LayoutIfNeeded();
    window.LayoutIfNeeded();
    // Two calls but one layout: the first call uses up the need for it.
    EXPECT_EQ(child.layouts, 1);
    child.SetFrame({0, 0, 10, 10});
    window.LayoutIfNeeded();
    EXPECT_EQ(child.layouts, 1) << "an unchanged size needs no layout";
    child.SetFrame({0, 0, 20, 10});
    window.LayoutIfNeeded();
    EXPECT_EQ(child.layouts, 2);
    child.RemoveFromSuperview();
    EXPECT_EQ(window.subviews().size(), 1u);
}

// The engine's version number is the device's system version, whatever the kernel underneath says.
TEST(Device, SystemVersionDefaultsTo10_3AndIsTheEnginesVersionNumber)
{
    EXPECT_STREQ(Device::Current().systemVersion(), "10.3");
    EXPECT_EQ(GetOSVersionNumber(), 100300);
    const struct
    {
        // Each part takes two decimal digits: "10.2.5" gives 10 * 10000 + 2 * 100 + 5 = 100205.
        // Absent parts count as 0, so "11" gives 110000, and text without a number gives 0.
        const char* version;
        int number;
    } cases[] = {{"9.0", 90000}, {"10.2.5", 100205}, {"11", 110000}, {"beta", 0}};
    for (const auto& c : cases)
    {
        Device::Current().SetSystemVersion(c.version);
        EXPECT_STREQ(Device::Current().systemVersion(), c.version);
        EXPECT_STREQ(GetOSSystemVersion(), c.version);
        EXPECT_EQ(GetOSVersionNumber(), c.number) << c.version;
    }
    // Null brings back the default version, which also leaves the shared device as other tests
    // expect it.
    Device::Current().SetSystemVersion(nullptr);
    EXPECT_STREQ(Device::Current().systemVersion(), "10.3");
    EXPECT_EQ(GetOSVersionNumber(), 100300);
}
