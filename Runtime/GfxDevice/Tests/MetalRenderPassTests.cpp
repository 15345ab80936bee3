/*
 * Checks how the Metal device turns target changes and clears into render passes. Each test
 * creates surfaces through the fixture, binds them, and usually issues a clear to open the pass;
 * it then inspects the pass descriptor or the layer's command log. Setting targets only records
 * them, and changing them ends an open pass, which is also when resolves and automatic mips take
 * effect. Surfaces are collected as they are created, so that teardown can finish rendering before
 * destroying them.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Searching backwards from position 0 can match only at the start of the line, so this is a prefix
// test that doesn't scan the rest.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

class MetalRenderPassTest : public MetalDeviceTest
{
protected:
    // Also records the surface for TearDown, so tests must not destroy what they get from here.
    RenderSurfaceHandle Color(int size, int samples, TextureDimension dim, uint32_t flags)
    {
        const GraphicsFormat bgra = GetGraphicsFormatFromRenderTextureFormat(0, false);
        RenderSurfaceHandle surface =
            Device().CreateRenderColorSurface(0, size, size, samples, 1, dim, bgra, flags);
        surfaces.push_back(surface);
        return surface;
    }
    RenderSurfaceHandle Depth(int size, int samples)
    {
        RenderSurfaceHandle surface =
            Device().CreateRenderDepthSurface(0, size, size, samples, 1, kTexDim2D, 2, 0);
        surfaces.push_back(surface);
        return surface;
    }
    void Target(RenderSurfaceHandle color, RenderSurfaceHandle depth, int mip = 0, int face = 0)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.depth = depth;
        // An invalid color handle gives a count of 0, which lets a test bind depth alone or
        // nothing at all.
        setup.colorCount = color.IsValid() ? 1 : 0;
        setup.mipLevel = mip;
        setup.cubemapFace = face;
        Device().SetRenderTargets(setup);
    }
    // Read anew after each clear or encoder request, because the descriptor belongs to the current
    // pass.
    mtl::RenderPassDescriptor* Pass() { return Device().GetCommandHolder().passDescriptor; }
    // Rendering is finished first so that no pending work still uses the surfaces. The base class
    // comes last, as the device is needed until they are destroyed. Without surfaces the device is
    // not touched here.
    void TearDown() override
    {
        if (!surfaces.empty())
        {
            Device().FinishRendering();
            for (RenderSurfaceHandle& surface : surfaces)
                Device().DestroyRenderSurface(surface);
        }
        MetalDeviceTest::TearDown();
    }
    std::vector<RenderSurfaceHandle> surfaces;
};
} // namespace

TEST_F(MetalRenderPassTest, AClearRidesOnTheLoadActionsOfTheNextPass)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    RenderSurfaceHandle color = Color(8, 1, kTexDim2D, 0);
    RenderSurfaceHandle depth = Depth(8, 1);
    // Drops what creating the surfaces logged, so the following checks see only the effects of
    // binding and clearing.
    Layer().ClearCommandLog();
    Target(color, depth);
    EXPECT_FALSE(device.IsRenderPassOpen());
    EXPECT_TRUE(Layer().CommandLog().empty());

    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA{1, 0.5f, 0, 1}, 1.0f, 0);
    ASSERT_TRUE(device.IsRenderPassOpen());
    // Every new encoder takes the remembered samplers; the rest is the pass itself.
    std::vector<std::string> log;
    for (const std::string& line : Layer().CommandLog())
        if (line.find("SamplerState ") == std::string::npos)
            log.push_back(line);
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(0u, log[0].find("renderCommandEncoder color0="));
    // In Metal's numbering load action 2 is clear and store action 1 is store: the clear is part
    // of opening the pass, not a separate command.
    EXPECT_NE(std::string::npos, log[0].find("load2 store1 depth="));
    EXPECT_EQ("setViewport 0 0 8 8 0 1", log[1]);
    ASSERT_NE(nullptr, Pass());
    EXPECT_EQ(1.0, Pass()->colorAttachment(0)->clearColor.red);
    EXPECT_EQ(0.5, Pass()->colorAttachment(0)->clearColor.green);
    // Reversed depth: clearing to the far value 1 writes 0.
    EXPECT_EQ(0.0, Pass()->depthAttachment()->clearDepth);
    EXPECT_EQ(uint32_t(mtl::kLoadActionClear), Pass()->depthAttachment()->loadAction);

    // Targets changing end the pass; a draw-less pass on new targets loads.
    Target(color, RenderSurfaceHandle());
    EXPECT_FALSE(device.IsRenderPassOpen());
    // With no pass open there is no current format, which is reported as -1.
    EXPECT_EQ(-1, device.GetCurrentFormatId());
    // Opens the pass without a clear, so the existing color contents must be loaded instead of
    // being wiped.
    ASSERT_NE(nullptr, device.EnsureRenderEncoder());
    EXPECT_EQ(uint32_t(mtl::kLoadActionLoad), Pass()->colorAttachment(0)->loadAction);
    // One encoder came from the clear and one from the call above; binding targets added none.
    EXPECT_EQ(2u, LinesStartingWith(Layer().CommandLog(), "renderCommandEncoder").size());
}

TEST_F(MetalRenderPassTest, FacesSlicesAndLevelsAreClampedToTheTexture)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    RenderSurfaceHandle cube = Color(4, 1, kTexDimCUBE, kMetalSurfaceMipMaps);
    mtl::Texture* texture = static_cast<RenderSurfaceMetal*>(cube.object)->texture;
    ASSERT_NE(nullptr, texture);
    // A 4x4 face has levels of 4, 2 and 1 texels, so 2 is the highest valid level.
    ASSERT_EQ(3u, texture->mipmapLevelCount());
    // Requested mip and face, then what the descriptor must hold. Face 7 becomes 5, the last of
    // six, -1 becomes 0, and mip 9 becomes 2.
    struct Case
    {
        int mip, face;
        size_t level, slice;
    } cases[] = {{0, 7, 0, 5}, {0, -1, 0, 0}, {1, 3, 1, 3}, {9, 2, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mip << " " << c.face);
        Target(cube, RenderSurfaceHandle(), c.mip, c.face);
        device.Clear(kGfxClearColor, ColorRGBA{0, 0, 0, 0}, 1.0f, 0);
        ASSERT_NE(nullptr, Pass());
        EXPECT_EQ(c.level, Pass()->colorAttachment(0)->level);
        EXPECT_EQ(c.slice, Pass()->colorAttachment(0)->slice);
    }
}

TEST_F(MetalRenderPassTest, MultisampledTargetsResolveAndTheirDepthIsNeverStored)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    RenderSurfaceHandle color = Color(4, 4, kTexDim2D, 0);
    RenderSurfaceHandle depth = Depth(4, 4);
    // The single-sample texture into which the color resolves; the checks below compare the
    // resolve target with it.
    ASSERT_NE(nullptr, static_cast<RenderSurfaceMetal*>(color.object)->secondTexture);
    for (bool storeAndResolve : {true, false})
    {
        SCOPED_TRACE(storeAndResolve);
        // Switches the capability between passes, as the store action is chosen from it for each
        // new pass.
        GetGraphicsCaps().metal.hasStoreAndResolve = storeAndResolve;
        // Setting the same targets again would keep the open pass.
        Target(RenderSurfaceHandle(), depth);
        Target(color, depth);
        device.Clear(kGfxClearAll, ColorRGBA{0, 0, 0, 0}, 1.0f, 0);
        ASSERT_NE(nullptr, Pass());
        EXPECT_EQ(uint32_t(storeAndResolve ? mtl::kStoreActionStoreAndMultisampleResolve
                                           : mtl::kStoreActionMultisampleResolve),
                  Pass()->colorAttachment(0)->storeAction);
        EXPECT_EQ(static_cast<RenderSurfaceMetal*>(color.object)->secondTexture,
                  Pass()->colorAttachment(0)->resolveTexture());
        // Never stored: without store-and-resolve a family-3 GPU resolves it into its single-sample texture.
        RenderDepthSurfaceMetal* metalDepth = static_cast<RenderDepthSurfaceMetal*>(depth.object);
        // Three conditions must hold together. With store-and-resolve available this is false, so
        // the depth is discarded and has no resolve texture.
        const bool resolves = !storeAndResolve && metalDepth->singleSampleDepth != nullptr &&
                              GetGraphicsCaps().metal.hasFamily3Features;
        EXPECT_EQ(uint32_t(resolves ? mtl::kStoreActionMultisampleResolve : mtl::kStoreActionDontCare),
                  Pass()->depthAttachment()->storeAction);
        EXPECT_EQ(resolves ? metalDepth->singleSampleDepth : nullptr,
                  Pass()->depthAttachment()->resolveTexture());
    }
}

TEST_F(MetalRenderPassTest, AutomaticMipsAreMadeWhenThePassEnds)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    // The two surfaces differ only in the 0x80 flag; having a mip chain alone must not trigger
    // generation.
    RenderSurfaceHandle automatic = Color(8, 1, kTexDim2D, kMetalSurfaceMipMaps | 0x80);
    RenderSurfaceHandle plain = Color(8, 1, kTexDim2D, kMetalSurfaceMipMaps);
    Layer().ClearCommandLog();
    Target(automatic, RenderSurfaceHandle());
    device.Clear(kGfxClearColor, ColorRGBA{0, 0, 0, 0}, 1.0f, 0);
    // Nothing may be generated while the pass is open, since its rendering isn't complete yet.
    EXPECT_TRUE(LinesStartingWith(Layer().CommandLog(), "generateMipmaps").empty());
    Target(plain, RenderSurfaceHandle());
    EXPECT_EQ(1u, LinesStartingWith(Layer().CommandLog(), "generateMipmaps").size());
    device.Clear(kGfxClearColor, ColorRGBA{0, 0, 0, 0}, 1.0f, 0);
    Target(automatic, RenderSurfaceHandle());
    // The log was not cleared in between, so a count still at 1 means that ending the plain
    // surface's pass added nothing.
    EXPECT_EQ(1u, LinesStartingWith(Layer().CommandLog(), "generateMipmaps").size());
}

TEST_F(MetalRenderPassTest, AReadBackMidFrameCommitsWaitsAndGoesOnWithANewCommandBuffer)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    RenderSurfaceHandle color = Color(4, 1, kTexDim2D, 0);
    Target(color, RenderSurfaceHandle());
    device.Clear(kGfxClearColor, ColorRGBA{1, 0, 0, 1}, 1.0f, 0);
    ASSERT_NE(nullptr, device.GetCommandHolder().commandBuffer);
    // A serial, not the address: the committed buffer's memory may hold the new one.
    const uint64_t before = device.GetCommandHolder().commandBuffer->serial();
    // Taken before the read-back so that exactly one extra commit can be checked.
    const uint64_t committed = Layer().CommittedCount();
    Image* read = ReadbackMetalRenderSurface(device, color.object, 0, 0, 4, 4);
    ASSERT_NE(nullptr, read);
    // The returned image belongs to the caller and is released under the same memory label as the
    // programs and surfaces of the device.
    PLIMO_DELETE(read, kMemGfxDevice);
    EXPECT_EQ(committed + 1, Layer().CommittedCount());
    // Equal counts mean the read-back waited for the GPU; otherwise the pixels could be read
    // before they were written.
    EXPECT_EQ(Layer().CommittedCount(), Layer().CompletedCount());
    ASSERT_NE(nullptr, device.GetCommandHolder().commandBuffer);
    EXPECT_NE(before, device.GetCommandHolder().commandBuffer->serial());
    // The old encoder ended with the committed buffer, so later drawing has to open a pass on the
    // new one.
    EXPECT_FALSE(device.IsRenderPassOpen());
}
