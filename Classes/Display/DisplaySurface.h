#pragma once

#include <cstdint>

struct RenderSurfaceBase;

// What every rebuild of a display surface asks for. A wanted size of 0 or less follows the drawable.
struct RenderingSurfaceParams
{
    int32_t wantedSampleCount = 0;
    int32_t wantedWidth = -1;
    int32_t wantedHeight = -1;
    int32_t srgb = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t targetInPixelBuffer = 0;
};

// One screen's surface record, whatever the API. Native rendering plug-ins are handed it, so the fields
// keep this order and these sizes.
struct PlimoDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorSurface = nullptr;
    RenderSurfaceBase* engineDepthSurface = nullptr;
    // The engine's view of the buffer shown on screen and its storage-less depth partner; null when the
    // engine renders straight into it.
    RenderSurfaceBase* systemColorBuffer = nullptr;
    RenderSurfaceBase* systemDepthBuffer = nullptr;
    // The pixel-buffer target's texture cache, texture and buffer; null without one.
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    void* targetPixelBuffer = nullptr;
    uint32_t renderWidth = 0;
    uint32_t renderHeight = 0;
    uint32_t drawableWidth = 0;
    uint32_t drawableHeight = 0;
    // 0 or 1: none.
    int32_t sampleCount = 0;
    int32_t targetInPixelBuffer = 0;
    int32_t srgb = 0;
    int32_t disableDepthAndStencil = 0;
    // Lets the engine's frame-capture module read the final frame (the main display once graphics start).
    int32_t allowFrameCapture = 0;
    // 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
    int32_t api = 0;
};

// What the rendering API offers, for every display: set once when rendering starts.
extern bool discardSupported;
extern bool multisampleSupported;
extern bool packedDepthStencilSupported;

// What the engine-surface functions are told of a platform buffer.
struct SurfaceDesc
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t samples = 1;
    uint32_t flag = 1;
};

// A surface without storage of the described size, for the selected API's device: a new one, or the
// existing one with its native object released and made again at that size.
RenderSurfaceBase* CreateDummyRenderSurface(RenderSurfaceBase* existing, bool color, const SurfaceDesc& desc);
// Releases the surface's native object and destroys it through the graphics device.
void DestroyRenderSurface(RenderSurfaceBase* surface);
// Makes the pair the device's active render targets: colour the only colour target (none when null).
void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Tells the application delegate's render delegate that the frame is resolved, when it listens.
void SendFrameResolved();
// Draws the source into the destination colour (the depth is its storage-less partner) as a full-screen
// quad: on Metal through the device's final blit, into the destination's texture.
void BlitToSystemBuffer(RenderSurfaceBase* source, RenderSurfaceBase* destinationColor,
                        RenderSurfaceBase* destinationDepth);
// Every camera rendering into the colour or depth surface renders into the screen again; on OpenGL ES
// the GPU finishes first.
void UnbindRenderSurfaceFromCameras(RenderSurfaceBase* color, RenderSurfaceBase* depth);
