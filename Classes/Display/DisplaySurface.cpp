/*
 * Makes, destroys, binds and blits engine surfaces whichever graphics API is selected. The
 * functions that do so look the device up at each call, take the OpenGL ES or Metal path by its
 * renderer, and do nothing or return null without one. A surface from CreateDummyRenderSurface
 * goes back through DestroyRenderSurface, and BlitToSystemBuffer binds its destination through
 * SetBackBufferSurfaces before drawing. UnbindRenderSurfaceFromCameras belongs before a surface's
 * destruction, while cameras may still point at it.
 */
#include "Classes/Display/DisplaySurface.h"

#include "Classes/LifeCycle/AppControllerAccess.h"
#include "Classes/Plugins/RenderPluginDelegate.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/Textures/RenderTexture/LowerResBlitTexture.h"

namespace
{
// The real device comes first; the other is asked for only when there is none. The result can be
// null, so callers test it.
GfxDevice* Device()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? device : GetUncheckedGfxDevice();
}

bool IsGLES(const GfxDevice& device)
{
    const GfxDeviceRenderer renderer = device.GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x;
}
} // namespace

// Callers must keep the returned pointer: on OpenGL ES the existing record is destroyed and
// another comes back, while Metal is handed the existing one to set up again. With a renderer that
// is neither, the result is null and the existing surface is left as it was.
RenderSurfaceBase* CreateDummyRenderSurface(RenderSurfaceBase* existing, bool color, const SurfaceDesc& desc)
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return nullptr;
    if (IsGLES(*device))
    {
        // The GL records hold no native object of their own: a fresh record replaces the old one.
        DestroyRenderSurface(existing);
        const DisplaySurfaceDescGLES gles = {int32_t(desc.width), int32_t(desc.height), int32_t(desc.depth),
                                             int32_t(desc.samples), desc.flag != 0};
        return CreateDisplaySurfaceRecord(*static_cast<GfxDeviceGLES*>(device), color, gles);
    }
    if (device->GetRenderer() != kGfxRendererMetal)
        return nullptr;
    if (existing != nullptr)
        ReleaseMetalSurfaceTextures(static_cast<RenderSurfaceMetal*>(device->ResolveRenderSurfaceHandle(existing)));
    // Not a back buffer to the device, so that destroying it frees it.
    const MetalDisplaySize size = {int32_t(desc.width), int32_t(desc.height), int32_t(desc.depth),
                                   int32_t(desc.samples), false};
    return InitMetalDisplaySurface(*device, existing, color, 0, kMetalSurfaceNoTextures, size);
}

void DestroyRenderSurface(RenderSurfaceBase* surface)
{
    GfxDevice* device = Device();
    if (device == nullptr || surface == nullptr)
        return;
    RenderSurfaceHandle handle(surface);
    device->DestroyRenderSurface(handle);
}

void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return;
    GfxRenderTargetSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    // A null colour gives a count of 0, so the setup carries depth alone; otherwise exactly one
    // colour slot is used.
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = RenderSurfaceHandle(depth);
    device->SetRenderTargets(setup);
}

void SendFrameResolved()
{
    RenderPluginDelegateProtocol* delegate = AppRenderDelegate();
    // RespondsToRendering returns a bit mask; a delegate without the kOnFrameResolved bit is
    // passed over.
    if (delegate != nullptr && (delegate->RespondsToRendering() & RenderPluginDelegateProtocol::kOnFrameResolved))
        delegate->OnFrameResolved();
}

namespace
{
// The screen's blit texture stands for the source through the device's texture map; the device draws it
// over the destination with its presentation program.
void BlitToSystemBufferGLES(GfxDeviceGLES& device, RenderSurfaceBase* source,
                            RenderSurfaceBase* destinationColor, RenderSurfaceBase* destinationDepth)
{
    const RenderSurfaceGLES* from = static_cast<RenderSurfaceGLES*>(source);
    // A source backed by a renderbuffer has no texture id, so its name stays 0 and the function
    // leaves below before any render target has changed.
    const uint32_t name = from->textureID != 0 ? device.GetTextureName(from->textureID) : 0;
    ScreenManager* screen = FindScreenManager();
    LowerResBlitTexture* blitTexture = screen != nullptr ? screen->GetLowerResBlitTexture() : nullptr;
    FramebufferStateGLES* framebuffers = device.GetFramebufferState();
    if (name == 0 || framebuffers == nullptr)
        return;
    // Without a screen (engine tests of the platform layer) the source's own id names its texture.
    TextureID texture = from->textureID;
    if (blitTexture != nullptr && blitTexture->GetTextureID() != 0)
    {
        texture = blitTexture->GetTextureID();
        const TextureRecordGLES* record = FindTextureRecord(texture);
        // The id is registered again only when it has no record or stands for another GL texture.
        // With two displays whose textures are 5 and 9 drawn in turn, each draw finds the other's
        // name and registers its own; a lone display with texture 5 matches from its second draw
        // on.
        if (record == nullptr || record->name != name)
            device.RegisterNativeTexture(texture, name, kTexDim2D);
        blitTexture->SetSize(from->width, from->height);
    }

    // What the engine asked for last comes back afterwards.
    const GfxRenderTargetSetup previous = framebuffers->GetPendingSetup();
    SetBackBufferSurfaces(destinationColor, destinationDepth);
    // The draw goes to the GL directly, so the destination's framebuffer and viewport are bound first.
    framebuffers->ApplyPendingBinding();
    // The platform's program when it has one; the device's plain one otherwise.
    BlitProgramGLES* blit = GetGfxDevicePlatformHooksGLES().blitProgram();
    // InitBlitProgram runs only when the platform hook gave no program. If it fails too, nothing
    // is drawn, yet the earlier targets are still put back.
    if (blit == nullptr &&
        InitBlitProgram(device, framebuffers->GetPresentBlitProgram(), kBlitAlphaOpaque, false))
        blit = &framebuffers->GetPresentBlitProgram();
    if (blit != nullptr)
        DrawBlitFull(*blit, device, texture);
    device.SetRenderTargets(previous);
}
} // namespace

void BlitToSystemBuffer(RenderSurfaceBase* source, RenderSurfaceBase* destinationColor,
                        RenderSurfaceBase* destinationDepth)
{
    GfxDevice* device = Device();
    if (device == nullptr || source == nullptr || destinationColor == nullptr)
        return;
    if (IsGLES(*device))
    {
        BlitToSystemBufferGLES(*static_cast<GfxDeviceGLES*>(device), source, destinationColor,
                               destinationDepth);
        return;
    }
    if (device->GetRenderer() != kGfxRendererMetal)
        return;
    SetBackBufferSurfaces(destinationColor, destinationDepth);
    const RenderSurfaceMetal* from = static_cast<RenderSurfaceMetal*>(device->ResolveRenderSurfaceHandle(source));
    const RenderSurfaceMetal* to =
        static_cast<RenderSurfaceMetal*>(device->ResolveRenderSurfaceHandle(destinationColor));
    // A multisampled source is read where it resolves to.
    mtl::Texture* texture = from->secondTexture != nullptr ? from->secondTexture : from->texture;
    MetalFinalBlit& blit = GetMetalFinalBlit();
    // Prepare is given the destination texture first and its result decides whether Blit runs; a
    // destination with no texture skips both.
    if (to->texture != nullptr && blit.Prepare(to->texture))
        blit.Blit(*static_cast<GfxDeviceMetal*>(device), texture, 0, 0, 0, 0);
}

void UnbindRenderSurfaceFromCameras(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice* device = Device();
    // glFinish returns once the commands issued so far have completed, so no queued draw still
    // uses a surface that the caller goes on to destroy.
    if (device != nullptr && IsGLES(*device))
        static_cast<GfxDeviceGLES*>(device)->GetCallLayer().GL().glFinish();
    dynamic_array<Object*> cameras(kMemTempAlloc);
    Object::FindObjectsOfType(Camera::GetClassTypeRecord(), cameras);
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        // The null tests keep a null argument from matching cameras whose own buffer is null. One
        // matching buffer is enough, and only colour slot 0 is compared.
        if ((color != nullptr && camera->GetTargetColorBuffer(0) == color) ||
            (depth != nullptr && camera->GetTargetDepthBuffer() == depth))
            camera->SetTargetTexture(nullptr);
    }
}
