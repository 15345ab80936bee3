/*
 * Implements the screen list, the view tree, windows with their root controllers, and a few
 * process-wide settings. Views link to each other by plain pointers and do not own their subviews,
 * so the tree code keeps both directions of each link in step. Giving a window a root controller
 * ties the parts together: the controller's view is sized, put into the tree and laid out between
 * the controller's appearance calls. Screen changes are announced through the default
 * NotificationCenter.
 */
#include "Platform/UIKit/Views.h"

#include "Platform/Display/PlatformDisplay.h"
#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdio>

namespace uikit
{
namespace
{
bool s_AnimationsEnabled = true;
int s_RotationAttempts = 0;

dynamic_array<Screen*>& Screens()
{
    // Never destroyed: the screens outlive the engine's memory, which ends before the process does.
    static dynamic_array<Screen*>* s_Screens = PLIMO_NEW(dynamic_array<Screen*>, kMemDefault)(kMemDefault);
    return *s_Screens;
}
} // namespace

Screen& Screen::Main()
{
    static Screen* s_Main = nullptr;
    if (s_Main == nullptr)
    {
        int32_t width = 0;
        int32_t height = 0;
        // Without a reported display size the main screen falls back to 1136 by 640.
        if (!GetPlatformScreenSize(0, &width, &height))
        {
            width = 1136;
            height = 640;
        }
        s_Main = PLIMO_NEW(Screen, kMemDefault)(width, height);
        // Goes to the front, so index 0 of the list is the main screen.
        Screens().insert(Screens().begin(), s_Main);
    }
    return *s_Main;
}

const dynamic_array<Screen*>& Screen::All()
{
    // Creates the main screen on first use, so the returned list is not empty.
    Main();
    return Screens();
}

Screen* Screen::Connect(int32_t width, int32_t height)
{
    Main();
    Screen* screen = PLIMO_NEW(Screen, kMemDefault)(width, height);
    Screens().push_back(screen);
    // Posted after the screen is in the list, so an observer that calls All finds it there.
    NotificationCenter::Default().Post(kUIScreenDidConnectNotification, screen);
    return screen;
}

void Screen::Disconnect(Screen* screen)
{
    // The main screen cannot be disconnected. A pointer that is not in the list falls through the
    // loop below without effect.
    if (screen == nullptr || screen == &Main())
        return;
    dynamic_array<Screen*>& screens = Screens();
    for (size_t i = 0; i < screens.size(); ++i)
    {
        if (screens[i] != screen)
            continue;
        // Observers are told while the screen still exists and is still listed; after the delete
        // below, pointers to it are invalid.
        NotificationCenter::Default().Post(kUIScreenDidDisconnectNotification, screen);
        screens.erase(screens.begin() + i);
        PLIMO_DELETE(screen, kMemDefault);
        return;
    }
}

void Screen::ResetForTests()
{
    Screen& main = Main();
    dynamic_array<Screen*>& screens = Screens();
    // Deletes the connected screens without posting, then puts back the main screen, which keeps
    // its identity and size and gets scales of 1.
    for (Screen* screen : screens)
    {
        if (screen != &main)
            PLIMO_DELETE(screen, kMemDefault);
    }
    screens.clear();
    screens.push_back(&main);
    main.SetScales(1.0, 1.0);
}

void Screen::SetScales(double scale, double nativeScale)
{
    m_Scale = scale;
    m_NativeScale = nativeScale;
}

View::View(const Rect& frame) : m_Frame(frame)
{
    m_Layer.bounds = bounds();
}

View::~View()
{
    RemoveFromSuperview();
    // Each call erases the child from m_Subviews, which is what ends the loop. The children are
    // detached, not deleted, and no longer point to this view.
    while (!m_Subviews.empty())
        m_Subviews.back()->RemoveFromSuperview();
}

void View::SetFrame(const Rect& frame)
{
    // Moving a view without resizing it asks for no new layout.
    if (frame.width != m_Frame.width || frame.height != m_Frame.height)
        m_NeedsLayout = true;
    m_Frame = frame;
    m_Layer.bounds = bounds();
}

void View::AddSubview(View* view)
{
    if (view == nullptr || view == this)
        return;
    // Detaching first keeps a view in one parent's list at a time. It also means that adding a
    // view again to the same parent moves it to the end.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void View::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    dynamic_array<View*>& siblings = m_Superview->m_Subviews;
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i] == this)
        {
            siblings.erase(siblings.begin() + i);
            break;
        }
    }
    m_Superview = nullptr;
}

void View::BringSubviewToFront(View* view)
{
    // Relies on AddSubview moving an existing child to the end of the list, which is the front.
    // Views with another parent are ignored, or this would steal them.
    if (view != nullptr && view->m_Superview == this)
        AddSubview(view);
}

void View::LayoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Cleared before the call, so that a size change made during LayoutSubviews sets it again
        // and is not lost.
        m_NeedsLayout = false;
        LayoutSubviews();
    }
    // Subviews are visited even when this view needed no layout, as each keeps its own flag. The
    // size is read anew on each pass, so subviews added during layout are reached too.
    for (size_t i = 0; i < m_Subviews.size(); ++i)
        m_Subviews[i]->LayoutIfNeeded();
}

void Window::SetRootViewController(ViewController* controller)
{
    if (controller == m_Root)
        return;
    ViewController* old = m_Root;
    if (old != nullptr)
    {
        old->ViewWillDisappear(false);
        // The old view may have been moved elsewhere in the meantime; it is then left where it is.
        if (old->view != nullptr && old->view->superview() == this)
            old->view->RemoveFromSuperview();
        // The window has no root while the old controller is told that it has gone.
        m_Root = nullptr;
        old->ViewDidDisappear(false);
    }
    m_Root = controller;
    if (controller == nullptr)
        return;
    controller->ViewWillAppear(false);
    if (controller->view != nullptr)
    {
        // The kit shows the interface in an orientation the controller supports: one that supports only
        // orientations of the other shape than the window gets the window's bounds turned a quarter.
        const uint32_t mask = controller->SupportedInterfaceOrientations();
        // On a 1136 by 640 window a mask of 1 << 1 supports portrait only, so turn is true and the
        // view becomes 640 by 1136. A mask with none of the four bits leaves the view alone, and a
        // square window counts as portrait.
        const Rect window = bounds();
        const bool portraitWindow = window.height >= window.width;
        const bool supportsPortrait = (mask & ((1u << 1) | (1u << 2))) != 0;
        const bool supportsLandscape = (mask & ((1u << 3) | (1u << 4))) != 0;
        const bool turn = (supportsPortrait || supportsLandscape) &&
                          (portraitWindow ? !supportsPortrait : !supportsLandscape);
        // Must come before the layout below: the size change marks the view, so LayoutIfNeeded
        // lays it out at its turned size.
        if (turn)
            controller->view->SetFrame({0, 0, window.height, window.width});
        AddSubview(controller->view);
        controller->ViewWillLayoutSubviews();
        controller->view->LayoutIfNeeded();
        controller->ViewDidLayoutSubviews();
    }
    controller->ViewDidAppear(false);
}

Window::~Window()
{
    // The application must not keep pointing to a destroyed window; another key window stays as it
    // is.
    if (Application::Shared().keyWindow() == this)
        Application::Shared().SetKeyWindow(nullptr);
}

void Window::MakeKeyAndVisible()
{
    m_Key = true;
    hidden = false;
    Application::Shared().SetKeyWindow(this);
}

int32_t ViewController::InterfaceOrientation() const
{
    // Comes from the application's status bar, so all controllers report the same orientation,
    // whatever their own masks say.
    return Application::Shared().statusBarOrientation;
}

Device& Device::Current()
{
    static Device s_Device;
    return s_Device;
}

const char* Device::systemVersion() const
{
    return GetOSSystemVersion();
}

void Device::SetSystemVersion(const char* version)
{
    SetOSSystemVersion(version);
}

void SetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool AreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}

void AttemptRotationToDeviceOrientation()
{
    // Nothing is turned here; the request is only counted, for GetRotationAttemptCount to report.
    ++s_RotationAttempts;
}

int GetRotationAttemptCount()
{
    return s_RotationAttempts;
}
} // namespace uikit
