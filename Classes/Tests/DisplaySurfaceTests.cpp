/*
 * Builds OpenGL ES display surfaces for a 64 x 64 drawable, presents and releases them, and checks
 * the GL names, formats and pixels that come out. The first two tests need no device: they check
 * the record's memory layout and the capability flags. The others share a fixture whose Build
 * makes the drawable and then rebuilds at the wanted size and sample count, and whose
 * ClearAndPrepare draws, presents and reads the drawable back. The capability flags and the
 * engine's device are shared by the whole process, so the fixture sets them after the base set-up
 * and resets them before the base teardown.
 */
#include "Classes/Display/GlesHelper.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
// The query callback receives just a name, so the list it searches travels through this variable.
// It must point to a null-terminated list before HasListedExtension is called.
const char* const* s_Extensions = nullptr;

// Walks s_Extensions up to its null entry and compares whole strings, so a name that merely starts
// like a listed one does not match.
bool HasListedExtension(const char* name)
{
    for (const char* const* e = s_Extensions; *e != nullptr; ++e)
        if (std::strcmp(*e, name) == 0)
            return true;
    return false;
}

bool NoExtensionAsked(const char*)
{
    // Records a failure and goes on, so the caller still gets an answer and the test reports every
    // unexpected query.
    ADD_FAILURE() << "OpenGL ES 3 asks for no extension";
    return false;
}
} // namespace

TEST(DisplaySurfaceRecord, PlugInsSeeTheFieldsInTheirOrder)
{
    // Pointers first, then the sizes and options as 32-bit values, the API last.
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, engineColorSurface), 0u);
    // Offsets are multiples of the pointer size, so the same expectations hold for 4-byte and
    // 8-byte pointers. Here it is slot 3, byte 24 with 8-byte pointers.
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, systemDepthBuffer), 3 * sizeof(void*));
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, targetPixelBuffer), 6 * sizeof(void*));
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, renderWidth), 7 * sizeof(void*));
    // Nine 32-bit values, starting with renderWidth, come first: with 8-byte pointers that is 56 +
    // 36 = 92.
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, api), 7 * sizeof(void*) + 9 * sizeof(int32_t));
    // The size equals six 32-bit values exactly, so a field added to the struct or padding inside
    // it fails here.
    EXPECT_EQ(sizeof(RenderingSurfaceParams), 6 * sizeof(int32_t));
    // The OpenGL ES fields follow the shared ones.
    PlimoDisplaySurfaceGLES gles;
    // Measures the distance on a real object, because offsetof is only guaranteed for
    // standard-layout types, and a class with data both in its base and in itself is not one.
    const auto at = [&gles](const void* field) {
        return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&gles));
    };
    EXPECT_EQ(at(&gles.layer), sizeof(PlimoDisplaySurfaceBase));
    // These three checks fix the relative order but not the distances between the fields.
    EXPECT_LT(at(&gles.multisampleColorRenderbuffer), at(&gles.resolvedColorSurface));
    EXPECT_LT(at(&gles.resolvedColorSurface), at(&gles.depthRenderbuffer));
    EXPECT_LT(at(&gles.colorFormat), at(&gles.depthFormat));
}

// The flags outlive each call, so a case must also clear what the one before it set: discard is
// true after the first case and has to be false after the second.
TEST(DisplaySurfaceCapabilities, LevelTwoReadsEachExtensionByName)
{
    struct Case
    {
        // The longest list is two names and the closing null; entries left out of the initialiser
        // are null as well.
        const char* extensions[4];
        bool discard, multisample, packed;
    };
    // Mesa offers no framebuffer multisampling under that name: level 2 renders without it.
    const Case cases[] = {
        {{"GL_EXT_discard_framebuffer", "GL_OES_packed_depth_stencil", nullptr}, true, false, true},
        {{"GL_APPLE_framebuffer_multisample", nullptr}, false, true, false},
        {{"GL_OES_packed_depth_stencil", nullptr}, false, false, true},
        {{"GL_EXT_discard_framebufferX", "GL_OES_packed_depth", nullptr}, false, false, false},
    };
    for (const Case& c : cases)
    {
        s_Extensions = c.extensions;
        // The last case offers one name a letter too long and one cut short, and neither may raise
        // a flag.
        InitRenderingGLES(2, &HasListedExtension);
        EXPECT_EQ(discardSupported, c.discard) << c.extensions[0];
        EXPECT_EQ(multisampleSupported, c.multisample) << c.extensions[0];
        EXPECT_EQ(packedDepthStencilSupported, c.packed) << c.extensions[0];
    }
    // Level 3 has to raise all three flags without a single query.
    InitRenderingGLES(3, &NoExtensionAsked);
    EXPECT_TRUE(discardSupported && multisampleSupported && packedDepthStencilSupported);
    // Leaves the shared flags cleared for whichever test runs next.
    discardSupported = multisampleSupported = packedDepthStencilSupported = false;
    // The call runs in a child process, so its abort does not end this one. The expected text is a
    // regular expression, which is why the bars are escaped.
    EXPECT_DEATH(InitRenderingGLES(4, &NoExtensionAsked), "api == apiOpenGLES2 \\|\\| api == apiOpenGLES3");
}

namespace
{
// The OpenGL ES device on Mesa as the engine's device, and a 64 x 64 drawable's surface built on it.
class DisplaySurfaceGLESTest : public GLESDeviceFixture
{
protected:
    enum
    {
        // Divides evenly down to kSide / 8 = 8, so the halves and quarters used below are whole
        // pixels.
        kSide = 64
    };

    void SetUp() override
    {
        // Comes first because the device handed to the engine on the next line belongs to the base
        // fixture.
        GLESDeviceFixture::SetUp();
        SetRealGfxDevice(device);
        // Raises the flags as for level 3, also for the level 2 fixture derived from this class. A
        // test that needs a flag off clears it after this point.
        InitRenderingGLES(3, &DeviceHasGLExtension);
    }

    void TearDown() override
    {
        // Comes before the device is taken away and the base fixture ends. Some tests have already
        // released their surface or never built one, so this call also has to accept an empty
        // record.
        ReleaseDisplaySurfaceGLES(surface);
        SetRealGfxDevice(nullptr);
        discardSupported = multisampleSupported = packedDepthStencilSupported = false;
        GLESDeviceFixture::TearDown();
    }

    // Builds at the drawable's size, then again at the rendering size and samples given.
    void Build(uint32_t renderSide, int32_t samples, bool noDepth = false)
    {
        // A failed ASSERT leaves Build but not the test that called it, so the failure is recorded
        // and the test carries on.
        ASSERT_TRUE(BuildDisplaySurfaceGLES(surface, kSide, kSide));
        // The options are written after the first build and take effect in the rebuild. Build(32,
        // 4) thus keeps the 64 x 64 drawable but renders at 32 x 32 with 4 samples.
        surface.renderWidth = surface.renderHeight = renderSide;
        surface.sampleCount = samples;
        surface.disableDepthAndStencil = noDepth ? 1 : 0;
        ASSERT_TRUE(RebuildDisplaySurfaceGLES(surface));
    }

    // Clears what the engine draws into, presents and answers the drawable's pixels.
    std::vector<uint8_t> ClearAndPrepare(float r, float g, float b)
    {
        // Picks the start of the chain that ends in the drawable: the multisample buffer if there
        // is one, then the target, then the drawable itself. Clearing a later link instead would
        // let the present overwrite the colour.
        const uint32_t engine = surface.multisampleFramebuffer != 0 ? surface.multisampleFramebuffer
                                : surface.targetFramebuffer != 0    ? surface.targetFramebuffer
                                                                    : surface.drawableFramebuffer;
        Layer().BindFramebuffer(kFramebufferDraw, {engine, Layer().GetCurrentContextHandle()});
        GL().glClearColor(r, g, b, 1.0f);
        GL().glClear(GL_COLOR_BUFFER_BIT);
        PreparePresentGLES(surface);
        // Reads the drawable and not the buffer that was cleared, so the colour arrives only if
        // the present carried it all the way. The whole 64 x 64 area is read, so an uncovered edge
        // shows up too.
        return ReadPixels({surface.drawableFramebuffer, Layer().GetCurrentContextHandle()}, 0, 0, kSide, kSide);
    }

    // Compares red, green and blue in steps of four bytes and ignores alpha. An empty vector
    // counts as a match.
    static bool AllPixels(const std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b)
    {
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b)
                return false;
        return true;
    }

    // GoogleTest makes a new fixture object for each test, so every test starts with a default
    // record.
    PlimoDisplaySurfaceGLES surface;
};
} // namespace

// Size and samples both match the drawable, so no buffer in between is needed, and each related
// name or pointer has to stay zero or null.
TEST_F(DisplaySurfaceGLESTest, TheDrawableSizeWithoutSamplesRendersStraightIntoTheDrawable)
{
    surface.api = 3;
    Build(kSide, 0);
    EXPECT_NE(surface.drawableFramebuffer, 0u);
    EXPECT_EQ(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.targetColorRT, 0u);
    EXPECT_EQ(surface.multisampleFramebuffer, 0u);
    EXPECT_EQ(surface.systemColorBuffer, nullptr);
    EXPECT_EQ(surface.systemDepthBuffer, nullptr);
    EXPECT_EQ(surface.resolvedColorSurface, nullptr);
    // The packed format follows from the flag that SetUp raised; a later test clears the flag and
    // gets another format.
    EXPECT_EQ(surface.depthFormat, static_cast<uint32_t>(GL_DEPTH24_STENCIL8));
    EXPECT_TRUE(AllPixels(ClearAndPrepare(0, 0, 1), 0, 0, 255));
}

TEST_F(DisplaySurfaceGLESTest, ASmallerRenderingSizeIsBlittedOverTheWholeDrawable)
{
    surface.api = 3;
    Build(kSide / 2, 0);
    EXPECT_NE(surface.targetFramebuffer, 0u);
    EXPECT_NE(surface.targetColorRT, 0u);
    EXPECT_EQ(surface.multisampleFramebuffer, 0u);
    EXPECT_NE(surface.systemColorBuffer, nullptr);
    EXPECT_NE(surface.systemDepthBuffer, nullptr);
    EXPECT_EQ(surface.resolvedColorSurface, nullptr);
    EXPECT_EQ(surface.engineColorSurface->width, kSide / 2);
    // One colour over all 64 x 64 pixels shows that the 32 x 32 target was scaled: an unscaled
    // copy would fill a quarter of the drawable.
    EXPECT_TRUE(AllPixels(ClearAndPrepare(1, 0, 0), 255, 0, 0));
    // A rebuild replaces every engine surface; the old ones are gone with it.
    surface.renderWidth = surface.renderHeight = kSide / 4;
    ASSERT_TRUE(RebuildDisplaySurfaceGLES(surface));
    EXPECT_EQ(surface.engineColorSurface->width, kSide / 4);
    // Green differs from the red presented before, so pixels left over from the earlier present
    // would fail the check.
    EXPECT_TRUE(AllPixels(ClearAndPrepare(0, 1, 0), 0, 255, 0));
}

// The target is drawn over the drawable upright and scaled: its lower half covers the drawable's lower
// half, and each half is filled to its edge.
TEST_F(DisplaySurfaceGLESTest, TheBlitKeepsTheTargetUprightAndScalesIt)
{
    surface.api = 3;
    Build(kSide / 4, 0);
    const ContextNameGLES target = {surface.targetFramebuffer, Layer().GetCurrentContextHandle()};
    // Draws into the target directly, since ClearAndPrepare can fill it with one colour only.
    Layer().BindFramebuffer(kFramebufferDraw, target);
    GL().glClearColor(0, 0, 1, 1);
    GL().glClear(GL_COLOR_BUFFER_BIT);
    GL().glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so this box of 16 x 8 is the lower half of the 16 x 16
    // target. glClear respects the scissor, which leaves the upper half blue.
    GL().glScissor(0, 0, kSide / 4, kSide / 8);
    GL().glClearColor(1, 0, 0, 1);
    GL().glClear(GL_COLOR_BUFFER_BIT);
    // A scissor left on would also cut later clears and blits that do not set their own.
    GL().glDisable(GL_SCISSOR_TEST);
    PreparePresentGLES(surface);
    const ContextNameGLES drawable = {surface.drawableFramebuffer, Layer().GetCurrentContextHandle()};
    // Rows away from the seam, where linear filtering mixes the two.
    EXPECT_TRUE(AllPixels(ReadPixels(drawable, 0, 0, kSide, kSide / 2 - 4), 255, 0, 0));
    // One target row covers four drawable rows and the seam lies at row 32. The red check reads
    // rows 0 to 27 and this one rows 36 to 63, which leaves out four rows on either side.
    EXPECT_TRUE(AllPixels(ReadPixels(drawable, 0, kSide / 2 + 4, kSide, kSide / 2 - 4), 0, 0, 255));
}

// Level 2 draws the off-size target the same way; asked samples are dropped there.
class DisplaySurfaceOnLevel2 : public DisplaySurfaceGLESTest
{
};

TEST_P(DisplaySurfaceOnLevel2, AnOffSizeTargetIsDrawnOntoTheDrawable)
{
    surface.api = 2;
    // Asks for four samples on purpose; the checks below expect a target but no multisample
    // framebuffer.
    Build(kSide / 2, 4);
    // The build must not move the record to another level.
    EXPECT_EQ(2, surface.api);
    EXPECT_NE(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.multisampleFramebuffer, 0u);
    EXPECT_EQ(surface.engineColorSurface->width, kSide / 2);
    EXPECT_TRUE(AllPixels(ClearAndPrepare(1, 0, 1), 255, 0, 255));
}

// A TEST_P body runs once per listed value, so this one runs once, with the level 2 context.
INSTANTIATE_TEST_SUITE_P(Level2, DisplaySurfaceOnLevel2, testing::Values(kContextLevelES20));

TEST_F(DisplaySurfaceGLESTest, MultisamplingResolvesIntoTheTargetThenBlits)
{
    surface.api = 3;
    Build(kSide / 2, 4);
    EXPECT_NE(surface.multisampleFramebuffer, 0u);
    EXPECT_NE(surface.multisampleColorRenderbuffer, 0u);
    EXPECT_NE(surface.targetFramebuffer, 0u);
    // The resolved surface exists when there are both samples and a target. At the drawable's own
    // size, further down, it has to be null.
    EXPECT_NE(surface.resolvedColorSurface, nullptr);
    // The colour passes through three buffers: the multisampled 32 x 32 one, the 32 x 32 target
    // and the 64 x 64 drawable.
    EXPECT_TRUE(AllPixels(ClearAndPrepare(0, 1, 0), 0, 255, 0));

    // Without a target the multisample buffer resolves straight into the drawable.
    ReleaseDisplaySurfaceGLES(surface);
    Build(kSide, 4);
    EXPECT_NE(surface.multisampleFramebuffer, 0u);
    EXPECT_EQ(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.resolvedColorSurface, nullptr);
    EXPECT_TRUE(AllPixels(ClearAndPrepare(1, 1, 0), 255, 255, 0));
}

TEST_F(DisplaySurfaceGLESTest, DepthFollowsTheOptionAndThePackedFormat)
{
    surface.api = 3;
    Build(kSide, 0, true);
    EXPECT_EQ(surface.depthRenderbuffer, 0u);
    // The engine still gets a depth surface object when depth is disabled, although no
    // renderbuffer stands behind it.
    ASSERT_NE(surface.engineDepthSurface, nullptr) << "a storage-less depth slot";
    ReleaseDisplaySurfaceGLES(surface);
    // Overrides what SetUp raised, so the next build has to choose a depth format without stencil.
    packedDepthStencilSupported = false;
    Build(kSide, 0);
    EXPECT_NE(surface.depthRenderbuffer, 0u);
    EXPECT_EQ(surface.depthFormat, static_cast<uint32_t>(GL_DEPTH_COMPONENT24));
}

TEST_F(DisplaySurfaceGLESTest, PresentingAnOffSizeTargetNeedsTheSystemBuffers)
{
    surface.api = 3;
    Build(kSide / 2, 0);
    // Keeps the pointer so that it can be put back for the release in TearDown.
    RenderSurfaceBase* kept = surface.systemColorBuffer;
    surface.systemColorBuffer = nullptr;
    // The abort happens in a child process, so here the surface stays built and just lacks the
    // pointer.
    EXPECT_DEATH(PreparePresentGLES(surface),
                 "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
    surface.systemColorBuffer = kept;
}

TEST_F(DisplaySurfaceGLESTest, EveryPresentDiscardsWhatTheNextFrameDoesNotNeed)
{
    struct Case
    {
        uint32_t renderSide;
        int32_t samples;
        // The parts add up: 1 for the drawable, 1 more for a target and 2 more for multisampling.
        // Half size with 4 samples therefore gives 1 + 1 + 2 = 4.
        int invalidations;
    };
    // The drawable's depth and stencil always; the target's attachments; the multisample buffer's
    // depth before its resolve and everything after it.
    const Case cases[] = {{kSide, 0, 1}, {kSide / 2, 0, 2}, {kSide, 4, 3}, {kSide / 2, 4, 4}};
    for (const Case& c : cases)
    {
        // Starts from a default record so that no option or name carries over; the surface of the
        // previous round was released at the end of its loop.
        surface = PlimoDisplaySurfaceGLES();
        surface.api = 3;
        Build(c.renderSide, c.samples);
        // Starts counting after the build, so the calls made while building are left out.
        Record();
        PreparePresentGLES(surface);
        EXPECT_EQ(recorder->Count("glInvalidateFramebuffer"), c.invalidations) << c.renderSide << " " << c.samples;
        // Ends the recording before the release, which keeps the count to a single present.
        recorder.reset();
        ReleaseDisplaySurfaceGLES(surface);
    }
}

// A pixel buffer's BGRA bytes reach a GL texture of the cache's context in RGBA order, whether the context
// takes BGRA textures or the stand-in turns the bytes itself; another context's cache is refused.
TEST_F(DisplaySurfaceGLESTest, TheTextureCacheUploadsAPixelBuffer)
{
    cv::PixelBufferAttributes attributes;
    attributes.openGLESCompatible = true;
    attributes.ioSurfaceProperties = true;
    cv::PixelBuffer* image = nullptr;
    ASSERT_EQ(cv::kStatusSuccess, cv::PixelBufferCreate(2, 1, cv::kPixelFormat32BGRA, attributes, &image));
    // The three colour bytes of each pixel differ, so any wrong order of channels shows.
    const uint8_t bgra[8] = {10, 20, 30, 255, 40, 50, 60, 255};
    // The image is a single row of two pixels, so the 8 bytes can be copied at once without regard
    // to row padding.
    std::memcpy(image->baseAddress(), bgra, sizeof(bgra));
    cv::GLTextureCache* cache = nullptr;
    ASSERT_EQ(cv::kStatusSuccess, cv::GLTextureCacheCreate(EAGLGetCurrentContext(), &cache));
    cv::GLTexture* texture = nullptr;
    ASSERT_EQ(cv::kStatusSuccess, cv::GLTextureCacheCreateTextureFromImage(cache, image, GL_TEXTURE_2D, GL_RGBA, 2, 1,
                                                                           GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture));
    ASSERT_NE(0u, texture->name());
    // OpenGL ES cannot read a texture's pixels directly, so the texture is attached to a
    // framebuffer and read from there.
    GLuint framebuffer = 0;
    GL().glGenFramebuffers(1, &framebuffer);
    Layer().BindFramebuffer(kFramebufferRead, {framebuffer, Layer().GetCurrentContextHandle()});
    GL().glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
    const std::vector<uint8_t> read = ReadPixels({framebuffer, Layer().GetCurrentContextHandle()}, 0, 0, 2, 1);
    // Bytes 10, 20, 30 come back as 30, 20, 10 with alpha in place. The extra parentheses keep the
    // commas of the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<uint8_t>{30, 20, 10, 255, 60, 50, 40, 255}), read) << "swizzled: " << texture->swizzled;
    // Unbinds through Layer() first, because the raw delete below does not pass through it.
    Layer().BindFramebuffer(kFramebufferRead, {0, Layer().GetCurrentContextHandle()});
    GL().glDeleteFramebuffers(1, &framebuffer);

    // Sizes other than the buffer's, and buffers made for Metal only.
    cv::GLTexture* refused = nullptr;
    // Asks for 4 x 4 from a 2 x 1 buffer.
    EXPECT_EQ(cv::kStatusInvalidArgument,
              cv::GLTextureCacheCreateTextureFromImage(cache, image, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT,
                                                       GL_UNSIGNED_BYTE, 0, &refused));
    cv::PixelBuffer* metalOnly = nullptr;
    attributes.openGLESCompatible = false;
    attributes.metalCompatible = true;
    ASSERT_EQ(cv::kStatusSuccess, cv::PixelBufferCreate(2, 1, cv::kPixelFormat32BGRA, attributes, &metalOnly));
    EXPECT_EQ(cv::kStatusNotOpenGLCompatible,
              cv::GLTextureCacheCreateTextureFromImage(cache, metalOnly, GL_TEXTURE_2D, GL_RGBA, 2, 1, GL_BGRA_EXT,
                                                       GL_UNSIGNED_BYTE, 0, &refused));
    // Neither refusal may have written to the output pointer.
    EXPECT_EQ(nullptr, refused);
    cv::GLTextureCache* contextless = nullptr;
    EXPECT_EQ(cv::kStatusInvalidArgument, cv::GLTextureCacheCreate(nullptr, &contextless));
    EXPECT_EQ(nullptr, contextless);
    // The casts give the four objects one common pointer type, which the braced list needs. The
    // texture goes before the cache and the image it came from.
    for (mtl::Object* object : {static_cast<mtl::Object*>(texture), static_cast<mtl::Object*>(cache),
                                static_cast<mtl::Object*>(image), static_cast<mtl::Object*>(metalOnly)})
        object->release();
}

// A scope makes its context current and tells the device; leaving it brings the previous one back, and a
// scope of the context already current, or of a Metal surface, changes nothing.
TEST_F(DisplaySurfaceGLESTest, ContextScopesRestoreThePreviousContext)
{
    EAGLNativeContext main = EAGLContextGetCurrent();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(nullptr, CreateSharedEAGLContext(nullptr));
    GLuint texture = 0;
    GL().glGenTextures(1, &texture);
    // glGenTextures just reserves a name; the first bind creates the object. Without it
    // glIsTexture would answer false in the other context as well.
    GL().glBindTexture(GL_TEXTURE_2D, texture);
    GL().glBindTexture(GL_TEXTURE_2D, 0);
    EAGLNativeContext other = CreateSharedEAGLContext(main);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(EAGLGetContextAPI(main), EAGLGetContextAPI(other));
    const uintptr_t mainHandle = Layer().GetCurrentContextHandle();
    {
        EAGLContextScope scope(other);
        EXPECT_EQ(other, EAGLContextGetCurrent());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(other), Layer().GetCurrentContextHandle());
        // The share group: the parent's texture is known here.
        auto isTexture = reinterpret_cast<GLboolean (*)(GLuint)>(EAGLGetProcAddress("glIsTexture"));
        EXPECT_TRUE(isTexture(texture));
        {
            // Leaving this inner scope must not switch back to main, since the outer scope is
            // still open.
            EAGLContextScope same(other);
            EXPECT_EQ(other, EAGLContextGetCurrent());
        }
        EXPECT_EQ(other, EAGLContextGetCurrent());
    }
    EXPECT_EQ(main, EAGLContextGetCurrent());
    // The device's own record of the current context has to return along with the real one.
    EXPECT_EQ(mainHandle, Layer().GetCurrentContextHandle());
    PlimoDisplaySurfaceBase metal;
    metal.api = 4;
    {
        EAGLContextScope none(metal);
        EXPECT_EQ(main, EAGLContextGetCurrent());
    }
    GL().glDeleteTextures(1, &texture);
    // By now the scopes have ended and main is current again, so the context being destroyed is
    // not in use.
    EAGLDestroyContext(other);
}

// Releasing a surface deletes every GL object it made, whatever the engine rendered into.
TEST_F(DisplaySurfaceGLESTest, ReleasingDeletesEveryObjectOfTheSurface)
{
    auto isRenderbuffer = reinterpret_cast<GLboolean (*)(GLuint)>(EAGLGetProcAddress("glIsRenderbuffer"));
    auto isFramebuffer = reinterpret_cast<GLboolean (*)(GLuint)>(EAGLGetProcAddress("glIsFramebuffer"));
    auto isTexture = reinterpret_cast<GLboolean (*)(GLuint)>(EAGLGetProcAddress("glIsTexture"));
    struct Case
    {
        uint32_t renderSide;
        int32_t samples;
    };
    for (const Case c : {Case{kSide, 0}, Case{kSide / 2, 0}, Case{kSide, 4}, Case{kSide / 2, 4}})
    {
        surface = PlimoDisplaySurfaceGLES();
        surface.api = 3;
        Build(c.renderSide, c.samples);
        // Copies the names before the release, so the checks do not depend on what the release
        // leaves in the record.
        const PlimoDisplaySurfaceGLES built = surface;
        ReleaseDisplaySurfaceGLES(surface);
        // A name of 0 means that this case never made the object, so it is passed over.
        for (GLuint renderbuffer : {built.drawableColorRenderbuffer, built.multisampleColorRenderbuffer,
                                    built.depthRenderbuffer})
            EXPECT_FALSE(renderbuffer != 0 && isRenderbuffer(renderbuffer))
                << renderbuffer << " at " << c.renderSide << " " << c.samples;
        for (GLuint framebuffer : {built.drawableFramebuffer, built.targetFramebuffer, built.multisampleFramebuffer})
            EXPECT_FALSE(framebuffer != 0 && isFramebuffer(framebuffer))
                << framebuffer << " at " << c.renderSide << " " << c.samples;
        EXPECT_FALSE(built.targetColorRT != 0 && isTexture(built.targetColorRT)) << c.renderSide << " " << c.samples;
    }
}

// A pixel-buffer target is a texture target even at the drawable's size; without the main display's
// context the cache fails with its line and a plain texture takes its place.
TEST_F(DisplaySurfaceGLESTest, APixelBufferTargetFallsBackToAPlainTexture)
{
    surface.api = 3;
    surface.targetInPixelBuffer = 1;
    ConsoleCapture console;
    Build(kSide, 0);
    // Build has already run one rebuild and its output is dropped here, so the text compared below
    // comes from the single rebuild that follows.
    console.Clear();
    ASSERT_TRUE(RebuildDisplaySurfaceGLES(surface));
    EXPECT_EQ("Error at CVOpenGLESTextureCacheCreate: -6661", console.Get()) << "once per rebuild";
    EXPECT_EQ(nullptr, surface.cvTextureCache);
    EXPECT_NE(surface.targetColorRT, 0u);
    EXPECT_NE(surface.targetFramebuffer, 0u);
    EXPECT_NE(surface.systemColorBuffer, nullptr);
    // The fallback has to be usable as well as present: a colour drawn into it must reach the
    // drawable.
    EXPECT_TRUE(AllPixels(ClearAndPrepare(0, 1, 1), 0, 255, 255));
}
