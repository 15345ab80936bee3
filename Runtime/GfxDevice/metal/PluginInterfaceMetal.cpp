/*
 * Fills a table of plain function pointers and publishes it for native plug-ins. Each getter looks
 * up its object at the moment of the call, so results follow the current frame and pass and should
 * not be cached. Metal objects leave through one helper that balances their reference counts.
 * Surface pointers are passed as untyped handles, which the plug-in first resolves to the real
 * surface and then hands to the texture getters.
 */
#include "Runtime/GfxDevice/metal/PluginInterfaceMetal.h"

#include "Platform/Metal/MetalCommands.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Plugins/PluginInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"

namespace
{
// Static storage keeps the address given to the registry valid for the life of the process.
PluginMetalInterface s_Interface;

// The real device when it is the Metal one.
GfxDeviceMetal* RealMetalDevice()
{
    // The renderer is compared before the downcast, because another back end's device is not a
    // GfxDeviceMetal.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal ? static_cast<GfxDeviceMetal*>(device)
                                                                            : nullptr;
}

// Retained and autoreleased: the caller owns nothing.
void* Lend(mtl::Object* object)
{
    if (object == nullptr)
        return nullptr;
    // The retain pays for the release the pool makes later; without it the drain would drop a
    // reference the engine still counts on.
    object->retain();
    return object->autorelease();
}

void* FrameworkBundle()
{
    return Lend(mtl::FrameworkBundle());
}

void* Device()
{
    // Asks the platform layer directly, so unlike the command buffer and encoder it does not
    // depend on the active renderer.
    return Lend(GetMetalPlatformDevice());
}

void* CommandBuffer()
{
    GfxDeviceMetal* device = RealMetalDevice();
    return device != nullptr ? Lend(device->GetCommandHolder().commandBuffer) : nullptr;
}

void* RenderEncoder()
{
    GfxDeviceMetal* device = RealMetalDevice();
    return device != nullptr ? Lend(device->GetCommandHolder().renderEncoder) : nullptr;
}

void EndRenderPass()
{
    if (GfxDeviceMetal* device = RealMetalDevice())
        device->EndMetalRenderPass();
}

void* RealSurface(void* handle)
{
    // Handles are resolved by the device that records commands, not by the real one used above.
    // With no device, or for a null handle, the argument comes back unchanged.
    GfxDevice* recording = GetUncheckedGfxDevice();
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(handle);
    return recording != nullptr && surface != nullptr ? recording->ResolveRenderSurfaceHandle(surface) : surface;
}

void* SurfaceMainTexture(void* surface)
{
    // The cast is unchecked, so the pointer must already be a resolved Metal surface.
    return surface != nullptr ? Lend(static_cast<RenderSurfaceMetal*>(surface)->texture) : nullptr;
}

void* SurfaceResolveTexture(void* surface)
{
    const RenderSurfaceMetal* metal = static_cast<const RenderSurfaceMetal*>(surface);
    // One field, secondTexture, serves two purposes: resolve texture on a colour surface, stencil
    // texture on a depth surface. The colorSurface flag tells them apart, so this getter and the
    // next must keep opposite tests.
    return metal != nullptr && metal->colorSurface != 0 ? Lend(metal->secondTexture) : nullptr;
}

void* SurfaceStencilTexture(void* surface)
{
    const RenderSurfaceMetal* metal = static_cast<const RenderSurfaceMetal*>(surface);
    return metal != nullptr && metal->colorSurface == 0 ? Lend(metal->secondTexture) : nullptr;
}

void RegisterMetalPluginInterface(void*)
{
    s_Interface.PluginFrameworkBundle = &FrameworkBundle;
    s_Interface.PluginDevice = &Device;
    s_Interface.PluginCommandBuffer = &CommandBuffer;
    s_Interface.PluginRenderEncoder = &RenderEncoder;
    s_Interface.PluginEndRenderPass = &EndRenderPass;
    s_Interface.PluginRealSurface = &RealSurface;
    s_Interface.PluginSurfaceMainTexture = &SurfaceMainTexture;
    s_Interface.PluginSurfaceResolveTexture = &SurfaceResolveTexture;
    s_Interface.PluginSurfaceStencilTexture = &SurfaceStencilTexture;
    // Published last, once every pointer is set, so a plug-in cannot find a half-filled table.
    GetPluginInterfaceTable()->AddInterfaceByHalves(PLUGIN_METAL_INTERFACE_GUID_HIGH, PLUGIN_METAL_INTERFACE_GUID_LOW,
                                                    &s_Interface);
}
} // namespace

void RegisterMetalPluginInterfaceRecord(RuntimeInitializeAndCleanupTable& table)
{
    table.Register(&RegisterMetalPluginInterface, nullptr, 0, nullptr);
}
