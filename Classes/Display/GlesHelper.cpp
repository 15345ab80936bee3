/*
 * Runs a screen's frame on OpenGL ES through up to three framebuffers. The engine draws into the
 * multisample one if it exists, else into the target texture's, else into the drawable's;
 * PreparePresentGLES moves the colour on to the drawable and PresentGLES shows it. A framebuffer
 * name of 0 in the surface record means that the stage is absent, and later steps choose their
 * path by those zeros. Building therefore starts with a release and goes drawable, target, depth,
 * engine surfaces. EAGLContextScope makes a surface's context current and keeps the device
 * informed.
 */
#include "Classes/Display/GlesHelper.h"

#include "Classes/Display/CVTextureCache.h"
#include "Classes/Display/DisplayManager.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"

GfxDeviceGLES* GetDeviceGLES()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return nullptr;
    const GfxDeviceRenderer renderer = device->GetRenderer();
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x)
        return nullptr;
    return static_cast<GfxDeviceGLES*>(device);
}

namespace
{

void BuildSystemSurface(GfxDeviceGLES& device, PlimoDisplaySurfaceGLES& surface)
{
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    surface.layer.opaque = true;
    // Without retained backing the drawable's contents are undefined after a present, so each
    // frame has to be drawn in full.
    surface.layer.retainedBacking = false;
    surface.colorFormat = GL_RGBA8;
    gl.glGenRenderbuffers(1, &surface.drawableColorRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.drawableColorRenderbuffer);
    // The storage goes to the renderbuffer bound just above and takes its size from the layer,
    // which the caller has filled in by now.
    EAGLRenderbufferStorageFromDrawable(surface.context, &surface.layer);
    const ContextNameGLES framebuffer = layer.GenFramebuffer();
    surface.drawableFramebuffer = framebuffer.name;
    layer.BindFramebuffer(kFramebufferDraw, framebuffer);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 surface.drawableColorRenderbuffer);
}

// The off-size target is drawn onto the drawable as a textured quad, which both levels can; the
// multisample buffer resolves with a framebuffer blit, which OpenGL ES 2 lacks.
bool WantsTarget(const PlimoDisplaySurfaceGLES& surface)
{
    // Equal sizes need no intermediate stage; a 640 by 360 rendering on a 1280 by 720 drawable
    // does. A pixel-buffer target is wanted even at equal sizes, since the pixel buffer has to
    // receive the frame.
    return surface.renderWidth != surface.drawableWidth || surface.renderHeight != surface.drawableHeight ||
           surface.targetInPixelBuffer;
}

// A count of 4 at level 3 passes; 0 and 1 mean no multisampling, and at level 2 the answer is
// false even when the extension set multisampleSupported.
bool WantsMultisample(const PlimoDisplaySurfaceGLES& surface)
{
    return surface.api == 3 && multisampleSupported && surface.sampleCount > 1;
}

// Adds neither, either or both stages at the rendering size. A stage that is not wanted keeps its
// framebuffer name at 0, which is what the depth, engine-surface and present steps test.
void BuildTargetSurface(GfxDeviceGLES& device, PlimoDisplaySurfaceGLES& surface)
{
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    const GLsizei width = static_cast<GLsizei>(surface.renderWidth);
    const GLsizei height = static_cast<GLsizei>(surface.renderHeight);
    if (WantsTarget(surface))
    {
        if (surface.targetInPixelBuffer)
            surface.cvTextureCache = CreateCVTextureCache();
        if (surface.cvTextureCache != nullptr)
        {
            surface.cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(
                surface.cvTextureCache, surface.renderWidth, surface.renderHeight, &surface.targetPixelBuffer);
            surface.targetColorRT = GetGLTextureFromCVTextureCache(surface.cvTextureCacheTexture);
        }
        // Without a cache, or when it failed, a plain texture.
        const bool fromCache = surface.targetColorRT != 0;
        if (!fromCache)
            gl.glGenTextures(1, &surface.targetColorRT);
        GLint previous = 0;
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        gl.glBindTexture(GL_TEXTURE_2D, surface.targetColorRT);
        // The texture has a single level, while the default minification filter expects mipmaps
        // and would leave it incomplete. Linear filtering also smooths the scaling to the
        // drawable's size.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Core OpenGL ES 2 samples a texture whose sides are not powers of two only with clamped
        // edges.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A texture from the cache already has the pixel buffer as its storage; allocating here
        // would part the two.
        if (!fromCache)
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        const ContextNameGLES framebuffer = layer.GenFramebuffer();
        surface.targetFramebuffer = framebuffer.name;
        layer.BindFramebuffer(kFramebufferDraw, framebuffer);
        gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetColorRT, 0);
        gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    if (WantsMultisample(surface))
    {
        gl.glGenRenderbuffers(1, &surface.multisampleColorRenderbuffer);
        const ContextNameGLES framebuffer = layer.GenFramebuffer();
        surface.multisampleFramebuffer = framebuffer.name;
        layer.BindFramebuffer(kFramebufferDraw, framebuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.multisampleColorRenderbuffer);
        // Keeps the format and size of the buffer it resolves into, as a multisample blit
        // requires.
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.sampleCount, surface.colorFormat, width, height);
        gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                     surface.multisampleColorRenderbuffer);
    }
}

// The framebuffer the engine draws into.
uint32_t EngineFramebuffer(const PlimoDisplaySurfaceGLES& surface)
{
    // Multisampling comes first because its buffer resolves into one of the other two. With names
    // 7, 5 and 3 for multisample, target and drawable the result is 7; without multisampling it is
    // 5; with neither stage, 3.
    return surface.multisampleFramebuffer != 0 ? surface.multisampleFramebuffer
           : surface.targetFramebuffer != 0    ? surface.targetFramebuffer
                                               : surface.drawableFramebuffer;
}

// Must follow BuildTargetSurface: the depth buffer is attached to the framebuffer that
// EngineFramebuffer picks, which is settled only then. It takes the rendering size, not the
// drawable's, to match the colour buffer beside it.
void BuildDepthSurface(GfxDeviceGLES& device, PlimoDisplaySurfaceGLES& surface)
{
    if (surface.disableDepthAndStencil)
        return;
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    const bool packed = packedDepthStencilSupported;
    surface.depthFormat = packed ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    gl.glGenRenderbuffers(1, &surface.depthRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRenderbuffer);
    const GLsizei width = static_cast<GLsizei>(surface.renderWidth);
    const GLsizei height = static_cast<GLsizei>(surface.renderHeight);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    if (surface.multisampleFramebuffer != 0)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.sampleCount, surface.depthFormat, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, surface.depthFormat, width, height);
    layer.BindFramebuffer(kFramebufferDraw, {EngineFramebuffer(surface), layer.GetCurrentContextHandle()});
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                 surface.depthRenderbuffer);
    if (packed)
        gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     surface.depthRenderbuffer);
}

void BuildEngineSurfaces(GfxDeviceGLES& device, PlimoDisplaySurfaceGLES& surface)
{
    // The sample count is the one actually built, not the one asked for: a request of 4 at level 2
    // has no multisample framebuffer and gives 1.
    const SurfaceDesc target = {surface.renderWidth, surface.renderHeight, 1,
                                surface.multisampleFramebuffer != 0 ? uint32_t(surface.sampleCount) : 1u, 1};
    const SurfaceDesc system = {surface.drawableWidth, surface.drawableHeight, 1, 1, 1};
    if (surface.multisampleFramebuffer != 0)
        surface.engineColorSurface =
            WrapGLESRenderSurface(nullptr, true, 0, surface.multisampleColorRenderbuffer, surface.colorFormat, target);
    else if (surface.targetFramebuffer != 0)
        surface.engineColorSurface =
            WrapGLESRenderSurface(nullptr, true, surface.targetColorRT, 0, surface.colorFormat, target);
    else
        surface.engineColorSurface =
            WrapGLESRenderSurface(nullptr, true, 0, surface.drawableColorRenderbuffer, surface.colorFormat, target);
    surface.engineDepthSurface =
        surface.depthRenderbuffer != 0
            ? WrapGLESRenderSurface(nullptr, false, 0, surface.depthRenderbuffer, surface.depthFormat, target)
            : CreateDummyRenderSurface(nullptr, false, target);
    device.AttachDisplaySurfaces(surface.engineColorSurface, surface.engineDepthSurface, EngineFramebuffer(surface));

    surface.systemColorBuffer = surface.systemDepthBuffer = surface.resolvedColorSurface = nullptr;
    if (surface.multisampleFramebuffer == 0 && surface.targetFramebuffer == 0)
        return;
    // The drawable's side as the engine sees it: presenting draws the target into it. The drawable's
    // renderbuffer stays the platform's; its depth slot has no storage.
    surface.systemColorBuffer = WrapGLESRenderSurface(nullptr, true, 0, surface.drawableColorRenderbuffer,
                                                      surface.colorFormat, system);
    surface.systemDepthBuffer = CreateDummyRenderSurface(nullptr, false, system);
    if (surface.multisampleFramebuffer != 0 && surface.targetFramebuffer != 0)
    {
        // With both stages the engine's colour is a multisample renderbuffer, which the final quad
        // cannot sample; this surface names the texture it was resolved into. With the target
        // alone, the engine's colour surface already wraps that texture.
        const SurfaceDesc resolved = {surface.renderWidth, surface.renderHeight, 1, 1, 1};
        surface.resolvedColorSurface =
            WrapGLESRenderSurface(nullptr, true, surface.targetColorRT, 0, surface.colorFormat, resolved);
    }
}

// The OpenGL ES device follows the thread's context; the master context goes by its reserved handle.
void TellDevice(EAGLNativeContext context)
{
    GfxDeviceGLES* device = GetDeviceGLES();
    // Leaving a scope that was entered with no context current passes null here, and the device
    // then keeps the context it had.
    if (device == nullptr || context == nullptr)
        return;
    device->SetBackBufferContext(context == GetMasterGraphicsContext()
                                     ? reinterpret_cast<void*>(kEAGLMasterContextHandle)
                                     : context);
}

void Discard(EntryPointsGLES& gl, GLenum framebuffer, bool color)
{
    // Colour stands last so that a count of 2 drops depth and stencil and a count of 3 drops
    // colour too. The call below belongs to OpenGL ES 3, so callers must be on a level 3 surface.
    const GLenum attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT, GL_COLOR_ATTACHMENT0};
    gl.glInvalidateFramebuffer(framebuffer, color ? 3 : 2, attachments);
}
} // namespace

bool discardSupported = false;
bool multisampleSupported = false;
bool packedDepthStencilSupported = false;

void InitRenderingGLES(int api, bool (*hasExtension)(const char* name))
{
    PlatformAssert(api == 2 || api == 3, "api == apiOpenGLES2 || api == apiOpenGLES3");
    // Level 3 has these in its core, so hasExtension is not called and may be null; at level 2
    // each missing extension leaves its flag false.
    if (api == 3)
    {
        discardSupported = multisampleSupported = packedDepthStencilSupported = true;
        return;
    }
    discardSupported = hasExtension("GL_EXT_discard_framebuffer");
    multisampleSupported = hasExtension("GL_APPLE_framebuffer_multisample");
    packedDepthStencilSupported = hasExtension("GL_OES_packed_depth_stencil");
}

bool DeviceHasGLExtension(const char* name)
{
    GfxDeviceGLES* device = GetDeviceGLES();
    return device != nullptr && QueryExtension(device->GetCallLayer().GL(), name);
}

bool BuildDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface, int width, int height)
{
    GfxDeviceGLES* device = GetDeviceGLES();
    if (device == nullptr)
        return false;
    // The release works with the context still stored in the surface, so it must precede the next
    // assignment.
    ReleaseDisplaySurfaceGLES(surface);
    surface.context = EAGLGetCurrentContext();
    surface.api = device->GetRenderer() == kGfxRendererOpenGLES20 ? 2 : 3;
    surface.layer.width = width;
    surface.layer.height = height;
    surface.layer.scale = 1.0f;
    // Drawable and rendering sizes start out equal, so a target arises here only from
    // targetInPixelBuffer; a different rendering size takes effect through
    // RebuildDisplaySurfaceGLES.
    surface.drawableWidth = surface.renderWidth = static_cast<uint32_t>(EAGLDrawableWidth(surface.layer));
    surface.drawableHeight = surface.renderHeight = static_cast<uint32_t>(EAGLDrawableHeight(surface.layer));
    BuildSystemSurface(*device, surface);
    BuildTargetSurface(*device, surface);
    BuildDepthSurface(*device, surface);
    BuildEngineSurfaces(*device, surface);
    return true;
}

// Uses the sizes, sample count and flags already stored in the record, so the caller sets those
// first. A drawable of 1280 by 720 with a rendering size of 640 by 360 gets a layer of the former
// and a target texture of the latter.
bool RebuildDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface)
{
    GfxDeviceGLES* device = GetDeviceGLES();
    if (device == nullptr)
        return false;
    ReleaseDisplaySurfaceGLES(surface);
    if (surface.context == nullptr)
        surface.context = EAGLGetCurrentContext();
    surface.layer.width = static_cast<int>(surface.drawableWidth);
    surface.layer.height = static_cast<int>(surface.drawableHeight);
    surface.layer.scale = 1.0f;
    BuildSystemSurface(*device, surface);
    BuildTargetSurface(*device, surface);
    BuildDepthSurface(*device, surface);
    BuildEngineSurfaces(*device, surface);
    return true;
}

// Calling it again, or before any build, does nothing, as a zero drawable name marks an empty
// surface. The stored sizes and context are kept for the next build.
void ReleaseDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface)
{
    GfxDeviceGLES* device = GetDeviceGLES();
    if (device == nullptr || surface.drawableColorRenderbuffer == 0)
        return;
    EntryPointsGLES& gl = device->GetCallLayer().GL();
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.drawableColorRenderbuffer);
    EAGLRenderbufferStorageFromDrawable(surface.context, nullptr);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The engine's colour surface wraps the drawable only when it renders straight into it.
    const bool drawableWrapped = surface.targetFramebuffer == 0 && surface.multisampleFramebuffer == 0;
    // All five engine surfaces go before any is replaced, so that no rebuild leaves an old one alive.
    // The engine's surfaces own the renderbuffers they wrap: destroying them deletes those and the
    // framebuffers made of them.
    for (RenderSurfaceBase** engine : {&surface.engineColorSurface, &surface.engineDepthSurface,
                                       &surface.systemColorBuffer, &surface.systemDepthBuffer,
                                       &surface.resolvedColorSurface})
    {
        if (*engine == nullptr)
            continue;
        RenderSurfaceHandle handle(*engine);
        device->DestroyRenderSurface(handle);
        *engine = nullptr;
    }
    CallLayerGLES& layer = device->GetCallLayer();
    const ContextNameGLES fallback = {0, layer.GetCurrentContextHandle()};
    // This loop zeroes the names that drawableWrapped was computed from, so that test has to stand
    // above it.
    for (uint32_t* framebuffer : {&surface.targetFramebuffer, &surface.multisampleFramebuffer})
    {
        if (*framebuffer == 0)
            continue;
        ContextNameGLES name = {*framebuffer, layer.GetCurrentContextHandle()};
        layer.DeleteFramebuffer(name, fallback);
        *framebuffer = 0;
    }
    // Otherwise the drawable's renderbuffer and framebuffer are still the surface's own.
    if (!drawableWrapped)
    {
        ContextNameGLES name = {surface.drawableFramebuffer, layer.GetCurrentContextHandle()};
        layer.DeleteFramebuffer(name, fallback);
        gl.glDeleteRenderbuffers(1, &surface.drawableColorRenderbuffer);
    }
    if (surface.multisampleColorRenderbuffer != 0)
        gl.glDeleteRenderbuffers(1, &surface.multisampleColorRenderbuffer);
    // A texture of the cache goes with the cache's objects.
    if (surface.targetColorRT != 0 && surface.cvTextureCacheTexture == nullptr)
        gl.glDeleteTextures(1, &surface.targetColorRT);
    ReleaseCVTextureCacheObjects(surface);
    surface.multisampleColorRenderbuffer = 0;
    // BuildTargetSurface takes a nonzero name here for a texture from the cache; a leftover would
    // be given no storage.
    surface.targetColorRT = 0;
    surface.drawableFramebuffer = 0;
    surface.drawableColorRenderbuffer = 0;
    surface.depthRenderbuffer = 0;
}

// Carries the engine's frame into the drawable and must run before PresentGLES. Multisampled
// colour is resolved into the target or the drawable, a target is drawn onto the drawable as a
// quad, then contents no longer needed are dropped. When the engine draws straight into the
// drawable, only the discard of depth and stencil remains.
void PreparePresentGLES(PlimoDisplaySurfaceGLES& surface)
{
    EAGLContextScope scope(surface.context);
    GfxDeviceGLES* device = GetDeviceGLES();
    if (device == nullptr || surface.drawableFramebuffer == 0)
        return;
    CallLayerGLES& layer = device->GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    const uintptr_t context = layer.GetCurrentContextHandle();
    // The bindings are changed several times below and given back at the end, so later drawing
    // finds the framebuffers it had bound.
    const ContextNameGLES previousDraw = layer.GetBoundFramebuffer(kFramebufferDraw);
    const ContextNameGLES previousRead = layer.GetBoundFramebuffer(kFramebufferRead);
    const GLint width = static_cast<GLint>(surface.renderWidth);
    const GLint height = static_cast<GLint>(surface.renderHeight);
    if (surface.multisampleFramebuffer != 0)
    {
        const uint32_t destination =
            surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.drawableFramebuffer;
        layer.BindFramebuffer(kFramebufferRead, {surface.multisampleFramebuffer, context});
        layer.BindFramebuffer(kFramebufferDraw, {destination, context});
        // Only colour is resolved, so depth and stencil go before the blit, which spares a
        // tile-based GPU writing them to memory. A multisample framebuffer implies level 3, where
        // the call exists.
        Discard(gl, GL_READ_FRAMEBUFFER, false);
        // A multisample resolve cannot scale, so both rectangles are equal. That fits the drawable
        // too: without a target the rendering and drawable sizes are the same.
        gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (surface.targetFramebuffer != 0)
    {
        // The main display's context draws every display's final blit.
        EAGLNativeContext main = static_cast<EAGLNativeContext>(MainDisplayGLESContext());
        // This scope ends with the block and returns to the surface's context. The discards below
        // need that, because framebuffer names are not shared between contexts, while the textures
        // and renderbuffers of a share group are.
        EAGLContextScope mainScope(main != nullptr ? main : surface.context);
        PlatformAssert(surface.systemColorBuffer != nullptr && surface.systemDepthBuffer != nullptr,
                       "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        BlitToSystemBuffer(surface.resolvedColorSurface != nullptr ? surface.resolvedColorSurface
                                                                   : surface.engineColorSurface,
                           surface.systemColorBuffer, surface.systemDepthBuffer);
    }
    // Level 2 offers no way to discard here.
    if (discardSupported && surface.api == 3)
    {
        // The multisample colour has been resolved by now, so all three attachments can go; before
        // the resolve this would lose the frame.
        if (surface.multisampleFramebuffer != 0)
        {
            layer.BindFramebuffer(kFramebufferRead, {surface.multisampleFramebuffer, context});
            Discard(gl, GL_READ_FRAMEBUFFER, true);
        }
        if (surface.targetFramebuffer != 0)
        {
            layer.BindFramebuffer(kFramebufferDraw, {surface.targetFramebuffer, context});
            Discard(gl, GL_DRAW_FRAMEBUFFER, true);
        }
        layer.BindFramebuffer(kFramebufferDraw, {surface.drawableFramebuffer, context});
        // Colour is kept here, as it is the picture about to be shown.
        Discard(gl, GL_DRAW_FRAMEBUFFER, false);
    }
    layer.BindFramebuffer(kFramebufferDraw, previousDraw);
    layer.BindFramebuffer(kFramebufferRead, previousRead);
}

void PresentGLES(PlimoDisplaySurfaceGLES& surface)
{
    EAGLContextScope scope(surface.context);
    GfxDeviceGLES* device = GetDeviceGLES();
    if (device == nullptr || surface.context == nullptr || surface.drawableColorRenderbuffer == 0)
        return;
    EntryPointsGLES& gl = device->GetCallLayer().GL();
    // The present call shows the renderbuffer bound in the current context, which is why the scope
    // and this bind come first.
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.drawableColorRenderbuffer);
    EAGLPresentRenderbuffer(surface.context);
}

// The new context takes the parent's API level, as contexts of different levels cannot share
// objects, and is not made current. A null parent gives null.
EAGLNativeContext CreateSharedEAGLContext(EAGLNativeContext parent)
{
    if (parent == nullptr)
        return nullptr;
    return EAGLCreateContext(EAGLGetContextAPI(parent), parent);
}

// Changes the thread's context without telling the graphics device; EAGLContextScope does both.
void EAGLContextSetCurrent(EAGLNativeContext context)
{
    EAGLSetCurrentContext(context);
}

EAGLNativeContext EAGLContextGetCurrent()
{
    return EAGLGetCurrentContext();
}

EAGLContextScope::EAGLContextScope(EAGLNativeContext context)
{
    Enter(context);
}

EAGLContextScope::EAGLContextScope(const PlimoDisplaySurfaceBase& surface)
{
    // A Metal surface record has no OpenGL ES context to read, so the cast is skipped for it and
    // the scope leaves the current context alone.
    if (surface.api != 4)
        Enter(static_cast<const PlimoDisplaySurfaceGLES&>(surface).context);
}

void EAGLContextScope::Enter(EAGLNativeContext context)
{
    m_Previous = EAGLGetCurrentContext();
    m_Current = context;
    // A surface without a context yet draws on whatever is current.
    if (context == nullptr || m_Previous == context)
        return;
    // m_Changed records a switch that took place; a failed one is neither reported to the device
    // nor undone by the destructor.
    m_Changed = EAGLSetCurrentContext(context);
    if (m_Changed)
        TellDevice(context);
}

EAGLContextScope::~EAGLContextScope()
{
    if (!m_Changed)
        return;
    // The context is restored first, then the device is told. Nested scopes, like the one around
    // the final blit, unwind in reverse order, each back to the context it found.
    EAGLSetCurrentContext(m_Previous);
    TellDevice(m_Previous);
}

// The texture wins when both names are given: a renderbuffer is wrapped only if texture is 0.
// Without an OpenGL ES device, existing comes back unchanged, which may be null.
RenderSurfaceBase* WrapGLESRenderSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                         uint32_t renderbuffer, uint32_t format, const SurfaceDesc& desc)
{
    GfxDeviceGLES* device = GetDeviceGLES();
    if (device == nullptr)
        return existing;
    const DisplaySurfaceDescGLES gles = {int32_t(desc.width), int32_t(desc.height), int32_t(desc.depth),
                                         int32_t(desc.samples), desc.flag != 0};
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(existing);
    if (texture == 0)
        return WrapDisplaySurface(*device, surface, color, kTexDim2D, 0, renderbuffer, format, 0, gles);
    // A texture is known to the device by a texture id of its own.
    if (surface == nullptr)
        surface = CreateDisplaySurfaceRecord(*device, color, gles);
    // Registering the texture takes a record to work on, hence the one made above when none was
    // passed; the id returned then stands for the GL name in the wrapping.
    const TextureID id = WrapDisplayTexture(*device, surface, texture);
    return WrapDisplaySurface(*device, surface, color, kTexDim2D, id, 0, format, 0, gles);
}
