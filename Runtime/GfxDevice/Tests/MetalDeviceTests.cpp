/*
 * Covers the Metal device from capability detection through frame pacing to plug-in access.
 * Capability tests fill a caps record from a configured layer device; the others drive BeginFrame,
 * EndFrame and PresentFrame in that order and follow the frame counter and the last completed
 * frame, which is -1 until the GPU finishes one. The GPU advances either when a test completes its
 * work by hand or on a handler thread chosen in the settings. Device() creates the device on first
 * use, so settings and callbacks that matter at creation must be in place before it.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Plugins/PluginInterface.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/CapsMetal.h"
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/metal/PluginInterfaceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// The layer device is released before returning, so the caps must be usable without it.
GraphicsCaps CapsFor(const mtl::DeviceSettings& settings, int osVersion)
{
    mtl::Device* device = new mtl::Device(settings);
    GraphicsCaps caps;
    // Holds back whatever is printed while the caps are filled.
    ConsoleCapture quiet;
    // 4096 is the maximum texture size, which the caps test finds again in maxTextureSize.
    FillMetalCaps(device, caps, osVersion, 4096);
    device->release();
    return caps;
}

// The space at the end of the searched text keeps out commands whose names merely begin the same
// way.
int PresentedDrawables(const std::vector<std::string>& log)
{
    int count = 0;
    for (const std::string& line : log)
        count += line.rfind("presentDrawable ", 0) == 0 ? 1 : 0;
    return count;
}

// The callback is a plain function with nowhere to carry state, so the events land in this shared
// list; the test that uses it clears it first.
std::vector<int32_t> s_DeviceEvents;
void RecordDeviceEvent(int32_t eventCode)
{
    s_DeviceEvents.push_back(eventCode);
}
} // namespace

TEST(MetalDeviceCaps, CapabilitiesFollowTheConfiguredDevice)
{
    struct Case
    {
        const char* name;
        uint64_t featureSets;
        bool asksSampleCounts;
        // Versions are packed as major * 10000 + minor * 100 + patch, so 90305 is 9.3.5 and the
        // check against 80100 means 8.1.
        int osVersion;
        // The vendor is found by looking for its name anywhere in the device name, in upper or
        // lower case. That is why the NVIDIA entry, with amd-free in its name, expects both flags.
        bool amd, apple, intel, nvidia;
        // Here this goes with the system version: true for both cases at 100000, false at 90305
        // and 80000.
        bool memoryless;
        // These follow the feature set bits. With none set only the workaround is on; bit 7 alone
        // gives store and resolve; bits 1 and 4 give both families; with all bits set everything
        // but the workaround is on.
        bool family3, storeAndResolve, oldFamilyWorkaround, family2;
        // Bit n stands for n samples, so counts 1 to 32 give 0x1FFFFFFFE. Bit 32 is why the mask
        // needs 64 bits. Devices that can be asked answer 1, 2 and 4.
        uint64_t sampleMask;
    } cases[] = {
        // No sample-count selector: every count from 1 to 32.
        {"AMD Radeon Pro 560", 0, false, 100000, true, false, false, false, true, false, false, true, false,
         0x1FFFFFFFEull},
        {"Apple A9 GPU", (1u << 1) | (1u << 4), true, 90305, false, true, false, false, false, true, false,
         false, true, (1u << 1) | (1u << 2) | (1u << 4)},
        {"Intel(R) Iris(TM) Graphics", 1u << 7, true, 100000, false, false, true, false, true, false, true,
         false, false, (1u << 1) | (1u << 2) | (1u << 4)},
        {"NVIDIA GeForce, amd-free", ~0ull, true, 80000, true, false, false, true, false, true, true, false,
         true, (1u << 1) | (1u << 2) | (1u << 4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mtl::DeviceSettings settings;
        settings.name = c.name;
        settings.featureSets = c.featureSets;
        settings.respondsToSampleCountQuery = c.asksSampleCounts;
        const GraphicsCaps caps = CapsFor(settings, c.osVersion);
        EXPECT_EQ(c.name, std::string(caps.rendererString.c_str()));
        EXPECT_EQ(c.amd, caps.metal.isAMD);
        EXPECT_EQ(c.apple, caps.metal.isApple);
        EXPECT_EQ(c.intel, caps.metal.isIntel);
        EXPECT_EQ(c.nvidia, caps.metal.isNVIDIA);
        EXPECT_EQ(c.memoryless, caps.metal.hasMemorylessRenderTargets);
        EXPECT_EQ(c.family3, caps.metal.hasFamily3Features);
        // Indirect dispatch has no expectation of its own: it must agree with the family 3 flag,
        // as ASTC support below must agree with family 2.
        EXPECT_EQ(c.family3, caps.metal.hasNativeIndirect);
        EXPECT_EQ(c.storeAndResolve, caps.metal.hasStoreAndResolve);
        EXPECT_EQ(c.oldFamilyWorkaround, caps.metal.oldFamilyRenderTargetWorkaround);
        EXPECT_EQ(c.family2, caps.metal.isGpuFamily2);
        EXPECT_EQ(c.family2, caps.metal.textureFormatSupported[kTexFormatASTC_RGB_4x4] != 0);
        EXPECT_EQ(c.sampleMask, caps.metal.renderTextureSampleCounts[1][25]);
        EXPECT_EQ(c.sampleMask, caps.metal.depthSampleCounts[2]);
        EXPECT_EQ(c.osVersion < 80100, caps.metal.systemOlderThan8_1);
    }

    const GraphicsCaps caps = CapsFor(mtl::DeviceSettings(), 100000);
    EXPECT_EQ(0xCFF7u, caps.shaderCapsFlags);
    EXPECT_EQ(1024.0f, caps.metal.videoMemoryMB);
    EXPECT_STREQ("Apple", caps.vendorString.c_str());
    EXPECT_STREQ("Metal", caps.driverVersionString.c_str());
    EXPECT_EQ(4096, caps.maxTextureSize);
    EXPECT_EQ(31, caps.maxTexUnits);
    EXPECT_EQ(0, caps.metal.textureFormatSupported[kTexFormatDXT5]);
    EXPECT_EQ(0, caps.metal.textureFormatSupported[kTexFormatBC6H]);
    EXPECT_EQ(1, caps.metal.textureFormatSupported[kTexFormatRGBAHalf]);
    EXPECT_EQ(15, caps.vertexFormatDimensionMask[0]);
    EXPECT_EQ(14, caps.vertexFormatDimensionMask[5]);
    EXPECT_EQ(15, caps.vertexFormatDimensionMask[12]);
    EXPECT_TRUE(caps.metal.hasBufferOffsetSetters);
    EXPECT_TRUE(caps.metal.hasTextureUsage);

    // The runtime's answers: a protocol method or a class property the system lacks.
    mtl::SetProtocolMethodMissing("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:", true);
    mtl::SetClassPropertyMissing("MTLTextureDescriptor", "usage", true);
    const GraphicsCaps older = CapsFor(mtl::DeviceSettings(), 90000);
    EXPECT_FALSE(older.metal.hasBufferOffsetSetters);
    EXPECT_FALSE(older.metal.hasTextureUsage);
    // Nothing was marked missing for this one, so it stays on: each ability is asked about
    // separately.
    EXPECT_TRUE(older.metal.hasTextureViewsWithTypeLevelsSlices);
    // The missing marks apply to every device made afterwards, so they are cleared before another
    // test runs.
    mtl::ResetRuntimeSettings();
}

TEST_F(MetalDeviceTest, WithoutAPlatformDeviceNoDeviceIsMade)
{
    // Null settings stand for a system without a Metal device; the factory then has to return
    // null.
    mtl::SetSystemDeviceSettings(nullptr);
    EXPECT_EQ(nullptr, CreateGfxDeviceMetal());
}

TEST_F(MetalDeviceTest, ConstructionSetsTheBaseAndDestructionReleasesEveryLayerObject)
{
    // Plug-ins hear of the device once it is made and before it goes, as the Metal renderer.
    s_DeviceEvents.clear();
    // Registered before Device(), because that call makes the device and sends the first event.
    EngineCallbackHub::Get().graphicsDeviceEvent.Register(&RecordDeviceEvent);
    GfxDeviceMetal& device = Device();
    EXPECT_EQ(std::vector<int32_t>{kPluginDeviceInitialized}, s_DeviceEvents);
    EXPECT_EQ(int32_t(kGfxRendererMetal), GetCurrentPluginRenderer());
    EXPECT_EQ(kGfxRendererMetal, device.GetRenderer());
    EXPECT_TRUE(device.IsStateDirty());
    EXPECT_TRUE(device.IsValidState());
    ASSERT_NE(nullptr, GetMainMetalDisplaySurface());
    EXPECT_TRUE(device.GetBackBufferColorSurface().object->backBuffer);

    // Work that leaves objects everywhere: frames, textures, a surface, samplers, scratch memory.
    device.BeginFrame();
    // Two by two texels of four bytes; the twelve bytes not listed are zero.
    const uint8_t texels[16] = {1, 2, 3, 4};
    device.UploadTexture2D(7, kTexDim2D, texels, 16, 2, 2, kFormatR8G8B8A8_UNorm, 1, 0, 0, 0);
    GfxTextureParam bound = {0, 0, 7};
    device.SetTextures(kShaderFragment, 1, &bound);
    // Four samples make the surface hold a resolve texture besides its main one.
    RenderSurfaceHandle surface =
        device.CreateRenderColorSurface(8, 16, 16, 4, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    MetalScratchAllocation allocation;
    EXPECT_NE(nullptr, device.GetScratchBuffer().Allocate(256, &allocation, 16));
    device.EndFrame();
    device.PresentFrame();
    // Another frame is opened and left open, and texture 7 is not deleted, so destroying the
    // device has to clean up both.
    device.BeginFrame();
    device.DestroyRenderSurface(surface);
    DestroyDevice();
    // Unregistering waits until the device is gone, or the shutdown event would be missed.
    EngineCallbackHub::Get().graphicsDeviceEvent.Unregister(&RecordDeviceEvent);
    EXPECT_EQ((std::vector<int32_t>{kPluginDeviceInitialized, kPluginDeviceShutdown}), s_DeviceEvents);
    // The fixture checks that the live object count is back where it started.
}

// The second BeginFrame inside an open frame changes nothing: one drawable is taken and one is
// presented.
TEST_F(MetalDeviceTest, BeginningTwiceInAFrameTakesTheDrawableOnce)
{
    GfxDeviceMetal& device = Device();
    MetalDisplaySurface* display = GetMainMetalDisplaySurface();
    device.BeginFrame();
    device.BeginFrame();
    EXPECT_EQ(1, display->layer->drawablesTaken());
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.PresentFrame();
    // The counter has gone from 0 to 1, so the frame just presented was number 0.
    EXPECT_EQ(1u, GetMetalFrameCounter());
    EXPECT_EQ(1, PresentedDrawables(Layer().CommandLog()));
    device.BeginFrame();
    EXPECT_EQ(2, display->layer->drawablesTaken());

    // The completion handler records the frame it was committed in.
    EXPECT_EQ(-1, GetMetalLastCompletedFrame());
    CompleteGpu();
    EXPECT_EQ(0, GetMetalLastCompletedFrame());
}

TEST_F(MetalDeviceTest, TheFifthFramesEndWaitsForTheFirstFrameThread)
{
    GfxDeviceMetal& device = Device();
    std::atomic<int> presented{0};
    // The frames run on their own thread because the fifth one blocks, and this thread must stay
    // free to complete GPU work.
    std::thread renderer(
        [&]
        {
            // Autorelease pools belong to a thread, so the new thread needs its own.
            mtl::AutoreleasePool pool;
            for (int frame = 0; frame < 5; ++frame)
            {
                device.BeginFrame();
                device.EndFrame();
                device.PresentFrame();
                presented.fetch_add(1);
            }
        });
    while (presented.load() < 4)
        std::this_thread::yield();
    // Four frames are in flight; the fifth cannot end until the GPU completes one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(4, presented.load());
    EXPECT_EQ(-1, GetMetalLastCompletedFrame());
    // Finishing one command buffer frees one place and lets the fifth frame end. Joining before
    // this would hang.
    EXPECT_EQ(1u, Layer().CompleteCommandBuffers(1));
    renderer.join();
    EXPECT_EQ(5, presented.load());
    EXPECT_EQ(0, GetMetalLastCompletedFrame());
    CompleteGpu();
    // Five frames are numbered 0 to 4.
    EXPECT_EQ(4, GetMetalLastCompletedFrame());
}

TEST_F(MetalDeviceTest, CompletionHandlersOnTheHandlerThreadPaceFramesThread)
{
    // Set before Device(), since the device is made with these settings.
    settings.clock = mtl::kGpuClockHandlerThread;
    GfxDeviceMetal& device = Device();
    for (int frame = 0; frame < 40; ++frame)
    {
        device.BeginFrame();
        MetalScratchAllocation allocation;
        // Scratch memory is taken in every frame, so its reuse runs alongside the completion
        // handlers.
        device.GetScratchBuffer().Allocate(1024, &allocation, 16);
        device.EndFrame();
        device.PresentFrame();
    }
    EXPECT_EQ(40u, GetMetalFrameCounter());
    // At most four frames are unfinished at any time.
    EXPECT_GE(GetMetalLastCompletedFrame(), 35);
    device.FinishRendering();
    // FinishRendering waits for everything submitted, so the exact value can be checked.
    EXPECT_EQ(39, GetMetalLastCompletedFrame());
}

TEST_F(MetalDeviceTest, FramesReachTheDeviceBehindTheThreadedClientAndDirectThread)
{
    settings.clock = mtl::kGpuClockHandlerThread;
    // The device comes from the client factory and not from Device(), so the settings have to be
    // handed to the platform here.
    mtl::SetSystemDeviceSettings(&settings);
    for (uint32_t flags : {uint32_t(kGfxCreateThreaded), uint32_t(kGfxCreateDirect)})
    {
        SCOPED_TRACE(flags);
        // The counters outlive a device; without the reset the second round would start at 3.
        ResetMetalFrames(0, -1);
        GfxDevice* device = CreateGfxDeviceClient(kGfxRendererMetal, flags);
        ASSERT_NE(nullptr, device);
        mtl::Device* layer = GetMetalPlatformDevice();
        ASSERT_NE(nullptr, layer);
        for (int frame = 0; frame < 3; ++frame)
        {
            device->BeginFrame();
            device->EndFrame();
            device->PresentFrame();
        }
        // With the threaded client the frames may still be queued. This waits for them, so the log
        // and the counter can be read from here.
        device->FinishRendering();
        EXPECT_EQ(3, PresentedDrawables(layer->CommandLog()));
        EXPECT_EQ(3u, GetMetalFrameCounter());
        // The log is read before this point because the layer device goes away with the device, as
        // the null check shows.
        PLIMO_DELETE(device, kMemGfxDevice);
        EXPECT_EQ(nullptr, GetMetalPlatformDevice());
    }
}

// Plug-ins fetch the device's record from the registry; its entries answer as the engine's state is.
TEST_F(MetalDeviceTest, PluginsReachTheDeviceThroughTheRegistry)
{
    // The lookup comes before Device(), so the record and its framework bundle must be there
    // without a device.
    const PluginMetalInterface* metal = static_cast<const PluginMetalInterface*>(
        GetPluginInterfaceTable()->LookupInterfaceByHalves(PLUGIN_METAL_INTERFACE_GUID_HIGH, PLUGIN_METAL_INTERFACE_GUID_LOW));
    ASSERT_NE(nullptr, metal);
    EXPECT_NE(nullptr, metal->PluginFrameworkBundle());
    GfxDeviceMetal& device = Device();
    EXPECT_EQ(static_cast<void*>(device.GetMetalDevice()), metal->PluginDevice());

    device.BeginFrame();
    EXPECT_EQ(static_cast<void*>(device.GetCommandHolder().commandBuffer), metal->PluginCommandBuffer());
    RenderSurfaceHandle color = device.CreateRenderColorSurface(0, 8, 8, 4, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 8, 8, 1, 1, kTexDim2D, 2, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    device.Clear(kGfxClearColor, ColorRGBA{0, 0, 0, 1}, 1.0f, 0);
    // Setting the targets and clearing them has opened a pass; the test needs one here for the
    // plug-in to end.
    ASSERT_NE(nullptr, metal->PluginRenderEncoder());
    // Ending the pass as before blits: no encoder until the engine opens its next pass, the screen active.
    metal->PluginEndRenderPass();
    EXPECT_EQ(nullptr, metal->PluginRenderEncoder());
    EXPECT_EQ(device.GetBackBufferColorSurface().object, device.GetActiveRenderColorSurface(0).object);

    // For an ordinary surface the real surface is the record itself.
    EXPECT_EQ(static_cast<void*>(color.object), metal->PluginRealSurface(color.object));
    const RenderSurfaceMetal* colorMetal = static_cast<const RenderSurfaceMetal*>(color.object);
    const RenderSurfaceMetal* depthMetal = static_cast<const RenderSurfaceMetal*>(depth.object);
    // Resolve and stencil textures share the secondTexture field, so each entry must check the
    // kind of surface first: a colour surface answers only for resolve, a depth surface only for
    // stencil, and the other question gets null.
    EXPECT_EQ(static_cast<void*>(colorMetal->texture), metal->PluginSurfaceMainTexture(color.object));
    EXPECT_EQ(static_cast<void*>(colorMetal->secondTexture), metal->PluginSurfaceResolveTexture(color.object));
    EXPECT_NE(nullptr, metal->PluginSurfaceResolveTexture(color.object));
    EXPECT_EQ(nullptr, metal->PluginSurfaceResolveTexture(depth.object));
    EXPECT_EQ(static_cast<void*>(depthMetal->secondTexture), metal->PluginSurfaceStencilTexture(depth.object));
    EXPECT_EQ(nullptr, metal->PluginSurfaceStencilTexture(color.object));
    device.FinishRendering();
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
}
