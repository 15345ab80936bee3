/*
 * Checks how the Metal backend translates formats, makes samplers, uploads, binds and reads back
 * textures, and builds render surfaces. The format and sampler cases call their functions
 * directly; the others drive a GfxDeviceMetal from the fixture and then look at the layer device
 * beneath it, through its command log, texture bytes, labels and live object count. Surface cases
 * fill a texture with a known gradient, so a wrong row, column or channel shows up as a wrong
 * number. Textures are registered under ids that the cases choose and delete again, since the
 * lookup by id is shared beyond a single call.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/PixelFormatsMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/GfxDevice/metal/SamplersMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Gives the linear variant, so uploads below are expected to have the linear pixel formats of the
// table test, such as 70 for RGBA32 and 162 for PVRTC_RGB4.
GraphicsFormat Graphics(TextureFormat format)
{
    return GetGraphicsFormatFromTextureFormat(format, false);
}

// Counts the lines that start with the prefix: rfind with position 0 can match only at the start
// of the line. A prefix without a slot number therefore counts a command over all its slots.
int CountLines(const std::vector<std::string>& log, const std::string& prefix)
{
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

// Texel (x, y) from the texture's top-left corner: B = 10 x, G = 10 y, R = 200, A = 255.
void FillBGRA(mtl::Texture* texture)
{
    const size_t w = texture->width(), h = texture->height();
    std::vector<uint8_t> texels(w * h * 4);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
        {
            // Rows are packed without padding, which is why replaceRegion below is given w * 4
            // bytes per row. The texture must have four bytes per texel.
            uint8_t* t = &texels[(y * w + x) * 4];
            // The cast wraps from x = 26 on (260 becomes 4). The 4 x 4 targets used here stay at 0
            // to 30, so a column or row can be told from its value.
            t[0] = uint8_t(10 * x);
            t[1] = uint8_t(10 * y);
            t[2] = 200;
            t[3] = 255;
        }
    texture->replaceRegion(mtl::MakeRegion(0, 0, w, h), 0, texels.data(), w * 4);
}

// Steps by the image's own rowBytes, which need not equal width * 4. It works for four-byte
// formats only, counts y in memory order, and the pointer is good only while the image lives.
const uint8_t* TexelOf(const Image& image, int x, int y)
{
    return image.data + y * image.rowBytes + x * 4;
}
} // namespace

// Pins the numbers the translation functions return. They are passed to Metal as they are, so a
// changed value here means textures of another format and not just another name.
TEST(MetalPixelFormats, TablesTranslateEngineFormats)
{
    struct Case
    {
        TextureFormat format;
        // Equal numbers in both columns mean that asking for sRGB changes nothing, as for ARGB4444
        // and RGBAHalf. Zero means there is no pixel format, as for DXT5.
        mtl::PixelFormat linear, srgb;
        // The layout the texels must have when they reach the texture. Where it differs from the
        // format, the upload has to convert: RGB24 goes up as RGBA32, with a fourth byte per
        // texel.
        TextureFormat upload;
    } cases[] = {
        {kTexFormatARGB32, 70, 71, kTexFormatRGBA32},
        {kTexFormatRGB24, 70, 71, kTexFormatRGBA32},
        {kTexFormatARGB4444, 42, 42, kTexFormatRGBA4444},
        {kTexFormatASTC_RGB_4x4, 204, 186, kTexFormatASTC_RGB_4x4},
        {kTexFormatASTC_RGBA_4x4, 204, 186, kTexFormatASTC_RGBA_4x4},
        {kTexFormatRGBAHalf, 115, 115, kTexFormatRGBAHalf},
        {kTexFormatPVRTC_RGB4, 162, 163, kTexFormatPVRTC_RGB4},
        {kTexFormatDXT5, 0, 0, kTexFormatDXT5},
        {kTexFormatR8, 10, 11, kTexFormatR8},
    };
    for (const Case& c : cases)
    {
        // The three checks are the same lines for every case, so a failure needs the format to say
        // which row it came from.
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.linear, MetalPixelFormatForTextureFormat(c.format, false).pixelFormat);
        EXPECT_EQ(c.srgb, MetalPixelFormatForTextureFormat(c.format, true).pixelFormat);
        EXPECT_EQ(c.upload, MetalPixelFormatForTextureFormat(c.format, false).uploadFormat);
    }
    EXPECT_EQ(80u, MetalPixelFormatForRenderTextureFormat(0, false));
    EXPECT_EQ(81u, MetalPixelFormatForRenderTextureFormat(0, true));
    // Render texture format 1 has no colour pixel format; format 26, checked below, gives 0 as
    // well. Callers have to treat 0 as a result they can get.
    EXPECT_EQ(0u, MetalPixelFormatForRenderTextureFormat(1, false));
    // The sRGB request is ignored here: format 2 gives 115 with or without it.
    EXPECT_EQ(115u, MetalPixelFormatForRenderTextureFormat(2, true));
    EXPECT_EQ(31u, MetalPixelFormatForRenderTextureFormat(25, true));
    EXPECT_EQ(0u, MetalPixelFormatForRenderTextureFormat(26, false));
    EXPECT_EQ(252u, MetalDepthPixelFormat(1));
    EXPECT_EQ(253u, MetalStencilPixelFormat(2));
    // Depth format 1 carries no stencil, so the answer is 0, while format 2 gets a stencil format
    // of its own.
    EXPECT_EQ(0u, MetalStencilPixelFormat(1));
    // 71 is the sRGB partner of 70 in the table above, yet it reads back as plain RGBA32: the
    // readback format tells the layout of the bytes, not their encoding.
    EXPECT_EQ(kTexFormatRGBA32, ReadbackTextureFormatForPixelFormat(71));
    EXPECT_EQ(kTexFormatRGBAHalf, ReadbackTextureFormatForPixelFormat(115));
    EXPECT_EQ(kTexFormatRGBAFloat, ReadbackTextureFormatForPixelFormat(125));
    EXPECT_EQ(kTexFormatBGRA32, ReadbackTextureFormatForPixelFormat(80));
    EXPECT_EQ(16, MetalPixelFormatBlockWidth(161));
    EXPECT_EQ(8, MetalPixelFormatBlockWidth(163));
    EXPECT_EQ(5, MetalPixelFormatBlockWidth(206));
    EXPECT_EQ(12, MetalPixelFormatBlockWidth(200));
    EXPECT_EQ(1, MetalPixelFormatBlockWidth(184));
    EXPECT_TRUE(IsUncompressedColorPixelFormat(93));
    // 252 is what MetalDepthPixelFormat returns above, and a depth format does not count as colour
    // even though it is uncompressed.
    EXPECT_FALSE(IsUncompressedColorPixelFormat(252));
}

// The cache finds a state by its whole key, so keys that differ in one field get separate states
// even when the sampler settings come out the same.
TEST(MetalSamplers, StatesAreMadeOncePerKeyWithTheirLabel)
{
    // Without a graphics device, the descriptor classes are looked up here.
    ResolveMetalDescriptorClasses();
    mtl::DeviceSettings settings;
    settings.clock = mtl::kGpuClockManual;
    mtl::Device* device = new mtl::Device(settings);
    {
        // The inner block ends the cache's life before the device is released below.
        MetalSamplerCache cache;
        GfxTextureParams params;
        params.filterMode = 2;
        params.wrapU = 0;
        params.wrapV = 1;
        params.wrapW = 2;
        // Above the limit on purpose: the state is expected to have 16.
        params.anisoLevel = 32;
        const MetalSamplerKey key = MakeMetalSamplerKey(params);
        mtl::SamplerState* state = cache.Get(device, key);
        // The label is built from the filter mode and the three wrap modes in the order U, V, W:
        // filter 2 with wraps 0, 1 and 2 gives flt2_wrap012.
        EXPECT_EQ("Sampler_flt2_wrap012", state->label());
        EXPECT_EQ(16u, state->settings().maxAnisotropy);
        EXPECT_EQ(uint32_t(mtl::kSamplerMipFilterLinear), state->settings().mipFilter);
        EXPECT_EQ(uint32_t(mtl::kSamplerAddressModeRepeat), state->settings().sAddressMode);
        EXPECT_EQ(uint32_t(mtl::kSamplerAddressModeClampToEdge), state->settings().tAddressMode);
        EXPECT_EQ(uint32_t(mtl::kSamplerAddressModeMirrorRepeat), state->settings().rAddressMode);
        // The same key must return the same object, not an equal one.
        EXPECT_EQ(state, cache.Get(device, key));

        // Only the mip-map flag differs: a second state with the same settings.
        params.hasMipMaps = true;
        mtl::SamplerState* other = cache.Get(device, MakeMetalSamplerKey(params));
        EXPECT_NE(state, other);
        // The label leaves out the mip-map flag, so two different states can share it. Compare
        // pointers, not labels, to tell states apart.
        EXPECT_EQ(state->label(), other->label());
        // Three calls to Get, two keys: the repeated one added nothing.
        EXPECT_EQ(2u, cache.GetCount());
    }
    device->release();
}

// Rectangles are given with y counted from the bottom, while the texture's rows run from the top.
// For height 4, a rectangle at y = 0 with height 2 covers texture rows 2 and 3.
TEST_F(MetalDeviceTest, ReadBacksConvertYAndFlipRowsOnRealBytes)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    const GraphicsFormat bgra = GetGraphicsFormatFromRenderTextureFormat(0, false);
    RenderSurfaceHandle target = device.CreateRenderColorSurface(0, 4, 4, 1, 1, kTexDim2D, bgra, 0);
    mtl::Texture* texture = static_cast<RenderSurfaceMetal*>(target.object)->texture;
    ASSERT_NE(nullptr, texture);
    ASSERT_EQ(80u, texture->pixelFormat());
    FillBGRA(texture);
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    // ReadbackImage below takes no surface and reads from the colour target set here.
    device.SetRenderTargets(setup);

    Image* read = ReadbackMetalRenderSurface(device, target.object, 1, 0, 2, 2);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(kTexFormatBGRA32, read->format);
    // Engine row 0 is the texture's bottom row; the read image is still top-down.
    EXPECT_EQ(20, TexelOf(*read, 0, 0)[1]);
    // Image row 0 is texture row 2 (G = 20) and row 1 is texture row 3 (G = 30). The rectangle
    // starts at x = 1, so image column 1 is texture column 2, with B = 20.
    EXPECT_EQ(30, TexelOf(*read, 0, 1)[1]);
    EXPECT_EQ(20, TexelOf(*read, 1, 1)[0]);
    // The returned image belongs to the caller, who has to delete it.
    PLIMO_DELETE(read, kMemGfxDevice);

    Image image(4, 4, kTexFormatRGBA32);
    // Clears all 4 * 4 * 4 bytes, so that a texel outside the destination rectangle can be
    // recognised as untouched.
    std::fill(image.data, image.data + 64, 0);
    ASSERT_TRUE(device.ReadbackImage(image, 1, 0, 2, 2, 1, 1));
    // Bottom-up and converted: image row 1 is the texture's bottom row.
    EXPECT_EQ(200, TexelOf(image, 1, 1)[0]);
    // Image texel (1, 1) comes from texture texel (1, 3), which holds B = 10, G = 30, R = 200. In
    // RGBA order that reads 200, 30, 10, so both the flip and the channel swap are covered.
    EXPECT_EQ(30, TexelOf(image, 1, 1)[1]);
    EXPECT_EQ(10, TexelOf(image, 1, 1)[2]);
    // One row further up in the picture: texture texel (2, 2), with G = 20.
    EXPECT_EQ(20, TexelOf(image, 2, 2)[1]);
    // The source alpha is 255 everywhere, so a zero here proves that nothing was written outside
    // the rectangle.
    EXPECT_EQ(0, TexelOf(image, 0, 0)[3]);
    // A rectangle that does not fit the destination is refused and nothing is written.
    EXPECT_FALSE(device.ReadbackImage(image, 0, 0, 2, 2, 3, 0));
    // A start of -1 lies before the first column. The call above fails at the other end: 3 + 2 = 5
    // is past the width of 4.
    EXPECT_FALSE(device.ReadbackImage(image, 0, 0, 2, 2, -1, 0));

    const GraphicsFormat half = GetGraphicsFormatFromRenderTextureFormat(2, false);
    RenderSurfaceHandle hdr = device.CreateRenderColorSurface(0, 2, 2, 1, 1, kTexDim2D, half, 0);
    // The surface is passed in directly, so it need not be the current render target. Its texels
    // were never filled, and only the format of the image is checked.
    Image* hdrRead = ReadbackMetalRenderSurface(device, hdr.object, 0, 0, 2, 2);
    ASSERT_NE(nullptr, hdrRead);
    EXPECT_EQ(kTexFormatRGBAHalf, hdrRead->format);
    PLIMO_DELETE(hdrRead, kMemGfxDevice);

    device.DestroyRenderSurface(hdr);
    device.DestroyRenderSurface(target);
}

// The source is the colour target set on the device. A destination of the same pixel format is
// filled by a blit; another format needs its texels converted.
TEST_F(MetalDeviceTest, GrabsCopyByBlitOrConvertThroughHalfFloats)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    const GraphicsFormat bgra = GetGraphicsFormatFromRenderTextureFormat(0, false);
    RenderSurfaceHandle target = device.CreateRenderColorSurface(0, 4, 4, 1, 1, kTexDim2D, bgra, 0);
    FillBGRA(static_cast<RenderSurfaceMetal*>(target.object)->texture);
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);

    RenderSurfaceHandle same = device.CreateRenderColorSurface(0, 2, 2, 1, 1, kTexDim2D, bgra, 0);
    device.GrabIntoRenderTexture(same, RenderSurfaceHandle(), 1, 0, 2, 2);
    EXPECT_EQ(1, CountLines(Layer().CommandLog(), "copyFromTexture"));
    // The blit is only recorded until now, and getBytes does not wait for the GPU, so the work has
    // to finish before the texels are read.
    device.FinishRendering();
    uint8_t texel[4];
    static_cast<RenderSurfaceMetal*>(same.object)
        ->texture->getBytes(texel, 4, mtl::MakeRegion(0, 0, 1, 1), 0);
    // Column 1 of texture row 2, the upper of the two rows grabbed: B = 10, G = 20. A blit keeps
    // the row order, so it lands in the top row.
    EXPECT_EQ(10, texel[0]);
    EXPECT_EQ(20, texel[1]);

    device.BeginFrame();
    const GraphicsFormat half = GetGraphicsFormatFromRenderTextureFormat(2, false);
    RenderSurfaceHandle hdr = device.CreateRenderColorSurface(0, 2, 2, 1, 1, kTexDim2D, half, 0);
    // A blit moves bits without converting them, so it cannot serve a half-float target. The
    // number of copies stays where the first grab left it.
    device.GrabIntoRenderTexture(hdr, RenderSurfaceHandle(), 1, 0, 2, 2);
    EXPECT_EQ(1, CountLines(Layer().CommandLog(), "copyFromTexture"));
    // Four channels of two bytes, hence the 8 bytes per row below.
    uint16_t halfTexel[4];
    static_cast<RenderSurfaceMetal*>(hdr.object)
        ->texture->getBytes(halfTexel, 8, mtl::MakeRegion(0, 0, 1, 1), 0);
    // Texture row 3 holds G = 30: it ends at the top of the grabbed, bottom-up region's destination.
    EXPECT_EQ(FloatToHalf(200.0f / 255.0f), halfTexel[0]);
    // Bytes are divided by 255 before they become halves, so an alpha of 255 is exactly 1.0. Red
    // now comes first, though the source stores it third.
    EXPECT_EQ(FloatToHalf(1.0f), halfTexel[3]);

    device.DestroyRenderSurface(hdr);
    device.DestroyRenderSurface(same);
    device.DestroyRenderSurface(target);
}

// Follows uploads from the source format to the texture: how many levels are made, which texels
// are converted or decoded, and what happens when the data or the region does not fit.
TEST_F(MetalDeviceTest, UploadsMakeLevelsAboveTheMinimumAndConvertBySourceFormat)
{
    GfxDeviceMetal& device = Device();
    std::vector<uint8_t> data(1 << 20, 0x5A);
    device.UploadTexture2D(1, kTexDim2D, data.data(), int(data.size()), 256, 256,
                           Graphics(kTexFormatPVRTC_RGB4), 9, 0, 0, 0);
    ASSERT_NE(nullptr, GetMetalTexture(1));
    // Nine levels are asked for, but the chain stops at a width of 8: 256, 128, 64, 32, 16, 8
    // makes six.
    EXPECT_EQ(6u, GetMetalTexture(1)->mipmapLevelCount());
    EXPECT_EQ(162u, GetMetalTexture(1)->pixelFormat());
    device.UploadTextureCube(2, data.data(), int(data.size()), 65536, 256, Graphics(kTexFormatPVRTC_RGB4), 9,
                             0, 0);
    // The cube map stops one level earlier than the 2D texture, at 16: 256, 128, 64, 32, 16. Code
    // that counts levels must not assume both kinds agree.
    EXPECT_EQ(5u, GetMetalTexture(2)->mipmapLevelCount());
    EXPECT_EQ(6u, GetMetalTexture(2)->sliceCount());
    // With a width of 0 no texture is made, and looking up the id gives null.
    device.UploadTexture2D(3, kTexDim2D, data.data(), int(data.size()), 0, 16, Graphics(kTexFormatRGBA32), 1,
                           0, 0, 0);
    EXPECT_EQ(nullptr, GetMetalTexture(3));

    // RGB24 texels become RGBA32 on upload.
    const uint8_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    device.UploadTexture2D(4, kTexDim2D, rgb, 12, 2, 2, Graphics(kTexFormatRGB24), 1, 0, 0, 0);
    ASSERT_EQ(70u, GetMetalTexture(4)->pixelFormat());
    uint8_t rgba[16];
    GetMetalTexture(4)->getBytes(rgba, 8, mtl::MakeRegion(0, 0, 2, 2), 0);
    // Index 4 is the red of the second texel, index 7 its added alpha of 255, and index 14 the
    // blue of the fourth texel, which was the last source byte.
    EXPECT_EQ(4, rgba[4]);
    EXPECT_EQ(255, rgba[7]);
    EXPECT_EQ(12, rgba[14]);
    // Formats Metal cannot sample are decoded to RGBA32 with a warning; block formats it can stay.
    {
        ConsoleCapture console;
        // Sixteen bytes are a single 4 x 4 block, enough for the whole texture in this format and
        // the next.
        device.UploadTexture2D(5, kTexDim2D, data.data(), 16, 4, 4, Graphics(kTexFormatDXT5), 1, 0, 0, 0);
        device.UploadTexture2D(6, kTexDim2D, data.data(), 16, 4, 4, Graphics(kTexFormatBC6H), 1, 0, 0, 0);
        EXPECT_NE(std::string::npos,
                  console.Get().find("DXT5 UNorm format is not supported, decompressing texture"));
        EXPECT_NE(std::string::npos,
                  console.Get().find("BC6H UFloat format is not supported, decompressing texture"));
    }
    EXPECT_EQ(70u, GetMetalTexture(5)->pixelFormat());
    EXPECT_EQ(70u, GetMetalTexture(6)->pixelFormat());
    device.UploadTexture2D(7, kTexDim2D, data.data(), 8, 4, 4, Graphics(kTexFormatETC2_RGB), 1, 0, 0, 0);
    EXPECT_EQ(180u, GetMetalTexture(7)->pixelFormat());
    // The last byte of the single 8-byte block is still the source's, so the block was stored
    // without decoding.
    EXPECT_EQ(0x5A, GetMetalTexture(7)->imageBytes(0, 0)[7]);

    // Levels past the data given are not read: the upload stops with an error.
    std::vector<uint8_t> levels(64 + 16, 9);
    {
        // The 80 bytes hold level 0 (4 * 4 * 4 = 64) and level 1 (2 * 2 * 4 = 16). Level 2 would
        // need 4 more, which are not there.
        LogCapture log;
        device.UploadTexture2D(8, kTexDim2D, levels.data(), int(levels.size()), 4, 4,
                               Graphics(kTexFormatRGBA32), 3, 0, 0, 0);
        EXPECT_EQ(1u, log.Entries().size());
    }
    // Byte 15 is the last of level 1, so the levels that had data were written in full before the
    // upload stopped.
    EXPECT_EQ(9, GetMetalTexture(8)->imageBytes(0, 1)[15]);
    // The level exists in the texture but was never filled.
    EXPECT_EQ(0, GetMetalTexture(8)->imageBytes(0, 2)[0]);

    // Region uploads always go to level 0, unconverted.
    const uint8_t patch[4] = {7, 7, 7, 7};
    // Level 1 is passed, but that level is only 2 x 2 and has no texel (3, 3). The patch is found
    // in level 0, at byte (3 * 4 + 3) * 4 = 60.
    device.UploadTextureSubData2D(8, patch, 4, 1, 3, 3, 1, 1, Graphics(kTexFormatRGBA32), 0);
    EXPECT_EQ(7, GetMetalTexture(8)->imageBytes(0, 0)[(3 * 4 + 3) * 4]);
    {
        LogCapture log;
        // Two texels from x = 3 would end at 5, past the width of 4, and this leaves one entry in
        // the log.
        device.UploadTextureSubData2D(8, patch, 4, 0, 3, 3, 2, 1, Graphics(kTexFormatRGBA32), 0);
        EXPECT_EQ(1u, log.Entries().size());
    }
    // Id 3 never got a texture and is deleted like the rest.
    for (TextureID id = 1; id <= 8; ++id)
        device.DeleteTexture(id);
    EXPECT_EQ(nullptr, GetMetalTexture(1));
}

// The device remembers what it has bound, to leave out repeated commands and to set up a new
// encoder. These checks count commands, so the log is cleared once the encoder exists.
TEST_F(MetalDeviceTest, BindingSkipsRepeatsAndFallsBackToTheDefaultTexture)
{
    GfxDeviceMetal& device = Device();
    const uint8_t texels[16] = {};
    device.UploadTexture2D(20, kTexDim2D, texels, 16, 2, 2, Graphics(kTexFormatRGBA32), 1, 0, 0, 0);
    GfxTextureParams params;
    params.filterMode = 1;
    device.SetTextureParams(20, params);
    device.BeginFrame();
    ASSERT_NE(nullptr, device.EnsureRenderEncoder());
    Layer().ClearCommandLog();

    EXPECT_TRUE(device.BindTexture(2, 20, 0, 0));
    // The repeat still returns true: the result says that a texture is bound, not that a command
    // was issued.
    EXPECT_TRUE(device.BindTexture(2, 20, 0, 0));
    std::vector<std::string> log = Layer().CommandLog();
    EXPECT_EQ(1, CountLines(log, "setFragmentTexture"));
    EXPECT_EQ(1, CountLines(log, "setFragmentSamplerState Sampler_flt1_wrap000 0"));

    // Id 0 binds nothing; an id without data binds the 4 x 4 transparent black default, clamped and
    // point-sampled.
    EXPECT_FALSE(device.BindTexture(2, 0, 1, 1));
    // From here on id 20 has no texture behind it, though fragment slot 0 was last bound with it.
    device.DeleteTexture(20);
    EXPECT_TRUE(device.BindTexture(2, 20, 1, 1));
    log = Layer().CommandLog();
    mtl::Texture* fallback = device.GetTextureBinding().defaultTexture;
    ASSERT_NE(nullptr, fallback);
    // The texture is set before its sampler, so it is the last line but one.
    EXPECT_EQ("setFragmentTexture " + fallback->logName() + " 1", log[log.size() - 2]);
    EXPECT_EQ("setFragmentSamplerState Sampler_flt0_wrap111 1", log.back());
    EXPECT_EQ(4u, fallback->width());
    EXPECT_EQ(70u, fallback->pixelFormat());
    const uint8_t* bytes = fallback->imageBytes(0, 0);
    // 4 x 4 texels of four bytes are 64 bytes.
    EXPECT_TRUE(std::all_of(bytes, bytes + 64, [](uint8_t b) { return b == 0; }));

    // A new encoder gets the remembered bindings of textures that still exist.
    device.UploadTexture2D(21, kTexDim2D, texels, 16, 2, 2, Graphics(kTexFormatRGBA32), 1, 0, 0, 0);
    EXPECT_TRUE(device.BindTexture(1, 21, 3, -1));
    // Metal encoders do not inherit bindings from the one before, so the next encoder has to be
    // given them again.
    device.EndEncoders();
    Layer().ClearCommandLog();
    device.EnsureRenderEncoder();
    log = Layer().CommandLog();
    EXPECT_EQ(1, CountLines(log, "setVertexTexture " + GetMetalTexture(21)->logName() + " 3"));
    // Fragment slots 0 and 1 were last bound with id 20, which has been deleted, so neither is set
    // again.
    EXPECT_EQ(0, CountLines(log, "setFragmentTexture"));
    // Samplers are set in 16 fragment slots on the new encoder, though only two were used.
    EXPECT_EQ(16, CountLines(log, "setFragmentSamplerState"));
    device.DeleteTexture(21);
}

// The counts hold only if no entry is in use at the start; with one taken, the second block would
// begin an entry sooner.
TEST_F(MetalDeviceTest, TheEntryPoolStartsABlockAtThe256thEntry)
{
    std::vector<MetalTextureEntry*> entries;
    for (int i = 0; i < 255; ++i)
        entries.push_back(AllocateMetalTextureEntry());
    EXPECT_EQ(1u, GetMetalTextureEntryBlockCount());
    entries.push_back(AllocateMetalTextureEntry());
    EXPECT_EQ(2u, GetMetalTextureEntryBlockCount());
    // Freed entries are used again; blocks stay.
    for (MetalTextureEntry* entry : entries)
        FreeMetalTextureEntry(entry);
    // Taken by reference, so the vector holds the new pointers and the last loop frees those and
    // not the old ones.
    for (MetalTextureEntry*& entry : entries)
        entry = AllocateMetalTextureEntry();
    EXPECT_EQ(2u, GetMetalTextureEntryBlockCount());
    for (MetalTextureEntry* entry : entries)
        FreeMetalTextureEntry(entry);
}

// Covers the textures behind a surface: the main one, the resolve texture of a multisampled one
// and the separate stencil, with their storage modes, formats and sample counts.
TEST_F(MetalDeviceTest, SurfacesMakeTheirMainResolveAndStencilTextures)
{
    GfxDeviceMetal& device = Device();
    mtl::Device& layer = Layer();
    const GraphicsFormat bgra = GetGraphicsFormatFromRenderTextureFormat(0, false);

    // A 4x multisampled surface resolves into a single-sample texture labelled after the main one.
    RenderColorSurfaceMetal* color = static_cast<RenderColorSurfaceMetal*>(device.AllocRenderSurface(true));
    // The record is filled by hand here, so CreateMetalColorSurface has to work from these fields
    // and the texture given to it.
    color->width = color->height = 8;
    color->samples = 4;
    color->dim = kTexDim2D;
    mtl::TextureDescriptor descriptor;
    descriptor.textureType = mtl::kTextureType2DMultisample;
    descriptor.sampleCount = 4;
    descriptor.width = descriptor.height = 8;
    descriptor.pixelFormat = 80;
    color->texture = layer.newTextureWithDescriptor(&descriptor);
    color->texture->setLabel("Glow");
    CreateMetalColorSurface(device, color, 0);
    ASSERT_NE(nullptr, color->secondTexture);
    EXPECT_EQ("Glow resolved", color->secondTexture->label());
    EXPECT_EQ(1u, color->secondTexture->sampleCount());
    const long beforeDestroy = mtl::Object::LiveObjectCount();
    DestroyMetalSurface(color);
    // Both the main and the resolve texture are gone, so the surface had taken over the test's
    // reference to the main one. The record itself is given back separately below.
    EXPECT_EQ(beforeDestroy - 2, mtl::Object::LiveObjectCount());
    device.DeallocRenderSurface(color);

    RenderSurfaceHandle made = device.CreateRenderColorSurface(0, 8, 8, 4, 1, kTexDim2D, bgra, 0);
    mtl::Texture* main = static_cast<RenderSurfaceMetal*>(made.object)->texture;
    EXPECT_EQ(uint32_t(mtl::kTextureType2DMultisample), main->textureType());
    EXPECT_EQ(4u, main->sampleCount());
    device.DestroyRenderSurface(made);

    // Memoryless from system 10.0 on, the device's own 10.3 among them; the resolve texture of such a
    // surface is private.
    const struct
    {
        const char* version; // null: the device's own
        bool memoryless;
    } systems[] = {{"9.3.5", false}, {"10.0", true}, {nullptr, true}};
    // As text, 10.0 would sort before 9.3.5, so the first two cases also show that versions are
    // compared by number.
    for (const auto& system : systems)
    {
        SCOPED_TRACE(system.version != nullptr ? system.version : "the device's");
        SetOSSystemVersion(system.version);
        RenderSurfaceHandle memoryless =
            device.CreateRenderColorSurface(0, 8, 8, 8, 1, kTexDim2D, bgra, kMetalSurfaceMemoryless);
        RenderSurfaceMetal* tiled = static_cast<RenderSurfaceMetal*>(memoryless.object);
        EXPECT_EQ(system.memoryless, tiled->texture->storageMode() == uint32_t(mtl::kStorageModeMemoryless));
        // Eight samples were asked for and four are made.
        EXPECT_EQ(4u, tiled->texture->sampleCount());
        if (system.memoryless)
            EXPECT_EQ(uint32_t(mtl::kStorageModePrivate), tiled->secondTexture->storageMode());
        device.DestroyRenderSurface(memoryless);
    }
    // The version set in the loop is global and would otherwise reach later tests; null returns to
    // the device's own.
    SetOSSystemVersion(nullptr);

    // Depth format 1 has no stencil texture, format 2 a separate one of format 253.
    for (int depthFormat : {1, 2})
    {
        SCOPED_TRACE(depthFormat);
        RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 8, 8, 1, 1, kTexDim2D, depthFormat, 0);
        RenderDepthSurfaceMetal* record = static_cast<RenderDepthSurfaceMetal*>(depth.object);
        EXPECT_EQ(252u, GetMetalSurfacePixelFormat(record));
        EXPECT_EQ(depthFormat == 2 ? 253u : 0u, GetMetalSurfaceStencilPixelFormat(record));
        device.DestroyRenderSurface(depth);
    }

    // The display's size record: anti-aliasing 8 gives 4 samples, 0 gives 1.
    for (const auto& samples : {std::pair<int, int>{8, 4}, {0, 1}, {2, 2}})
    {
        const MetalDisplaySize size = {32, 16, 1, samples.first, false};
        RenderSurfaceBase* surface = InitMetalDisplaySurface(device, nullptr, true, 0, 0, size);
        EXPECT_EQ(samples.second, surface->samples);
        EXPECT_EQ(32, surface->width);
        device.DeallocRenderSurface(surface);
    }
}
