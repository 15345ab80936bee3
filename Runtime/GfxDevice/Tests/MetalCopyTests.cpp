/*
 * Exercises texture copies, resolves and render surface records of the Metal device. Copy tests
 * make textures on the layer and register them under ids, call the device with those ids, and read
 * from the layer's command log which slices, levels and sizes were copied. Surface tests look at
 * the records behind the handles instead, comparing texture pointers and retain counts to show
 * which record holds what. Copied bytes are compared only after FinishRendering, and ids and
 * surfaces used by recorded commands are mostly released after it too.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <gtest/gtest.h>

#include <cstring>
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
    // The view usage allows a view of the texture in another pixel format.
    descriptor.usage = mtl::kTextureUsageShaderRead | mtl::kTextureUsageRenderTarget | mtl::kTextureUsagePixelFormatView;
    mtl::Texture* texture = device.newTextureWithDescriptor(&descriptor);
    RegisterMetalTexture(id, texture);
    // The registration holds its own reference, so the one from creation is given up here. The
    // returned pointer is borrowed and good only while the id stays registered.
    texture->release();
    return texture;
}

// Keeps the lines that begin with the copy command, in log order; rfind with position 0 can match
// only at the start of a line.
std::vector<std::string> Copies(const std::vector<std::string>& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.rfind("copyFromTexture", 0) == 0)
            lines.push_back(line);
    return lines;
}
} // namespace

// A cube has six slices, so with three levels a whole copy takes 6 * 3 = 18 commands.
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
    // Level 2 of a 16 texel texture is 16 >> 2 = 4 wide. The log line names source slice 2 and
    // level 2 with size 4 4 1, then destination slice 4 and level 2.
    device.CopyTextureElement(41, 2, 2, 42, 4, 2);
    const std::vector<std::string> copies = Copies(Layer().CommandLog());
    ASSERT_EQ(1u, copies.size());
    EXPECT_NE(std::string::npos, copies[0].find(" 2 2 (0 0 0) (4 4 1) ")) << copies[0];
    EXPECT_NE(std::string::npos, copies[0].find(" 4 2 (0 0 0)")) << copies[0];

    // Missing textures copy nothing.
    Layer().ClearCommandLog();
    // No texture is registered under 999, so the copy must stop before it records anything.
    device.CopyTexture(41, 999);
    EXPECT_TRUE(Copies(Layer().CommandLog()).empty());
    device.FinishRendering();
    for (TextureID id : {41u, 42u})
        device.DeleteTexture(id);
}

// Levels of a block-compressed texture smaller than a block copy one whole block.
TEST_F(MetalDeviceTest, CompressedCopiesTakeAtLeastOneBlockPerLevel)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    const mtl::PixelFormat etc2 = 180;
    mtl::Texture* source = MakeTexture(Layer(), 43, etc2, mtl::kTextureType2D, 16, 5);
    mtl::Texture* destination = MakeTexture(Layer(), 44, etc2, mtl::kTextureType2D, 16, 5);
    // The levels start with different bytes, 1, 41, 81, 121 and 161, so data taken from the wrong
    // level would show in the comparison below.
    for (size_t level = 0; level < 5; ++level)
        for (size_t i = 0; i < source->imageSize(0, level); ++i)
            source->imageBytes(0, level)[i] = uint8_t(level * 40 + i + 1);
    Layer().ClearCommandLog();
    device.CopyTexture(43, 44);
    const std::vector<std::string> copies = Copies(Layer().CommandLog());
    ASSERT_EQ(5u, copies.size());
    // The levels are 16, 8, 4, 2 and 1 texels wide. Level 2 is exactly one 4 by 4 block; levels 3
    // and 4 are rounded up to it.
    EXPECT_NE(std::string::npos, copies[2].find(" 0 2 (0 0 0) (4 4 1) ")) << copies[2];
    EXPECT_NE(std::string::npos, copies[3].find(" 0 3 (0 0 0) (4 4 1) ")) << copies[3];
    EXPECT_NE(std::string::npos, copies[4].find(" 0 4 (0 0 0) (4 4 1) ")) << copies[4];
    device.FinishRendering();
    // The bytes are compared after FinishRendering because until then the copies may only be
    // recorded, not carried out.
    for (size_t level = 0; level < 5; ++level)
        EXPECT_EQ(0, std::memcmp(source->imageBytes(0, level), destination->imageBytes(0, level),
                                 source->imageSize(0, level)))
            << level;
    device.DeleteTexture(43);
    device.DeleteTexture(44);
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
    // Takes the 4 by 4 texels at (2, 2) of the sRGB texture to (1, 1) of the linear one; both
    // rectangles lie inside the 8 by 8 textures.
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
    // With four samples the record holds two textures: the multisampled one and, as secondTexture,
    // the one it resolves into.
    RenderSurfaceHandle msaa = device.CreateRenderColorSurface(0, 8, 8, 4, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    RenderSurfaceHandle single = device.CreateRenderColorSurface(61, 8, 8, 1, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    Layer().ClearCommandLog();
    device.ResolveColorSurface(msaa, single);
    EXPECT_TRUE(Layer().CommandLog().empty());
    const RenderSurfaceMetal* resolved = static_cast<const RenderSurfaceMetal*>(single.object);
    EXPECT_EQ(static_cast<const RenderSurfaceMetal*>(msaa.object)->secondTexture, resolved->texture);
    // The texture id has to follow the record. Otherwise sampling id 61 would still read the
    // texture the surface was created with.
    EXPECT_EQ(resolved->texture, GetMetalTexture(61));

    device.DiscardContents(single);
    EXPECT_EQ(2, single.object->loadAction);
    // The name goes to both textures of a multisampled surface.
    device.SetRenderSurfaceName(msaa.object, "Scene");
    EXPECT_EQ("Scene", static_cast<const RenderSurfaceMetal*>(msaa.object)->texture->label());
    EXPECT_EQ("Scene", static_cast<const RenderSurfaceMetal*>(msaa.object)->secondTexture->label());
    // Id 61 now leads to the multisampled surface's resolve texture, so this replaces the label
    // Scene on that shared texture.
    device.SetTextureName(61, "Resolved");
    EXPECT_EQ("Resolved", GetMetalTexture(61)->label());
    device.FinishRendering();
    device.DestroyRenderSurface(msaa);
    device.DestroyRenderSurface(single);
}

// A record made to stand for another holds its own references to the textures, so either may go first;
// onto a surface of the same size the destination keeps its flags word and depth format.
TEST_F(MetalDeviceTest, AliasedSurfaceRecordsRetainTheTexturesTheyShare)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    RenderSurfaceHandle msaa = device.CreateRenderColorSurface(0, 8, 8, 4, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    RenderSurfaceHandle same = device.CreateRenderColorSurface(0, 8, 8, 1, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    RenderSurfaceHandle larger = device.CreateRenderColorSurface(0, 16, 16, 1, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    // Different flags words on source and destinations, so the checks below can tell a kept word
    // from a copied one.
    device.SetRenderSurfaceOption(msaa, 0x4);
    device.SetRenderSurfaceOption(same, 0x10);
    device.SetRenderSurfaceOption(larger, 0x10);
    const RenderSurfaceMetal* source = static_cast<const RenderSurfaceMetal*>(msaa.object);
    mtl::Texture* texture = source->texture;
    mtl::Texture* resolve = source->secondTexture;
    ASSERT_NE(nullptr, resolve);
    // The counts are measured, not assumed, because creation may leave more than one holder; later
    // checks look only at the difference.
    const int textureCount = texture->retainCount();
    const int resolveCount = resolve->retainCount();

    struct Case
    {
        RenderSurfaceHandle* destination;
        uint32_t flagsWord;
    };
    // The 8 by 8 destination matches the source and keeps its own 0x10. The 16 by 16 one does not
    // match, so it takes the source's 0x4, and its width becomes 8.
    for (const Case& c : {Case{&same, 0x10}, Case{&larger, 0x4}})
    {
        // The destination comes first, the source second.
        device.CopyRenderSurfaceRecord(c.destination->object, msaa.object);
        const RenderSurfaceMetal* alias = static_cast<const RenderSurfaceMetal*>(c.destination->object);
        EXPECT_EQ(texture, alias->texture);
        EXPECT_EQ(resolve, alias->secondTexture);
        EXPECT_EQ(8, alias->width);
        EXPECT_EQ(4, alias->samples);
        EXPECT_EQ(c.flagsWord, alias->flagsWord);
    }
    // Two records now share the textures and each holds one reference more, on the main texture
    // and on the resolve texture alike.
    EXPECT_EQ(textureCount + 2, texture->retainCount());
    EXPECT_EQ(resolveCount + 2, resolve->retainCount());

    // Depth records: the depth format goes with the flags word.
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 8, 8, 1, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle depthSame = device.CreateRenderDepthSurface(0, 8, 8, 1, 1, kTexDim2D, 1, 0);
    RenderSurfaceHandle depthOther = device.CreateRenderDepthSurface(0, 4, 4, 1, 1, kTexDim2D, 1, 0);
    // The formats are set by hand so that they surely differ: 2 in the source, 1 in both
    // destinations.
    static_cast<RenderDepthSurfaceMetal*>(depth.object)->depthFormat = 2;
    static_cast<RenderDepthSurfaceMetal*>(depthSame.object)->depthFormat = 1;
    static_cast<RenderDepthSurfaceMetal*>(depthOther.object)->depthFormat = 1;
    device.CopyRenderSurfaceRecord(depthSame.object, depth.object);
    device.CopyRenderSurfaceRecord(depthOther.object, depth.object);
    const RenderDepthSurfaceMetal* stencilSource = static_cast<const RenderDepthSurfaceMetal*>(depth.object);
    ASSERT_NE(nullptr, stencilSource->secondTexture);
    // The same rule as for colour: the 8 by 8 record keeps its format 1, while the 4 by 4 record
    // takes 2 from the source.
    EXPECT_EQ(1, static_cast<const RenderDepthSurfaceMetal*>(depthSame.object)->depthFormat);
    EXPECT_EQ(2, static_cast<const RenderDepthSurfaceMetal*>(depthOther.object)->depthFormat);
    EXPECT_EQ(stencilSource->secondTexture, static_cast<const RenderDepthSurfaceMetal*>(depthOther.object)->secondTexture);

    // A surface made as an alias of another under a texture id of its own, destroyed before its source.
    RenderSurfaceHandle aliased = device.CreateAliasedRenderSurface(msaa, 71);
    EXPECT_EQ(texture, static_cast<const RenderSurfaceMetal*>(aliased.object)->texture);
    EXPECT_EQ(71u, aliased.object->textureID);
    device.DestroyRenderSurface(aliased);
    // Destroying the alias gives back just the reference it took; the two records from before
    // still hold theirs.
    EXPECT_EQ(textureCount + 2, texture->retainCount());

    // The back buffer set to a texture surface keeps its textures after the surface goes; the next frame's
    // start makes it stand for the display again and lets them go.
    device.SetBackBufferColorDepthSurface(msaa.object, depth.object);
    EXPECT_EQ(texture, static_cast<const RenderSurfaceMetal*>(device.GetBackBufferColorSurface().object)->texture);
    // Taking over another surface's textures must not cost the record its back buffer mark.
    EXPECT_EQ(1, device.GetBackBufferColorSurface().object->backBuffer);
    for (RenderSurfaceHandle* handle : {&msaa, &same, &depth, &depthSame, &depthOther})
        device.DestroyRenderSurface(*handle);
    // The source surface and the same-size alias have let go, which leaves two holders.
    EXPECT_EQ(2, texture->retainCount()) << "held by the back buffer and the larger surface";
    // The back buffer is put back only when a frame starts, so this frame has to be ended and
    // presented first.
    device.EndFrame();
    device.PresentFrame();
    device.BeginFrame();
    const RenderSurfaceMetal* back = static_cast<const RenderSurfaceMetal*>(device.GetBackBufferColorSurface().object);
    EXPECT_EQ(nullptr, back->texture);
    EXPECT_EQ(GetMainMetalDisplaySurface()->width, back->width);
    // Only the larger record still holds the texture, which is what keeps this pointer valid; it
    // must not be read once that record is destroyed.
    EXPECT_EQ(1, texture->retainCount());
    device.DestroyRenderSurface(larger);
    device.FinishRendering();
}
