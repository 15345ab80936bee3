/*
 * Keeps the rendering view's size, content orientation and display surface in step with the
 * engine. Layout compares the bounds with the last reported size, marks the surface for rebuilding
 * when they differ and passes the pixel size to the engine. DidRotate and
 * RecreateGLESSurfaceIfNeeded act on that mark later, and RecreateGLESSurface does the work and
 * clears it. Orientations are turned by counting quarter turns, so content that is not in the
 * interface's orientation keeps its relative angle through a rotation.
 */
#include "Classes/UI/PlimoView.h"

#include "Classes/Display/DisplayConnection.h"
#include "Classes/LifeCycle/AppControllerAccess.h"
#include "Classes/LifeCycle/AppControllerEngine.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/Plugins/RenderPluginDelegate.h"
#include "Classes/UI/TouchInput.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cmath>

namespace
{
// Quarter turns of each interface orientation: portrait, upside down, landscape right, landscape left.
int Turns(int32_t orientation)
{
    // Entry 0 is never read, because values outside 1 to 4 are looked up as 1.
    static const int kTurns[] = {0, 0, 2, 1, 3};
    return kTurns[orientation >= 1 && orientation <= 4 ? orientation : 1];
}

int32_t OrientationOfTurns(int turns)
{
    static const int32_t kOrientations[] = {1, 3, 2, 4};
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // modulo: -1 becomes 3, which is orientation 4.
    return kOrientations[((turns % 4) + 4) % 4];
}

int32_t ClampViewOrientation(int32_t orientation)
{
    // Leaves 0 alone, which WillRotateToOrientation needs to recognise an unknown starting
    // orientation.
    return orientation > 4 ? 1 : orientation;
}
} // namespace

int32_t OrientationAfterRotation(int32_t current, int32_t from, int32_t to)
{
    // Adds the turns between the two interface orientations to those of the content. With current
    // 3, from 1 and to 4 the sum is 1 + 3 - 0 = 4 turns, a full circle less than nothing to turn,
    // so the content ends in 1.
    return OrientationOfTurns(Turns(ClampViewOrientation(current)) + Turns(ClampViewOrientation(to)) -
                              Turns(ClampViewOrientation(from)));
}

int32_t AppContentOrientation()
{
    PlimoView* view = AppMainView();
    return view != nullptr ? view->contentOrientation() : 0;
}

PlimoView* PlimoView::CreateFromMainScreen()
{
    uikit::Screen& main = uikit::Screen::Main();
    return PLIMO_NEW(PlimoView, kMemDefault)(main.bounds(), GetScreenScale(main));
}

PlimoView::PlimoView(const uikit::Rect& frame, double scale) : PlimoRenderingView(frame)
{
    InitLayer();
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    contentScaleFactor = scale;
    isAccessibilityElement = true;
    // Needs contentScaleFactor, set above, because the pixel size is computed from it.
    OnUpdateSurfaceSize(frame.size());
    if (AppControllerAccess* controller = CurrentAppController();
        controller != nullptr && controller->renderingAPIChosen() == 4)
        layer().framebufferOnly = false;
}

void PlimoView::OnUpdateSurfaceSize(uikit::Size size)
{
    // Stored before the controller check, so the comparison in LayoutSubviews has the right size
    // even while there is no controller.
    m_SurfaceSize = size;
    AppControllerAccess* controller = CurrentAppController();
    if (controller == nullptr)
        return;
    // Points times scale, with the fraction cut off: 100.5 points at scale 3 give 301 pixels.
    const uint32_t width = static_cast<uint32_t>(size.width * contentScaleFactor);
    const uint32_t height = static_cast<uint32_t>(size.height * contentScaleFactor);
    // The engine is given the present orientation and its answer replaces it, so this call can
    // change what contentOrientation returns.
    m_CurOrientation = controller->engine().ViewSizeChanged(width, height, m_CurOrientation);
    if (controller->renderingAPIChosen() == 4)
        layer().drawableSize = {size.width * contentScaleFactor, size.height * contentScaleFactor};
}

void PlimoView::LayoutSubviews()
{
    const uikit::Size size = bounds().size();
    // Has to run before OnUpdateSurfaceSize below, which overwrites the size compared here.
    if (size.width != m_SurfaceSize.width || size.height != m_SurfaceSize.height)
    {
        m_RecreateView = true;
        // A window turned to the other shape (a desktop's resize) turns the content: portrait when taller
        // than wide, else landscape.
        const bool portrait = size.height > size.width;
        const bool wasPortrait = m_CurOrientation == 1 || m_CurOrientation == 2;
        // If WillRotateToOrientation has already stored the new orientation, the shapes agree and
        // it is left alone. An orientation of 0 is not touched either. Only a change of shape
        // counts, so upside down stays 2 in a window that is still tall.
        if (m_CurOrientation != 0 && portrait != wasPortrait)
            m_CurOrientation = portrait ? 1 : 3;
    }
    // Called on every layout, also with an unchanged size, so the engine hears of a new scale or
    // orientation too.
    OnUpdateSurfaceSize(size);
    for (uikit::View* subview : subviews())
        if (PlimoViewLayoutFollower* follower = dynamic_cast<PlimoViewLayoutFollower*>(subview))
            follower->OnPlimoUpdateViewLayout();
}

void PlimoView::WillRotateToOrientation(int32_t to, int32_t from)
{
    to = ClampViewOrientation(to);
    from = ClampViewOrientation(from);
    // With no known starting orientation there is no rotation to apply, so the target is taken as
    // it is. Otherwise the content turns by the difference, and a content orientation still at 0
    // counts as portrait.
    m_CurOrientation = from != 0 ? OrientationAfterRotation(m_CurOrientation, from, to) : to;
}

void PlimoView::DidRotate()
{
    // The mark is set by a layout with a new size, so a rotation that kept the size, such as a
    // half turn, needs no rebuild.
    if (!m_RecreateView)
        return;
    RecreateGLESSurface();
    AppControllerAccess* controller = CurrentAppController();
    // RecreateGLESSurface has already run a frame with frameWithoutPresent set; this one runs
    // after the flag is cleared again.
    if (engineStarted && controller != nullptr && !controller->engine().IsPaused())
        controller->RunFrame();
}

void PlimoView::RecreateGLESSurfaceIfNeeded()
{
    AppControllerAccess* controller = CurrentAppController();
    if (controller == nullptr || controller->mainDisplay() == nullptr)
        return;
    const PlimoDisplaySurfaceBase* surface = controller->mainDisplay()->surface();
    // A pending mark or a missing surface leads straight to the rebuild. Otherwise the surface's
    // properties are compared with what the engine wants now, which catches changes that involve
    // no layout.
    if (!m_RecreateView && surface != nullptr)
    {
        AppControllerEngine& engine = controller->engine();
        int32_t width = 0;
        int32_t height = 0;
        engine.RenderingResolution(&width, &height);
        // A size of 0 follows the drawable.
        const uint32_t wantedWidth = width > 0 ? static_cast<uint32_t>(width) : surface->drawableWidth;
        const uint32_t wantedHeight = height > 0 ? static_cast<uint32_t>(height) : surface->drawableHeight;
        const bool same = surface->renderWidth == wantedWidth && surface->renderHeight == wantedHeight &&
                          (surface->disableDepthAndStencil != 0) == engine.DepthStencilDisabled() &&
                          (!multisampleSupported || surface->sampleCount == engine.AntiAliasingSamples()) &&
                          (surface->srgb != 0) == engine.LinearColorSpace();
        if (same)
            return;
    }
    RecreateGLESSurface();
}

void PlimoView::RecreateGLESSurface()
{
    AppControllerAccess* controller = CurrentAppController();
    // Without initialised graphics or a main display the rebuild is skipped, but the mark is still
    // cleared at the end.
    if (graphicsInitialized && controller != nullptr && controller->mainDisplay() != nullptr)
    {
        AppControllerEngine& engine = controller->engine();
        RenderingSurfaceParams params;
        // The surface takes at most 4 samples.
        const int samples = engine.AntiAliasingSamples();
        params.wantedSampleCount = samples < 0 ? 0 : samples > 4 ? 4 : samples;
        engine.RenderingResolution(&params.wantedWidth, &params.wantedHeight);
        params.srgb = engine.LinearColorSpace();
        params.disableDepthAndStencil = engine.DepthStencilDisabled();
        params.targetInPixelBuffer = false;
        RenderPluginDelegateProtocol* delegate = controller->renderDelegate;
        // The delegate gets the filled parameters by pointer and may change them, so this call
        // belongs after the last assignment and before RecreateSurface. The bit mask says which
        // callbacks it implements.
        if (delegate != nullptr && (delegate->RespondsToRendering() &
                                    RenderPluginDelegateProtocol::kOnBeforeMainDisplaySurfaceRecreate))
            delegate->OnBeforeMainDisplaySurfaceRecreate(&params);
        DisplayConnection* main = controller->mainDisplay();
        main->RecreateSurface(params);
        // The engine must get the new surfaces before the delegate's second callback and before
        // the next frame, both of which may use them.
        engine.SetMainSurfaces(main->surface()->engineColorSurface, main->surface()->engineDepthSurface);
        if (delegate != nullptr && (delegate->RespondsToRendering() &
                                    RenderPluginDelegateProtocol::kOnAfterMainDisplaySurfaceRecreate))
            delegate->OnAfterMainDisplaySurfaceRecreate();
        if (engineStarted)
        {
            // The flag covers just this one frame, which gives the new surface content, and is
            // reset even when the paused engine renders nothing.
            frameWithoutPresent = true;
            if (!engine.IsPaused())
                controller->RunFrame();
            frameWithoutPresent = false;
        }
    }
    m_RecreateView = false;
}

bool PlimoView::HandleTouches(const uikit::TouchSet& touches, const uikit::Event& event)
{
    // Stands in when the event carries no set of all touches, since UpdateTouches is handed a
    // reference. It is built once and stays empty.
    static const uikit::TouchSet s_None(kMemDefault);
    UpdateTouches(touches, event.allTouches != nullptr ? *event.allTouches : s_None);
    return true;
}
