#pragma once

#include "Classes/LifeCycle/AppControllerAccess.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UIKit/Views.h"

#include <cstdint>

class AppControllerEngine;
class DisplayConnection;
class PlimoView;
class RenderPluginDelegateProtocol;
struct PlimoFrameStats;

// The application delegate: launches the engine, builds window, view, main display and root controller,
// starts the engine on the first activation, drives a frame per display-link tick and turns the
// application's life cycle into engine calls. Its rendering half is in PlimoAppControllerRendering.cpp,
// its view half in PlimoAppControllerViewHandling.cpp.
class PlimoAppController : public uikit::ApplicationDelegate, public AppControllerAccess
{
public:
    explicit PlimoAppController(AppControllerEngine& engine);
    ~PlimoAppController() override;

    bool WillFinishLaunching(uikit::Application&, const uikit::PropertyList*) override { return true; }
    bool DidFinishLaunching(uikit::Application& application, const uikit::PropertyList* options) override;
    void DidBecomeActive(uikit::Application& application) override;
    void WillResignActive(uikit::Application& application) override;
    void DidEnterBackground(uikit::Application& application) override;
    void WillEnterForeground(uikit::Application& application) override;
    void DidReceiveMemoryWarning(uikit::Application& application) override;
    void DidReceiveLocalNotification(uikit::Application& application,
                                     const LocalNotificationHolder* notification) override;
    void WillTerminate(uikit::Application& application) override;
    bool OpenURL(uikit::Application& application, const char* url, const char* sourceApplication,
                 const char* annotation) override;
    uint32_t SupportedInterfaceOrientations(uikit::Application&, uikit::Window*) override { return 30; }

    void StartPlimo();
    // Hooks for subclasses: at the end of the launch, and when graphics start (set renderDelegate).
    virtual void PreStartPlimo() {}
    virtual void ShouldAttachRenderDelegate() {}
    void RemoveSnapshotView();
    // The engine quit: the quit handler, or the end of the process with status 0.
    void Quit();

    bool paused();
    void setPaused(bool paused);

    // Rendering half.
    void SelectRenderingAPI();
    // Contract: an API has been chosen.
    int renderingAPI();
    // The chosen API without the contract check: 0 before the choice.
    int renderingAPIChosen() const override;
    void CreateDisplayLink();
    void DestroyDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    void ProcessTouchEvents();
    void CallbackGfxInited();
    void CallbackPresent(const PlimoFrameStats& stats);
    void CallbackFramerateChange(int32_t framesPerSecond);
    void RunFrame() override;
    void MixWhilePaused();

    // View half.
    virtual PlimoView* CreatePlimoView();
    virtual uikit::ViewController* CreateAutorotatingPlimoViewController();
    uikit::ViewController* CreatePlimoViewControllerForOrientation(int32_t orientation);
    uikit::ViewController* CreateRootViewControllerForOrientation(int32_t orientation);
    uikit::ViewController* CreateRootViewController();
    uikit::ViewController* TopMostController();
    virtual void WillStartWithViewController(uikit::ViewController* controller);
    virtual void WillTransitionToViewController(uikit::ViewController* /*to*/,
                                                uikit::ViewController* /*from*/)
    {
    }
    void InterfaceWillChangeOrientationTo(int32_t orientation) override;
    void InterfaceDidChangeOrientationFrom(int32_t orientation) override;
    void UpdateAppOrientation(int32_t orientation) override;
    uikit::View* CreateSnapshotView();
    void CreateUI();
    void ShowGameUI();
    void TransitionToViewController(uikit::ViewController* controller);
    void OrientInterface(int32_t orientation);
    void OrientPlimo(int32_t orientation) { OrientInterface(orientation); }
    void CheckOrientationRequest();

    AppControllerEngine& engine() const override { return m_Engine; }
    PlimoView* plimoView() const override { return m_PlimoView; }
    uikit::DisplayLink* displayLink() const { return m_DisplayLink; }
    uikit::Window* window() const { return m_Window; }
    uikit::View* rootView() const { return m_RootView; }
    uikit::ViewController* rootViewController() const override { return m_RootController; }
    uikit::View* snapshotView() const { return m_SnapshotView; }
    DisplayConnection* mainDisplay() const override { return m_MainDisplay; }
    int64_t interfaceOrientation() const { return m_CurOrientation; }
    uikit::ViewController* cachedViewController(int index) const
    {
        return m_ViewControllerForOrientation[index];
    }

    // Called instead of ending the process when the engine quits; none by default.
    void (*quitHandler)(void* context) = nullptr;
    void* quitHandlerContext = nullptr;

private:
    static void StartPlimoBlock(void* self);
    static void SnapshotBlock(void* self);
    static void RemoveSnapshotBlock(void* self);
    static void DisplayLinkTick(void* self);

    AppControllerEngine& m_Engine;
    PlimoView* m_PlimoView = nullptr;
    uikit::DisplayLink* m_DisplayLink = nullptr;
    uikit::Window* m_Window = nullptr;
    uikit::View* m_RootView = nullptr;
    uikit::ViewController* m_RootController = nullptr;
    uikit::View* m_SnapshotView = nullptr;
    DisplayConnection* m_MainDisplay = nullptr;
    uikit::ViewController* m_ViewControllerForOrientation[5] = {};
    int64_t m_CurOrientation = 0;
};

// The application's controller (the application delegate); null before it is made.
PlimoAppController* GetAppController();
// The notifications this controller posts; nothing in the engine observes them.
extern const char* const kPlimoOnOpenURL;
// Registers "PlimoAppController" with the application kit, on the player's engine.
void RegisterPlimoAppController();
// The application's quit and the player's unload, as the engine's frame step calls them.
void AppQuit();
void AppDestroyDisplayLink();
