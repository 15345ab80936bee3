#include "Classes/AppController/RenderingContextHooks.h"

#include "Classes/AppController/AppControllerRendering.h"
#include "Classes/Display/DisplayConnection.h"
#include "Classes/Display/DisplayManager.h"
#include "Classes/Display/MetalHelper.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"

namespace
{
uint64_t s_PresentedFrames = 0;

GfxDeviceGLES* CurrentDeviceGLES()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return nullptr;
    const GfxDeviceRenderer renderer = device->GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x
               ? static_cast<GfxDeviceGLES*>(device)
               : nullptr;
}

// The main display's context once its surface exists, else the main context it will share.
void* RenderingContext()
{
    void* context = MainDisplayGLESContext();
    return context != nullptr ? context : GetMasterGraphicsContext();
}

bool MakeRenderingContextCurrent()
{
    void* context = RenderingContext();
    return context != nullptr && EAGLSetCurrentContext(context);
}

void PresentThroughAppController()
{
    const PlimoFrameStats stats = {++s_PresentedFrames, 0};
    NotifyFramePresented(stats);
}

BlitProgramGLES* PresentBlitProgram()
{
    GfxDeviceGLES* device = CurrentDeviceGLES();
    FramebufferStateGLES* framebuffers = device != nullptr ? device->GetFramebufferState() : nullptr;
    if (framebuffers == nullptr)
        return nullptr;
    BlitProgramGLES& blit = framebuffers->GetPresentBlitProgram();
    // A linear engine writes linear values into a target that does not convert them.
    const bool toSRGB = EngineLinearColorSpace() && GetGraphicsCaps().hasSRGBReadWrite;
    return InitBlitProgram(*device, blit, kBlitAlphaOpaque, toSRGB) ? &blit : nullptr;
}

void ReleasePresentBlitProgram()
{
    GfxDeviceGLES* device = CurrentDeviceGLES();
    FramebufferStateGLES* framebuffers = device != nullptr ? device->GetFramebufferState() : nullptr;
    if (framebuffers != nullptr)
        ReleaseBlitProgram(device->GetCallLayer(), framebuffers->GetPresentBlitProgram());
}

PlimoDisplaySurfaceMTL* MainSurfaceMTL()
{
    if (!DisplayManager::Exists())
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main != nullptr ? main->surfaceMTL() : nullptr;
}

// The device links the display surfaces' own records back to them; null asks for the main display.
mtl::Texture* DisplayDrawableTexture(void* display)
{
    return FrameDrawableTextureMTL(display != nullptr ? static_cast<PlimoDisplaySurfaceMTL*>(display)
                                                      : MainSurfaceMTL());
}

void StartDisplaysFrame()
{
    if (DisplayManager::Exists())
        DisplaysStartFrame();
}

void EndDisplaysFrame()
{
    if (DisplayManager::Exists())
        DisplaysEndFrame();
}

RenderSurfaceBase* MainColorSurface()
{
    return DisplayManager::Exists() ? MainDisplayColorSurface() : nullptr;
}

RenderSurfaceBase* MainDepthSurface()
{
    return DisplayManager::Exists() ? MainDisplayDepthSurface() : nullptr;
}
} // namespace

void InstallRenderingContextHooks()
{
    GfxDevicePlatformHooksGLES hooks;
    hooks.makeRenderingContextCurrent = &MakeRenderingContextCurrent;
    hooks.present = &PresentThroughAppController;
    hooks.blitProgram = &PresentBlitProgram;
    hooks.releaseBlitProgram = &ReleasePresentBlitProgram;
    SetGfxDevicePlatformHooksGLES(&hooks);

    GfxDevicePlatformHooksMetal metal;
    metal.commandQueue = &MainDisplayCommandQueue;
    metal.drawableTexture = &DisplayDrawableTexture;
    metal.startFrame = &StartDisplaysFrame;
    metal.colorSurface = &MainColorSurface;
    metal.depthSurface = &MainDepthSurface;
    metal.setTarget = &SetMainDisplayTarget;
    metal.endFrame = &EndDisplaysFrame;
    SetGfxDevicePlatformHooksMetal(&metal);
}
