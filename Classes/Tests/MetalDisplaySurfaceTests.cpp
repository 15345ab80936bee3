#include "Classes/AppController/AppControllerRendering.h"
#include "Classes/Display/CVTextureCache.h"
#include "Classes/Display/MetalHelper.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Platform/Metal/MetalLayer.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// A 64 x 64 screen's Metal surface on the Metal device of the layer.
class MetalDisplaySurfaceTest : public MetalDeviceTest
{
protected:
    enum
    {
        kSide = 64
    };

    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        SetRenderingAPIForTests(4);
        EAGLFrameSinkReset();
    }

    void TearDown() override
    {
        ReleaseDisplaySurfaceMTL(surface);
        mtl::Clear(surface.layer);
        multisampleSupported = false;
        EAGLFrameSinkReset();
        ResetRenderingAPIForTests();
        MetalDeviceTest::TearDown();
    }

    // Builds everything as a recreation does, in the display connection's order.
    void Build(uint32_t renderSide, int32_t samples, bool srgb = false, bool noDepth = false)
    {
        PrepareRenderingMTL();
        surface.api = 4;
        surface.device = &Layer();
        if (surface.layer == nullptr)
            surface.layer = new mtl::MetalLayer();
        surface.drawableWidth = surface.drawableHeight = kSide;
        surface.renderWidth = surface.renderHeight = renderSide;
        surface.sampleCount = samples;
        surface.srgb = srgb ? 1 : 0;
        surface.disableDepthAndStencil = noDepth ? 1 : 0;
        BuildSystemSurfaceMTL(surface);
        CreateRenderingSurfaceMTL(surface);
        CreateSharedDepthbufferMTL(surface);
        CreateRenderBuffersMTL(surface);
    }

    static mtl::Texture* TextureOf(RenderSurfaceBase* surface)
    {
        return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface)->texture : nullptr;
    }
    static mtl::Texture* ResolveOf(RenderSurfaceBase* surface)
    {
        return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface)->secondTexture : nullptr;
    }

    PlimoDisplaySurfaceMTL surface;
};
} // namespace

// The drawable's size without samples renders straight into the system texture; samples resolve into it.
TEST_F(MetalDisplaySurfaceTest, TheDrawableSizeRendersIntoTheDrawableAndResolvesIntoIt)
{
    Build(kSide, 0);
    EXPECT_EQ(nullptr, surface.targetColorRT);
    EXPECT_EQ(nullptr, surface.targetAAColorRT);
    StartFrameRenderingMTL(surface);
    ASSERT_NE(nullptr, surface.drawableColorRenderbuffer);
    EXPECT_EQ(surface.drawableColorRenderbuffer, surface.drawableColorTexture);
    EXPECT_EQ(surface.drawableColorTexture, TextureOf(surface.engineColorSurface));
    EXPECT_EQ(surface.drawableColorTexture, TextureOf(surface.systemColorBuffer));
    EndFrameRenderingMTL(surface);

    Build(kSide, 4);
    EXPECT_EQ(nullptr, surface.targetColorRT);
    ASSERT_NE(nullptr, surface.targetAAColorRT);
    EXPECT_EQ(4u, surface.targetAAColorRT->sampleCount());
    EXPECT_EQ(mtl::kTextureType2DMultisample, surface.targetAAColorRT->textureType());
    EXPECT_EQ("targetAAColorRT", surface.targetAAColorRT->label());
    StartFrameRenderingMTL(surface);
    EXPECT_EQ(surface.targetAAColorRT, TextureOf(surface.engineColorSurface));
    EXPECT_EQ(surface.drawableColorTexture, ResolveOf(surface.engineColorSurface));
    // Once taken, the drawable's own texture is what the engine resolves into at the next frame.
    mtl::Texture* drawn = AcquireDrawableMTL(&surface);
    ASSERT_NE(nullptr, surface.drawable);
    EXPECT_EQ(surface.drawable->texture(), drawn);
    EndFrameRenderingMTL(surface);
    EXPECT_EQ(nullptr, surface.drawable);
    EXPECT_EQ(nullptr, surface.drawableColorTexture);
}

// Sizes, sample counts and formats as the device and the options give them.
TEST_F(MetalDisplaySurfaceTest, TexturesFollowTheOptionsAndTheDevice)
{
    struct Case
    {
        const char* name;
        bool answersSampleQuery;
        uint64_t sampleCounts;
        int32_t wanted;
        size_t made;
    };
    const Case cases[] = {
        {"supported 2", true, (1u << 1) | (1u << 2) | (1u << 4), 2, 2},
        {"unsupported 3", true, (1u << 1) | (1u << 2) | (1u << 4), 3, 4},
        {"unsupported 8", true, (1u << 1) | (1u << 4), 8, 4},
        {"no query, 2", false, (1u << 1) | (1u << 2), 2, 4},
        {"no query, 4", false, 0, 4, 4},
    };
    for (const Case& c : cases)
    {
        settings.respondsToSampleCountQuery = c.answersSampleQuery;
        settings.sampleCounts = c.sampleCounts;
        DestroyDevice();
        ReleaseDisplaySurfaceMTL(surface);
        Build(kSide / 2, c.wanted);
        ASSERT_NE(nullptr, surface.targetAAColorRT) << c.name;
        EXPECT_EQ(c.made, surface.targetAAColorRT->sampleCount()) << c.name;
        EXPECT_EQ(c.made, surface.depthRenderbuffer->sampleCount()) << c.name;
        EXPECT_EQ(c.made, surface.stencilRenderbuffer->sampleCount()) << c.name;
        ReleaseDisplaySurfaceMTL(surface);
    }

    // A smaller rendering size gets a readable, writable target of that size.
    Build(kSide / 2, 0);
    ASSERT_NE(nullptr, surface.targetColorRT);
    EXPECT_EQ(size_t(kSide / 2), surface.targetColorRT->width());
    EXPECT_EQ(uint32_t(mtl::kTextureUsageShaderRead | mtl::kTextureUsageShaderWrite | mtl::kTextureUsageRenderTarget),
              surface.targetColorRT->usage());
    EXPECT_EQ("targetColorRT", surface.targetColorRT->label());
    EXPECT_EQ(surface.targetColorRT, TextureOf(surface.engineColorSurface));
    EXPECT_EQ(mtl::kPixelFormatBGRA8Unorm, surface.layer->pixelFormat());

    // sRGB: the layer and every colour texture take format 81; depth and stencil come whatever the option.
    ReleaseDisplaySurfaceMTL(surface);
    Build(kSide / 2, 4, true, true);
    EXPECT_EQ(81u, surface.colorFormat);
    EXPECT_EQ(81u, surface.layer->pixelFormat());
    EXPECT_EQ(81u, surface.targetColorRT->pixelFormat());
    EXPECT_EQ(81u, surface.targetAAColorRT->pixelFormat());
    EXPECT_EQ(81u, surface.drawableColorRenderbuffer->pixelFormat());
    ASSERT_NE(nullptr, surface.depthRenderbuffer);
    ASSERT_NE(nullptr, surface.stencilRenderbuffer);
    EXPECT_EQ(252u, surface.depthRenderbuffer->pixelFormat());
    EXPECT_EQ(253u, surface.stencilRenderbuffer->pixelFormat());
    EXPECT_EQ(surface.depthRenderbuffer, TextureOf(surface.engineDepthSurface));
    EXPECT_EQ(surface.stencilRenderbuffer, ResolveOf(surface.engineDepthSurface));
    // The layer is set up to present at once and be read.
    EXPECT_FALSE(surface.layer->presentsWithTransaction);
    EXPECT_TRUE(surface.layer->drawsAsynchronously);
    EXPECT_FALSE(surface.layer->framebufferOnly);
    EXPECT_EQ(1.0, surface.layer->backgroundColor.alpha);
}

// An off-size frame is blitted into the drawable it takes and presented; a frame without a drawable keeps
// the fallback and presents nothing.
TEST_F(MetalDisplaySurfaceTest, PresentingTakesTheDrawableOrKeepsTheFallback)
{
    Build(kSide / 2, 0);
    Device().BeginFrame();
    StartFrameRenderingMTL(surface);
    PreparePresentMTL(surface);
    ASSERT_NE(nullptr, surface.drawable);
    EXPECT_EQ(surface.drawable->texture(), TextureOf(surface.systemColorBuffer));
    const std::string into = "color0=" + surface.drawable->texture()->logName();
    PresentMTL(surface);
    EXPECT_EQ(1u, EAGLGetLastFrame().number);
    EXPECT_EQ(nullptr, EAGLGetLastFrame().rgba) << "the pixels stay with the drawable";
    EXPECT_EQ(kSide, EAGLGetLastFrame().width);
    Device().EndFrame();
    Device().PresentFrame();
    EndFrameRenderingMTL(surface);
    const std::vector<std::string> log = Layer().CommandLog();
    int blits = 0;
    int presents = 0;
    for (const std::string& line : log)
    {
        blits += line.rfind("renderCommandEncoder", 0) == 0 && line.find(into) != std::string::npos;
        presents += line.rfind("presentDrawable", 0) == 0;
    }
    EXPECT_EQ(1, blits);
    EXPECT_GE(presents, 1);

    // Every drawable held elsewhere: the layer gives none.
    mtl::Drawable* held[3] = {};
    for (mtl::Drawable*& drawable : held)
        drawable = mtl::Retain(surface.layer->nextDrawable());
    Device().BeginFrame();
    StartFrameRenderingMTL(surface);
    EXPECT_EQ(surface.drawableColorRenderbuffer, AcquireDrawableMTL(&surface));
    EXPECT_EQ(nullptr, surface.drawable);
    PreparePresentMTL(surface);
    PresentMTL(surface);
    EXPECT_EQ(1u, EAGLGetLastFrame().number) << "nothing presented for the display";
    Device().EndFrame();
    Device().PresentFrame();
    EndFrameRenderingMTL(surface);
    for (mtl::Drawable* drawable : held)
        mtl::Release(drawable);
    EXPECT_EQ(nullptr, AcquireDrawableMTL(nullptr));
    CompleteGpu();
}

namespace
{
// The platform's side of the device's hooks, on the case's surface instead of the main display's.
PlimoDisplaySurfaceMTL* s_Hooked = nullptr;
mtl::CommandQueue* HookedQueue()
{
    return s_Hooked->commandQueue;
}
mtl::Texture* HookedDrawable()
{
    return FrameDrawableTextureMTL(s_Hooked);
}
void HookedEndFrame()
{
    EndFrameRenderingMTL(*s_Hooked);
}
void HookedPresent(const PlimoFrameStats&)
{
    PreparePresentMTL(*s_Hooked);
    PresentMTL(*s_Hooked);
}
} // namespace

// With the platform's hooks the device draws each frame into the drawable the screen's surface takes on
// first use, and only the surface presents: one drawable a frame, let go after presenting.
TEST_F(MetalDisplaySurfaceTest, TheDevicePresentsThePlatformSurfacesDrawableEachFrame)
{
    GfxDevicePlatformHooksMetal hooks;
    hooks.commandQueue = &HookedQueue;
    hooks.drawableTexture = &HookedDrawable;
    hooks.endFrame = &HookedEndFrame;
    SetGfxDevicePlatformHooksMetal(&hooks);
    AppControllerGraphicsHooks app;
    app.callbackPresent = &HookedPresent;
    SetAppControllerGraphicsHooks(app);
    s_Hooked = &surface;
    Build(kSide, 0);
    surface.commandQueue = Layer().newCommandQueue();
    ASSERT_NE(nullptr, GetMainMetalDisplaySurface());
    EXPECT_EQ(nullptr, GetMainMetalDisplaySurface()->layer) << "no layer of the device's own";

    std::vector<std::string> drawn;
    for (int frame = 0; frame < 3; ++frame)
    {
        Device().BeginFrame();
        EXPECT_EQ(frame, surface.layer->drawablesTaken()) << "taken on first use, not at frame start";
        Device().Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
        ASSERT_NE(nullptr, surface.drawable);
        drawn.push_back("color0=" + surface.drawable->texture()->logName() + " ");
        Device().EndFrame();
        Device().PresentFrame();
        EXPECT_EQ(nullptr, surface.drawable) << "frame " << frame;
        EXPECT_EQ(frame + 1, surface.layer->drawablesTaken());
        EXPECT_EQ(uint64_t(frame + 1), EAGLGetLastFrame().number);
        EXPECT_EQ(nullptr, EAGLGetLastFrame().rgba);
    }
    int intoDrawables = 0;
    int presents = 0;
    for (const std::string& line : Layer().CommandLog())
    {
        presents += line.rfind("presentDrawable ", 0) == 0;
        if (line.rfind("renderCommandEncoder", 0) == 0)
            intoDrawables += std::any_of(drawn.begin(), drawn.end(),
                                         [&](const std::string& into) { return line.find(into) != std::string::npos; });
    }
    EXPECT_EQ(3, intoDrawables);
    EXPECT_EQ(3, presents);

    SetGfxDevicePlatformHooksMetal(nullptr);
    SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
    s_Hooked = nullptr;
    CompleteGpu();
    mtl::Clear(surface.commandQueue);
}

// Pixel-buffer targets through the texture cache, its failures printed and falling back to a plain
// texture, and the accessors of the other API refused.
TEST_F(MetalDisplaySurfaceTest, PixelBufferTargetsComeFromTheTextureCache)
{
    Device();
    surface.targetInPixelBuffer = 1;
    Build(kSide, 0);
    ASSERT_NE(nullptr, surface.cvTextureCache);
    ASSERT_NE(nullptr, surface.targetPixelBuffer);
    ASSERT_NE(nullptr, surface.targetColorRT);
    EXPECT_EQ(surface.targetColorRT, GetMetalTextureFromCVTextureCache(surface.cvTextureCacheTexture));
    EXPECT_EQ(80u, surface.targetColorRT->pixelFormat());
    EXPECT_EQ(size_t(kSide), static_cast<cv::PixelBuffer*>(surface.targetPixelBuffer)->width());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(surface.targetColorRT), GetTextureFromCVTextureCache(surface.cvTextureCacheTexture));
    EXPECT_DEATH(GetGLTextureFromCVTextureCache(surface.cvTextureCacheTexture), "PlimoSelectedRenderingAPI\\(\\) != apiMetal");

    // The buffer's bytes reach the texture.
    cv::PixelBuffer* image = static_cast<cv::PixelBuffer*>(CreatePixelBufferForCVTextureCache(2, 1));
    const uint8_t bgra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::copy(bgra, bgra + 8, image->baseAddress());
    void* cache = CreateCVTextureCache();
    void* texture = CreateTextureFromCVTextureCache(cache, image, 2, 1);
    ASSERT_NE(nullptr, texture);
    uint8_t read[8] = {};
    static_cast<mtl::Texture*>(GetMetalTextureFromCVTextureCache(texture))->getBytes(read, 8, mtl::MakeRegion(0, 0, 2, 1), 0);
    EXPECT_EQ(0, std::memcmp(bgra, read, 8));

    {
        ConsoleCapture console;
        EXPECT_EQ(nullptr, CreateTextureFromCVTextureCache(cache, image, 4, 4));
        EXPECT_EQ("Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661", console.Get());
    }
    FlushCVTextureCache(cache);
    EXPECT_EQ(1, static_cast<cv::MetalTextureCache*>(cache)->flushes());
    for (void* object : {texture, cache, static_cast<void*>(image)})
        mtl::Release(static_cast<mtl::Object*>(object));

    // Without the Metal graphics device the cache fails and the target is a plain texture.
    ReleaseDisplaySurfaceMTL(surface);
    SetRealGfxDevice(nullptr);
    {
        ConsoleCapture console;
        surface.targetInPixelBuffer = 1;
        CreateRenderingSurfaceMTL(surface);
        EXPECT_EQ("Error at CVOpenGLESTextureCacheCreate: -6661", console.Get());
    }
    SetRealGfxDevice(&Device());
    EXPECT_EQ(nullptr, surface.cvTextureCache);
    ASSERT_NE(nullptr, surface.targetColorRT);
    EXPECT_EQ("targetColorRT", surface.targetColorRT->label());
}
