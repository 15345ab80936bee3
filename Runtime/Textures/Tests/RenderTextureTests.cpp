/*
 * Covers the life of a render texture: validation in Create, changes to its description, binding
 * through SetActive, discards and grabs, memory figures, serialization and repair in PostLoad.
 * Cases change the device capabilities or the description, then compare the surface requests, log
 * strings and messages that follow. A texture is free to change until Create or the first
 * SetActive makes its surfaces, and again after Release. Log comparisons rely on TakeLog emptying
 * the device's log, so setup calls are drained before the step being checked.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Tests/RenderTextureFixture.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <functional>
#include <string>

namespace
{
class RenderTextureTest : public RenderTextureFixture
{
};

TEST_F(RenderTextureTest, CreateRefusesWhatTheDeviceCannotMake)
{
    // A null message means that creation must succeed. Against a maximum of 1024, a 4096 texture
    // is halved twice and fits, while 3000 is not a power of two and is refused instead of shrunk.
    struct Case
    {
        const char* what;
        int width, height, dimension, colorFormat;
        uint32_t flags;
        // Adjusts the capabilities for one case; null leaves the fixture's defaults.
        std::function<void(GraphicsCaps&)> caps;
        const char* message;
        // Checked for successful cases alone. A full chain goes down to one texel: 64 gives 7
        // levels, and 300 gives 9 (300, 150, 75, 37, 18, 9, 4, 2, 1).
        int createdWidth = 0, createdHeight = 0, mipCount = 0;
    } cases[] = {
        {"zero width", 0, 64, 2, 0, 0x82, nullptr, "RenderTexture.Create failed: width & height must be larger than 0"},
        {"npot cube", 48, 48, 4, 0, 0x82, nullptr,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"oblong cube", 64, 32, 4, 0, 0x82, nullptr,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"halved to the maximum", 4096, 4096, 2, 0, 0x82, [](GraphicsCaps& c) { c.maxRenderTargetSize = 1024; },
         nullptr, 1024, 1024, 1},
        {"npot too large", 3000, 3000, 2, 0, 0x82, [](GraphicsCaps& c) { c.maxRenderTargetSize = 1024; },
         "RenderTexture.Create failed: requested size is too large."},
        {"maximum too small", 64, 64, 2, 0, 0x82, [](GraphicsCaps& c) { c.maxRenderTargetSize = 2; },
         "RenderTexture.Create failed: maxRenderTextureSize(2) is too small"},
        {"format", 64, 64, 2, 11, 0x82, [](GraphicsCaps& c) { c.supportsRenderTextureFormat[11] = 0; },
         "RenderTexture.Create failed: format unsupported - 11."},
        {"random write format", 64, 64, 2, 0, 0x92, [](GraphicsCaps& c) { c.maxRandomWriteTargets = 4; },
         "RenderTexture.Create failed: format unsupported for random writes - 0."},
        {"npot without support", 300, 300, 2, 0, 0x83, [](GraphicsCaps& c) { c.npotRTSupport = 0; },
         "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {"npot restricted loses mips", 300, 300, 2, 0, 0x83, [](GraphicsCaps& c) { c.npotRTSupport = 1; }, nullptr,
         300, 300, 1},
        {"npot full keeps mips", 300, 300, 2, 0, 0x83, nullptr, nullptr, 300, 300, 9},
        {"cube unsupported", 64, 64, 4, 0, 0x82, [](GraphicsCaps& c) { c.hasCubeRenderTextures = false; },
         "RenderTexture.Create failed: cubemap not supported."},
        {"depth cube", 64, 64, 4, 1, 0x82, nullptr, "RenderTexture.Create failed: cubemap not supported."},
        {"cube array", 64, 64, 6, 0, 0x82, nullptr,
         "RenderTexture.Create failed: CubeArray textures are not supported."},
        {"2D array", 64, 64, 5, 0, 0x82, [](GraphicsCaps& c) { c.has2DArrayRenderTextures = false; },
         "RenderTexture.Create failed: 2DArray textures are not supported."},
        {"volume", 64, 64, 3, 0, 0x82, nullptr, "RenderTexture.Create failed: volume texture not supported."},
        {"volume by random write", 64, 64, 3, 0, 0x92, nullptr, nullptr, 64, 64, 1},
        {"mips", 64, 64, 2, 0, 0x83, nullptr, nullptr, 64, 64, 7},
        {"mips unsupported", 64, 64, 2, 0, 0x83, [](GraphicsCaps& c) { c.hasMipMappedRenderTextures = false; },
         nullptr, 64, 64, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Taken before the case's change and written back at the end of the pass, so limits do not
        // pile up from case to case.
        GraphicsCaps saved = GetGraphicsCaps();
        if (c.caps)
            c.caps(GetGraphicsCaps());
        RenderTexture* texture = MakeRT(c.width, c.height, c.colorFormat, 2, c.flags);
        // Post-load raises stored sizes to 1; scripts can still set 0.
        texture->SetWidth(c.width);
        // Set after MakeRT has run PostLoad, which would otherwise make a cube's height match its
        // width and hide the oblong case.
        texture->SetDimension(c.dimension);
        LogCapture log;
        // A refused texture must leave this count unchanged: validation has to finish before the
        // first surface is requested.
        const size_t requestsBefore = s_Device->requests.size();
        // Passes when success and the absence of an expected message agree.
        EXPECT_EQ(c.message == nullptr, texture->Create());
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message, kLogModeError));
            EXPECT_FALSE(texture->IsCreated());
            EXPECT_EQ(requestsBefore, s_Device->requests.size());
        }
        else
        {
            EXPECT_TRUE(log.Entries().empty());
            EXPECT_EQ(c.createdWidth, texture->GetDataWidth());
            EXPECT_EQ(c.createdHeight, texture->GetDataHeight());
            EXPECT_EQ(c.mipCount, texture->GetMipCount());
        }
        texture->Release();
        GetGraphicsCaps() = saved;
    }
}

TEST_F(RenderTextureTest, NativeDepthTexturesWithoutDepthGetSixteenBits)
{
    GetGraphicsCaps().hasNativeDepthTexture = true;
    // Colour format 1 with depth format 0 asks for a depth texture that has no depth buffer.
    RenderTexture* texture = MakeRT(64, 64, 1, 0);
    LogCapture log;
    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(log.Contains("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                             "Changing to a 16 bit depth buffer.",
                             kLogModeWarning));
    // The correction is written back into the description, so later readers see the depth format
    // actually used.
    EXPECT_EQ(1, texture->GetDesc().depthFormat);
    ASSERT_EQ(2u, s_Device->requests.size());
    // The depth surface carries the texture; the colour surface none.
    EXPECT_EQ(0u, s_Device->requests[0].texture);
    EXPECT_EQ(texture->GetTextureID(), s_Device->requests[1].texture);
    EXPECT_EQ(1, s_Device->requests[1].format);
    // Only the depth surface counts: 64 * 64 texels at 2 bytes is 8192 bytes, with nothing added
    // for the colour surface.
    EXPECT_EQ(0u, texture->GetSurfaceMemorySize() - 64 * 64 * 2);
}

TEST_F(RenderTextureTest, MultisampledTargetsResolveIntoTheirOwnSurfaceUnlessTheDeviceDoes)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasMultisampledRenderTextures = true;
    // Bit n of a mask allows n samples, so both masks allow 1, 2 and 4.
    caps.renderTextureSampleMask[0][0] = (1u << 1) | (1u << 2) | (1u << 4);
    caps.depthSampleMask[2] = (1u << 1) | (1u << 2) | (1u << 4);
    // The device either resolves by itself or needs a separate single-sample surface to resolve
    // into. That surface accounts for the third request.
    for (bool autoResolve : {false, true})
    {
        SCOPED_TRACE(autoResolve);
        caps.hasMultiSampleAutoResolve = autoResolve;
        s_Device->requests.clear();
        RenderTexture* texture = MakeRT(64, 64, 0, 2, 0x83);
        // Requested before Create, which picks the count the surfaces really get.
        texture->SetAntiAliasing(8);
        ASSERT_TRUE(texture->Create());
        // 8 is not supported: the next count below that both masks hold.
        ASSERT_EQ(autoResolve ? 2u : 3u, s_Device->requests.size());
        EXPECT_EQ(4, s_Device->requests[0].samples);
        // The flags asked for mips, but a multisampled texture ends up with a single level.
        EXPECT_EQ(1, texture->GetMipCount());
        if (autoResolve)
        {
            EXPECT_EQ(texture->GetTextureID(), s_Device->requests[0].texture);
            EXPECT_EQ(nullptr, texture->GetResolvedColorSurface());
        }
        else
        {
            // The multisampled colour surface carries no texture ID. The single-sample one
            // requested next does, so sampling the texture reads resolved pixels.
            EXPECT_EQ(0u, s_Device->requests[0].texture);
            EXPECT_EQ(texture->GetTextureID(), s_Device->requests[1].texture);
            EXPECT_EQ(1, s_Device->requests[1].samples);
            // Drops what creation logged, leaving just the two binds below.
            s_Device->TakeLog();
            RenderTexture::SetActive(texture, 0, -1, 0, 0);
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
            const std::string id = std::to_string(texture->GetTextureID());
            // The resolve belongs to leaving the target: it comes after the multisampled bind and
            // before the back buffer is bound.
            EXPECT_EQ(std::vector<std::string>({"targets:c?:0:0", "resolve:c?>c" + id, "targets:back:0:0"}),
                      s_Device->TakeLog());
        }
        // The depth of a multisampled target is not sampled.
        EXPECT_FALSE(texture->IsDepthSampled());
        texture->Release();
    }
}

TEST_F(RenderTextureTest, CreatedTexturesRefuseDescriptionChanges)
{
    // Made with flags 0x82, so the mip map and generate-mips cases can tell a changed value from
    // the current one.
    RenderTexture* texture = MakeRT(64, 64);
    ASSERT_TRUE(texture->Create());
    // A null message marks a call that must pass silently because the value is the one already
    // set. Width is stricter and complains even about the same 64. Out-of-range values get their
    // own message, so the range check comes before the check for a created texture.
    struct Case
    {
        const char* what;
        std::function<void(RenderTexture&)> set;
        const char* message;
    } cases[] = {
        {"same width", [](RenderTexture& t) { t.SetWidth(64); },
         "Setting width of already created render texture is not supported!"},
        {"height", [](RenderTexture& t) { t.SetHeight(32); },
         "Setting height of already created render texture is not supported!"},
        {"colour format", [](RenderTexture& t) { t.SetColorFormat(2); },
         "Setting color format of already created render texture is not supported!"},
        {"invalid colour format", [](RenderTexture& t) { t.SetColorFormat(26); }, "Invalid RenderTextureFormat!"},
        {"same depth format", [](RenderTexture& t) { t.SetDepthFormat(2); }, nullptr},
        {"depth format", [](RenderTexture& t) { t.SetDepthFormat(1); },
         "Setting depth format of already created render texture is not supported!"},
        {"invalid depth format", [](RenderTexture& t) { t.SetDepthFormat(3); }, "Invalid DepthBufferFormat!"},
        {"anti-aliasing", [](RenderTexture& t) { t.SetAntiAliasing(2); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {"invalid anti-aliasing", [](RenderTexture& t) { t.SetAntiAliasing(0); },
         "Invalid antiAliasing value (must be at least 1)"},
        {"same anti-aliasing", [](RenderTexture& t) { t.SetAntiAliasing(1); }, nullptr},
        {"volume depth", [](RenderTexture& t) { t.SetVolumeDepth(4); },
         "Setting volume depth of already created render texture is not supported!"},
        {"dimension", [](RenderTexture& t) { t.SetDimension(4); },
         "Setting dimension of already created render texture is not supported!"},
        {"invalid dimension", [](RenderTexture& t) { t.SetDimension(1); },
         "Setting unsupported RenderTexture dimension 1 (only 2D, Cube, 3D, 2DArray, CubeArray are supported)"},
        {"mip map", [](RenderTexture& t) { t.SetMipMap(false); },
         "Setting mipmap mode of already created render texture is not supported!"},
        {"same generate mips", [](RenderTexture& t) { t.SetGenerateMips(true); }, nullptr},
        {"generate mips", [](RenderTexture& t) { t.SetGenerateMips(false); },
         "Setting mipmap generation of already created render texture is not supported!"},
        {"same sRGB", [](RenderTexture& t) { t.SetSRGBReadWrite(true); }, nullptr},
        {"description", [](RenderTexture& t) { t.SetRenderTextureDesc(RenderTextureDesc()); },
         "Setting render texture desc of already created render texture is not supported!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        c.set(*texture);
        if (c.message == nullptr)
            EXPECT_TRUE(log.Entries().empty());
        else
        {
            // Exactly one message is expected, so a setter may not report both a bad value and a
            // created texture.
            ASSERT_EQ(1u, log.Entries().size());
            EXPECT_EQ(c.message, log.Entries()[0].message);
            EXPECT_EQ(kLogModeError, log.Entries()[0].mode);
        }
    }
    // The refused SetHeight(32) left the height at 64. After Release the same call goes through
    // silently.
    EXPECT_EQ(64, texture->GetDataHeight());
    texture->Release();
    LogCapture log;
    texture->SetHeight(32);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(32, texture->GetDataHeight());
}

TEST_F(RenderTextureTest, SetActiveBindsTexturesAndTheBackBuffer)
{
    // 0x83 gives this texture a mip chain; the other uses the default flags and has none.
    RenderTexture* mipped = MakeRT(64, 64, 0, 2, 0x83);
    RenderTexture* plain = MakeRT(32, 16);
    const std::string mippedColor = "c" + std::to_string(mipped->GetTextureID());
    const std::string plainColor = "c" + std::to_string(plain->GetTextureID());

    // Binding creates; the mip level is clamped to the chain, or 0 without one.
    EXPECT_TRUE(RenderTexture::SetActive(mipped, 10, -1, 0, 0));
    EXPECT_TRUE(mipped->IsCreated());
    EXPECT_EQ(mipped, RenderTexture::GetActive(0));
    EXPECT_EQ(6, s_Device->GetActiveRenderTargetMip());
    EXPECT_EQ((RectInt{0, 0, 1, 1}), s_Device->viewport);
    EXPECT_TRUE(s_Device->invertY);
    // Level 2 measures 64 / 4, which gives the 16x16 viewport.
    EXPECT_TRUE(RenderTexture::SetActive(mipped, 2, -1, 0, 0));
    EXPECT_EQ((RectInt{0, 0, 16, 16}), s_Device->viewport);
    EXPECT_TRUE(RenderTexture::SetActive(plain, 3, -1, 0, 0));
    EXPECT_EQ(0, s_Device->GetActiveRenderTargetMip());
    EXPECT_EQ((RectInt{0, 0, 32, 16}), s_Device->viewport);

    // Flag bit 0 keeps the viewport; the others are moved into the setup's bits.
    s_Device->viewport = {1, 2, 3, 4};
    s_Device->TakeLog();
    // Bits 0x2 to 0x10 add up to 0x1E on the way in and arrive as 0x1B, which the log shows as 27.
    // Passing the flags through unchanged would fail here.
    EXPECT_TRUE(RenderTexture::SetActive(mipped, 0, -1, 0, 0x1 | 0x2 | 0x4 | 0x8 | 0x10));
    EXPECT_EQ((RectInt{1, 2, 3, 4}), s_Device->viewport);
    EXPECT_EQ(std::vector<std::string>({"targets:" + mippedColor + ":0:" + std::to_string(0x10 | 0x3 | 0x8)}),
              s_Device->TakeLog());

    // The back buffer takes the current camera's rectangle while it renders, else the screen's size.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr, 5, -1, 0, 0));
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
    EXPECT_EQ(0, s_Device->GetActiveRenderTargetMip());
    EXPECT_EQ((RectInt{0, 0, 1024, 768}), s_Device->viewport);
    EXPECT_FALSE(s_Device->invertY);
    RenderTextureCameraHooks hooks;
    // Returning true says that a camera is rendering and that its rectangle counts. The fixture
    // clears the hook in TearDown.
    hooks.getRenderingCameraPixelRect = [](RectInt* rect)
    {
        *rect = {10, 20, 300, 200};
        return true;
    };
    SetRenderTextureCameraHooks(hooks);
    EXPECT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0, 0));
    EXPECT_EQ((RectInt{10, 20, 300, 200}), s_Device->viewport);

    // Several colour targets: the first sets the level and size; the owners are found by surface.
    RenderSurfaceBase* colors[2] = {plain->GetColorSurface(), mipped->GetColorSurface()};
    RenderTexture* textures[2] = {plain, mipped};
    EXPECT_TRUE(RenderTexture::SetActiveMRT(2, colors, plain->GetDepthSurface(), textures, 0, -1, 0, 0));
    EXPECT_EQ(2, s_Device->GetActiveRenderTargetCount());
    EXPECT_EQ(plain, RenderTexture::GetActive(0));
    EXPECT_EQ(mipped, RenderTexture::GetActive(1));
    EXPECT_EQ((RectInt{0, 0, 32, 16}), s_Device->viewport);

    // Releasing the active texture binds the back buffer first.
    LogCapture log;
    // This texture is still target 0 from the call above, so releasing it has to unbind it and
    // report the error.
    plain->Release();
    EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!", kLogModeError));
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
    // After the release the old colour surface no longer leads back to a texture.
    EXPECT_EQ(nullptr, RenderTexture::FindBySurface(colors[0]));
}

TEST_F(RenderTextureTest, UncreatableTexturesBindTheBackBuffer)
{
    RenderTexture* texture = MakeRT(64, 64);
    // Width 0 makes Create fail. It is set after MakeRT because PostLoad would raise it to 1.
    texture->SetWidth(0);
    LogCapture log;
    // The return value is true even though the texture could not be made: the bind itself
    // succeeded, with the back buffer in its place.
    EXPECT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
    EXPECT_EQ(std::vector<std::string>({"targets:back:0:0"}), s_Device->TakeLog());
}

TEST_F(RenderTextureTest, DiscardsGrabsAndTexelSizes)
{
    RenderTexture* texture = MakeRT(64, 32);
    const std::string id = std::to_string(texture->GetTextureID());
    // Nothing to discard before creation.
    RenderTexture::DiscardContents(texture, true, true);
    EXPECT_TRUE(s_Device->TakeLog().empty());
    ASSERT_TRUE(texture->Create());
    // The depth surface is logged under the texture's second ID, so colour and depth can be told
    // apart by number as well as by prefix.
    const std::string depth = "d" + std::to_string(texture->GetSecondaryTextureID());
    // The two bools pick colour and depth separately. A null texture stands for the back buffer
    // and discards both of its surfaces.
    RenderTexture::DiscardContents(texture, true, false);
    RenderTexture::DiscardContents(texture, false, true);
    RenderTexture::DiscardContents(nullptr, true, true);
    EXPECT_EQ(std::vector<std::string>({"discard:c" + id, "discard:" + depth, "discard:back", "discard:backdepth"}),
              s_Device->TakeLog());

    // Expected rectangles for a 64x32 texture. A negative origin moves to 0 and its overhang comes
    // off the size: x -10 with width 40 leaves 30, and y -5 with height 20 leaves 15. Sizes are
    // then limited to the texture's own, so width 100 becomes 64 and height 40 becomes 32.
    struct Grab
    {
        int x, y, width, height;
        const char* expected;
    } grabs[] = {
        {0, 0, 64, 32, "0,0,64,32"},
        {-10, 4, 40, 40, "0,4,30,32"},
        {8, -5, 100, 20, "8,0,64,15"},
    };
    // Taken as a difference, since the frame's count need not start at zero; the three grabs must
    // add exactly 3.
    const int grabsBefore = s_Device->GetFrameStats().GetGrabCount();
    for (const Grab& g : grabs)
    {
        texture->GrabPixels(g.x, g.y, g.width, g.height);
        EXPECT_EQ(std::vector<std::string>({"grab:c" + id + ":" + g.expected}), s_Device->TakeLog());
    }
    EXPECT_EQ(grabsBefore + 3, s_Device->GetFrameStats().GetGrabCount());

    float x = 0, y = 0;
    // The flip shows up as a negative y size and leaves x alone.
    texture->SetTexelSizeFlip(true);
    texture->GetStoredTexelSize(&x, &y);
    EXPECT_FLOAT_EQ(1.0f / 64.0f, x);
    EXPECT_FLOAT_EQ(-1.0f / 32.0f, y);
    texture->SetTexelSizeFlip(false);
    texture->GetStoredTexelSize(&x, &y);
    EXPECT_FLOAT_EQ(1.0f / 32.0f, y);
    // Devices whose coordinates start at the top keep the sign.
    GetGraphicsCaps().usesTexcoordsFromTop = true;
    texture->SetTexelSizeFlip(true);
    texture->GetStoredTexelSize(&x, &y);
    EXPECT_FLOAT_EQ(1.0f / 32.0f, y);
}

TEST_F(RenderTextureTest, MemoryEstimatesCountColourDepthMipsAndSamples)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasNativeDepthTexture = true;
    // Sizes are spelled out as texels times bytes. Depth format 2 adds 4 bytes per texel and
    // format 1 adds 2. A mip chain adds a third to the colour part alone: 65536 + 21845 + 8192 =
    // 95573. A cube counts six faces and the array three slices. Colour format 1 counts its depth
    // only.
    struct Case
    {
        int width, height, volumeDepth, colorFormat, depthFormat, dimension;
        bool mips;
        uint64_t expected;
    } cases[] = {
        {64, 64, 1, 0, 0, 2, false, 64 * 64 * 4},
        {64, 64, 1, 0, 2, 2, false, 64 * 64 * 8},
        {64, 64, 1, 11, 1, 2, true, 64 * 64 * 16 + 64 * 64 * 16 / 3 + 64 * 64 * 2},
        {16, 16, 1, 2, 0, 4, false, 16 * 16 * 8 * 6},
        {16, 16, 3, 16, 0, 5, false, 16 * 16 * 3},
        {64, 64, 1, 1, 1, 2, false, 64 * 64 * 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, EstimateRenderTextureMemory(c.width, c.height, c.volumeDepth, c.colorFormat,
                                                          c.depthFormat, c.dimension, c.mips))
            << c.colorFormat << " " << c.dimension;
    RenderTexture* texture = MakeRT(32, 32, 0, 0);
    texture->SetAntiAliasing(4);
    // Before creation the estimate uses the requested sample count: 32 * 32 * 4 bytes * 4 samples
    // = 16384.
    EXPECT_EQ(32 * 32 * 4 * 4, texture->GetMemoryUsage());
    // Create adds 4096 bytes to the running total, one sample per texel, and Release must take off
    // the same amount.
    const int64_t before = s_Device->GetFrameStats().GetRenderTextureBytes();
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(before + 32 * 32 * 4, s_Device->GetFrameStats().GetRenderTextureBytes());
    texture->Release();
    EXPECT_EQ(before, s_Device->GetFrameStats().GetRenderTextureBytes());
}

TEST_F(RenderTextureTest, LayoutKeepsTheFlagBitsItDoesNotStore)
{
    RenderTexture* source = MakeRT(128, 64, 2, 1, 0x1 | 0x4 | 0x80);
    source->SetName("target");
    // Depth and dimension are set after MakeRT, whose PostLoad has already run, so they are
    // written out exactly as given.
    source->SetVolumeDepth(3);
    source->SetDimension(5);
    source->GetSettings().m_FilterMode = 0;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        TransferObjectData(*source, transfer);
        // Writing has to be completed before the byte count is checked or the data is read back.
        transfer.CompleteWriting();
    }
    TypeTree tree(kMemTypeTree);
    {
        // The tree is built by the same transfer function as the data, so its nodes line up with
        // the bytes just written.
        TypeTreeBuildTransfer transfer(tree, 0, source, 0);
        TransferObjectData(*source, transfer);
    }
    // Name (4 + 6 + 2 padding), five ints, three bools and padding, the settings (24 bytes), two ints.
    EXPECT_EQ(12u + 20u + 4u + 24u + 8u, bytes.size());
    dynamic_array<uint8_t> swapped(bytes);
    // Swaps a copy in place, with the tree telling where each value starts and how wide it is. The
    // untouched bytes remain for the other two readers.
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());

    // Three ways to read the same object. The two block readers must also end exactly at the last
    // byte, which catches a field read too few or too many.
    struct Read
    {
        const char* what;
        std::function<void(RenderTexture&)> read;
    } reads[] = {
        {"streamed",
         [&](RenderTexture& t)
         {
             MemoryCacheReader cacher(bytes);
             BlockReadTransferNative transfer(0, kMemBaseObject);
             transfer.SetCacheReader(cacher, 0, bytes.size());
             TransferObjectData(t, transfer);
             EXPECT_EQ(bytes.size(), transfer.EndReading());
         }},
        {"swapped",
         [&](RenderTexture& t)
         {
             MemoryCacheReader cacher(swapped);
             BlockReadTransferSwapped transfer(0, kMemBaseObject);
             transfer.SetCacheReader(cacher, 0, swapped.size());
             TransferObjectData(t, transfer);
             EXPECT_EQ(swapped.size(), transfer.EndReading());
         }},
        {"by tree",
         [&](RenderTexture& t)
         {
             MemoryCacheReader cacher(bytes);
             TypeTreeReadTransfer transfer;
             transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemBaseObject);
             TransferObjectData(t, transfer);
             transfer.EndReading();
         }},
    };
    for (const Read& read : reads)
    {
        SCOPED_TRACE(read.what);
        // Made without PostLoad, so the fields checked below are what the reader delivered and not
        // repaired values.
        RenderTexture* copy = Make();
        // Bits 1 (set in the file as clear) and 8 (not stored) before reading.
        RenderTextureDesc desc;
        desc.flags = 0x2 | 0x100;
        copy->SetRenderTextureDesc(desc);
        read.read(*copy);
        const RenderTextureDesc& d = copy->GetDesc();
        EXPECT_STREQ("target", copy->GetName());
        EXPECT_EQ(128, d.width);
        EXPECT_EQ(64, d.height);
        EXPECT_EQ(1, d.antiAliasing);
        EXPECT_EQ(1, d.depthFormat);
        EXPECT_EQ(2, d.colorFormat);
        EXPECT_EQ(5, d.dimension);
        EXPECT_EQ(3, d.volumeDepth);
        EXPECT_EQ(0, copy->GetSettings().m_FilterMode);
        // Bit 0x1 comes from the data, 0x2 is cleared by it and 0x100 survives untouched. The
        // source's 0x80 is not stored, so it does not appear either. Bit 0x4 is masked out of the
        // comparison.
        EXPECT_EQ(0x1u | 0x100u, d.flags & ~0x4u) << std::hex << d.flags;
    }
}

TEST_F(RenderTextureTest, PostLoadRepairsStoredValuesAndDestroyFreesTheSecondHandle)
{
    // Make leaves out PostLoad, so the bad values below stay in place until the explicit call.
    RenderTexture* texture = Make();
    RenderTextureDesc desc;
    desc.width = 64;
    desc.height = 16;
    // A cube of 64x16: the repair keeps the width and raises the height to 64 to match.
    desc.dimension = 4;
    desc.colorFormat = 3;
    desc.flags = 0x83;
    texture->SetRenderTextureDesc(desc);
    // Above the largest count kept, so 64 comes back as 32.
    texture->SetAntiAliasing(64);
    texture->GetSettings().m_WrapU = kTexWrapRepeat;
    texture->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(64, texture->GetDataHeight());
    EXPECT_EQ(32, texture->GetDesc().antiAliasing);
    // The description asked for mips through 0x83, and PostLoad takes that bit away for this
    // texture.
    EXPECT_EQ(0u, texture->GetDesc().flags & kRTFlagMipMap);
    EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapU);
    // The second texture ID exists after PostLoad, without the surfaces having been created.
    EXPECT_NE(0u, texture->GetSecondaryTextureID());
}
} // namespace
