#pragma once

#include "Classes/Display/PlimoRenderingView.h"

// The game's view: reports its size to the engine, follows the content orientation and rebuilds the
// main display surface when the size or the engine's wanted options change.
// A subview that follows the rendering view's layout: told each time the rendering view lays out.
class PlimoViewLayoutFollower
{
public:
    virtual ~PlimoViewLayoutFollower() = default;
    virtual void OnPlimoUpdateViewLayout() = 0;
};

class PlimoView : public PlimoRenderingView
{
public:
    // The main screen's bounds at its scale.
    static PlimoView* CreateFromMainScreen();
    PlimoView(const uikit::Rect& frame, double scale);

    int32_t contentOrientation() const { return m_CurOrientation; }
    uikit::Size surfaceSize() const { return m_SurfaceSize; }
    bool recreateView() const { return m_RecreateView; }

    void OnUpdateSurfaceSize(uikit::Size size);
    void LayoutSubviews() override;
    // Every phase of the touches goes to the engine's touch tables.
    bool HandleTouches(const uikit::TouchSet& touches, const uikit::Event& event) override;
    void WillRotateToOrientation(int32_t to, int32_t from);
    void DidRotate();
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();

private:
    uikit::Size m_SurfaceSize = {0, 0};
    int32_t m_CurOrientation = 0;
    bool m_RecreateView = false;
};

// Interface orientations after turning the content by the rotation that takes from to to (quarter turns;
// values above 4 count as 1).
int32_t OrientationAfterRotation(int32_t current, int32_t from, int32_t to);
// The main view's content orientation; 0 without a main view.
int32_t AppContentOrientation();
