#pragma once

#include "Platform/UIKit/Views.h"

// The rendering view: its layer class follows the rendering API chosen at launch.
class PlimoRenderingView : public uikit::View
{
public:
    using uikit::View::View;
    // Before any view is made: OpenGL ES views get "CAEAGLLayer", Metal views "CAMetalLayer". Until
    // then the layer class is null.
    static void InitializeForAPI(int renderingAPI);
    static const char* LayerClass();
    const char* LayerClassName() const override { return LayerClass(); }
};
