/*
 * Ties a screen to a window, a view and a surface record whose real type depends on the rendering
 * API. The window and view come first, given by the application or made here; InitRendering then
 * makes the record, and RecreateSurface sizes it and rebuilds the parts that changed. Present
 * shows the frame and afterwards carries out a waiting resolution request. The record's api field,
 * 4 for Metal, decides which type it is cast to throughout.
 */
#include "Classes/Display/DisplayConnection.h"

#include "Classes/Display/PlimoRenderingView.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/LifeCycle/RenderingAPIChoice.h"
#include "Classes/Plugins/RenderPluginDelegate.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/UIKit/Exception.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <cmath>

float GetScreenScale(const uikit::Screen& screen)
{
    const double native = screen.nativeScale();
    // NaN is unequal to everything, itself included, so the comparison with zero would let it
    // through.
    if (std::isnan(native) || native == 0.0)
        return 1.0f;
    return static_cast<float>(native);
}

DisplayConnection::DisplayConnection(uikit::Screen* screen) : m_Screen(screen)
{
    // Selected before the size is read, so that m_ScreenSize belongs to the chosen mode.
    screen->SelectPreferredMode();
    screen->overscanCompensation = 2;
    m_ScreenSize = screen->currentModeSize();
}

DisplayConnection::~DisplayConnection()
{
    if (m_Surface != nullptr)
    {
        // The record is deleted through its real type, which the api field tells.
        if (m_Surface->api != 4)
        {
            PlimoDisplaySurfaceGLES* gles = static_cast<PlimoDisplaySurfaceGLES*>(m_Surface);
            ReleaseDisplaySurfaceGLES(*gles);
            PLIMO_DELETE(gles, kMemGfxDevice);
        }
        else
        {
            PlimoDisplaySurfaceMTL* metal = static_cast<PlimoDisplaySurfaceMTL*>(m_Surface);
            ReleaseDisplaySurfaceMTL(*metal);
            // The queue and layer were made by InitRendering, so the connection gives them up. The
            // device was borrowed from the engine's graphics device and is not released here.
            mtl::Clear(metal->commandQueue);
            mtl::Clear(metal->layer);
            PLIMO_DELETE(metal, kMemGfxDevice);
        }
        m_Surface = nullptr;
    }
    // Set only by CreateView; a window and view handed to CreateWithWindow directly stay with the
    // application.
    if (m_OwnsWindowAndView)
    {
        PLIMO_DELETE(m_View, kMemDefault);
        PLIMO_DELETE(m_Window, kMemDefault);
    }
}

void DisplayConnection::CreateWithWindow(uikit::Window* window, uikit::View* view)
{
    m_Window = window;
    m_View = view;
    const uikit::Rect bounds = view->layer().bounds;
    // Rounded before scaling, so the size is a whole number of points: a width of 375.4 at scale 2
    // gives 750, not 751.
    m_ScreenSize = {view->contentScaleFactor * std::round(bounds.width),
                    view->contentScaleFactor * std::round(bounds.height)};
}

void DisplayConnection::CreateView(bool useForRendering, bool showRightAway)
{
    // The main screen's window belongs to the application, so making a second one here is refused.
    PlatformAssert(m_Screen != &uikit::Screen::Main(),
                   "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    // A connection that has a view keeps it, and both arguments are then ignored.
    if (m_View != nullptr)
        return;
    const uikit::Rect bounds = m_Screen->bounds();
    uikit::Window* window = PLIMO_NEW(uikit::Window, kMemDefault)(bounds);
    window->screen = m_Screen;
    uikit::View* view = useForRendering ? PLIMO_NEW(PlimoRenderingView, kMemDefault)(bounds)
                                        : PLIMO_NEW(uikit::View, kMemDefault)(bounds);
    // The layer must exist before CreateWithWindow reads its bounds, and the scale must be set
    // before it multiplies by it.
    view->InitLayer();
    view->contentScaleFactor = GetScreenScale(*m_Screen);
    m_OwnsWindowAndView = true;
    CreateWithWindow(window, view);
    if (showRightAway)
    {
        window->AddSubview(view);
        window->MakeKeyAndVisible();
    }
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    // Hiding also takes the window off its screen; showing puts it back on the connection's own.
    m_Window->hidden = !show;
    m_Window->screen = show ? m_Screen : nullptr;
}

void DisplayConnection::InitRendering()
{
    if (m_Surface != nullptr)
        return;
    const int api = PlimoSelectedRenderingAPI();
    if (api == 4)
    {
        PrepareRenderingMTL();
        PlimoDisplaySurfaceMTL* metal = PLIMO_NEW(PlimoDisplaySurfaceMTL, kMemGfxDevice)();
        // Without a running Metal device the record still gets its layer, but no device or command
        // queue is assigned.
        GfxDevice* device = GetUncheckedRealGfxDevice();
        if (device != nullptr && device->GetRenderer() == kGfxRendererMetal)
        {
            metal->device = static_cast<GfxDeviceMetal*>(device)->GetMetalDevice();
            metal->commandQueue = metal->device->newCommandQueue();
        }
        metal->layer = new mtl::MetalLayer();
        m_Surface = metal;
    }
    else
    {
        // No API is chosen only where nothing renders (the controller's own cases).
        if (api != 0)
            InitRenderingGLES(api, &DeviceHasGLExtension);
        PlimoDisplaySurfaceGLES* gles = PLIMO_NEW(PlimoDisplaySurfaceGLES, kMemGfxDevice)();
        gles->context = MainEAGLContext();
        m_Surface = gles;
    }
    // Set for both branches before anyone can use the record: the destructor, surfaceMTL and
    // surfaceGLES all choose their casts by it.
    m_Surface->api = api;
}

// The answer is false for a Metal surface whatever it holds; only OpenGL ES is judged by its
// framebuffer.
bool DisplayConnection::HasSystemSurface() const
{
    if (m_Surface == nullptr || m_Surface->api == 4)
        return false;
    return static_cast<const PlimoDisplaySurfaceGLES*>(m_Surface)->drawableFramebuffer != 0;
}

PlimoDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    return m_Surface != nullptr && m_Surface->api == 4 ? static_cast<PlimoDisplaySurfaceMTL*>(m_Surface) : nullptr;
}

PlimoDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    // A Metal record is an assertion failure here, whereas surfaceMTL answers null for the wrong
    // API. A connection without a surface gives null in both.
    if (m_Surface != nullptr && m_Surface->api == 4)
        uikit::AssertionFailure("_surface->api != apiMetal");
    return static_cast<PlimoDisplaySurfaceGLES*>(m_Surface);
}

void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& params)
{
    // Makes the record on the first call and does nothing later, so callers need not call it
    // themselves.
    InitRendering();
    const float scale = GetScreenScale(*m_Screen);
    const uikit::Rect bounds = m_View != nullptr ? m_View->layer().bounds : m_Screen->bounds();
    // Worked out afresh each time so that a resized view is followed: bounds of 1024 x 768 at
    // scale 2 give 2048 x 1536.
    m_ScreenSize = {bounds.width * scale, bounds.height * scale};
    // The record and the size it should have go in, and the parts to rebuild come out; the steps
    // below act on that answer alone, except for Metal's system surface.
    m_LastRebuild = ApplyRenderingSurfaceParams(*m_Surface, HasSystemSurface(), m_ScreenSize.width,
                                                m_ScreenSize.height, params);
    // On OpenGL ES the engine renders straight into the drawable: every part goes with the drawable's
    // buffers, so any rebuild redoes them all.
    if (m_LastRebuild.Any() && m_Surface->api != 4)
        RebuildDisplaySurfaceGLES(*static_cast<PlimoDisplaySurfaceGLES*>(m_Surface));
    else if (PlimoDisplaySurfaceMTL* metal = surfaceMTL())
    {
        // Outside a frame the system texture is gone, so the system surface is rebuilt every time.
        if (m_LastRebuild.systemSurface || metal->drawableColorTexture == nullptr)
            BuildSystemSurfaceMTL(*metal);
        if (m_LastRebuild.renderingSurface)
            CreateRenderingSurfaceMTL(*metal);
        if (m_LastRebuild.depthBuffer)
            CreateSharedDepthbufferMTL(*metal);
        if (m_LastRebuild.engineSurfaces)
            CreateRenderBuffersMTL(*metal);
    }
}

void DisplayConnection::Present()
{
    // A resolution request made before there is a surface stays waiting.
    if (m_Surface == nullptr)
        return;
    if (m_Surface->api != 4)
    {
        PreparePresentGLES(*static_cast<PlimoDisplaySurfaceGLES*>(m_Surface));
        // Sent after the frame is prepared and before it is presented; the Metal branch sends
        // nothing here.
        SendFrameResolved();
        PresentGLES(*static_cast<PlimoDisplaySurfaceGLES*>(m_Surface));
    }
    else
    {
        PreparePresentMTL(*surfaceMTL());
        PresentMTL(*surfaceMTL());
    }
    // The rebuild waits until the frame has been presented, so its surfaces are not replaced while
    // in use.
    if (m_NeedRecreateSurface)
    {
        RenderingSurfaceParams params;
        // Sample count and depth choice are carried over from the current surface; the size comes
        // from the request.
        params.wantedSampleCount = m_Surface->sampleCount;
        params.wantedWidth = static_cast<int32_t>(m_RequestedRenderingSize.width);
        params.wantedHeight = static_cast<int32_t>(m_RequestedRenderingSize.height);
        params.srgb = false;
        params.disableDepthAndStencil = m_Surface->disableDepthAndStencil != 0;
        // No texture cache on this platform.
        params.targetInPixelBuffer = false;
        RecreateSurface(params);
        m_NeedRecreateSurface = false;
        // Replaces the request with the size the surface really got, which is what
        // requestedRenderingSize then reports.
        m_RequestedRenderingSize = {static_cast<double>(m_Surface->renderWidth),
                                    static_cast<double>(m_Surface->renderHeight)};
    }
}

void DisplayConnection::RequestRenderingResolution(uikit::Size size)
{
    // Only noted here; the next Present acts on it. Of several requests between two frames, the
    // last one counts.
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}
