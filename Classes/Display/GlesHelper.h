#pragma once

#include "Classes/Display/DisplaySurface.h"
#include "Platform/EAGL/EAGLDrawable.h"

#include <cstdint>

class GfxDeviceGLES;

// One screen the game draws to, on OpenGL ES: the drawable's renderbuffer in a framebuffer of its own,
// a depth buffer beside it, and the engine's surfaces wrapping both. The engine renders straight into the
// drawable when the rendering size is the drawable's, without multisampling; otherwise into an off-size
// texture target or a multisample buffer, resolved and blitted into the drawable at present.
struct PlimoDisplaySurfaceGLES : PlimoDisplaySurfaceBase
{
    EAGLLayer layer;
    EAGLNativeContext context = nullptr;
    uint32_t drawableFramebuffer = 0;
    uint32_t drawableColorRenderbuffer = 0;
    // The off-size rendering target and the multisample buffer; 0 when none.
    uint32_t targetFramebuffer = 0;
    uint32_t targetColorRT = 0;
    uint32_t multisampleFramebuffer = 0;
    uint32_t multisampleColorRenderbuffer = 0;
    // The engine's view of targetColorRT when a multisample buffer resolves into it.
    RenderSurfaceBase* resolvedColorSurface = nullptr;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
};

// The OpenGL ES graphics device (the real one behind a threaded device), or null when the device is
// another API's or there is none.
GfxDeviceGLES* GetDeviceGLES();

// The capability flags for the API (2 or 3; anything else is a contract failure): OpenGL ES 3 has all
// three, OpenGL ES 2 asks for each extension by name.
void InitRenderingGLES(int api, bool (*hasExtension)(const char* name));
// Whether the OpenGL ES device's context offers the extension; false without such a device.
bool DeviceHasGLExtension(const char* name);

// The surface on the graphics device's current context, which must be the OpenGL ES device's, with a
// layer of the given size in points. False when there is no OpenGL ES device.
bool BuildDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface, int width, int height);
// The GL objects again for the surface's stored drawable and rendering sizes, on its context (the current
// one when it has none). False when there is no OpenGL ES device.
bool RebuildDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface);
// The engine's surfaces and every GL object of the surface; its names become 0.
void ReleaseDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface);
// The end of a frame: resolves the multisample buffer, blits an off-size target into the drawable and
// discards what the next frame does not need.
void PreparePresentGLES(PlimoDisplaySurfaceGLES& surface);
// Shows the drawable: its pixels go to the frame sink.
void PresentGLES(PlimoDisplaySurfaceGLES& surface);
// Per-display frame hooks: OpenGL ES starts and ends nothing per frame.
inline void BeginFrameGLES(PlimoDisplaySurfaceGLES&) {}
inline void FinishFrameGLES(PlimoDisplaySurfaceGLES&) {}

// The OpenGL ES device's surface for a GL texture (a non-zero name) or else a renderbuffer the platform
// made; an existing surface is updated in place.
RenderSurfaceBase* WrapGLESRenderSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                         uint32_t renderbuffer, uint32_t format, const SurfaceDesc& desc);

// A new context with the parent's API sharing its objects; null without a parent.
EAGLNativeContext CreateSharedEAGLContext(EAGLNativeContext parent);
void EAGLContextSetCurrent(EAGLNativeContext context);
EAGLNativeContext EAGLContextGetCurrent();

// Makes a context current for its lifetime and the one before it current again afterwards; the OpenGL ES
// device is told of each change. Nothing changes when the context is already current.
class EAGLContextScope
{
public:
    explicit EAGLContextScope(EAGLNativeContext context);
    // The surface's context; a Metal surface changes nothing.
    explicit EAGLContextScope(const PlimoDisplaySurfaceBase& surface);
    ~EAGLContextScope();
    EAGLContextScope(const EAGLContextScope&) = delete;
    EAGLContextScope& operator=(const EAGLContextScope&) = delete;

private:
    void Enter(EAGLNativeContext context);

    EAGLNativeContext m_Previous = nullptr;
    EAGLNativeContext m_Current = nullptr;
    bool m_Changed = false;
};
