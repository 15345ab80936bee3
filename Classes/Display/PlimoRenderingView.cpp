/*
 * Holds one layer class name for all rendering views, chosen by API number: 4 gives Metal, any
 * other value OpenGL ES.
 */
#include "Classes/Display/PlimoRenderingView.h"

namespace
{
const char* s_LayerClass = nullptr;
} // namespace

void PlimoRenderingView::InitializeForAPI(int renderingAPI)
{
    s_LayerClass = renderingAPI == 4 ? "CAMetalLayer" : "CAEAGLLayer";
}

const char* PlimoRenderingView::LayerClass()
{
    return s_LayerClass;
}
