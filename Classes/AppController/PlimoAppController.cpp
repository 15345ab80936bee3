/*
 * Turns the application's life-cycle callbacks into engine calls and owns the window, the views
 * and the display link. Launch installs the hooks, starts the engine without graphics, picks a
 * rendering API and builds the interface; the first activation queues StartPlimo, which starts
 * graphics, loads the first scene and begins the ticks. Resigning and becoming active pause and
 * resume the engine, with a snapshot view laid over the root view in between. Work that has to
 * wait for the current callback to finish goes through the run loop's next turn. The flags
 * engineStarted, startScheduled, appInactive and pausedWhenResigned are shared by these steps, so
 * their order matters.
 */
#include "Classes/AppController/PlimoAppController.h"
#include "Classes/UI/SplashScreen.h"

#include "Classes/AppController/PlayerEngine.h"
#include "Classes/AppController/RenderingContextHooks.h"
#include "Classes/Display/DisplayManager.h"
#include "Classes/LifeCycle/AppControllerEngine.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/PlimoView.h"
#include "Classes/UI/Sensors.h"
#include "Classes/UI/TouchInput.h"
#include "Platform/Notifications/LocalNotificationHolder.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/PropertyList.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include <cstdio>
#include <cstdlib>

const char* const kPlimoOnOpenURL = "kPlimoOnOpenURL";

namespace
{
// Life-cycle lines go to standard output, each at once so that they keep their place among the
// engine's lines.
void PrintLifeCycleLine(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

// The hooks are plain function pointers without a context, so the controller is looked up at each
// call; once it is gone the call does nothing.
void GfxInited()
{
    if (PlimoAppController* controller = GetAppController())
        controller->CallbackGfxInited();
}

void Present(const PlimoFrameStats& stats)
{
    if (PlimoAppController* controller = GetAppController())
        controller->CallbackPresent(stats);
}

uikit::ApplicationDelegate* MakePlimoAppController()
{
    return PLIMO_NEW(PlimoAppController, kMemDefault)(PlayerEngine());
}
} // namespace

PlimoAppController* GetAppController()
{
    // The controller is the only one to record itself as current.
    return static_cast<PlimoAppController*>(CurrentAppController());
}

void RegisterPlimoAppController()
{
    uikit::RegisterApplicationDelegateClass("PlimoAppController", &MakePlimoAppController);
}

void AppQuit()
{
    // Without a controller there is no quit handler to ask, so the process ends here with the same
    // status 0 that Quit uses by default.
    if (PlimoAppController* controller = GetAppController())
        controller->Quit();
    else
        std::exit(0);
}

void AppDestroyDisplayLink()
{
    if (PlimoAppController* controller = GetAppController())
        controller->DestroyDisplayLink();
}

PlimoAppController::PlimoAppController(AppControllerEngine& engine) : m_Engine(engine)
{
    SetCurrentAppController(this);
}

PlimoAppController::~PlimoAppController()
{
    // Cleared first, so that hooks called during the teardown find no controller. The comparison
    // keeps a controller that was recorded later in place.
    if (CurrentAppController() == this)
        SetCurrentAppController(nullptr);
    // The link's ticks use the views and the main display, so it goes before they are deleted.
    DestroyDisplayLink();
    // The keyboard's delegate lives as long as the controller that made it.
    KeyboardDelegate::Destroy();
    // A launch that never reached the game view still holds the launch screen.
    HideActivityIndicator();
    DestroySplashScreen();
    for (uikit::ViewController*& controller : m_ViewControllerForOrientation)
    {
        PLIMO_DELETE(controller, kMemDefault);
        controller = nullptr;
    }
    PLIMO_DELETE(m_SnapshotView, kMemDefault);
    PLIMO_DELETE(m_PlimoView, kMemDefault);
    PLIMO_DELETE(m_Window, kMemDefault);
}

bool PlimoAppController::DidFinishLaunching(uikit::Application&, const uikit::PropertyList*)
{
    PrintLifeCycleLine("-> applicationDidFinishLaunching()");
    // Local notifications in the launch options come with the notification records' platform side.
    uikit::Device& device = uikit::Device::Current();
    if (!device.generatesDeviceOrientationNotifications)
        device.BeginGeneratingDeviceOrientationNotifications();

    // The hooks must be in place before the engine starts, because starting graphics and
    // presenting frames reach the controller through them.
    AppControllerGraphicsHooks hooks;
    hooks.callbackGfxInited = &GfxInited;
    hooks.callbackPresent = &Present;
    SetAppControllerGraphicsHooks(hooks);
    InstallRenderingContextHooks();
    EngineSetQuitHandlers(&AppQuit, &AppDestroyDisplayLink);
    PlatformEntryHooks& entryHooks = GetPlatformEntryHooks();
    entryHooks.destroyDisplayEngineSurfaces = &DestroyDisplayEngineSurfaces;
    entryHooks.startMotionSensors = &StartMotionSensors;
    entryHooks.stopMotionSensors = &StopMotionSensors;
    entryHooks.initTouches = &InitTouches;
    entryHooks.sampleDeviceMotion = &SampleDeviceMotion;
    entryHooks.processTouchesForFrame = &ProcessTouchesForFrame;
    entryHooks.shutdownTouches = &ShutdownTouches;
    InstallTouchReferences();

    m_Engine.StartWithoutGraphics(uikit::GetMainBundlePath());
    // A headless run stays on the null device: no API is chosen.
    if (!m_Engine.IsBatchMode())
    {
        // renderingAPI asserts when nothing has been chosen, so the selection comes first. The
        // view class is set up for the API before CreatePlimoView makes a view.
        SelectRenderingAPI();
        PlimoRenderingView::InitializeForAPI(renderingAPI());
    }

    m_Window = PLIMO_NEW(uikit::Window, kMemDefault)(uikit::Screen::Main().bounds());
    m_PlimoView = CreatePlimoView();

    DisplayManager::Initialize();
    DisplayManager::Instance().SetEngine(&m_Engine);
    m_MainDisplay = DisplayManager::Instance().mainDisplay();
    // The main display is given the window and view made above, so both must exist by now, and the
    // display manager must be initialized before it is asked for the display.
    m_MainDisplay->CreateWithWindow(m_Window, m_PlimoView);

    CreateUI();
    PreStartPlimo();
    KeyboardDelegate::Initialize();
    return true;
}

void PlimoAppController::DidBecomeActive(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationDidBecomeActive()");
    RemoveSnapshotView();
    if (engineStarted)
    {
        // Resumes only a pause that WillResignActive made. If the game was already paused when it
        // resigned, pausedWhenResigned is true and it stays paused on return.
        if (m_Engine.IsPaused() && !pausedWhenResigned)
        {
            m_Engine.WillResume();
            m_Engine.Pause(0);
        }
        m_Engine.SetFocus(true);
    }
    else if (!startScheduled)
    {
        // Set at once, so a second activation before the queued turn runs does not queue a second
        // start.
        startScheduled = true;
        uikit::RunLoop::Main().PerformNextTurn(&StartPlimoBlock, this);
    }
    appInactive = false;
}

void PlimoAppController::StartPlimoBlock(void* self)
{
    static_cast<PlimoAppController*>(self)->StartPlimo();
}

void PlimoAppController::StartPlimo()
{
    PlatformAssert(!engineStarted,
                   "[PlimoAppController startPlimo:] called after Plimo has been initialized");
    // Graphics must be up before the display list is updated and the scene loaded. The display
    // link comes after both, so no tick draws a frame before the first scene is in. Focus is set
    // here because DidBecomeActive skips it while the engine has not started.
    m_Engine.StartGraphics(0);
    DisplayManager::Instance().UpdateDisplayListInPlimo();
    m_Engine.LoadFirstScene();
    ShowGameUI();
    CreateDisplayLink();
    m_Engine.SetFocus(true);
}

void PlimoAppController::WillResignActive(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationWillResignActive()");
    if (engineStarted)
    {
        m_Engine.SetFocus(false);
        // Read before the pause below; afterwards it would be true in every case and the engine
        // would not be resumed.
        pausedWhenResigned = m_Engine.IsPaused();
        const int32_t behavior = m_Engine.BackgroundBehavior();
        if (!m_Engine.IsPaused() && (behavior == 0 || behavior == 1))
        {
            // One last frame is drawn between the announcement and the pause. It has to come
            // before Pause, since Repaint runs no frame on a paused engine, and before appInactive
            // is set, since CallbackPresent shows nothing once that flag is true.
            m_Engine.WillPause();
            Repaint();
            m_Engine.Pause(1);
            // By the time the queued block runs, appInactive has been set below, which is what the
            // block tests for.
            uikit::RunLoop::Main().PerformNextTurn(&SnapshotBlock, this);
        }
    }
    appInactive = true;
}

void PlimoAppController::SnapshotBlock(void* self)
{
    PlimoAppController* controller = static_cast<PlimoAppController*>(self);
    // Active again before this turn: no snapshot.
    if (!appInactive || controller->m_SnapshotView != nullptr)
        return;
    controller->m_SnapshotView = controller->CreateSnapshotView();
    // Without a root view the snapshot is kept but not shown; RemoveSnapshotBlock deletes it
    // either way.
    if (controller->m_SnapshotView != nullptr && controller->m_RootView != nullptr)
        controller->m_RootView->AddSubview(controller->m_SnapshotView);
}

void PlimoAppController::RemoveSnapshotView()
{
    // Queued rather than done at once, so it runs behind a snapshot block still waiting from the
    // last resignation. That block sees the application active and makes nothing, and this one
    // then finds nothing to remove.
    uikit::RunLoop::Main().PerformNextTurn(&RemoveSnapshotBlock, this);
}

void PlimoAppController::RemoveSnapshotBlock(void* self)
{
    PlimoAppController* controller = static_cast<PlimoAppController*>(self);
    if (controller->m_SnapshotView == nullptr)
        return;
    // Taken out of the view tree before it is deleted, so the root view keeps no pointer to it.
    controller->m_SnapshotView->RemoveFromSuperview();
    PLIMO_DELETE(controller->m_SnapshotView, kMemDefault);
    controller->m_SnapshotView = nullptr;
}

void PlimoAppController::DidEnterBackground(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationDidEnterBackground()");
}

void PlimoAppController::WillEnterForeground(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationWillEnterForeground()");
    if (engineStarted && m_PlimoView != nullptr)
        m_PlimoView->RecreateGLESSurfaceIfNeeded();
}

void PlimoAppController::DidReceiveMemoryWarning(uikit::Application&)
{
    PrintLifeCycleLine("WARNING -> applicationDidReceiveMemoryWarning()");
    m_Engine.OnLowMemory();
}

void PlimoAppController::DidReceiveLocalNotification(uikit::Application&,
                                                     const LocalNotificationHolder* notification)
{
    AppendReceivedLocalNotification(notification);
}

void PlimoAppController::WillTerminate(uikit::Application&)
{
    PrintLifeCycleLine("-> applicationWillTerminate()");
    m_Engine.Shutdown();
    StopMotionSensors();
}

bool PlimoAppController::OpenURL(uikit::Application&, const char* url, const char* sourceApplication,
                                 const char* annotation)
{
    // A null argument leaves its key out, so observers must expect missing entries. The list lives
    // on this stack frame and must not be kept after the notification.
    uikit::PropertyList info;
    if (url != nullptr)
        info.AddString(uikit::PropertyList::kRoot, "url", url);
    if (sourceApplication != nullptr)
        info.AddString(uikit::PropertyList::kRoot, "sourceApplication", sourceApplication);
    if (annotation != nullptr)
        info.AddString(uikit::PropertyList::kRoot, "annotation", annotation);
    uikit::NotificationCenter::Default().Post(kPlimoOnOpenURL, this, &info);
    return true;
}

void PlimoAppController::Quit()
{
    // Set before the handler runs: if the handler returns, later ticks neither repaint nor
    // present.
    appInactive = true;
    if (quitHandler != nullptr)
        quitHandler(quitHandlerContext);
    else
        std::exit(0);
}

bool PlimoAppController::paused()
{
    return m_Engine.IsPaused();
}

void PlimoAppController::setPaused(bool paused)
{
    // Goes straight to the engine, without the WillPause and WillResume announcements the
    // life-cycle callbacks make.
    m_Engine.Pause(paused ? 1 : 0);
}
