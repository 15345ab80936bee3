/*
 * Drives the application controller through launch, activation, resigning, background, URL opening
 * and quitting, and compares what the recording engine was asked, in order, with what is expected.
 * Work the controller defers runs when a test takes a turn of the main run loop with Tick, so
 * several cases check the state before and after one. Further cases cover platform flags, uncaught
 * exceptions, contract failures, fallback fonts and sandbox paths; those without the fixture get
 * none of its resets.
 */
#include "Classes/AppController/PlatformUtilities.h"
#include "Classes/Tests/AppController/AppControllerFixture.h"
#include "Classes/UI/PlimoView.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UIKit/Exception.h"
#include "Platform/UIKit/PropertyList.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"

#include <cstdlib>
#include <string>
#include <vector>

typedef std::vector<std::string> Calls;

// Launch and activation only prepare: the graphics start, the first scene and the first two frames
// all come from the single Tick. The captured output has two activation lines, since the message
// is printed for each activation although the start is scheduled once.
TEST_F(AppControllerTest, LaunchBuildsTheHierarchyAndTheFirstActivationStartsOnTheNextTurn)
{
    testing::internal::CaptureStdout();
    Launch();
    EXPECT_EQ(engine.Take(), Calls({"StartWithoutGraphics"})) << "nothing renders before the start";
    ASSERT_NE(controller->plimoView(), nullptr);
    EXPECT_EQ(controller->rootView(), controller->plimoView());
    EXPECT_EQ(controller->rootViewController()->view, controller->plimoView());
    EXPECT_EQ(controller->mainDisplay()->view(), controller->plimoView());
    EXPECT_TRUE(controller->window()->IsKeyWindow());
    EXPECT_FALSE(uikit::AreAnimationsEnabled()) << "animations stay off until the game shows";

    controller->DidBecomeActive(uikit::Application::Shared());
    // A second activation before the start has run schedules no second start.
    controller->DidBecomeActive(uikit::Application::Shared());
    EXPECT_TRUE(engine.Take().empty());
    Tick();
    EXPECT_EQ(engine.Take(),
              Calls({"StartGraphics 0", "UpdateDisplays 1", "LoadFirstScene", "OrientationChangePending",
                     "UpdateInput", "RunPlayerLoop", "OrientationChangePending", "UpdateInput",
                     "RunPlayerLoop", "SetFocus true"}));
    // The first frame after showing the game is not presented, the repaint after it is.
    EXPECT_EQ(engine.framesWithoutPresent, std::vector<bool>({true, false}));
    EXPECT_TRUE(engineStarted);
    EXPECT_TRUE(uikit::AreAnimationsEnabled());
    ASSERT_NE(controller->displayLink(), nullptr);
    Tick();
    EXPECT_EQ(Count(engine.Take(), "RunPlayerLoop"), 1) << "one frame per tick";
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "-> applicationDidFinishLaunching()\n-> applicationDidBecomeActive()\n"
                   "-> applicationDidBecomeActive()\n");
}

TEST_F(AppControllerTest, ResignAndBecomeActivePauseAndResumeARunningPlayer)
{
    Start();
    // Start's own messages went out before the capture began, so the expected text holds just the
    // two calls made here.
    testing::internal::CaptureStdout();
    controller->WillResignActive(uikit::Application::Shared());
    // The pause message goes out with one more frame before the player stops.
    EXPECT_EQ(engine.Take(), Calls({"SetFocus false", "WillPause", "OrientationChangePending", "UpdateInput",
                                    "RunPlayerLoop", "Pause 1"}));
    EXPECT_TRUE(appInactive);
    // Tells whether the player was already paused at the moment of resigning. It is false here,
    // and the activation below resumes the player; the next case shows the other branch.
    EXPECT_FALSE(pausedWhenResigned);
    Tick();
    Tick();
    EXPECT_EQ(Count(engine.Take(), "RunPlayerLoop"), 0) << "ticks while inactive do nothing";
    controller->DidBecomeActive(uikit::Application::Shared());
    EXPECT_EQ(engine.Take(), Calls({"WillResume", "Pause 0", "SetFocus true"}));
    EXPECT_FALSE(appInactive);
    Tick();
    EXPECT_EQ(Count(engine.Take(), "RunPlayerLoop"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "-> applicationWillResignActive()\n-> applicationDidBecomeActive()\n");
}

TEST_F(AppControllerTest, APlayerPausedByTheGameStaysPausedAcrossResignAndActivation)
{
    Start();
    // Set on the field, not through Pause, so no Pause entry is recorded. Since the player is
    // already paused, neither WillPause nor WillResume may appear between the focus changes.
    engine.paused = true;
    controller->WillResignActive(uikit::Application::Shared());
    EXPECT_TRUE(pausedWhenResigned);
    controller->DidBecomeActive(uikit::Application::Shared());
    EXPECT_EQ(engine.Take(), Calls({"SetFocus false", "SetFocus true"}));
    EXPECT_TRUE(engine.paused);
    Tick();
    const Calls tick = engine.Take();
    EXPECT_EQ(Count(tick, "RunPlayerLoop"), 0) << "a paused player runs no frame";
    EXPECT_EQ(Count(tick, "OrientationChangePending"), 1) << "but the tick still checks the orientation";
}

TEST_F(AppControllerTest, BackgroundSettingsOtherThan0Or1KeepThePlayerRunningWhileFramesStaySuppressed)
{
    for (int32_t behavior : {2, -1})
    {
        SCOPED_TRACE(behavior);
        // One test body runs both settings, so the fixture is rebuilt by hand for each, and the
        // framework's own TearDown disposes of the last controller. The engine object is not
        // rebuilt and keeps its fields.
        TearDown();
        SetUp();
        engine.backgroundBehavior = behavior;
        Start();
        controller->WillResignActive(uikit::Application::Shared());
        EXPECT_EQ(engine.Take(), Calls({"SetFocus false"}));
        EXPECT_FALSE(engine.paused);
        Tick();
        EXPECT_EQ(Count(engine.Take(), "RunPlayerLoop"), 0);
    }
}

TEST_F(AppControllerTest, TheSnapshotComesOnTheNextTurnOnlyWhileStillInactive)
{
    Start();
    iosAtLeast80 = true;
    controller->WillResignActive(uikit::Application::Shared());
    Tick();
    ASSERT_NE(controller->snapshotView(), nullptr);
    EXPECT_EQ(controller->snapshotView()->superview(), controller->rootView());
    controller->DidBecomeActive(uikit::Application::Shared());
    Tick();
    EXPECT_EQ(controller->snapshotView(), nullptr);

    // Active again before the deferred block runs: it makes no snapshot.
    controller->WillResignActive(uikit::Application::Shared());
    controller->DidBecomeActive(uikit::Application::Shared());
    Tick();
    EXPECT_EQ(controller->snapshotView(), nullptr);
}

TEST_F(AppControllerTest, BackgroundForegroundMemoryWarningAndTerminate)
{
    Start();
    testing::internal::CaptureStdout();
    controller->DidEnterBackground(uikit::Application::Shared());
    controller->WillEnterForeground(uikit::Application::Shared());
    controller->DidReceiveMemoryWarning(uikit::Application::Shared());
    controller->WillTerminate(uikit::Application::Shared());
    EXPECT_EQ(engine.Take(), Calls({"OnLowMemory", "Shutdown"}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "-> applicationDidEnterBackground()\n-> applicationWillEnterForeground()\n"
              "WARNING -> applicationDidReceiveMemoryWarning()\n-> applicationWillTerminate()\n");
}

namespace
{
// What the observer keeps from a notification. The texts are copied into strings, so they can be
// compared after the post has returned.
struct OpenedURL
{
    const uikit::PropertyList* info = nullptr;
    const void* object = nullptr;
    bool hasSource = false;
    std::string url;
    std::string annotation;
};

void HearOpenURL(void* observer, const uikit::Notification& notification)
{
    OpenedURL* opened = static_cast<OpenedURL*>(observer);
    const uikit::PropertyList& info = *notification.userInfo;
    opened->object = notification.object;
    // For the source, the question is whether the key exists. The url and the annotation turn a
    // missing key into an empty string instead, so there absent and empty look alike.
    opened->hasSource =
        info.Find(uikit::PropertyList::kRoot, "sourceApplication") != uikit::PropertyList::kNone;
    opened->url = info.GetString("url") != nullptr ? info.GetString("url") : "";
    opened->annotation = info.GetString("annotation") != nullptr ? info.GetString("annotation") : "";
}
} // namespace

TEST_F(AppControllerTest, OpenURLPostsOnlyTheKeysItWasGiven)
{
    OpenedURL opened;
    uikit::NotificationCenter::Default().AddObserver(&opened, kPlimoOnOpenURL, &HearOpenURL);
    EXPECT_TRUE(controller->OpenURL(uikit::Application::Shared(), "plimo://open", nullptr, "note"));
    EXPECT_EQ(opened.object, controller);
    EXPECT_FALSE(opened.hasSource);
    EXPECT_EQ(opened.url, "plimo://open");
    EXPECT_EQ(opened.annotation, "note");
    // The same record is reused: the observer assigns each compared field on every post, so the
    // first call's note cannot linger when the second passes none.
    controller->OpenURL(uikit::Application::Shared(), "plimo://open", "com.example", nullptr);
    EXPECT_TRUE(opened.hasSource);
    EXPECT_EQ(opened.annotation, "");
}

TEST_F(AppControllerTest, QuitCallsTheHandlerOrEndsTheProcessWithStatus0)
{
    int called = 0;
    // A lambda without captures converts to a plain function pointer, so the counter has to travel
    // through the context pointer.
    controller->quitHandler = [](void* context) { ++*static_cast<int*>(context); };
    controller->quitHandlerContext = &called;
    controller->Quit();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(appInactive);
    controller->quitHandler = nullptr;
    // Runs in a child process, so ending with status 0 does not end the test program.
    EXPECT_EXIT(controller->Quit(), testing::ExitedWithCode(0), "");
}

// Versions are compared as numbers, not as text: 10.0 sets all four flags although as text it
// would sort before 7.0, 9.0 stops short of the 9.1 flag, and a bare 7 counts as 7.0.
TEST(PlatformLayer, SystemVersionsSetTheFlagsByNumber)
{
    struct Case
    {
        const char* version;
        bool at70, at80, at90, at91;
    };
    const Case cases[] = {
        {"9.0", true, true, true, false},    {"10.0", true, true, true, true},
        {"9.1", true, true, true, true},     {"8.4.1", true, true, false, false},
        {"6.1", false, false, false, false}, {"7", true, false, false, false},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases)
    {
        uikit::Device::Current().SetSystemVersion(c.version);
        InitPlatformLayer();
        EXPECT_EQ(iosAtLeast70, c.at70) << c.version;
        EXPECT_EQ(iosAtLeast80, c.at80) << c.version;
        EXPECT_EQ(iosAtLeast90, c.at90) << c.version;
        EXPECT_EQ(iosAtLeast91, c.at91) << c.version;
    }
    testing::internal::GetCapturedStdout();
    // No fixture cleans up after this case, so the process-wide handlers, the device's version and
    // the flags are reset here.
    EngineSetLogHandler(nullptr);
    uikit::SetUncaughtExceptionHandler(nullptr);
    uikit::Device::Current().SetSystemVersion(nullptr);
    ResetPlatformFlags();
}

namespace
{
// Writes to stderr, because a death test matches its pattern against that stream.
void PreviousHandler(const uikit::Exception& exception)
{
    std::fprintf(stderr, "previous handler saw %s\n", exception.reason);
}
} // namespace

TEST(PlatformLayerDeathTest, UncaughtExceptionsAreLoggedAndPassedOn)
{
    // The handler is set before InitPlatformLayer, which has to find it in order to pass the
    // exception on. The pattern demands the log line first and the earlier handler's line after
    // it, with any output between. All this happens in a child process, so the test program's own
    // handler stays untouched.
    EXPECT_DEATH(
        {
            uikit::SetUncaughtExceptionHandler(&PreviousHandler);
            InitPlatformLayer();
            PlatformAssert(false, "broken contract");
        },
        "Uncaught exception: NSInternalInconsistencyException: broken contract\n(.|\n)*"
        "previous handler saw broken contract");
    EXPECT_DEATH(
        {
            uikit::SetUncaughtExceptionHandler(nullptr);
            InitPlatformLayer();
            PlatformAssert(false, "alone");
        },
        "Uncaught exception: NSInternalInconsistencyException: alone");
}

TEST_F(AppControllerTest, ContractChecks)
{
    Start();
    EXPECT_DEATH(controller->StartPlimo(), "startPlimo:\\] called after Plimo has been initialized");
    EXPECT_DEATH(DisplayManager::Initialize(),
                 "\\[DisplayManager Initialize\\] called after creating handler");
    // Outside 1..4 the controller cache would be indexed past its end.
    for (int32_t orientation : {0, 5, -1})
        EXPECT_DEATH(controller->CreateRootViewControllerForOrientation(orientation),
                     "Bad UIInterfaceOrientation provided")
            << orientation;
    // This message starts with a small b, unlike the root controller's above, so the pattern also
    // shows which check fired.
    EXPECT_DEATH(controller->CreatePlimoViewControllerForOrientation(0),
                 "bad UIInterfaceOrientation provided");
    EXPECT_DEATH(DisplayManager::Instance().mainDisplay()->CreateView(true),
                 "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
}

// The language changes the order of the first four names. ko_KR.UTF-8 is recognized with its
// region and encoding attached, while kk, which merely shares a first letter, gets the same order
// as en.
TEST(FallbackFontNames, TheSystemLanguageOrdersTheFirstFour)
{
    struct Case
    {
        const char* language;
        const char* first[4];
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"}},
        {"zh-Hans", {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"}},
        {"en", {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}},
        {"kk", {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}},
    };
    for (const Case& c : cases)
    {
        // Sixteen names and a closing null: index 15 is the last name and index 16 the null, so
        // the array needs 17 entries.
        const char* names[17];
        BuildFallbackFontNames(c.language, names);
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(names[i], c.first[i]) << c.language << " " << i;
        EXPECT_STREQ(names[4], ".Sukhumvit Set UI");
        EXPECT_STREQ(names[15], ".LastResort");
        EXPECT_EQ(names[16], nullptr);
    }
    EXPECT_EQ(GetFallbackFontNames(), GetFallbackFontNames()) << "kept for the process";
}

TEST(SandboxPaths, AreCachedButAFailedLookUpIsTriedAgain)
{
    const char* home = std::getenv("HOME");
    // Copied at once, since changing the environment may invalidate the pointer getenv returned.
    const std::string savedHome = home != nullptr ? home : "";
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string savedData = data != nullptr ? data : "";
    // The first look-up must fail, so each source of a root is removed: both variables and the
    // override.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    SetSandboxDataRootOverride(nullptr);
    EXPECT_EQ(GetDocumentsPath(), nullptr);
    setenv("HOME", "/tmp/first-home", 1);
    ASSERT_NE(GetDocumentsPath(), nullptr) << "a failed look-up is not kept";
    EXPECT_STREQ(GetDocumentsPath(), "/tmp/first-home/.local/share/plimo3d/Documents");
    setenv("HOME", "/tmp/second-home", 1);
    // The caches path is asked for here for the first time, after HOME has moved, yet it lies
    // under first-home: the look-up that was kept serves both paths.
    EXPECT_STREQ(GetCachesPath(), "/tmp/first-home/.local/share/plimo3d/Library/Caches") << "a found one is";
    if (!savedHome.empty())
        setenv("HOME", savedHome.c_str(), 1);
    if (!savedData.empty())
        setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    SetSandboxDataRootOverride(nullptr);
}
