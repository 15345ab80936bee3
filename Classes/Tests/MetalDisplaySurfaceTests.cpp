/*
 * Drives a display surface through building, drawing, presenting and release on a Metal device,
 * and checks which textures it makes and where the pixels go. Build sets the options and calls the
 * creation steps in order; a frame then starts, takes a drawable on first use or when it is
 * presented, and lets it go at the end. Some tests call those steps directly, others install
 * platform hooks so that the graphics device calls them, with s_Hooked naming the surface the
 * hooks work on. Results are read from the surface's fields, from the layer's command log and from
 * the last frame the frame sink saw.
 */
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
    // An enumerator is a plain value, so EXPECT_EQ can take it by reference without a definition
    // outside the class.
    enum
    {
        kSide = 64
    };

    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        // The same value Build stores in surface.api, so the selected API and the surface agree.
        SetRenderingAPIForTests(4);
        // Starts the frame count afresh, which is why the first presented frame in a test has
        // number 1.
        EAGLFrameSinkReset();
    }

    // Undoes SetUp in reverse: the surface and its layer go while the device still exists, and the
    // base class comes last.
    void TearDown() override
    {
        ReleaseDisplaySurfaceMTL(surface);
        // Releasing the surface leaves the layer in place, as the tests that release and build
        // again rely on, so the layer is dropped separately.
        mtl::Clear(surface.layer);
        multisampleSupported = false;
        EAGLFrameSinkReset();
        ResetRenderingAPIForTests();
        MetalDeviceTest::TearDown();
    }

    // Builds everything as a recreation does, in the display connection's order.
    void Build(uint32_t renderSide, int32_t samples, bool srgb = false, bool noDepth = false)
    {
        // Comes before any surface is built. The calls at the end are ordered too: the render
        // buffers come last because they wrap the colour and depth textures made just before them.
        PrepareRenderingMTL();
        surface.api = 4;
        surface.device = &Layer();
        // Made once per test; later builds find the layer and reconfigure it.
        if (surface.layer == nullptr)
            surface.layer = new mtl::MetalLayer();
        // The drawable is 64 x 64 in every build and only the rendering size varies, so a
        // renderSide of 32 is what makes a frame off-size.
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

    // The cast is unchecked, so the surface must be a Metal one; null gives null.
    static mtl::Texture* TextureOf(RenderSurfaceBase* surface)
    {
        return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface)->texture : nullptr;
    }
    // The second texture has two uses: for a colour surface it is what the samples resolve into,
    // for the depth surface it is the stencil texture.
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
    // No drawable has been taken yet, so the surface's own fallback texture stands in as the
    // drawable's texture.
    EXPECT_EQ(surface.drawableColorRenderbuffer, surface.drawableColorTexture);
    EXPECT_EQ(surface.drawableColorTexture, TextureOf(surface.engineColorSurface));
    EXPECT_EQ(surface.drawableColorTexture, TextureOf(surface.systemColorBuffer));
    EndFrameRenderingMTL(surface);

    // Builds over the existing surface without a release, as a change of the sample count would.
    Build(kSide, 4);
    EXPECT_EQ(nullptr, surface.targetColorRT);
    ASSERT_NE(nullptr, surface.targetAAColorRT);
    // At the drawable's size the only extra texture is the multisample one; targetColorRT stays
    // null because the samples resolve straight into the drawable.
    EXPECT_EQ(4u, surface.targetAAColorRT->sampleCount());
    EXPECT_EQ(mtl::kTextureType2DMultisample, surface.targetAAColorRT->textureType());
    EXPECT_EQ("targetAAColorRT", surface.targetAAColorRT->label());
    StartFrameRenderingMTL(surface);
    EXPECT_EQ(surface.targetAAColorRT, TextureOf(surface.engineColorSurface));
    EXPECT_EQ(surface.drawableColorTexture, ResolveOf(surface.engineColorSurface));
    // Once taken, the drawable's own texture is what the engine resolves into at the next frame.
    mtl::Texture* drawn = AcquireDrawableMTL(&surface);
    ASSERT_NE(nullptr, surface.drawable);
    // Taking the drawable returns its texture, in place of the fallback that was there at the
    // start of the frame.
    EXPECT_EQ(surface.drawable->texture(), drawn);
    EndFrameRenderingMTL(surface);
    // The drawable and its texture last for one frame only, so neither may still be set after it.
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
        // A bit mask in which bit n stands for n samples, so (1u << 1) | (1u << 4) means 1 and 4.
        uint64_t sampleCounts;
        int32_t wanted;
        size_t made;
    };
    // A count the device does not list becomes 4: with 1, 2 and 4 offered, 3 and 8 both give 4
    // while 2 stays 2. If the device cannot be asked, the result is 4 even where 2 was wanted and
    // its bit is set, because the mask is not consulted.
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
        // The old device has to go so that the next one is made with the settings just changed.
        DestroyDevice();
        ReleaseDisplaySurfaceMTL(surface);
        Build(kSide / 2, c.wanted);
        ASSERT_NE(nullptr, surface.targetAAColorRT) << c.name;
        // Metal needs the same sample count on every attachment of a pass, so depth and stencil
        // must follow the count actually made, not the one wanted.
        EXPECT_EQ(c.made, surface.targetAAColorRT->sampleCount()) << c.name;
        EXPECT_EQ(c.made, surface.depthRenderbuffer->sampleCount()) << c.name;
        EXPECT_EQ(c.made, surface.stencilRenderbuffer->sampleCount()) << c.name;
        ReleaseDisplaySurfaceMTL(surface);
    }

    // A smaller rendering size gets a readable, writable target of that size.
    Build(kSide / 2, 0);
    ASSERT_NE(nullptr, surface.targetColorRT);
    // The scene is drawn at 32 x 32 here; the drawable is still 64 x 64.
    EXPECT_EQ(size_t(kSide / 2), surface.targetColorRT->width());
    EXPECT_EQ(uint32_t(mtl::kTextureUsageShaderRead | mtl::kTextureUsageShaderWrite |
                       mtl::kTextureUsageRenderTarget),
              surface.targetColorRT->usage());
    EXPECT_EQ("targetColorRT", surface.targetColorRT->label());
    EXPECT_EQ(surface.targetColorRT, TextureOf(surface.engineColorSurface));
    EXPECT_EQ(mtl::kPixelFormatBGRA8Unorm, surface.layer->pixelFormat());

    // sRGB: the layer and every colour texture take format 81; depth and stencil come whatever the option.
    ReleaseDisplaySurfaceMTL(surface);
    // An off-size surface with samples has both a plain and a multisample target, so one build
    // lets the format be checked on each colour texture. The last argument asks for no depth and
    // stencil.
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
    // Depth and stencil are two textures but reach the engine as one surface, with the stencil as
    // its second texture.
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
    // Blits the off-size target into a drawable, which this call takes; before it the frame had
    // none.
    PreparePresentMTL(surface);
    ASSERT_NE(nullptr, surface.drawable);
    EXPECT_EQ(surface.drawable->texture(), TextureOf(surface.systemColorBuffer));
    // Built between preparing and presenting, while the drawable is set; the log is searched for
    // it afterwards.
    const std::string into = "color0=" + surface.drawable->texture()->logName();
    PresentMTL(surface);
    // The sink still counts a Metal frame and notes its size, though it gets no pixels.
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
        // rfind with position 0 matches only at the start of the line, and the resulting bool adds
        // 0 or 1 to the count.
        blits += line.rfind("renderCommandEncoder", 0) == 0 && line.find(into) != std::string::npos;
        presents += line.rfind("presentDrawable", 0) == 0;
    }
    EXPECT_EQ(1, blits);
    // A lower bound only: no platform hooks are installed here, so the device may present as well.
    // The test with hooks checks an exact count.
    EXPECT_GE(presents, 1);

    // Every drawable held elsewhere: the layer gives none.
    mtl::Drawable* held[3] = {};
    // Retaining the drawables keeps them from going back to the layer, so the next request comes
    // up empty.
    for (mtl::Drawable*& drawable : held)
        drawable = mtl::Retain(surface.layer->nextDrawable());
    Device().BeginFrame();
    StartFrameRenderingMTL(surface);
    // Without a drawable the call returns the fallback texture, so the frame can still be drawn;
    // only presenting is skipped.
    EXPECT_EQ(surface.drawableColorRenderbuffer, AcquireDrawableMTL(&surface));
    EXPECT_EQ(nullptr, surface.drawable);
    PreparePresentMTL(surface);
    PresentMTL(surface);
    // Still 1 from the first frame, so the second one did not reach the sink.
    EXPECT_EQ(1u, EAGLGetLastFrame().number) << "nothing presented for the display";
    Device().EndFrame();
    Device().PresentFrame();
    EndFrameRenderingMTL(surface);
    // Balances the Retain above and lets the layer have its drawables back.
    for (mtl::Drawable* drawable : held)
        mtl::Release(drawable);
    // A null surface is accepted and gives null.
    EXPECT_EQ(nullptr, AcquireDrawableMTL(nullptr));
    CompleteGpu();
}

namespace
{
// The platform's side of the device's hooks, on the case's surface instead of the main display's.
PlimoDisplaySurfaceMTL* s_Hooked = nullptr;
// The hook takes no argument, so it finds the surface through s_Hooked, which must be set before
// the device calls it.
mtl::CommandQueue* HookedQueue()
{
    return s_Hooked->commandQueue;
}
// A null display means the main screen, played here by s_Hooked; otherwise the pointer is taken to
// be a display surface without a check.
mtl::Texture* HookedDrawable(void* display)
{
    return FrameDrawableTextureMTL(display != nullptr ? static_cast<PlimoDisplaySurfaceMTL*>(display)
                                                      : s_Hooked);
}
void HookedEndFrame()
{
    EndFrameRenderingMTL(*s_Hooked);
}
// Preparing comes first because it is the step that takes a drawable if the frame has none;
// presenting then has something to show.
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
    // The hooks dereference s_Hooked unchecked, so it is set before the first BeginFrame.
    s_Hooked = &surface;
    Build(kSide, 0);
    // The queue is not made by Build, so the test creates it and clears it itself at the end.
    surface.commandQueue = Layer().newCommandQueue();
    ASSERT_NE(nullptr, GetMainMetalDisplaySurface());
    EXPECT_EQ(nullptr, GetMainMetalDisplaySurface()->layer) << "no layer of the device's own";

    std::vector<std::string> drawn;
    for (int frame = 0; frame < 3; ++frame)
    {
        Device().BeginFrame();
        // Frame 0 begins with 0 drawables taken and ends with 1, frame 1 begins with 1, and so on;
        // a count one higher here would mean the drawable was taken at the start.
        EXPECT_EQ(frame, surface.layer->drawablesTaken()) << "taken on first use, not at frame start";
        // The clear is the first use of the screen, and so the moment the drawable is taken.
        Device().Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
        ASSERT_NE(nullptr, surface.drawable);
        // The trailing space ends the name, so that a name which is the start of a longer one does
        // not match it.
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
        // any_of counts a pass once, however many of the collected names it matches.
        if (line.rfind("renderCommandEncoder", 0) == 0)
            intoDrawables +=
                std::any_of(drawn.begin(), drawn.end(),
                            [&](const std::string& into) { return line.find(into) != std::string::npos; });
    }
    // Three frames, three passes into drawables and three presents: nothing is drawn twice, and no
    // second party presents.
    EXPECT_EQ(3, intoDrawables);
    EXPECT_EQ(3, presents);

    // The hooks are removed before s_Hooked is cleared, so none can run with a null surface.
    SetGfxDevicePlatformHooksMetal(nullptr);
    SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
    s_Hooked = nullptr;
    // The GPU finishes its work before the queue it was submitted on is released.
    CompleteGpu();
    mtl::Clear(surface.commandQueue);
}

namespace
{
void HookedStartFrame()
{
    StartFrameRenderingMTL(*s_Hooked);
}
RenderSurfaceBase* HookedColor()
{
    return s_Hooked->engineColorSurface;
}
RenderSurfaceBase* HookedDepth()
{
    return s_Hooked->engineDepthSurface;
}
// Makes the surface's colour and depth the screen's target. Both change when the surface is
// rebuilt, so they are read from it at each call.
void HookedSetTarget()
{
    SetBackBufferSurfaces(s_Hooked->engineColorSurface, s_Hooked->engineDepthSurface);
}

// Every hook the player installs, on the case's surface.
class MetalScreenTargetsTest : public MetalDisplaySurfaceTest
{
protected:
    // Unlike the test above, this also installs the start, colour, depth and target hooks, so the
    // device draws into the engine surfaces and not just into the drawable's texture.
    void SetUp() override
    {
        MetalDisplaySurfaceTest::SetUp();
        GfxDevicePlatformHooksMetal hooks;
        hooks.commandQueue = &HookedQueue;
        hooks.drawableTexture = &HookedDrawable;
        hooks.startFrame = &HookedStartFrame;
        hooks.colorSurface = &HookedColor;
        hooks.depthSurface = &HookedDepth;
        hooks.setTarget = &HookedSetTarget;
        hooks.endFrame = &HookedEndFrame;
        SetGfxDevicePlatformHooksMetal(&hooks);
        AppControllerGraphicsHooks app;
        app.callbackPresent = &HookedPresent;
        SetAppControllerGraphicsHooks(app);
        s_Hooked = &surface;
    }

    // Finishes the GPU's work first, then takes the hooks away before the surface they point to.
    // The base class goes last, since it releases that surface.
    void TearDown() override
    {
        CompleteGpu();
        SetGfxDevicePlatformHooksMetal(nullptr);
        SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
        s_Hooked = nullptr;
        mtl::Clear(surface.commandQueue);
        MetalDisplaySurfaceTest::TearDown();
    }

    // The passes of one frame that clears the screen: each pass's line, the drawable it was presented with.
    std::vector<std::string> Frame(std::string* drawable)
    {
        // Drops the lines of earlier frames, so the passes returned belong to this frame alone.
        Layer().ClearCommandLog();
        Device().BeginFrame();
        // The drawable's name is read right after this clear. It is set only if the frame drew
        // into the drawable; an off-size frame leaves it empty.
        Device().Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
        *drawable = surface.drawable != nullptr ? surface.drawable->texture()->logName() : "";
        Device().EndFrame();
        // The blit takes the drawable when the frame drew elsewhere.
        AppControllerGraphicsHooks app;
        // Replaces HookedPresent to catch the drawable between the two steps: before preparing, an
        // off-size frame has none, and after the frame it is let go. The lambda captures nothing,
        // so the name goes out through the static s_Drawable.
        app.callbackPresent = [](const PlimoFrameStats&)
        {
            PreparePresentMTL(*s_Hooked);
            s_Drawable = s_Hooked->drawable != nullptr ? s_Hooked->drawable->texture()->logName() : "";
            PresentMTL(*s_Hooked);
        };
        SetAppControllerGraphicsHooks(app);
        Device().PresentFrame();
        // Only the off-size frames get here without a name and take the one noted during
        // presenting.
        if (drawable->empty())
            *drawable = s_Drawable;
        std::vector<std::string> passes;
        // The space added to each line lets Has match a field that stands last on it.
        for (const std::string& line : Layer().CommandLog())
            if (line.rfind("renderCommandEncoder", 0) == 0)
                passes.push_back(line + " ");
        return passes;
    }

    // Holds the name noted by the latest present; Frame is the only reader.
    static std::string s_Drawable;
};
std::string MetalScreenTargetsTest::s_Drawable;

// The space after the part makes it match a whole field, so a texture name does not match a longer
// one that begins the same way. Lines must end in a space for their last field to be found, as
// those from Frame do.
bool Has(const std::string& line, const std::string& part)
{
    return line.find(part + " ") != std::string::npos;
}
} // namespace

// The device draws the screen into the display surface's engine surfaces: an off-size frame into the
// target (resolving into it when multisampled) and blitted into the drawable, a drawable-size frame into
// the drawable or its multisample texture resolving into the drawable; depth always in the surface's own.
TEST_F(MetalScreenTargetsTest, FramesRenderIntoTheDisplaySurfacesTargets)
{
    struct Case
    {
        const char* name;
        uint32_t renderSide;
        int32_t samples;
        bool blitted;
    };
    const Case cases[] = {
        {"drawable size", kSide, 0, false},
        {"drawable size, 4 samples", kSide, 4, false},
        {"off-size", kSide / 2, 0, true},
        {"off-size, 4 samples", kSide / 2, 4, true},
    };
    surface.commandQueue = Layer().newCommandQueue();
    for (const Case& c : cases)
    {
        // The layer's drawables come back once the GPU has shown them.
        CompleteGpu();
        // Each case starts from a released surface, so no target of the previous size or sample
        // count is left to be found.
        ReleaseDisplaySurfaceMTL(surface);
        Build(c.renderSide, c.samples);
        std::string drawable;
        const std::vector<std::string> passes = Frame(&drawable);
        ASSERT_FALSE(drawable.empty()) << c.name;
        // One pass when the scene goes to the drawable, directly or by resolving; a second one
        // when the target still has to be blitted into it.
        ASSERT_EQ(c.blitted ? 2u : 1u, passes.size()) << c.name;
        const std::string& scene = passes[0];
        EXPECT_TRUE(Has(scene, "depth=" + surface.depthRenderbuffer->logName())) << c.name << ": " << scene;
        EXPECT_TRUE(Has(scene, "stencil=" + surface.stencilRenderbuffer->logName()))
            << c.name << ": " << scene;
        if (c.samples > 1)
        {
            EXPECT_TRUE(Has(scene, "color0=" + surface.targetAAColorRT->logName() + " load2"))
                << c.name << ": " << scene;
            // Where the samples end up. At 32 x 32 with 4 samples the scene draws into
            // targetAAColorRT and resolves into targetColorRT, which the second pass blits; at 64
            // x 64 it resolves into the drawable at once.
            const std::string into = c.blitted ? surface.targetColorRT->logName() : drawable;
            EXPECT_TRUE(Has(scene, "resolve=" + into)) << c.name << ": " << scene;
        }
        else
        {
            const std::string into = c.blitted ? surface.targetColorRT->logName() : drawable;
            EXPECT_TRUE(Has(scene, "color0=" + into + " load2 store1")) << c.name << ": " << scene;
        }
        if (c.blitted)
            EXPECT_TRUE(Has(passes[1], "color0=" + drawable)) << c.name << ": " << passes[1];
        // One present a frame, whichever path the pixels took.
        EXPECT_EQ(size_t(1), size_t(CountLogLines(Layer().CommandLog(), "presentDrawable"))) << c.name;
    }
}

// Reading the screen back reads the display surface's target, where an off-size frame's pixels are.
TEST_F(MetalScreenTargetsTest, TheScreenIsReadFromTheDisplaySurfacesTarget)
{
    surface.commandQueue = Layer().newCommandQueue();
    Build(kSide / 2, 0);
    std::string drawable;
    // Runs one whole frame first, so the picture written below lands in a target that has already
    // been in use.
    Frame(&drawable);
    // A known picture in the target: BGRA rows, top row first.
    const size_t side = kSide / 2;
    std::vector<uint8_t> bgra(side * side * 4);
    for (size_t i = 0; i < side * side; ++i)
    {
        // Blue and green hold the low and high byte of the pixel's index, so a pixel read back
        // tells which row and column it came from.
        bgra[i * 4 + 0] = uint8_t(i);
        bgra[i * 4 + 1] = uint8_t(i >> 8);
        bgra[i * 4 + 2] = 200;
        bgra[i * 4 + 3] = 255;
    }
    surface.targetColorRT->replaceRegion(mtl::MakeRegion(0, 0, side, side), 0, bgra.data(), side * 4);
    // Nothing is cleared in this frame, since a clear would wipe the picture before it is read.
    Device().BeginFrame();
    std::vector<uint8_t> rgba(side * side * 4);
    ASSERT_TRUE(Device().CaptureScreenshot(0, 0, int(side), int(side), rgba.data()));
    // The screenshot runs bottom-up: its first row is the texture's last.
    const size_t last = (side - 1) * side;
    EXPECT_EQ(200, rgba[0]);
    EXPECT_EQ(uint8_t(last >> 8), rgba[1]);
    EXPECT_EQ(uint8_t(last), rgba[2]);
    EXPECT_EQ(255, rgba[3]);
    EXPECT_EQ(surface.engineColorSurface, Device().GetActiveRenderColorSurface(0).object)
        << "the screen's target is the active one";
    Device().EndFrame();
    Device().PresentFrame();
}

// Pixel-buffer targets through the texture cache, its failures printed and falling back to a plain
// texture, and the accessors of the other API refused.
TEST_F(MetalDisplaySurfaceTest, PixelBufferTargetsComeFromTheTextureCache)
{
    // Called for its effect: creating the texture cache needs the Metal graphics device, as the
    // end of this test shows.
    Device();
    surface.targetInPixelBuffer = 1;
    // At the drawable's size without samples a surface normally has no targetColorRT; asking for a
    // pixel buffer makes it get one.
    Build(kSide, 0);
    ASSERT_NE(nullptr, surface.cvTextureCache);
    ASSERT_NE(nullptr, surface.targetPixelBuffer);
    ASSERT_NE(nullptr, surface.targetColorRT);
    EXPECT_EQ(surface.targetColorRT, GetMetalTextureFromCVTextureCache(surface.cvTextureCacheTexture));
    EXPECT_EQ(80u, surface.targetColorRT->pixelFormat());
    EXPECT_EQ(size_t(kSide), static_cast<cv::PixelBuffer*>(surface.targetPixelBuffer)->width());
    // The accessor that serves both APIs returns the Metal texture's pointer as an integer.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(surface.targetColorRT),
              GetTextureFromCVTextureCache(surface.cvTextureCacheTexture));
    // The GL accessor stops the program under Metal, so it runs in a death test; the parentheses
    // are escaped because the message is matched as a regular expression.
    EXPECT_DEATH(GetGLTextureFromCVTextureCache(surface.cvTextureCacheTexture),
                 "PlimoSelectedRenderingAPI\\(\\) != apiMetal");

    // The buffer's bytes reach the texture.
    cv::PixelBuffer* image = static_cast<cv::PixelBuffer*>(CreatePixelBufferForCVTextureCache(2, 1));
    const uint8_t bgra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two BGRA pixels are 8 bytes. With a single row the buffer's row stride does not matter; a
    // taller image would have to be copied row by row.
    std::copy(bgra, bgra + 8, image->baseAddress());
    void* cache = CreateCVTextureCache();
    void* texture = CreateTextureFromCVTextureCache(cache, image, 2, 1);
    ASSERT_NE(nullptr, texture);
    uint8_t read[8] = {};
    static_cast<mtl::Texture*>(GetMetalTextureFromCVTextureCache(texture))
        ->getBytes(read, 8, mtl::MakeRegion(0, 0, 2, 1), 0);
    EXPECT_EQ(0, std::memcmp(bgra, read, 8));

    {
        ConsoleCapture console;
        // Asks for 4 x 4 from a 2 x 1 image: the failure is printed and null comes back, with no
        // exception or abort.
        EXPECT_EQ(nullptr, CreateTextureFromCVTextureCache(cache, image, 4, 4));
        EXPECT_EQ("Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661", console.Get());
    }
    FlushCVTextureCache(cache);
    EXPECT_EQ(1, static_cast<cv::MetalTextureCache*>(cache)->flushes());
    // The texture, its cache and the image were made by this test and not by the surface, so they
    // are released here, the texture first.
    for (void* object : {texture, cache, static_cast<void*>(image)})
        mtl::Release(static_cast<mtl::Object*>(object));

    // Without the Metal graphics device the cache fails and the target is a plain texture.
    ReleaseDisplaySurfaceMTL(surface);
    SetRealGfxDevice(nullptr);
    {
        ConsoleCapture console;
        surface.targetInPixelBuffer = 1;
        // Called on its own instead of through Build, so the console holds only what this step
        // prints.
        CreateRenderingSurfaceMTL(surface);
        EXPECT_EQ("Error at CVOpenGLESTextureCacheCreate: -6661", console.Get());
    }
    // Put back before TearDown, which releases the surface and the device.
    SetRealGfxDevice(&Device());
    EXPECT_EQ(nullptr, surface.cvTextureCache);
    // A failed cache does not cost the surface its target: it still gets one, with the label of
    // the plain texture.
    ASSERT_NE(nullptr, surface.targetColorRT);
    EXPECT_EQ("targetColorRT", surface.targetColorRT->label());
}
