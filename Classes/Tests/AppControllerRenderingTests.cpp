/*
 * Checks the controller's rendering side: the display link's rate, the choice of rendering API,
 * which surfaces are rebuilt when size or settings change, external screens, view orientation and
 * render plug-in delegates. Calculations are tested with tables of cases; the controller cases run
 * on the recording engine and often read its call list. A setting consulted at launch or when an
 * object is made has to be in place before Launch or Start. multisampleSupported is a global, so
 * each test that switches it on switches it off again.
 */
#include "Classes/Display/SurfaceRebuild.h"
#include "Classes/Plugins/RenderPluginDelegate.h"
#include "Classes/Tests/AppController/AppControllerFixture.h"
#include "Classes/UI/PlimoView.h"
#include "Classes/UI/PlimoViewControllers.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"

#include <string>
#include <vector>

// The target passes through two steps: first a rate, then the number of refreshes at 60 per second
// that one frame takes. 25 gives 60 / 25 = 2.4, which becomes 2, and 45 gives 1.33, which becomes
// 1, so the link runs faster than asked here, not slower. 120 is held to 60 and gives 1.
TEST(DisplayLinkFrameInterval, FollowsTheTargetFrameRate)
{
    struct Case
    {
        int32_t target;
        int32_t interval;
        bool pumpsOnTwoProcessors;
    };
    // The target as the engine sets it: -1 (not set) runs at 30, above 60 at 60.
    const Case cases[] = {{-1, 2, false}, {60, 1, true},  {45, 1, true}, {25, 2, false},
                          {20, 3, false}, {120, 1, true}, {0, 2, false}, {59, 1, true}};
    for (const Case& c : cases)
    {
        const int32_t interval = FrameIntervalForRate(DisplayLinkFrameRateFor(c.target));
        EXPECT_EQ(interval, c.interval) << c.target;
        // Pumping input between frames needs both interval 1 and a second processor: the table's
        // third column is true exactly where the interval is 1.
        EXPECT_EQ(AcceptsInputBetweenFrames(interval, 2), c.pumpsOnTwoProcessors) << c.target;
        EXPECT_FALSE(AcceptsInputBetweenFrames(interval, 1)) << "one processor never pumps, " << c.target;
    }
    // A rate of 0 passed directly yields 1 instead of a division by zero; a target of 0 goes
    // through the rate step first and yields 2.
    EXPECT_EQ(FrameIntervalForRate(0), 1);
}

TEST_F(AppControllerTest, TheDisplayLinkIsConfiguredOnceWhenMade)
{
    // Set before Start, because the link takes its interval when it is made: 60 / 20 = 3.
    engine.targetFrameRate = 20;
    Start();
    EXPECT_EQ(controller->displayLink()->GetFrameInterval(), 3);
    EXPECT_FALSE(IsAcceptingInputBetweenFrames());
    const uint64_t pumps = uikit::RunLoop::Main().GetInputPumpCount();
    Tick();
    EXPECT_EQ(uikit::RunLoop::Main().GetInputPumpCount(), pumps) << "no pumping at interval 3";
    controller->DestroyDisplayLink();
    EXPECT_EQ(controller->displayLink(), nullptr);
}

TEST_F(AppControllerTest, TheRenderingAPIIsTheFirstListedThatCanBeMade)
{
    engine.batchMode = false;
    // Metal before 8.0 is not tried; an unknown entry is skipped.
    engine.apiList = {4, 9, 2};
    controller->SelectRenderingAPI();
    // With the version flags cleared by the fixture, 4 is passed over, 9 is skipped and 2 is
    // taken. Selecting a second time is then a contract failure.
    EXPECT_EQ(controller->renderingAPI(), 2);
    EXPECT_DEATH(controller->SelectRenderingAPI(),
                 "\\[PlimoAppController selectRenderingApi\\] called twice");
}

TEST_F(AppControllerTest, NoUsableAPIFailsTheRenderingAPIContract)
{
    engine.batchMode = false;
    // OpenGL ES 3 before 7.0 is not tried, and only the first three entries are read.
    engine.apiList = {3, 3, 3, 2};
    controller->SelectRenderingAPI();
    // The 2 stands fourth and is never seen, so the choice stays 0. renderingAPIChosen returns
    // that plainly, whereas renderingAPI treats 0 as not selected yet and fails, even though a
    // selection was attempted.
    EXPECT_EQ(controller->renderingAPIChosen(), 0);
    EXPECT_DEATH(
        controller->renderingAPI(),
        "\\[PlimoAppController renderingAPI\\] called before \\[PlimoAppController selectRenderingApi\\]");
}

// Each case starts from the same surface, so the four flags show what depends on what. A new
// drawable size renews everything; a wanted size or sample count leaves the system surface alone;
// switching depth off touches just the depth buffer; a texture cache renews the rendering surface
// but not the depth buffer.
TEST(SurfaceRebuild, RebuildsOnlyWhatChanged)
{
    struct Case
    {
        const char* name;
        double width, height;
        RenderingSurfaceParams params;
        bool hasSystem, multisample;
        // What must be rebuilt. In each row engine is true exactly when system or rendering is; a
        // change to the depth buffer alone does not count.
        bool system, rendering, depth, engine;
        uint32_t renderWidth;
        int32_t sampleCount;
    };
    // The surface before each case: drawable and rendering size 1136 x 640, no samples, depth on.
    const RenderingSurfaceParams same = {0, -1, -1, false, false, false};
    const Case cases[] = {
        {"unchanged", 1136, 640, same, true, false, false, false, false, false, 1136, 0},
        {"srgb alone",
         1136,
         640,
         {0, -1, -1, true, false, false},
         true,
         false,
         false,
         false,
         false,
         false,
         1136,
         0},
        {"no system surface yet", 1136, 640, same, false, false, true, false, false, true, 1136, 0},
        {"rotated drawable", 640, 1136, same, true, false, true, true, true, true, 640, 0},
        {"-1 follows the drawable", 1000, 640, same, true, false, true, true, true, true, 1000, 0},
        {"wanted rendering size",
         1136,
         640,
         {0, 800, 450, false, false, false},
         true,
         false,
         false,
         true,
         true,
         true,
         800,
         0},
        {"wanted size equal to the current",
         1136,
         640,
         {0, 1136, 640, false, false, false},
         true,
         false,
         false,
         false,
         false,
         false,
         1136,
         0},
        {"samples without multisampling",
         1136,
         640,
         {4, -1, -1, false, false, false},
         true,
         false,
         false,
         false,
         false,
         false,
         1136,
         0},
        {"samples with multisampling",
         1136,
         640,
         {4, -1, -1, false, false, false},
         true,
         true,
         false,
         true,
         true,
         true,
         1136,
         4},
        {"depth off",
         1136,
         640,
         {0, -1, -1, false, true, false},
         true,
         false,
         false,
         false,
         true,
         false,
         1136,
         0},
        {"texture cache",
         1136,
         640,
         {0, -1, -1, false, false, true},
         true,
         false,
         false,
         true,
         false,
         true,
         1136,
         0},
    };
    for (const Case& c : cases)
    {
        PlimoDisplaySurfaceBase surface;
        surface.drawableWidth = surface.renderWidth = 1136;
        surface.drawableHeight = surface.renderHeight = 640;
        // Without support a wanted count of 4 comes out as 0, which equals the old count, so
        // nothing is rebuilt.
        multisampleSupported = c.multisample;
        const SurfaceRebuild rebuild =
            ApplyRenderingSurfaceParams(surface, c.hasSystem, c.width, c.height, c.params);
        EXPECT_EQ(rebuild.systemSurface, c.system) << c.name;
        EXPECT_EQ(rebuild.renderingSurface, c.rendering) << c.name;
        EXPECT_EQ(rebuild.depthBuffer, c.depth) << c.name;
        EXPECT_EQ(rebuild.engineSurfaces, c.engine) << c.name;
        EXPECT_EQ(surface.renderWidth, c.renderWidth) << c.name;
        EXPECT_EQ(surface.sampleCount, c.sampleCount) << c.name;
        // The drawable size and srgb are taken over in each case, even where nothing is rebuilt:
        // the srgb row expects four false flags and yet a changed srgb.
        EXPECT_EQ(surface.drawableWidth, static_cast<uint32_t>(c.width)) << c.name;
        EXPECT_EQ(surface.srgb, c.params.srgb) << c.name;
    }
    multisampleSupported = false;
}

// Fractions are cut off, not rounded: 800.7 x 450.2 becomes 800 x 450, and the stored request
// reads 800.0 too. The request only marks the display; Present does the rebuild and clears the
// mark.
TEST_F(AppControllerTest, PresentWithAPendingSizeRebuildsAfterPresenting)
{
    Launch();
    DisplayConnection* main = controller->mainDisplay();
    main->RecreateSurface({});
    ASSERT_NE(main->surface(), nullptr);
    EXPECT_EQ(main->surface()->renderWidth, 1136u);
    main->RequestRenderingResolution({800.7, 450.2});
    EXPECT_TRUE(main->needRecreateSurface());
    main->Present();
    EXPECT_FALSE(main->needRecreateSurface());
    EXPECT_EQ(main->surface()->renderWidth, 800u);
    EXPECT_EQ(main->surface()->renderHeight, 450u);
    EXPECT_EQ(main->requestedRenderingSize().width, 800.0);
    EXPECT_TRUE(main->lastRebuild().renderingSurface);
}

// A newly connected screen is counted and registered at once, but its window and view are made
// only when DisplayRenderingSize asks for it. That call changes state although it looks like a
// query: afterwards the external window is the key window.
TEST_F(AppControllerTest, ExternalScreensAreRegisteredAndActivatedOnTheFirstSizeQuery)
{
    Start();
    uikit::Screen* external = uikit::Screen::Connect(1920, 1080);
    EXPECT_EQ(engine.Take(), std::vector<std::string>({"UpdateDisplays 2"}));
    DisplayManager& displays = DisplayManager::Instance();
    ASSERT_TRUE(displays.displayAvailable(external));
    EXPECT_EQ(DisplayCount(), 2);
    DisplayConnection* connection = displays.display(external);
    EXPECT_EQ(connection->view(), nullptr) << "no window or view until the engine asks";
    EXPECT_EQ(connection->surface(), nullptr);

    int width = 0;
    int height = 0;
    DisplayRenderingSize(external, &width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    ASSERT_NE(connection->view(), nullptr);
    EXPECT_STREQ(connection->view()->layer().className, PlimoRenderingView::LayerClass());
    EXPECT_TRUE(connection->window()->IsKeyWindow());
    EXPECT_EQ(connection->view()->superview(), connection->window());

    uikit::Screen::Disconnect(external);
    EXPECT_FALSE(displays.displayAvailable(external));
    EXPECT_EQ(engine.Take(), std::vector<std::string>({"UpdateDisplays 1"}));
    // A screen that never had a surface only leaves the map.
    uikit::Screen* other = uikit::Screen::Connect(800, 600);
    uikit::Screen::Disconnect(other);
    EXPECT_EQ(engine.Take(), std::vector<std::string>({"UpdateDisplays 2", "UpdateDisplays 1"}));
    EXPECT_EQ(DisplayCount(), 1);
}

TEST_F(AppControllerTest, AnOrientationRequestWhileAutorotatingLocksToThatOrientation)
{
    engine.autorotation = true;
    Start();
    // Index 0 of the controller cache holds the autorotating controller, while the orientation's
    // own number leads to the one locked to it.
    ASSERT_EQ(controller->rootViewController(), controller->cachedViewController(0));
    // The engine's 3 (landscape left) is used as the interface's 3 (landscape right) unconverted.
    uikit::Application::Shared().statusBarOrientation = 3;
    controller->UpdateAppOrientation(3);
    engine.autorotation = false;
    engine.requestedOrientation = 3;
    engine.orientationPending = true;
    engine.Take();
    Tick();
    EXPECT_EQ(Count(engine.Take(), "OrientationChanged"), 1) << "switched even though already at 3";
    uikit::ViewController* root = controller->rootViewController();
    ASSERT_EQ(root, controller->cachedViewController(3));
    EXPECT_EQ(static_cast<PlimoLockedViewController*>(root)->lockedOrientation(), 3);
    // The mask has one bit per orientation, 1 << 3 = 8, so nothing but 3 is allowed.
    EXPECT_EQ(root->SupportedInterfaceOrientations(), 8u);
    EXPECT_EQ(root->view, controller->rootView());
    EXPECT_FALSE(engine.orientationPending) << "the request is applied";
    // The same orientation again on a locked controller changes nothing.
    engine.orientationPending = true;
    Tick();
    EXPECT_EQ(Count(engine.Take(), "OrientationChanged"), 0);
}

TEST_F(AppControllerTest, ALayoutWithUnchangedBoundsRebuildsNothing)
{
    Start();
    PlimoView* view = controller->plimoView();
    view->LayoutSubviews();
    // A layout only marks the view for a rebuild. With the same bounds not even the mark is set,
    // so DidRotate has no new surfaces to hand to the engine.
    EXPECT_FALSE(view->recreateView());
    view->DidRotate();
    EXPECT_EQ(Count(engine.Take(), "SetMainSurfaces"), 0);
    view->SetFrame({0, 0, 640, 1136});
    view->LayoutIfNeeded();
    EXPECT_TRUE(view->recreateView());
}

// A view laid out at the other shape (a desktop window resized) turns its content: portrait when taller
// than wide, else landscape; a layout of the same shape keeps the orientation it had.
TEST_F(AppControllerTest, ALayoutOfTheOtherShapeTurnsTheContent)
{
    Start();
    PlimoView* view = controller->plimoView();
    const struct
    {
        int32_t before;
        double width, height;
        int32_t after;
    } cases[] = {{3, 640, 1136, 1}, {4, 640, 1136, 1}, {1, 1136, 640, 3}, {2, 1136, 640, 3},
                 {2, 640, 1136, 2}, {4, 1136, 640, 4}, {0, 640, 1136, 0}};
    for (const auto& c : cases)
    {
        // The swapped frame comes first, so that the frame under test is a change of shape, and
        // the starting orientation second, since the first layout may itself turn the content. In
        // the first row the view is laid out at 1136 x 640, set to 3, then made taller than wide,
        // and ends at 1. The last row keeps orientation 0 at 0.
        view->SetFrame({0, 0, c.height, c.width});
        view->LayoutIfNeeded();
        view->WillRotateToOrientation(c.before, 0);
        view->SetFrame({0, 0, c.width, c.height});
        view->LayoutIfNeeded();
        EXPECT_EQ(view->contentOrientation(), c.after) << c.before << " at " << c.width << " x " << c.height;
    }
}

// The turn between two orientations is applied to the content's own: 3 to 4 is a half turn, so
// content at 1 ends at 2, not at 4. 7 lies outside 1..4 and gives 3 for the turn from 1 to 3, the
// same as content at 1.
TEST(ViewOrientation, RotationsTurnTheContentOrientation)
{
    struct Case
    {
        int32_t current, from, to, expected;
    };
    const Case cases[] = {{1, 1, 3, 3}, {3, 3, 1, 1}, {1, 3, 4, 2}, {2, 1, 2, 1}, {4, 4, 4, 4}, {7, 1, 3, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(OrientationAfterRotation(c.current, c.from, c.to), c.expected)
            << c.current << " " << c.from << "->" << c.to;
}

namespace
{
// A plug-in delegate that records what reaches it; its answers say which optional methods it has.
class RecordingDelegate : public RenderPluginDelegateProtocol, public LifeCycleListener
{
public:
    // The masks decide which optional methods are called. MainDisplayInited is not one of them: it
    // arrives even with a mask of 0.
    explicit RecordingDelegate(unsigned rendering, unsigned lifeCycle = 0)
        : m_Rendering(rendering), m_LifeCycle(lifeCycle)
    {
    }
    unsigned RespondsToRendering() const override { return m_Rendering; }
    unsigned RespondsTo() const override { return m_LifeCycle; }
    void MainDisplayInited(PlimoDisplaySurfaceBase* surface) override
    {
        calls.push_back("MainDisplayInited");
        this->surface = surface;
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        // Recorded before the change, so the entry shows the count that was asked for, not the
        // delegate's own.
        calls.push_back("Before " + std::to_string(params->wantedSampleCount));
        if (changeSamplesTo >= 0)
            params->wantedSampleCount = changeSamplesTo;
    }
    void OnAfterMainDisplaySurfaceRecreate() override { calls.push_back("After"); }
    void OnFrameResolved() override { calls.push_back("Resolved"); }
    void DidBecomeActive(const uikit::Notification&) override { calls.push_back("DidBecomeActive"); }
    void WillTerminate(const uikit::Notification&) override { calls.push_back("WillTerminate"); }

    std::vector<std::string> calls;
    PlimoDisplaySurfaceBase* surface = nullptr;
    int changeSamplesTo = -1;

private:
    unsigned m_Rendering;
    unsigned m_LifeCycle;
};
} // namespace

TEST_F(AppControllerTest, ThePlugInDelegateSeesGraphicsStartEveryRebuildAndAskedSamples)
{
    RecordingDelegate delegate(RenderPluginDelegateProtocol::kOnBeforeMainDisplaySurfaceRecreate |
                               RenderPluginDelegateProtocol::kOnAfterMainDisplaySurfaceRecreate);
    controller->renderDelegate = &delegate;
    engine.antiAliasing = 8;
    Launch();
    controller->CallbackGfxInited();
    EXPECT_TRUE(graphicsInitialized);
    // 8x anti-aliasing asks for 4 samples.
    EXPECT_EQ(delegate.calls, std::vector<std::string>({"MainDisplayInited", "Before 4", "After"}));
    // The surface handed over in MainDisplayInited, before the first rebuild, is still the
    // display's surface after it.
    EXPECT_EQ(delegate.surface, controller->mainDisplay()->surface());
    EXPECT_TRUE(controller->mainDisplay()->surface()->allowFrameCapture);

    // A delegate's sample count is the one the surface is built with.
    multisampleSupported = true;
    delegate.changeSamplesTo = 2;
    controller->plimoView()->RecreateGLESSurface();
    // The engine still asks for 8x, hence 4 samples, but the delegate's 2 wins. Support has to be
    // on, or the count would come out as 0.
    EXPECT_EQ(controller->mainDisplay()->surface()->sampleCount, 2);
    multisampleSupported = false;
}

TEST_F(AppControllerTest, TheArrayDelegateFansOutOnlyWhatEachImplements)
{
    // With both masks at 0 it hears of the main display and nothing else, neither rebuilds and
    // frames nor life-cycle events.
    RecordingDelegate onlyInited(0);
    RecordingDelegate everything(RenderPluginDelegateProtocol::kOnBeforeMainDisplaySurfaceRecreate |
                                     RenderPluginDelegateProtocol::kOnAfterMainDisplaySurfaceRecreate |
                                     RenderPluginDelegateProtocol::kOnFrameResolved,
                                 LifeCycleListener::kDidBecomeActive | LifeCycleListener::kWillTerminate);
    RenderPluginArrayDelegate array;
    array.SetDelegateArray(
        dynamic_array<RenderPluginDelegateProtocol*>({&onlyInited, &everything}, kMemDefault));
    PlimoDisplaySurfaceBase surface;
    array.MainDisplayInited(&surface);
    RenderingSurfaceParams params;
    array.OnBeforeMainDisplaySurfaceRecreate(&params);
    array.OnAfterMainDisplaySurfaceRecreate();
    array.OnFrameResolved();
    // Life-cycle events reach the array by notification and are passed on according to the second
    // mask. The first one arises from the application, the other is posted directly.
    uikit::Application::Shared().BecomeActive();
    uikit::NotificationCenter::Default().Post(uikit::kUIApplicationWillTerminateNotification, nullptr);
    EXPECT_EQ(onlyInited.calls, std::vector<std::string>({"MainDisplayInited"}));
    EXPECT_EQ(everything.calls, std::vector<std::string>({"MainDisplayInited", "Before 0", "After",
                                                          "Resolved", "DidBecomeActive", "WillTerminate"}));
    EXPECT_EQ(array.mainDisplaySurface, &surface);
}

TEST(RenderPluginArrayDelegate, AnEmptyArrayIsStillRegisteredForTheLifeCycle)
{
    uikit::NotificationCenter::Default().Reset();
    RenderPluginArrayDelegate array;
    array.MainDisplayInited(nullptr);
    array.OnFrameResolved();
    uikit::NotificationCenter& center = uikit::NotificationCenter::Default();
    // The observer is looked up by the address of its LifeCycleListener part, which need not equal
    // the address of the whole object.
    const LifeCycleListener* listener = &array;
    for (const char* name :
         {uikit::kUIApplicationDidBecomeActiveNotification, uikit::kUIApplicationWillResignActiveNotification,
          uikit::kUIApplicationDidEnterBackgroundNotification,
          uikit::kUIApplicationWillEnterForegroundNotification,
          uikit::kUIApplicationWillTerminateNotification})
        EXPECT_TRUE(center.IsObserving(listener, name)) << name;
    EXPECT_FALSE(center.IsObserving(listener, uikit::kUIApplicationDidFinishLaunchingNotification));
    uikit::NotificationCenter::Default().Post(uikit::kUIApplicationWillTerminateNotification, nullptr);
    // The centre still holds the address of the local array, so it is emptied before the array
    // goes out of scope.
    uikit::NotificationCenter::Default().Reset();
}
