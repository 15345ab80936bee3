/*
 * Builds, shows and frees the OpenGL ES objects of a screen into whose drawable the engine renders
 * directly. Building runs in a fixed order: the drawable's renderbuffer and framebuffer, then
 * depth attached to that still-bound framebuffer, then engine surfaces wrapping both. Build and
 * rebuild release the old objects first, and a zero drawableColorRenderbuffer marks a record with
 * nothing to release or present. InitRenderingGLES comes before all this, because its packed
 * depth-stencil flag chooses the depth format.
 */
#include "Classes/Display/DisplaySurfaceGLES.h"

#include "Classes/AppController/PlatformFlags.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"

namespace
{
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

void BuildSystemSurface(GfxDeviceGLES& device, PlimoDisplaySurfaceGLES& surface)
{
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    surface.layer.opaque = true;
    surface.layer.retainedBacking = false;
    surface.colorFormat = GL_RGBA8;
    gl.glGenRenderbuffers(1, &surface.drawableColorRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.drawableColorRenderbuffer);
    // EAGL gives storage to the renderbuffer bound at this moment and takes its size from the
    // layer, so the bind above and the layer's size must both come first.
    EAGLRenderbufferStorageFromDrawable(surface.context, &surface.layer);
    const ContextNameGLES framebuffer = layer.GenFramebuffer();
    surface.drawableFramebuffer = framebuffer.name;
    layer.BindFramebuffer(kFramebufferDraw, framebuffer);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 surface.drawableColorRenderbuffer);
}

// Attaches to whatever draw framebuffer is bound, which is the drawable's as BuildSystemSurface
// leaves it. When depth is disabled, depthRenderbuffer stays 0 and BuildEngineSurfaces takes that
// as the sign to make a record without storage.
void BuildDepthSurface(GfxDeviceGLES& device, PlimoDisplaySurfaceGLES& surface)
{
    if (surface.disableDepthAndStencil)
        return;
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    const bool packed = packedDepthStencilSupported;
    surface.depthFormat = packed ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    gl.glGenRenderbuffers(1, &surface.depthRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRenderbuffer);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, surface.depthFormat, surface.drawableWidth,
                             surface.drawableHeight);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                 surface.depthRenderbuffer);
    // One packed renderbuffer serves as both attachments. Without packed support the format is
    // depth only and the surface has no stencil.
    if (packed)
        gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     surface.depthRenderbuffer);
}

void BuildEngineSurfaces(GfxDeviceGLES& device, PlimoDisplaySurfaceGLES& surface)
{
    const DisplaySurfaceDescGLES desc = {static_cast<int32_t>(surface.renderWidth),
                                         static_cast<int32_t>(surface.renderHeight), 1, 1, true};
    surface.engineColorSurface = WrapDisplaySurface(
        device, nullptr, true, kTexDim2D, 0, surface.drawableColorRenderbuffer, surface.colorFormat, 0, desc);
    surface.engineDepthSurface =
        surface.depthRenderbuffer != 0
            ? WrapDisplaySurface(device, nullptr, false, kTexDim2D, 0, surface.depthRenderbuffer,
                                 surface.depthFormat, 0, desc)
            : CreateDisplaySurfaceRecord(device, false, desc);
    // Hands the framebuffer over together with the pair. The release relies on this, as it deletes
    // the drawable's framebuffer only by destroying these surfaces.
    device.AttachDisplaySurfaces(surface.engineColorSurface, surface.engineDepthSurface,
                                 surface.drawableFramebuffer);
}
} // namespace

bool discardSupported = false;
bool multisampleSupported = false;
bool packedDepthStencilSupported = false;

// Level 3 has all three features in its core, so hasExtension is not called and may be null there;
// level 2 asks for one extension per flag. Until this has run the flags are false, and a surface
// built by then gets depth without stencil.
void InitRenderingGLES(int api, bool (*hasExtension)(const char* name))
{
    PlatformAssert(api == 2 || api == 3, "api == apiOpenGLES2 || api == apiOpenGLES3");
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
    // Has to run before the context is replaced: the release detaches the old drawable through the
    // context still stored in the surface.
    ReleaseDisplaySurfaceGLES(surface);
    surface.context = EAGLGetCurrentContext();
    surface.api = device->GetRenderer() == kGfxRendererOpenGLES20 ? 2 : 3;
    surface.layer.width = width;
    surface.layer.height = height;
    surface.layer.scale = 1.0f;
    // The sizes are read back from the layer, not copied from the arguments, and the rendering
    // size is set equal because the engine draws into the drawable itself.
    surface.drawableWidth = surface.renderWidth = static_cast<uint32_t>(EAGLDrawableWidth(surface.layer));
    surface.drawableHeight = surface.renderHeight = static_cast<uint32_t>(EAGLDrawableHeight(surface.layer));
    BuildSystemSurface(*device, surface);
    BuildDepthSurface(*device, surface);
    BuildEngineSurfaces(*device, surface);
    return true;
}

bool RebuildDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface)
{
    GfxDeviceGLES* device = GetDeviceGLES();
    if (device == nullptr)
        return false;
    ReleaseDisplaySurfaceGLES(surface);
    if (surface.context == nullptr)
        surface.context = EAGLGetCurrentContext();
    // The stored pixel size becomes the layer's size at scale 1: a drawable of 640 by 960 gives a
    // layer of 640 by 960.
    surface.layer.width = static_cast<int>(surface.drawableWidth);
    surface.layer.height = static_cast<int>(surface.drawableHeight);
    surface.layer.scale = 1.0f;
    BuildSystemSurface(*device, surface);
    BuildDepthSurface(*device, surface);
    BuildEngineSurfaces(*device, surface);
    return true;
}

void ReleaseDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface)
{
    GfxDeviceGLES* device = GetDeviceGLES();
    if (device == nullptr || surface.drawableColorRenderbuffer == 0)
        return;
    EntryPointsGLES& gl = device->GetCallLayer().GL();
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.drawableColorRenderbuffer);
    // A null drawable detaches the layer's storage from the bound renderbuffer, hence the bind
    // before it.
    EAGLRenderbufferStorageFromDrawable(surface.context, nullptr);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The engine's surfaces own the renderbuffers: destroying them deletes those and the framebuffers made
    // of them, the drawable's among them.
    for (RenderSurfaceBase** engine : {&surface.engineColorSurface, &surface.engineDepthSurface})
    {
        RenderSurfaceHandle handle(*engine);
        device->DestroyRenderSurface(handle);
        *engine = nullptr;
    }
    // These zeros are read later: a stale depthRenderbuffer would make a rebuild with depth
    // disabled wrap a deleted name.
    surface.drawableFramebuffer = 0;
    surface.drawableColorRenderbuffer = 0;
    surface.depthRenderbuffer = 0;
}

void PresentDisplaySurfaceGLES(PlimoDisplaySurfaceGLES& surface)
{
    GfxDeviceGLES* device = GetDeviceGLES();
    if (device == nullptr || surface.context == nullptr || surface.drawableColorRenderbuffer == 0)
        return;
    EntryPointsGLES& gl = device->GetCallLayer().GL();
    // Presenting shows the renderbuffer bound in the current context, so the surface's context
    // must be current by now; nothing here switches to it.
    gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.drawableColorRenderbuffer);
    EAGLPresentRenderbuffer(surface.context);
}
