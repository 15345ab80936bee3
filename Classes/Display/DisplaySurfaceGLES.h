#pragma once

#include "Platform/EAGL/EAGLDrawable.h"

#include <cstdint>

struct RenderSurfaceBase;

// What every rebuild of a display surface asks for. A wanted size of 0 or less follows the drawable.
struct RenderingSurfaceParams
{
    int32_t wantedSampleCount = 0;
    int32_t wantedWidth = -1;
    int32_t wantedHeight = -1;
    bool srgb = false;
    bool disableDepthAndStencil = false;
    bool targetInPixelBuffer = false;
};

// One screen's surface record, whatever the API; also what native rendering plug-ins are handed.
struct PlimoDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorSurface = nullptr;
    RenderSurfaceBase* engineDepthSurface = nullptr;
    uint32_t renderWidth = 0;
    uint32_t renderHeight = 0;
    uint32_t drawableWidth = 0;
    uint32_t drawableHeight = 0;
    int32_t disableDepthAndStencil = 0;
    // The rendering API of the surface: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
    int32_t api = 0;
    int32_t sampleCount = 0;
    bool multisampleSupported = false;
    bool srgb = false;
    bool targetInPixelBuffer = false;
    bool allowFrameCapture = false;
};

// One screen the game draws to, on OpenGL ES: the drawable's renderbuffer in a framebuffer of its own,
// a depth buffer beside it, and the engine's surfaces wrapping both. The engine renders straight into the
// drawable (the rendering size is the drawable's, without multisampling).
struct PlimoDisplaySurfaceGLES : PlimoDisplaySurfaceBase
{
    EAGLLayer layer;
    EAGLNativeContext context = nullptr;
    uint32_t drawableFramebuffer = 0;
    uint32_t drawableColorRenderbuffer = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
};

// The surface on the graphics device's current context, which must be the OpenGL ES device's, with a
// layer of the given size in points. False when there is no OpenGL ES device.
bool BuildDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface, int width, int height);
// The GL objects again for the surface's stored drawable and rendering sizes, on its context (the current
// one when it has none). False when there is no OpenGL ES device.
bool RebuildDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface);
// The engine's surfaces and every GL object of the surface; its names become 0.
void ReleaseDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface);
// Shows the drawable: its pixels go to the frame sink.
void PresentDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface);
