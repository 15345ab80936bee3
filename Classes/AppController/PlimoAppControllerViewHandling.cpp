// The view half of the application controller: the view hierarchy, showing the game, and the root
// controller that follows the engine's orientation requests.

#include "Classes/AppController/PlimoAppController.h"
#include "Classes/Display/DisplayConnection.h"
#include "Classes/LifeCycle/AppControllerEngine.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/UI/PlimoView.h"
#include "Classes/UI/PlimoViewControllers.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Exception.h"
#include "Platform/UIKit/PropertyList.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
int32_t ClampInterfaceOrientation(int64_t orientation)
{
    return orientation > 4 ? 1 : static_cast<int32_t>(orientation);
}
} // namespace

PlimoView* PlimoAppController::CreatePlimoView()
{
    return PlimoView::CreateFromMainScreen();
}

uikit::ViewController* PlimoAppController::CreateAutorotatingPlimoViewController()
{
    return PLIMO_NEW(PlimoDefaultViewController, kMemDefault)();
}

uikit::ViewController* PlimoAppController::CreatePlimoViewControllerForOrientation(int32_t orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        uikit::AssertionFailure("bad UIInterfaceOrientation provided");
        return nullptr;
    }
    return PLIMO_NEW(PlimoLockedViewController, kMemDefault)(orientation);
}

uikit::ViewController* PlimoAppController::CreateRootViewControllerForOrientation(int32_t orientation)
{
    // The cache holds index 0 (autorotating) and 1-4: anything else would index past it.
    if (orientation < 1 || orientation > 4)
    {
        uikit::AssertionFailure("Bad UIInterfaceOrientation provided");
        return nullptr;
    }
    if (m_ViewControllerForOrientation[orientation] == nullptr)
        m_ViewControllerForOrientation[orientation] = CreatePlimoViewControllerForOrientation(orientation);
    return m_ViewControllerForOrientation[orientation];
}

uikit::ViewController* PlimoAppController::CreateRootViewController()
{
    uikit::ViewController* controller = nullptr;
    if (m_Engine.AutorotationEnabled())
    {
        if (m_ViewControllerForOrientation[0] == nullptr)
            m_ViewControllerForOrientation[0] = CreateAutorotatingPlimoViewController();
        controller = m_ViewControllerForOrientation[0];
    }
    else
    {
        controller = CreateRootViewControllerForOrientation(
            ClampInterfaceOrientation(m_Engine.RequestedOrientation()));
    }
    if (m_CurOrientation == 0)
    {
        const int32_t orientation = controller->InterfaceOrientation();
        UpdateAppOrientation(orientation >= 5 ? 1 : orientation);
    }
    return controller;
}

uikit::ViewController* PlimoAppController::TopMostController()
{
    uikit::ViewController* top = m_Window != nullptr ? m_Window->rootViewController() : nullptr;
    while (top != nullptr && top->presentedViewController != nullptr)
        top = top->presentedViewController;
    return top;
}

void PlimoAppController::WillStartWithViewController(uikit::ViewController* controller)
{
    m_PlimoView->contentScaleFactor = GetScreenScale(uikit::Screen::Main());
    m_PlimoView->autoresizingMask = uikit::kAutoresizingFlexibleWidth | uikit::kAutoresizingFlexibleHeight;
    m_RootView = m_PlimoView;
    controller->view = m_RootView;
}

void PlimoAppController::InterfaceWillChangeOrientationTo(int32_t orientation)
{
    const int32_t previous = static_cast<int32_t>(m_CurOrientation);
    m_CurOrientation = orientation;
    if (m_PlimoView != nullptr)
        m_PlimoView->WillRotateToOrientation(orientation, previous);
}

void PlimoAppController::InterfaceDidChangeOrientationFrom(int32_t)
{
    if (m_PlimoView != nullptr)
        m_PlimoView->DidRotate();
}

void PlimoAppController::UpdateAppOrientation(int32_t orientation)
{
    m_CurOrientation = orientation;
    if (m_PlimoView != nullptr)
    {
        m_PlimoView->WillRotateToOrientation(orientation, 0);
        m_PlimoView->DidRotate();
    }
}

uikit::View* PlimoAppController::CreateSnapshotView()
{
    if (!iosAtLeast80 || m_RootView == nullptr)
        return nullptr;
    uikit::View* snapshot = PLIMO_NEW(uikit::View, kMemDefault)(m_RootView->bounds());
    snapshot->InitLayer();
    return snapshot;
}

void PlimoAppController::CreateUI()
{
    PlatformAssert(m_PlimoView != nullptr, "_plimoView should be inited at this point");
    PlatformAssert(m_Window != nullptr, "_window should be inited at this point");
    m_RootController = CreateRootViewController();
    WillStartWithViewController(m_RootController);
    PlatformAssert(m_RootView != nullptr, "_rootView  should be inited at this point");
    PlatformAssert(m_RootController != nullptr, "_rootController should be inited at this point");
    m_Window->MakeKeyAndVisible();
    uikit::SetAnimationsEnabled(false);
    CreateSplashScreen(*m_Window);
    const int64_t style = uikit::GetMainBundleInfo().GetInteger("Plimo_LoadingActivityIndicatorStyle", -1);
    ShowActivityIndicator(*SplashScreen::Instance(),
                          style < INT32_MIN || style > INT32_MAX ? -1 : static_cast<int32_t>(style));
}

void PlimoAppController::ShowGameUI()
{
    HideActivityIndicator();
    DestroySplashScreen();
    CheckOrientationRequest();
    m_PlimoView->RecreateGLESSurface();
    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    m_Window->BringSubviewToFront(m_RootView);

    engineStarted = true;
    frameWithoutPresent = true;
    if (!m_Engine.IsPaused())
        RunFrame();
    frameWithoutPresent = false;
    Repaint();
    uikit::SetAnimationsEnabled(true);
}

void PlimoAppController::TransitionToViewController(uikit::ViewController* controller)
{
    WillTransitionToViewController(controller, m_RootController);
    m_Window->hidden = true;
    if (m_RootController != nullptr)
        m_RootController->view = nullptr;
    m_Window->SetRootViewController(nullptr);
    m_RootController = controller;
    controller->view = m_RootView;
    m_Window->SetRootViewController(controller);
    m_Window->hidden = false;
    m_Window->LayoutIfNeeded();
}

void PlimoAppController::OrientInterface(int32_t orientation)
{
    if (orientation == m_CurOrientation && m_RootController != m_ViewControllerForOrientation[0])
        return;
    if (engineStarted)
        m_Engine.OrientationChanged();
    // The keyboard's reorientation and the animation transaction come with their platform sides.
    const int32_t previous = static_cast<int32_t>(m_CurOrientation);
    InterfaceWillChangeOrientationTo(orientation);
    TransitionToViewController(CreateRootViewControllerForOrientation(orientation));
    InterfaceDidChangeOrientationFrom(previous);
    uikit::Application::Shared().statusBarOrientation = orientation;
}

void PlimoAppController::CheckOrientationRequest()
{
    if (!m_Engine.OrientationChangePending())
        return;
    if (m_Engine.AutorotationEnabled())
    {
        if (m_RootController != m_ViewControllerForOrientation[0])
        {
            TransitionToViewController(CreateRootViewController());
            uikit::AttemptRotationToDeviceOrientation();
        }
    }
    else
    {
        OrientPlimo(ClampInterfaceOrientation(m_Engine.RequestedOrientation()));
    }
    m_Engine.OrientationRequestApplied();
}
