#pragma once

#include "Classes/Display/MetalHelper.h"
#include "Classes/Display/SurfaceRebuild.h"
#include "Platform/UIKit/Views.h"

// One screen tied to its window, view and display surface, with the rules for rebuilding the surface.
class DisplayConnection
{
public:
    explicit DisplayConnection(uikit::Screen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main screen's: the application's window and rendering view, which the connection does not own.
    void CreateWithWindow(uikit::Window* window, uikit::View* view);
    // An external screen's own window and view (a rendering view or a plain one), shown at once or not.
    void CreateView(bool useForRendering, bool showRightAway = true);
    void ShouldShowWindow(bool show);

    // The surface record, once.
    void InitRendering();
    void RecreateSurface(const RenderingSurfaceParams& params);
    void Present();
    void RequestRenderingResolution(uikit::Size size);

    uikit::Screen* screen() const { return m_Screen; }
    uikit::Window* window() const { return m_Window; }
    uikit::View* view() const { return m_View; }
    uikit::Size screenSize() const { return m_ScreenSize; }
    uikit::Size requestedRenderingSize() const { return m_RequestedRenderingSize; }
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    PlimoDisplaySurfaceBase* surface() const { return m_Surface; }
    PlimoDisplaySurfaceGLES* surfaceGLES() const;
    // Null unless the surface is Metal's.
    PlimoDisplaySurfaceMTL* surfaceMTL() const;
    // The surface has the drawable's buffers.
    bool HasSystemSurface() const;

    // What the last RecreateSurface rebuilt.
    const SurfaceRebuild& lastRebuild() const { return m_LastRebuild; }

private:
    bool m_NeedRecreateSurface = false;
    uikit::Size m_RequestedRenderingSize = {-1, -1};
    uikit::Screen* m_Screen;
    uikit::Window* m_Window = nullptr;
    uikit::View* m_View = nullptr;
    uikit::Size m_ScreenSize = {0, 0};
    PlimoDisplaySurfaceBase* m_Surface = nullptr;
    bool m_OwnsWindowAndView = false;
    SurfaceRebuild m_LastRebuild;
};

// The screen's scale: its native scale when that is a usable number, else its scale.
float GetScreenScale(const uikit::Screen& screen);
