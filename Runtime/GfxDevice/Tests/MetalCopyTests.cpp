#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A texture of the layer under a texture id of the device.
mtl::Texture* MakeTexture(mtl::Device& device, TextureID id, mtl::PixelFormat format, mtl::TextureType type,
                          size_t size, size_t levels)
{
    mtl::TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.textureType = type;
    descriptor.width = descriptor.height = size;
    descriptor.mipmapLevelCount = levels;
    descriptor.usage = mtl::kTextureUsageShaderRead | mtl::kTextureUsageRenderTarget | mtl::kTextureUsagePixelFormatView;
    mtl::Texture* texture = device.newTextureWithDescriptor(&descriptor);
    RegisterMetalTexture(id, texture);
    texture->release();
    return texture;
}

std::vector<std::string> Copies(const std::vector<std::string>& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.rfind("copyFromTexture", 0) == 0)
            lines.push_back(line);
    return lines;
}
} // namespace

TEST_F(MetalDeviceTest, TextureCopiesCoverEverySliceAndLevel)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    MakeTexture(Layer(), 41, mtl::kPixelFormatRGBA8Unorm, mtl::kTextureTypeCube, 16, 3);
    MakeTexture(Layer(), 42, mtl::kPixelFormatRGBA8Unorm, mtl::kTextureTypeCube, 16, 3);
    Layer().ClearCommandLog();
    device.CopyTexture(41, 42);
    EXPECT_EQ(18u, Copies(Layer().CommandLog()).size());

    // Each level copies its own size.
    Layer().ClearCommandLog();
    device.CopyTextureElement(41, 2, 2, 42, 4, 2);
    const std::vector<std::string> copies = Copies(Layer().CommandLog());
    ASSERT_EQ(1u, copies.size());
    EXPECT_NE(std::string::npos, copies[0].find(" 2 2 (0 0 0) (4 4 1) ")) << copies[0];
    EXPECT_NE(std::string::npos, copies[0].find(" 4 2 (0 0 0)")) << copies[0];

    // Missing textures copy nothing.
    Layer().ClearCommandLog();
    device.CopyTexture(41, 999);
    EXPECT_TRUE(Copies(Layer().CommandLog()).empty());
    device.FinishRendering();
    for (TextureID id : {41u, 42u})
        device.DeleteTexture(id);
}

// A region copy between sRGB and linear textures of one layout goes through a view of the destination,
// never through drawing.
TEST_F(MetalDeviceTest, RegionCopiesBetweenSRGBAndLinearGoThroughAView)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    MakeTexture(Layer(), 51, mtl::kPixelFormatRGBA8Unorm_sRGB, mtl::kTextureType2D, 8, 1);
    MakeTexture(Layer(), 52, mtl::kPixelFormatRGBA8Unorm, mtl::kTextureType2D, 8, 1);
    Layer().ClearCommandLog();
    device.CopyTextureRegion(51, 0, 0, 2, 2, 4, 4, 52, 0, 0, 1, 1);
    const std::vector<std::string> log = Layer().CommandLog();
    EXPECT_EQ(1u, Copies(log).size());
    EXPECT_EQ(0, CountLogLines(log, "drawIndexedPrimitives"));
    device.FinishRendering();
    device.DeleteTexture(51);
    device.DeleteTexture(52);
}

// Resolving only points the destination at the resolved texture; discards and labels touch the records.
TEST_F(MetalDeviceTest, ResolvesIssueNoGpuCommandAndLabelsNameTheTextures)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    RenderSurfaceHandle msaa = device.CreateRenderColorSurface(0, 8, 8, 4, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    RenderSurfaceHandle single = device.CreateRenderColorSurface(61, 8, 8, 1, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    Layer().ClearCommandLog();
    device.ResolveColorSurface(msaa, single);
    EXPECT_TRUE(Layer().CommandLog().empty());
    const RenderSurfaceMetal* resolved = static_cast<const RenderSurfaceMetal*>(single.object);
    EXPECT_EQ(static_cast<const RenderSurfaceMetal*>(msaa.object)->secondTexture, resolved->texture);
    EXPECT_EQ(resolved->texture, GetMetalTexture(61));

    device.DiscardContents(single);
    EXPECT_EQ(2, single.object->loadAction);
    device.SetRenderSurfaceName(msaa.object, "Scene");
    EXPECT_EQ("Scene", static_cast<const RenderSurfaceMetal*>(msaa.object)->texture->label());
    EXPECT_EQ("Scene", static_cast<const RenderSurfaceMetal*>(msaa.object)->secondTexture->label());
    device.SetTextureName(61, "Resolved");
    EXPECT_EQ("Resolved", GetMetalTexture(61)->label());
    device.FinishRendering();
    device.DestroyRenderSurface(msaa);
    device.DestroyRenderSurface(single);
}
