/*
 * Keeps one connection per screen and drives them all through the frame. The single manager
 * registers the screens present at its creation, then follows the platform's connect and
 * disconnect notifications and tells the engine the new display count. Start, end and present
 * calls are passed on to every connection. The free functions below are the engine's way in, and
 * most of them create the manager if it does not exist yet.
 */
#include "Classes/Display/DisplayManager.h"

#include "Classes/LifeCycle/AppControllerEngine.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/LifeCycle/RenderingAPIChoice.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"

namespace
{
DisplayManager* s_Instance = nullptr;
} // namespace

void DisplayManager::Initialize()
{
    // Must come before the first Instance call, which would create the manager itself and make
    // this assertion fail.
    PlatformAssert(s_Instance == nullptr, "[DisplayManager Initialize] called after creating handler");
    s_Instance = PLIMO_NEW(DisplayManager, kMemDefault)();
}

DisplayManager& DisplayManager::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = PLIMO_NEW(DisplayManager, kMemDefault)();
    return *s_Instance;
}

bool DisplayManager::Exists()
{
    return s_Instance != nullptr;
}

void DisplayManager::DestroyForTests()
{
    // The destructor also takes the manager out of the notification centre, so a later Initialize
    // starts afresh.
    if (s_Instance != nullptr)
        PLIMO_DELETE(s_Instance, kMemDefault);
    s_Instance = nullptr;
}

DisplayManager::DisplayManager()
{
    uikit::NotificationCenter& center = uikit::NotificationCenter::Default();
    center.AddObserver(this, uikit::kUIScreenDidConnectNotification, &ScreenDidConnect);
    center.AddObserver(this, uikit::kUIScreenDidDisconnectNotification, &ScreenDidDisconnect);
    for (uikit::Screen* screen : uikit::Screen::All())
        RegisterScreen(screen);
    // Found by lookup, so it must follow the registration loop; it is null if the platform does
    // not list the main screen.
    m_MainDisplay = display(&uikit::Screen::Main());
}

DisplayManager::~DisplayManager()
{
    // The centre holds a plain pointer to this object, so it has to be removed before the object
    // goes.
    uikit::NotificationCenter::Default().RemoveObserver(this);
    for (Entry& entry : m_Displays)
        PLIMO_DELETE(entry.connection, kMemDefault);
}

void DisplayManager::RegisterScreen(uikit::Screen* screen)
{
    // A screen that is already known keeps its connection, so a repeated notification adds no
    // second one.
    if (display(screen) != nullptr)
        return;
    m_Displays.push_back({screen, PLIMO_NEW(DisplayConnection, kMemDefault)(screen)});
}

DisplayConnection* DisplayManager::display(const uikit::Screen* screen) const
{
    for (const Entry& entry : m_Displays)
    {
        if (entry.screen == screen)
            return entry.connection;
    }
    return nullptr;
}

void DisplayManager::UpdateDisplayListInPlimo()
{
    // The screens with a connection, in the platform's screen order.
    int count = 0;
    for (const uikit::Screen* screen : uikit::Screen::All())
        count += displayAvailable(screen) ? 1 : 0;
    // Before an engine is attached the count goes nowhere.
    if (m_Engine != nullptr)
        m_Engine->UpdateDisplays(count);
}

void DisplayManager::StartFrameRendering()
{
    // OpenGL ES displays start nothing per frame.
    EnumerateDisplays(
        [](DisplayConnection& connection)
        {
            // surfaceMTL is null for OpenGL ES and for a connection without a surface, so this one
            // test skips both.
            if (PlimoDisplaySurfaceMTL* metal = connection.surfaceMTL())
                StartFrameRenderingMTL(*metal);
        });
}

void DisplayManager::EndFrameRendering()
{
    EnumerateDisplays(
        [](DisplayConnection& connection)
        {
            if (PlimoDisplaySurfaceMTL* metal = connection.surfaceMTL())
                EndFrameRenderingMTL(*metal);
        });
}

void DisplayManager::Present()
{
    // A connection without a surface returns at once, so displays that were never activated cost
    // nothing.
    EnumerateDisplays([](DisplayConnection& connection) { connection.Present(); });
}

void DisplayManager::ScreenDidConnect(void* self, const uikit::Notification& notification)
{
    DisplayManager* manager = static_cast<DisplayManager*>(self);
    // The notification carries a const pointer, but a new connection changes the screen's mode and
    // overscan setting.
    manager->RegisterScreen(static_cast<uikit::Screen*>(const_cast<void*>(notification.object)));
    manager->UpdateDisplayListInPlimo();
}

// The order matters: cameras let go of the surfaces, the entry leaves the list, the main display
// pointer is cleared, and only then is the connection deleted. No pointer held by the manager is
// left to a deleted connection.
void DisplayManager::ScreenDidDisconnect(void* self, const uikit::Notification& notification)
{
    DisplayManager* manager = static_cast<DisplayManager*>(self);
    const uikit::Screen* screen = static_cast<const uikit::Screen*>(notification.object);
    for (size_t i = 0; i < manager->m_Displays.size(); ++i)
    {
        DisplayConnection* connection = manager->m_Displays[i].connection;
        if (manager->m_Displays[i].screen != screen)
            continue;
        // No camera may keep a surface that is about to go.
        if (PlimoDisplaySurfaceBase* surface = connection->surface())
            UnbindRenderSurfaceFromCameras(surface->engineColorSurface, surface->engineDepthSurface);
        manager->m_Displays.erase(manager->m_Displays.begin() + i);
        // Clearing it makes MainDisplayGLESContext answer null from now on.
        if (connection == manager->m_MainDisplay)
            manager->m_MainDisplay = nullptr;
        PLIMO_DELETE(connection, kMemDefault);
        // Screens are unique in the list, and the erase has moved the later entries down, so the
        // loop ends here.
        break;
    }
    // Sent even when the screen had no connection, so the engine gets a current count either way.
    manager->UpdateDisplayListInPlimo();
}

int DisplayCount()
{
    return DisplayManager::Instance().displayCount();
}

bool IsDisplayAvailable(const uikit::Screen* screen)
{
    return DisplayManager::Instance().displayAvailable(screen);
}

void ActivateDisplay(DisplayConnection* connection)
{
    if (connection == nullptr)
        return;
    // An external screen gets a rendering view, shown at once.
    if (connection->view() == nullptr)
        connection->CreateView(true);
    // On OpenGL ES a display that has its framebuffer is left alone. HasSystemSurface is false on
    // Metal, so there the surface parameters are applied on each call.
    if (connection->surface() == nullptr || !connection->HasSystemSurface())
    {
        RenderingSurfaceParams params;
        params.wantedSampleCount = 0;
        params.wantedWidth = -1;
        params.wantedHeight = -1;
        params.srgb = false;
        params.disableDepthAndStencil = EngineDepthStencilDisabled();
        params.targetInPixelBuffer = false;
        connection->RecreateSurface(params);
        // The rebuild works on this display, so the main display's context is made current again
        // for the GL calls that follow.
        if (PlimoSelectedRenderingAPI() != 4)
            EAGLSetCurrentContext(MainDisplayGLESContext());
        // Starts the frame on every Metal display, not just the new one.
        DisplayManager::Instance().StartFrameRendering();
    }
}

void DisplayRenderingSize(const uikit::Screen* screen, int* width, int* height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    // Asking for the size has a side effect: the display is activated, with window and surface,
    // because the size is known only then. An unknown screen passes null, which is accepted, and
    // reports 0 x 0.
    ActivateDisplay(connection);
    const PlimoDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    *width = surface != nullptr ? static_cast<int>(surface->renderWidth) : 0;
    *height = surface != nullptr ? static_cast<int>(surface->renderHeight) : 0;
}

void* MainDisplayGLESContext()
{
    // Instance would create a manager, so its existence is checked first.
    if (!DisplayManager::Exists())
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main == nullptr || main->surface() == nullptr)
        return nullptr;
    // surfaceGLES asserts on a Metal surface, so callers must ask only when OpenGL ES is selected,
    // as ActivateDisplay and CreateCVTextureCache do.
    return main->surfaceGLES()->context;
}

void DisplaysStartFrame()
{
    DisplayManager::Instance().StartFrameRendering();
}

void DisplaysEndFrame()
{
    DisplayManager::Instance().EndFrameRendering();
}

void DestroyDisplayEngineSurfaces()
{
    // With no manager there is nothing to destroy, and creating one just for this is avoided.
    if (!DisplayManager::Exists())
        return;
    // OpenGL ES surfaces go through the same release call as in the connection's destructor. On
    // Metal only the render buffers are destroyed; the layer, the queue and the record itself stay
    // for later use.
    DisplayManager::Instance().EnumerateDisplays(
        [](DisplayConnection& connection)
        {
            if (connection.surface()->api != 4)
                ReleaseDisplaySurfaceGLES(*connection.surfaceGLES());
            else
                DestroyRenderBuffersMTL(*connection.surfaceMTL());
        });
}
