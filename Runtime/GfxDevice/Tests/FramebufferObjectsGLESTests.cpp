/*
 * Runs the framebuffer helpers on a live Mesa context and checks both the GL calls they make and
 * the pixels they leave. The fixture's framebuffer state turns surfaces into framebuffers, its
 * call layer carries the calls, and a recorder counts them. Capability flags are set by hand
 * before a helper runs, since they choose its path. The recorder is cleared right before a
 * measured step, because making and filling surfaces goes through GL too.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/FramebufferFixture.h"
#include "Runtime/GfxDevice/opengles/FramebufferObjectsGLES.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
typedef std::array<uint8_t, 4> Pixel;

const float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const Pixel kGreenPixel = {0, 255, 0, 255};

class FramebufferObjectsOnMesa : public FramebufferFixture
{
protected:
    ContextNameGLES FramebufferOn(RenderSurfaceGLES& color)
    {
        return state->GetFramebufferForColorSurface(&color);
    }
};
} // namespace

// Equal sizes copy as they are; scaling filters linearly; a scaled multisampled source is resolved
// first through the intermediate framebuffer unless the driver scales while resolving.
TEST_F(FramebufferObjectsOnMesa, BlitsPickTheirFilterAndResolveInTwoPassesWhenScaled)
{
    struct Case
    {
        const char* name;
        int samples;
        int destinationSize;
        bool scaledResolve;
        std::vector<GLenum> filters;
    };
    // GL cannot scale while resolving without an extension. In the third row the 8 by 8 source is
    // therefore resolved at its own size with GL_NEAREST, then stretched to 16 by 16 with
    // GL_LINEAR, and the filters are expected in that order.
    const Case cases[] = {
        {"equal sizes, multisampled", 4, 8, false, {GL_NEAREST}},
        {"scaled, single sample", 1, 16, false, {GL_LINEAR}},
        {"scaled, multisampled", 4, 16, false, {GL_NEAREST, GL_LINEAR}},
        {"scaled, multisampled, scaled resolve", 4, 16, true, {GL_SCALED_RESOLVE_FASTEST_EXT}},
    };
    CaptureFramebufferCalls();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().gles.hasScaledMSAABlit = c.scaledResolve;
        RenderSurfaceGLES sourceColor = ColorSurface(8, 8, c.samples);
        RenderSurfaceGLES destinationColor = ColorSurface(c.destinationSize, c.destinationSize);
        // Single-sampled and as large as the source, because it receives the unscaled resolve.
        RenderSurfaceGLES intermediateColor = ColorSurface(8, 8);
        const ContextNameGLES source = FramebufferOn(sourceColor);
        const ContextNameGLES destination = FramebufferOn(destinationColor);
        const ContextNameGLES intermediate = FramebufferOn(intermediateColor);
        Fill(source, kGreen);

        // Taken after the fill and right before the blit, which has to put back both bindings and
        // the read buffer.
        const ContextNameGLES draw = layer->GetBoundFramebuffer(kFramebufferDraw);
        const ContextNameGLES read = layer->GetBoundFramebuffer(kFramebufferRead);
        const GLint readBuffer = layer->GetInteger(GL_READ_BUFFER);
        CapturedFramebufferCalls().blitFilters.clear();
        const RectInt destinationRect = {0, 0, c.destinationSize, c.destinationSize};
        BlitFramebuffer(*layer, source, 3, destination, intermediate, RectInt{0, 0, 8, 8}, destinationRect,
                        0);

        EXPECT_EQ(CapturedFramebufferCalls().blitFilters, c.filters);
        EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw), draw);
        EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferRead), read);
        EXPECT_EQ(layer->GetInteger(GL_READ_BUFFER), readBuffer);
        // The scaled resolve filter comes from an extension and the capability is forced on here,
        // so that row checks the filter passed but no pixel. The others read the far corner, such
        // as (15, 15) of 16 by 16, which a blit that was not stretched would miss.
        if (!c.scaledResolve)
        {
            EXPECT_EQ(ReadPixel(destination, c.destinationSize - 1, c.destinationSize - 1), kGreenPixel);
        }
        EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(FramebufferObjectsOnMesa, SimpleBlitsNeedFramebufferBlits)
{
    RenderSurfaceGLES sourceColor = ColorSurface(8, 8);
    RenderSurfaceGLES destinationColor = ColorSurface(8, 8);
    const ContextNameGLES source = FramebufferOn(sourceColor);
    const ContextNameGLES destination = FramebufferOn(destinationColor);
    Fill(source, kGreen);
    // Drops the calls made by the setup and the fill, or the empty check below would fail.
    recorder->Clear();

    GetGraphicsCaps().gles.hasBlitFramebuffer = false;
    BlitFramebufferSimple(*layer, source, 1, destination, 8, 8, 0);
    EXPECT_TRUE(recorder->Calls().empty());

    GetGraphicsCaps().gles.hasBlitFramebuffer = true;
    BlitFramebufferSimple(*layer, source, 1, destination, 8, 8, 0);
    EXPECT_EQ(recorder->Count("glBlitFramebuffer"), 1);
    EXPECT_EQ(recorder->Count("glReadBuffer"), 0) << "index 1 keeps the read buffer";
    EXPECT_EQ(ReadPixel(destination, 7, 7), kGreenPixel);
}

TEST_F(FramebufferObjectsOnMesa, RenderbuffersAreMadeUnboundAndDeletedOnce)
{
    struct Case
    {
        int samples;
        bool multisampleTargets;
        const char* storage;
        GLint bufferSamples;
    };
    // Four samples without multisampled targets fall back to plain storage, which then reports 0
    // samples.
    const Case cases[] = {
        {1, true, "glRenderbufferStorage", 0},
        {4, true, "glRenderbufferStorageMultisample", 4},
        {4, false, "glRenderbufferStorage", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.samples);
        GetGraphicsCaps().gles.hasMSAARenderTargets = c.multisampleTargets;
        recorder->Clear();
        uint32_t renderbuffer = CreateRenderbuffer(*layer, c.samples, 8, 4, 4);
        EXPECT_EQ(recorder->Count(c.storage), 1);
        EXPECT_EQ(layer->GetInteger(GL_RENDERBUFFER_BINDING), 0);

        // Switched on again for the third row: with the flag off GetFramebufferBits does not query
        // samples, and its 0 would prove nothing about the storage.
        GetGraphicsCaps().gles.hasMSAARenderTargets = true;
        RenderSurfaceGLES surface = {};
        surface.width = 4;
        surface.height = 4;
        surface.samples = c.samples;
        surface.dim = kTexDim2D;
        surface.colorSurface = 1;
        surface.format = 8;
        surface.renderbuffer = renderbuffer;
        layer->BindFramebuffer(kFramebufferDraw, state->GetFramebufferForColorSurface(&surface));
        const FramebufferBitsGLES bits = GetFramebufferBits(*layer);
        // GL may give more samples than were asked for, so 4 is a lower bound; the next check
        // still holds 0 to exactly 0.
        EXPECT_GE(bits.samples, c.bufferSamples);
        EXPECT_EQ(bits.samples == 0, c.bufferSamples == 0);
        // The framebuffer is unbound and dropped from the state before its renderbuffer goes. GL
        // can hand out the same name again, and the next case would then find a stale framebuffer
        // under it.
        layer->BindFramebuffer(kFramebufferDraw, backBuffer);
        state->OnRenderbufferDestroyed(renderbuffer);

        recorder->Clear();
        // The first call deletes and overwrites the name with kInvalidNameGLES. The second call
        // sees that value and the third sees 0, and neither reaches GL, so three calls make one
        // deletion.
        DeleteRenderbuffer(*layer, renderbuffer);
        EXPECT_EQ(renderbuffer, kInvalidNameGLES);
        DeleteRenderbuffer(*layer, renderbuffer);
        uint32_t none = 0;
        DeleteRenderbuffer(*layer, none);
        EXPECT_EQ(recorder->Count("glDeleteRenderbuffers"), 1);
        EXPECT_EQ(none, 0u);
    }
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FramebufferObjectsOnMesa, FramebufferBitsOfTheBoundFramebuffer)
{
    layer->BindFramebuffer(kFramebufferDraw, backBuffer);
    GetGraphicsCaps().gles.hasMSAARenderTargets = true;
    GetGraphicsCaps().gles.hasNVCoverageSample = false;
    recorder->Clear();
    const FramebufferBitsGLES bits = GetFramebufferBits(*layer);
    EXPECT_EQ(std::vector<int32_t>({bits.redBits, bits.greenBits, bits.blueBits, bits.alphaBits,
                                    bits.depthBits, bits.stencilBits, bits.samples, bits.sampleBuffers,
                                    bits.coverageSamples, bits.coverageBuffers}),
              (std::vector<int32_t>{8, 8, 8, 8, 24, 8, 0, 0, 0, 0}));
    // Six channel sizes plus samples and sample buffers make 8. The coverage values are 0 without
    // a query, and switching off multisampled targets below takes away two more, leaving 6.
    EXPECT_EQ(recorder->Count("glGetIntegerv"), 8);

    // Queries the capabilities rule out are not made.
    GetGraphicsCaps().gles.hasMSAARenderTargets = false;
    recorder->Clear();
    GetFramebufferBits(*layer);
    EXPECT_EQ(recorder->Count("glGetIntegerv"), 6);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
