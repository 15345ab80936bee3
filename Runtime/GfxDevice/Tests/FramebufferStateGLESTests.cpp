/*
 * Exercises the framebuffer state on a live Mesa context: it turns render target setups into
 * cached framebuffers and puts off binding, viewport and load actions until the target is used.
 * Tests build surfaces, gather them in a setup, make it pending, then apply or clear it, and
 * compare GL calls, the test device's notes and pixels. Keys built from setups decide when a
 * framebuffer is reused, so cases that need a new one change a name or a slice. Capability flags
 * choose the GPU's path, and fakes take the place of extension entry points. A second fixture with
 * three contexts checks that deletions wait for their own context.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/FramebufferFixture.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferKeyGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferObjectsGLES.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef std::vector<GLenum> Attachments;
typedef std::array<uint8_t, 4> Pixel;

const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const Pixel kRedPixel = {255, 0, 0, 255};
const Pixel kBluePixel = {0, 0, 255, 255};
const Pixel kOpaqueBlackPixel = {0, 0, 0, 255};

// Colours keep the order of the list, so in Targets({&a, &b}, nullptr) b becomes
// GL_COLOR_ATTACHMENT1. The setup holds pointers, not copies: the surfaces must outlive it, and a
// load action changed later is seen through it.
GfxRenderTargetSetup Targets(std::initializer_list<RenderSurfaceGLES*> colors, RenderSurfaceGLES* depth)
{
    GfxRenderTargetSetup setup = MakeRenderTargetSetup(nullptr, depth);
    for (RenderSurfaceGLES* color : colors)
        setup.color[setup.colorCount++] = RenderSurfaceHandle(color);
    return setup;
}

// Takes a slot in a setup without having storage. Tests may still give it a texture or
// renderbuffer name, to show that the flag counts and not the name.
RenderSurfaceGLES Placeholder(bool color)
{
    RenderSurfaceGLES surface = {};
    surface.flags = kSurfacePlaceholder;
    surface.samples = 1;
    surface.dim = kTexDim2D;
    surface.colorSurface = color ? 1 : 0;
    return surface;
}

class FramebufferStateOnMesa : public FramebufferFixture
{
protected:
    // GL answers attachment queries for the bound framebuffer, so this binds it for the query and
    // then restores the previous one. It binds through the call layer rather than GL itself, which
    // keeps the layer's cached binding in step; tests that check the binding afterwards depend on
    // that.
    GLint Attachment(ContextNameGLES framebuffer, GLenum attachment, GLenum parameter)
    {
        const ContextNameGLES previous = layer->GetBoundFramebuffer(kFramebufferDraw);
        layer->BindFramebuffer(kFramebufferDraw, framebuffer);
        // GL leaves the value untouched when a query fails, so -1 tells a failure from a real 0
        // such as GL_NONE or GL_FALSE.
        GLint value = -1;
        layer->GL().glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, parameter, &value);
        layer->BindFramebuffer(kFramebufferDraw, previous);
        return value;
    }

    GLenum Status(ContextNameGLES framebuffer)
    {
        const ContextNameGLES previous = layer->GetBoundFramebuffer(kFramebufferDraw);
        layer->BindFramebuffer(kFramebufferDraw, framebuffer);
        const GLenum status = layer->GL().glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
        layer->BindFramebuffer(kFramebufferDraw, previous);
        return status;
    }
};
} // namespace

// Keys keep only what makes framebuffers distinct, in a fixed order.
TEST(FramebufferKeyGLES, NormalisesSetupsAndOrdersThem)
{
    // Keys are made from names and setup fields alone, so invented numbers will do and the test
    // needs no GL context.
    RenderSurfaceGLES a = {};
    a.textureID = 11;
    RenderSurfaceGLES b = {};
    b.renderbuffer = 3;
    RenderSurfaceGLES placeholder = Placeholder(true);
    placeholder.textureID = 99;
    RenderSurfaceGLES depth = {};
    depth.renderbuffer = 5;
    depth.stencilRenderbuffer = 6;
    RenderSurfaceGLES depthPlaceholder = Placeholder(false);
    depthPlaceholder.renderbuffer = 7;

    const FramebufferKeyGLES ab = BuildFramebufferKey(Targets({&a, &b}, nullptr));
    const FramebufferKeyGLES ba = BuildFramebufferKey(Targets({&b, &a}, nullptr));
    EXPECT_NE(ab, ba);
    EXPECT_EQ(ab, BuildFramebufferKey(Targets({&a, &b}, nullptr)));

    // A lone placeholder counts as no colour; among others it keeps its place.
    const FramebufferKeyGLES lone = BuildFramebufferKey(Targets({&placeholder}, &depth));
    EXPECT_EQ(lone.colorCount, 0u);
    EXPECT_EQ(lone, BuildFramebufferKey(Targets({}, &depth)));
    EXPECT_EQ(BuildFramebufferKey(Targets({&a, &placeholder}, nullptr)).colorCount, 2u);

    // A depth placeholder is no depth, whatever it holds.
    EXPECT_EQ(BuildFramebufferKey(Targets({&a}, &depthPlaceholder)),
              BuildFramebufferKey(Targets({&a}, nullptr)));
    // The two keys differ in depth alone, and the one without depth sorts first.
    const FramebufferKeyGLES withDepth = BuildFramebufferKey(Targets({&a}, &depth));
    EXPECT_TRUE(withDepth.hasDepth);
    EXPECT_LT(BuildFramebufferKey(Targets({&a}, nullptr)), withDepth);

    // Face and slice compare signed: -1 first.
    GfxRenderTargetSetup faceMinus = Targets({&a}, nullptr);
    // Compared as unsigned, -1 would be the largest value and sort last.
    faceMinus.cubemapFace = -1;
    GfxRenderTargetSetup face0 = faceMinus;
    face0.cubemapFace = 0;
    EXPECT_LT(BuildFramebufferKey(faceMinus), BuildFramebufferKey(face0));
    // Copied from face0 so that the slice is the one difference between the two keys.
    GfxRenderTargetSetup sliceMinus = face0;
    sliceMinus.depthSlice = -1;
    EXPECT_LT(BuildFramebufferKey(sliceMinus), BuildFramebufferKey(face0));

    // One matching name is enough, and 6 is the stencil renderbuffer, not the depth one. Zero must
    // match nothing: surface a has no renderbuffer and depth has no texture, so their fields hold
    // 0 and a lookup of 0 would hit this key.
    EXPECT_TRUE(withDepth.RefersTo(0, 6, 0));
    EXPECT_TRUE(withDepth.RefersTo(11, 0, 0));
    EXPECT_FALSE(withDepth.RefersTo(0, 0, 0));
    EXPECT_FALSE(withDepth.RefersTo(12, 4, 8));
}

TEST_F(FramebufferStateOnMesa, OneFramebufferPerSetupAndColourOrderMatters)
{
    RenderSurfaceGLES a = ColorSurface(8, 8);
    RenderSurfaceGLES b = ColorSurface(8, 8);
    recorder->Clear();
    // The state may already hold framebuffers from the fixture, so counts are compared with this
    // one.
    const size_t before = state->GetFramebufferCount();

    const ContextNameGLES ab = state->GetOrCreateFramebuffer(Targets({&a, &b}, nullptr));
    EXPECT_EQ(state->GetOrCreateFramebuffer(Targets({&a, &b}, nullptr)), ab);
    const ContextNameGLES ba = state->GetOrCreateFramebuffer(Targets({&b, &a}, nullptr));
    EXPECT_NE(ab, ba);
    // Three requests make two framebuffers, because the repeated {a, b} is answered from the
    // cache.
    EXPECT_EQ(recorder->Count("glGenFramebuffers"), 2);
    EXPECT_EQ(state->GetFramebufferCount(), before + 2);
    // Framebuffer objects are not shared between contexts, so a name is only meaningful together
    // with the context it was made in.
    EXPECT_EQ(ab.context, layer->GetCurrentContextHandle());

    EXPECT_EQ(
        static_cast<GLuint>(Attachment(ab, GL_COLOR_ATTACHMENT1, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)),
        b.renderbuffer);
    EXPECT_EQ(
        static_cast<GLuint>(Attachment(ba, GL_COLOR_ATTACHMENT1, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)),
        a.renderbuffer);
    EXPECT_EQ(Status(ab), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Making a framebuffer leaves the draw binding as it was.
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw).name, 0u);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Texture surfaces attach by dimension: layered where the setup asks for all slices and GL can, else
// one face or one layer.
TEST_F(FramebufferStateOnMesa, TextureAttachmentsByDimension)
{
    struct Case
    {
        const char* name;
        TextureDimension dimension;
        int face;
        int slice;
        // Empties the glFramebufferTexture slot while the framebuffer is made, as on a context
        // that has no such entry point.
        bool withoutLayeredAttach;
        const char* slot;
        GLint layered;
        GLint cubeFace;
        GLint layer;
    };
    // Slice -1 asks for all slices, and for a cube that decides over the face: face -1 with slice
    // -1 attaches the whole cube, while face -1 with slice 0 attaches one face. A single face is
    // clamped to 0 to 5, so -1 gives positive X and 9 gives negative Z. Where layered attachment
    // is not possible, all slices fall back to face or layer 0.
    const Case cases[] = {
        {"2-D", kTexDim2D, -1, 0, false, "glFramebufferTexture2D", GL_FALSE, 0, 0},
        {"cube, all faces", kTexDimCUBE, -1, -1, false, "glFramebufferTexture", GL_TRUE, 0, 0},
        {"cube, all faces without layered attach", kTexDimCUBE, -1, -1, true, "glFramebufferTexture2D",
         GL_FALSE, GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0},
        {"cube face 3", kTexDimCUBE, 3, 0, false, "glFramebufferTexture2D", GL_FALSE,
         GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0},
        {"cube face below range", kTexDimCUBE, -1, 0, false, "glFramebufferTexture2D", GL_FALSE,
         GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0},
        {"cube face above range", kTexDimCUBE, 9, 0, false, "glFramebufferTexture2D", GL_FALSE,
         GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0},
        {"2-D array slice 2", kTexDim2DArray, -1, 2, false, "glFramebufferTextureLayer", GL_FALSE, 0, 2},
        {"2-D array, all slices", kTexDim2DArray, -1, -1, false, "glFramebufferTexture", GL_TRUE, 0, 0},
        {"2-D array, all slices without layered attach", kTexDim2DArray, -1, -1, true,
         "glFramebufferTextureLayer", GL_FALSE, 0, 0},
        {"3-D slice 1", kTexDim3D, -1, 1, false, "glFramebufferTextureLayer", GL_FALSE, 0, 1},
    };
    TextureID id = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh id for each row gives each its own texture, so no framebuffer cached for an
        // earlier row can answer.
        RenderSurfaceGLES surface = TextureSurface(++id, c.dimension, 8, 8, 4);
        // Swapping with null empties the slot and keeps the real pointer here; the same swap after
        // the call puts it back. Those rows skip the call count and rely on the attachment
        // queries.
        decltype(EntryPointsGLES::glFramebufferTexture) layeredAttach = nullptr;
        if (c.withoutLayeredAttach)
            ReplaceSlots([&](EntryPointsGLES& gl) { std::swap(layeredAttach, gl.glFramebufferTexture); });
        recorder->Clear();
        GfxRenderTargetSetup setup = Targets({&surface}, nullptr);
        setup.cubemapFace = c.face;
        setup.depthSlice = c.slice;
        const ContextNameGLES framebuffer = state->GetOrCreateFramebuffer(setup);
        if (c.withoutLayeredAttach)
            ReplaceSlots([&](EntryPointsGLES& gl) { std::swap(layeredAttach, gl.glFramebufferTexture); });
        else
            EXPECT_EQ(recorder->Count(c.slot), 1);

        const GLenum color = GL_COLOR_ATTACHMENT0;
        // The surface carries the engine's texture id, while GL reports its own name, which the
        // test device keeps by id.
        EXPECT_EQ(static_cast<GLuint>(Attachment(framebuffer, color, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)),
                  device->textures[id]);
        EXPECT_EQ(Attachment(framebuffer, color, GL_FRAMEBUFFER_ATTACHMENT_LAYERED), c.layered);
        // A 0 in the table means the face is not checked in that row.
        if (c.cubeFace != 0)
        {
            EXPECT_EQ(Attachment(framebuffer, color, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE),
                      c.cubeFace);
        }
        // The layer is asked for only where a single layer of an array or 3-D texture was
        // attached.
        if (c.dimension != kTexDim2D && c.dimension != kTexDimCUBE && !c.layered)
        {
            EXPECT_EQ(Attachment(framebuffer, color, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LAYER), c.layer);
        }
        EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Depth storage brings its stencil: the depth renderbuffer itself, a separate stencil renderbuffer, the
// depth texture, or nothing for a format without stencil.
TEST_F(FramebufferStateOnMesa, DepthAttachmentsCarryTheirStencil)
{
    RenderSurfaceGLES color = ColorSurface(8, 8);
    RenderSurfaceGLES packed = DepthSurface(8, 8, kGraphicsFormatD24S8);
    RenderSurfaceGLES depthOnly = DepthSurface(8, 8, kGraphicsFormatD24);
    RenderSurfaceGLES separate = DepthSurface(8, 8, kGraphicsFormatD24);
    // The storage itself is plain D24. Changing the format afterwards makes the surface claim a
    // stencil, which then has to come from the stencil renderbuffer set below.
    separate.format = kGraphicsFormatD24S8;
    separate.stencilRenderbuffer = MakeRenderbuffer(kGraphicsFormatS8, 8, 8);
    RenderSurfaceGLES texture = TextureSurface(200, kTexDim2D, kGraphicsFormatD24S8, 8);

    struct Case
    {
        const char* name;
        RenderSurfaceGLES* depth;
        GLuint depthName;
        // 0 when nothing may be attached to the stencil point.
        GLuint stencilName;
        // Mesa takes no depth and stencil in separate renderbuffers.
        bool complete;
    };
    const Case cases[] = {
        {"packed renderbuffer", &packed, packed.renderbuffer, packed.renderbuffer, true},
        {"depth-only renderbuffer", &depthOnly, depthOnly.renderbuffer, 0, true},
        {"separate stencil renderbuffer", &separate, separate.renderbuffer, separate.stencilRenderbuffer,
         false},
        {"depth-stencil texture", &texture, device->textures[200], device->textures[200], true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ContextNameGLES framebuffer = state->GetOrCreateFramebuffer(Targets({&color}, c.depth));
        EXPECT_EQ(static_cast<GLuint>(
                      Attachment(framebuffer, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)),
                  c.depthName);
        // The type is read before the name because GL_NONE states plainly that the attachment
        // point is empty, as the depth-only row expects.
        const GLint stencilType =
            Attachment(framebuffer, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
        if (c.stencilName == 0)
            EXPECT_EQ(stencilType, GL_NONE);
        else
            EXPECT_EQ(static_cast<GLuint>(Attachment(framebuffer, GL_STENCIL_ATTACHMENT,
                                                     GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)),
                      c.stencilName);
        if (c.complete)
        {
            EXPECT_EQ(Status(framebuffer), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        }
        EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(FramebufferStateOnMesa, DrawBuffersSkipPlaceholders)
{
    RenderSurfaceGLES a = ColorSurface(8, 8);
    RenderSurfaceGLES b = ColorSurface(8, 8);
    RenderSurfaceGLES placeholder = Placeholder(true);
    CaptureFramebufferCalls();

    state->GetOrCreateFramebuffer(Targets({&a, &placeholder, &b}, nullptr));
    ASSERT_EQ(CapturedFramebufferCalls().drawBuffers.size(), 1u);
    // The position in the list is the attachment's index. GL_NONE holds the placeholder's place at
    // 1, so shader output 2 still reaches b at GL_COLOR_ATTACHMENT2.
    EXPECT_EQ(CapturedFramebufferCalls().drawBuffers[0],
              (Attachments{GL_COLOR_ATTACHMENT0, GL_NONE, GL_COLOR_ATTACHMENT2}));

    // Only a placeholder and no depth: no colour at all, and drivers with the quirk are told so.
    CapturedFramebufferCalls().drawBuffers.clear();
    GetGraphicsCaps().gles.hasES2CompatibilityQuirk = false;
    state->GetOrCreateFramebuffer(Targets({&placeholder}, nullptr));
    EXPECT_TRUE(CapturedFramebufferCalls().drawBuffers.empty());
    GetGraphicsCaps().gles.hasES2CompatibilityQuirk = true;
    GfxRenderTargetSetup another = Targets({&placeholder}, nullptr);
    // Another slice makes another key. With the same setup as above the cached framebuffer would
    // come back and no draw buffers would be set.
    another.depthSlice = 1;
    state->GetOrCreateFramebuffer(another);
    EXPECT_EQ(CapturedFramebufferCalls().drawBuffers, (std::vector<Attachments>{{GL_NONE}}));
}

TEST_F(FramebufferStateOnMesa, MipLevelsOtherThanZeroWhereTheDeviceCannot)
{
    for (const bool supported : {true, false})
    {
        SCOPED_TRACE(supported ? "supported" : "unsupported");
        GetGraphicsCaps().gles.hasRenderToMipLevels = supported;
        // Each pass has its own texture; with a shared one the second pass could be handed the
        // framebuffer the first had cached at level 1.
        RenderSurfaceGLES surface = TextureSurface(supported ? 300 : 301, kTexDim2D, 8, 8);
        GfxRenderTargetSetup setup = Targets({&surface}, nullptr);
        setup.mipLevel = 1;
        LogCapture log;
        fstest::ConsoleCapture quiet;
        const ContextNameGLES framebuffer = state->GetOrCreateFramebuffer(setup);
        // Where mip levels cannot be rendered to, the requested level 1 is replaced by level 0 and
        // the warning is logged, so the framebuffer is still made.
        EXPECT_EQ(Attachment(framebuffer, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL),
                  supported ? 1 : 0);
        EXPECT_EQ(log.Contains(
                      "Warning: Rendering to mipmap levels other than zero is not supported on this device",
                      kLogModeWarning),
                  !supported);
    }
}

// Debug labels go to GL with their real length (GL_EXT_debug_label refuses -1), and only when every
// attachment carries the same one.
TEST_F(FramebufferStateOnMesa, FramebuffersTakeTheLabelTheirAttachmentsShare)
{
    if (!GetGraphicsCaps().gles.hasDebugLabel)
        GTEST_SKIP() << "the driver has no GL_EXT_debug_label";
    EntryPointsGLES& gl = layer->GL();
    RenderSurfaceGLES color = ColorSurface(8, 8);
    RenderSurfaceGLES depth = DepthSurface(8, 8);
    RenderSurfaceGLES other = DepthSurface(8, 8);
    // In GL_EXT_debug_label a length of 0 means that the text ends at its null character.
    gl.glLabelObjectEXT(GL_RENDERBUFFER, color.renderbuffer, 0, "Shadow map");
    gl.glLabelObjectEXT(GL_RENDERBUFFER, depth.renderbuffer, 0, "Shadow map");
    gl.glLabelObjectEXT(GL_RENDERBUFFER, other.renderbuffer, 0, "Reflection");
    // Begins after the renderbuffers are labelled, so the lengths captured are those of
    // framebuffer labels.
    CaptureFramebufferCalls();

    const auto label = [&](ContextNameGLES framebuffer)
    {
        char text[128] = {};
        GLsizei length = 0;
        gl.glGetObjectLabelEXT(GL_FRAMEBUFFER, framebuffer.name, sizeof(text), &length, text);
        return std::string(text, static_cast<size_t>(length));
    };
    EXPECT_EQ(label(state->GetOrCreateFramebuffer(Targets({&color}, &depth))), "Shadow map");
    // "Shadow map" has 10 characters, counted without the null.
    EXPECT_EQ(CapturedFramebufferCalls().labelLengths, (std::vector<GLsizei>{10}));
    EXPECT_EQ(label(state->GetOrCreateFramebuffer(Targets({&color}, &other))), "");
    // Still the one length from before: attachments with different labels lead to no label call,
    // not to an empty label.
    EXPECT_EQ(CapturedFramebufferCalls().labelLengths.size(), 1u);
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The tests' own default framebuffer stands in for the drawable surfaceless EGL lacks: the back buffer
// clears into it without GL_INVALID_FRAMEBUFFER_OPERATION.
TEST_F(FramebufferStateOnMesa, TheRegisteredDefaultFramebufferIsTheBackBuffer)
{
    // With false the old contents are kept. Tests that want the load actions to drop them pass
    // true.
    state->MakeSetupPending(kSetupBackBuffer, false);
    EXPECT_EQ(state->GetPendingFramebuffer(), backBuffer);
    // Clearing applies the pending setup by itself, so no ApplyPendingBinding is needed first.
    state->ClearActiveTarget(kGfxClearAll, kRed, 1.0f, 0);
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw), backBuffer);
    EXPECT_EQ(ReadPixel(backBuffer, 3, 3), kRedPixel);
    ASSERT_EQ(device->clears.size(), 1u);
    EXPECT_EQ(device->clears[0].flags, static_cast<uint32_t>(kGfxClearAll));
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A render target on renderbuffers cleared through the device's forced masks, even with colour writes
// switched off, and read back.
TEST_F(FramebufferStateOnMesa, ClearingARenderbufferTargetReadsBack)
{
    RenderSurfaceGLES color = ColorSurface(8, 8);
    RenderSurfaceGLES depth = DepthSurface(8, 8);
    GfxBlendState noWrites = {};
    for (GfxRenderTargetBlendState& target : noWrites.renderTarget)
        target = {0, kBlendOne, kBlendZero, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOpAdd, 0};
    // GL clears obey the colour mask. With this state bound the target would keep its old contents
    // if the clear did not force the mask open.
    SetBlendStateGLES(device->state, *layer, CreateBlendStateGLES(device->state, noWrites));

    state->SetRenderTargetSetup(Targets({&color}, &depth));
    const float color4[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    state->ClearActiveTarget(kGfxClearAll, color4, 1.0f, 0);
    const Pixel pixel = ReadPixel(state->GetBoundFramebuffer(), 4, 4);
    // In 8 bits 0.25 is 63.75, 0.5 is 127.5 and 0.75 is 191.25, so a tolerance of 1 allows for
    // either rounding. Alpha 1.0 is exactly 255.
    EXPECT_NEAR(pixel[0], 64, 1);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_NEAR(pixel[2], 191, 1);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // What has no storage, or no stencil, is not cleared.
    struct Case
    {
        const char* name;
        RenderSurfaceGLES color;
        RenderSurfaceGLES depth;
        uint32_t flags;
    };
    // Each row asks for kGfxClearAll, and the flags given are what should be left of it. A depth
    // surface without stencil loses only the stencil flag, while a placeholder depth loses both
    // depth and stencil.
    const Case cases[] = {
        {"placeholder colour", Placeholder(true), DepthSurface(8, 8), kGfxClearDepth | kGfxClearStencil},
        {"depth without stencil", ColorSurface(8, 8), DepthSurface(8, 8, kGraphicsFormatD24),
         kGfxClearColor | kGfxClearDepth},
        {"placeholder depth", ColorSurface(8, 8), Placeholder(false), kGfxClearColor},
    };
    // Taken by value because the setup needs non-const pointers to the surfaces.
    for (Case c : cases)
    {
        SCOPED_TRACE(c.name);
        device->clears.clear();
        state->SetRenderTargetSetup(Targets({&c.color}, &c.depth));
        state->ClearActiveTarget(kGfxClearAll, color4, 1.0f, 0);
        ASSERT_EQ(device->clears.size(), 1u);
        EXPECT_EQ(device->clears[0].flags, c.flags);
    }
}

// Contents that need not be kept are dropped at bind the way the GPU likes: tile-based Mali and PowerVR
// clear them to opaque black, Adreno invalidates them, others do nothing.
TEST_F(FramebufferStateOnMesa, LoadActionsFollowTheGPU)
{
    enum Vendor
    {
        kOther,
        kMali,
        kPowerVR,
        kAdreno
    };
    struct Case
    {
        const char* name;
        Vendor vendor;
        bool depthDontCare;
        // 0 means that no clear at all may reach the device.
        uint32_t clearFlags;
        std::vector<Attachments> invalidations;
        Pixel pixel;
    };
    // The depth surface brings its stencil with it: dropping depth widens the clear to
    // kGfxClearAll and adds GL_STENCIL_ATTACHMENT to the invalidation. The pixels in the Adreno
    // rows are never compared.
    const Case cases[] = {
        {"other GPU", kOther, true, 0, {}, kRedPixel},
        {"Mali", kMali, false, kGfxClearColor, {}, kOpaqueBlackPixel},
        {"Mali with depth", kMali, true, kGfxClearAll, {}, kOpaqueBlackPixel},
        {"PowerVR", kPowerVR, false, kGfxClearColor, {}, kOpaqueBlackPixel},
        {"Adreno", kAdreno, false, 0, {{GL_COLOR_ATTACHMENT0}}, {0, 0, 0, 0}},
        {"Adreno with depth",
         kAdreno,
         true,
         0,
         {{GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}},
         {0, 0, 0, 0}},
    };
    CaptureFramebufferCalls();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
        // All three flags are written for each row, so the vendor of the row before does not
        // linger.
        caps.isMali = c.vendor == kMali;
        caps.isPowerVR = c.vendor == kPowerVR;
        caps.isAdreno = c.vendor == kAdreno;
        RenderSurfaceGLES color = ColorSurface(8, 8);
        RenderSurfaceGLES depth = DepthSurface(8, 8);
        const GfxRenderTargetSetup setup = Targets({&color}, &depth);
        // Red goes in before the load actions are set, so whatever is read back later shows
        // whether the bind kept it or dropped it.
        Fill(state->GetOrCreateFramebuffer(setup), kRed);
        // Set after the setup was built, yet still effective, because the setup points at these
        // surfaces.
        color.loadAction = kSurfaceLoadDontCare;
        depth.loadAction = c.depthDontCare ? kSurfaceLoadDontCare : kSurfaceLoadKeep;
        device->clears.clear();
        CapturedFramebufferCalls().invalidations.clear();

        state->SetRenderTargetSetup(setup);
        EXPECT_TRUE(device->clears.empty()) << "nothing happens before the bind";
        state->ApplyPendingBinding();
        // Binding puts the actions back to keep, so contents drawn from now on survive the next
        // bind.
        EXPECT_EQ(color.loadAction, kSurfaceLoadKeep);
        EXPECT_EQ(depth.loadAction, kSurfaceLoadKeep);
        if (c.clearFlags == 0)
            EXPECT_TRUE(device->clears.empty());
        else
        {
            ASSERT_EQ(device->clears.size(), 1u);
            EXPECT_EQ(device->clears[0].flags, c.clearFlags);
            EXPECT_EQ(std::vector<float>(device->clears[0].color, device->clears[0].color + 4),
                      (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
        }
        EXPECT_EQ(CapturedFramebufferCalls().invalidations, c.invalidations);
        // Invalidated contents are undefined in GL, so there is no pixel to expect on Adreno.
        if (c.vendor != kAdreno)
        {
            EXPECT_EQ(ReadPixel(state->GetBoundFramebuffer(), 2, 2), c.pixel);
        }
        // Bound once, the actions are spent.
        state->InvalidateBinding();
        device->clears.clear();
        state->ApplyPendingBinding();
        EXPECT_TRUE(device->clears.empty());
    }
}

// Adreno on the default framebuffer 0 names the buffers, not attachments; depth only when the back
// buffer has a depth format.
TEST_F(FramebufferStateOnMesa, AdrenoInvalidatesTheDefaultFramebufferByBuffer)
{
    GetGraphicsCaps().gles.isAdreno = true;
    CaptureFramebufferCalls();
    // Calls are recorded but not passed on to Mesa, since framebuffer 0 has no drawable behind it
    // here.
    CapturedFramebufferCalls().forward = false;
    for (const GraphicsFormat depthFormat :
         {GraphicsFormat(kGraphicsFormatNone), GraphicsFormat(kGraphicsFormatD24S8)})
    {
        SCOPED_TRACE(depthFormat);
        // A state of its own, because the fixture's default framebuffer has a name other than 0
        // and would take attachment names.
        FramebufferStateGLES zero(*layer, *device);
        RenderSurfaceGLES* color = nullptr;
        RenderSurfaceGLES* depth = nullptr;
        zero.InitBackBuffer(ContextNameGLES{0, layer->GetCurrentContextHandle()}, &color, &depth);
        // InitBackBuffer hands out pointers to the state's own back-buffer records, so this
        // changes the format that the state sees.
        depth->format = depthFormat;
        CapturedFramebufferCalls().invalidations.clear();
        zero.MakeSetupPending(kSetupBackBuffer, true);
        zero.ApplyPendingBinding();
        // For framebuffer 0 GL takes GL_COLOR, GL_DEPTH and GL_STENCIL. Depth and stencil go
        // together here, both present for D24S8 and both absent without a format.
        const std::vector<Attachments> expected = {depthFormat == kGraphicsFormatNone
                                                       ? Attachments{GL_COLOR}
                                                       : Attachments{GL_COLOR, GL_DEPTH, GL_STENCIL}};
        EXPECT_EQ(CapturedFramebufferCalls().invalidations, expected);
        zero.ReleaseFramebufferState();
    }
}

// A clear of the whole target on PowerVR right after the bind is the only clear: the load action's own
// is dropped. A partial clear keeps it.
TEST_F(FramebufferStateOnMesa, AFullTargetClearOnPowerVRIsNotDoubled)
{
    GetGraphicsCaps().gles.isPowerVR = true;
    struct Case
    {
        const char* name;
        RectInt viewport;
        std::vector<uint32_t> clears;
    };
    // The offset row has the full size but starts at x = 1, so it leaves a column uncovered and
    // counts as partial. There the load action clears everything first and the requested clear
    // follows. In the first row the requested clear stands alone, with just the flags it was
    // given.
    const Case cases[] = {
        {"whole target", {0, 0, kBackBufferSize, kBackBufferSize}, {kGfxClearColor | kGfxClearDepth}},
        {"part of it", {0, 0, 8, 8}, {kGfxClearAll, kGfxClearColor | kGfxClearDepth}},
        {"offset", {1, 0, kBackBufferSize, kBackBufferSize}, {kGfxClearAll, kGfxClearColor | kGfxClearDepth}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fill(backBuffer, kRed);
        device->clears.clear();
        state->MakeSetupPending(kSetupBackBuffer, true);
        // Has to follow MakeSetupPending, because a new setup starts with the viewport of its full
        // size.
        state->SetPendingViewport(c.viewport);
        state->ClearActiveTarget(kGfxClearColor | kGfxClearDepth, kBlue, 1.0f, 0);
        std::vector<uint32_t> flags;
        for (const FramebufferTestDevice::Clear& clear : device->clears)
            flags.push_back(clear.flags);
        EXPECT_EQ(flags, c.clears);
        // The requested clear must come last, or the load action's black would cover the blue.
        EXPECT_EQ(std::vector<float>(device->clears.back().color, device->clears.back().color + 4),
                  std::vector<float>(kBlue, kBlue + 4));
        // Pixel (2, 2) lies inside all three viewports.
        EXPECT_EQ(ReadPixel(backBuffer, 2, 2), kBluePixel);
    }
}

// Surfaces marked as not needed are discarded when their setup is left, once.
TEST_F(FramebufferStateOnMesa, StoreActionsInvalidateWhenTheSetupIsLeft)
{
    RenderSurfaceGLES color = ColorSurface(8, 8);
    RenderSurfaceGLES depth = DepthSurface(8, 8);
    RenderSurfaceGLES elsewhere = ColorSurface(8, 8);
    CaptureFramebufferCalls();
    state->SetRenderTargetSetup(Targets({&color}, &depth));
    state->ApplyPendingBinding();

    // This surface is not part of the bound setup, so there is nothing to discard on leaving and
    // only its load action changes. The two bound surfaces below are marked for discard instead.
    state->UpdateSurfaceActions(&elsewhere);
    EXPECT_EQ(elsewhere.storeAction, kSurfaceStoreKeep);
    EXPECT_EQ(elsewhere.loadAction, kSurfaceLoadDontCare);
    state->UpdateSurfaceActions(&color);
    state->UpdateSurfaceActions(&depth);
    EXPECT_EQ(color.storeAction, kSurfaceStoreDiscard);
    EXPECT_EQ(depth.storeAction, kSurfaceStoreDiscard);

    const ContextNameGLES left = state->GetBoundFramebuffer();
    CapturedFramebufferCalls().invalidations.clear();
    recorder->Clear();
    // Making another setup pending is what leaves the current one. The invalidation has to happen
    // here, because GL invalidates the bound framebuffer and the next bind would replace it.
    state->MakeSetupPending(kSetupBackBuffer, false);
    EXPECT_EQ(CapturedFramebufferCalls().invalidations,
              (std::vector<Attachments>{{GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}}));
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw), left) << "invalidated while still bound";
    EXPECT_EQ(color.storeAction, kSurfaceStoreKeep);
    EXPECT_EQ(depth.storeAction, kSurfaceStoreKeep);
    state->ApplyPendingBinding();
    CapturedFramebufferCalls().invalidations.clear();
    // The store actions went back to keep with the first discard, so switching setups again
    // invalidates nothing.
    state->SetRenderTargetSetup(Targets({&color}, &depth));
    EXPECT_TRUE(CapturedFramebufferCalls().invalidations.empty());

    // Without invalidation nothing is marked.
    GetGraphicsCaps().gles.hasFramebufferInvalidate = false;
    state->ApplyPendingBinding();
    state->UpdateSurfaceActions(&color);
    EXPECT_EQ(color.storeAction, kSurfaceStoreKeep);
}

TEST_F(FramebufferStateOnMesa, TheBackBufferDepthIsDiscardedAtTheEndOfAFrame)
{
    CaptureFramebufferCalls();
    RenderSurfaceGLES color = ColorSurface(8, 8);
    state->SetRenderTargetSetup(Targets({&color}, nullptr));
    state->ApplyPendingBinding();
    // Has no effect while a render target is bound, since the back buffer is not what an
    // invalidation would reach.
    state->DiscardBackBufferDepth();
    EXPECT_TRUE(CapturedFramebufferCalls().invalidations.empty());

    state->MakeSetupPending(kSetupBackBuffer, false);
    state->ApplyPendingBinding();
    state->DiscardBackBufferDepth();
    // The fixture's back buffer is a framebuffer object with its own name, so attachments are
    // listed, not GL_DEPTH and GL_STENCIL as for framebuffer 0. Colour is not in the list and
    // stays intact.
    EXPECT_EQ(CapturedFramebufferCalls().invalidations,
              (std::vector<Attachments>{{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}}));
}

// Viewport and scissor reach GL when the setup is bound, and then only when they change.
TEST_F(FramebufferStateOnMesa, ViewportAndScissorApplyAtTheBindAndOnChange)
{
    RenderSurfaceGLES small = ColorSurface(8, 4);
    state->SetRenderTargetSetup(Targets({&small}, nullptr));
    state->SetPendingViewport({1, 1, 4, 2});
    EXPECT_EQ(recorder->Count("glViewport"), 0);
    state->ApplyPendingBinding();
    EXPECT_EQ(recorder->Count("glViewport"), 1);
    // No scissor was set, so this call sends the one the setup started with, the full 8 by 4.
    EXPECT_EQ(recorder->Count("glScissor"), 1);
    GLint viewport[4] = {};
    layer->GL().glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 1, 4, 2}));

    recorder->Clear();
    state->SetPendingViewport({1, 1, 4, 2});
    // The same rectangle the scissor already has from the start of the setup, so nothing is sent.
    state->SetPendingScissor({0, 0, 8, 4});
    EXPECT_EQ(recorder->Count("glViewport"), 0);
    EXPECT_EQ(recorder->Count("glScissor"), 0);
    state->SetPendingViewport({0, 0, 8, 4});
    EXPECT_EQ(recorder->Count("glViewport"), 1) << "bound already: applied at once";

    // A new setup starts from its full size; forgetting the binding applies everything again.
    recorder->Clear();
    state->InvalidateBinding();
    // Two caches are at work. The state has forgotten its binding and sends the viewport again,
    // while the call layer still knows the bound framebuffer and leaves out the GL bind.
    state->ApplyPendingBinding();
    EXPECT_EQ(recorder->Count("glViewport"), 1);
    EXPECT_EQ(recorder->Count("glBindFramebuffer"), 0) << "the draw binding is still cached";
}

TEST_F(FramebufferStateOnMesa, BindingNotesMipmapSurfacesAndTellsTheDeviceAboutTheTarget)
{
    RenderSurfaceGLES mipmapped = TextureSurface(400, kTexDim2D, 8, 8);
    // Both flags are needed for a surface to be noted for mipmap generation; plain has mipmaps but
    // does not generate them, so it stays off the list.
    mipmapped.flags = kSurfaceMipmaps | kSurfaceAutoGenerateMips;
    RenderSurfaceGLES plain = TextureSurface(401, kTexDim2D, 8, 8);
    plain.flags = kSurfaceMipmaps;
    RenderSurfaceGLES placeholder = Placeholder(true);
    // The placeholder comes first on purpose: the device is told about a placeholder colour
    // although slots 1 and 2 have storage, and the count of 3 includes it. The missing depth is
    // reported as a placeholder as well.
    state->SetRenderTargetSetup(Targets({&placeholder, &mipmapped, &plain}, nullptr));
    // Compared with the count before the bind, since deferred textures may have run earlier.
    const int runs = device->deferredTextureRuns;
    state->ApplyPendingBinding();
    EXPECT_EQ(device->deferredTextureRuns, runs + 1);
    EXPECT_EQ(device->pendingMipmaps, (std::vector<RenderSurfaceBase*>{&mipmapped}));
    EXPECT_EQ(device->state.renderTargetCount, 3);
    EXPECT_TRUE(device->state.colorSurfaceIsPlaceholder);
    EXPECT_TRUE(device->state.depthSurfaceIsPlaceholder);
}

// Destroying a surface drops the framebuffers that use it; when it is about to be drawn to, drawing goes
// back to the back buffer with the engine's warning.
TEST_F(FramebufferStateOnMesa, DestroyingASurfaceDropsItsFramebuffers)
{
    FramebufferTestDevice otherDevice(*layer);
    // No context is made current through this manager, so the fixture's own state is the one under
    // test.
    ContextManagerGLES contexts(otherDevice);
    RenderSurfaceGLES color = ColorSurface(8, 8);
    RenderSurfaceGLES depth = DepthSurface(8, 8);
    RenderSurfaceGLES kept = ColorSurface(8, 8);
    // Makes a framebuffer with the colour alone, besides the one with colour and depth that the
    // setup below creates. Destroying the surface has to find both, hence the count of before - 2,
    // while the one for kept stays.
    state->GetFramebufferForColorSurface(&color);
    const ContextNameGLES keptFramebuffer = state->GetFramebufferForColorSurface(&kept);
    state->SetRenderTargetSetup(Targets({&color}, &depth));
    state->ApplyPendingBinding();
    const size_t before = state->GetFramebufferCount();
    CaptureFramebufferCalls();

    {
        LogCapture log;
        fstest::ConsoleCapture quiet;
        state->OnRenderSurfaceDestroyed(&color, contexts);
        EXPECT_TRUE(log.Contains(
            "RenderTexture warning: Destroying active render texture. Switching to main context.",
            kLogModeError));
    }
    EXPECT_EQ(state->GetFramebufferCount(), before - 2);
    EXPECT_EQ(CapturedFramebufferCalls().deletedFramebuffers.size(), 2u);
    // The pending setup named the destroyed surface, so it is replaced by the back buffer before
    // anything can be drawn through the old pointer.
    EXPECT_EQ(state->GetPendingSetup().color[0].object, state->GetBackBufferColor());
    EXPECT_EQ(device->released, (std::vector<RenderSurfaceBase*>{&color}));
    EXPECT_NE(layer->GetBoundFramebuffer(kFramebufferDraw).name, 0xFFFFFFFFu);

    // Only the active setup used it: the pending one is bound again, quietly.
    state->SetRenderTargetSetup(Targets({&kept}, nullptr));
    state->ApplyPendingBinding();
    // Pending but not applied, so the kept surface is still in the active setup and its
    // framebuffer is still bound in GL.
    state->MakeSetupPending(kSetupBackBuffer, false);
    {
        LogCapture log;
        state->OnRenderSurfaceDestroyed(&kept, contexts);
        EXPECT_TRUE(log.Entries().empty());
    }
    // GL falls back to framebuffer 0 when the bound framebuffer is deleted. The back buffer must
    // therefore really be bound, and the state and the call layer must agree on it.
    EXPECT_EQ(state->GetBoundFramebuffer(), backBuffer);
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw), backBuffer);
    EXPECT_EQ(CapturedFramebufferCalls().deletedFramebuffers.back(), keptFramebuffer.name);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FramebufferStateOnMesa, DestroyedTexturesAndRenderbuffersTakeTheirFramebuffers)
{
    RenderSurfaceGLES colorTexture = TextureSurface(500, kTexDim2D, 8, 8);
    RenderSurfaceGLES depthTexture = TextureSurface(501, kTexDim2D, kGraphicsFormatD24S8, 8);
    RenderSurfaceGLES colorBuffer = ColorSurface(8, 8);
    RenderSurfaceGLES separate = DepthSurface(8, 8, kGraphicsFormatD24);
    separate.format = kGraphicsFormatD24S8;
    separate.stencilRenderbuffer = MakeRenderbuffer(kGraphicsFormatS8, 8, 8);
    // Four framebuffers are added on top of this count: texture 500 alone, the colour buffer with
    // texture 501, the colour buffer with the separate depth and stencil, and the colour buffer
    // alone. Each destruction below removes one of them.
    const size_t base = state->GetFramebufferCount();
    state->GetOrCreateFramebuffer(Targets({&colorTexture}, nullptr));
    state->GetOrCreateFramebuffer(Targets({&colorBuffer}, &depthTexture));
    state->GetOrCreateFramebuffer(Targets({&colorBuffer}, &separate));
    state->GetOrCreateFramebuffer(Targets({&colorBuffer}, nullptr));
    recorder->Clear();

    state->OnTextureDestroyed(501);
    EXPECT_EQ(state->GetFramebufferCount(), base + 3);
    EXPECT_EQ(recorder->Count("glDeleteFramebuffers"), 1);
    // 0 stands for no object. Framebuffers made from renderbuffers hold 0 as their texture, so
    // taking it for a name would drop them.
    state->OnTextureDestroyed(0);
    state->OnRenderbufferDestroyed(0);
    EXPECT_EQ(state->GetFramebufferCount(), base + 3);
    // Found through the stencil name alone; its depth renderbuffer still exists.
    state->OnRenderbufferDestroyed(separate.stencilRenderbuffer);
    EXPECT_EQ(state->GetFramebufferCount(), base + 2);
    // Takes one framebuffer although three were made with this buffer, because the other two went
    // with their depth surfaces.
    state->OnRenderbufferDestroyed(colorBuffer.renderbuffer);
    EXPECT_EQ(state->GetFramebufferCount(), base + 1);
    state->OnTextureDestroyed(500);
    EXPECT_EQ(state->GetFramebufferCount(), base);
    EXPECT_EQ(recorder->Count("glDeleteFramebuffers"), 4);
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw).name, 0u) << "the draw binding is restored";
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace
{
// Three contexts sharing objects, each with its record and framebuffer state in one context manager.
class FramebuffersAcrossContexts : public GLContextFixture
{
protected:
    void SetUp() override
    {
        GLContextFixture::SetUp();
        // A failed ASSERT in the base leaves only the base function, so this one has to stop as
        // well. TearDown still runs after that, which is why it checks the manager for null.
        if (HasFatalFailure())
            return;
        layer = std::make_unique<CallLayerGLES>();
        GLContextLevel level = kContextLevelES31;
        {
            fstest::ConsoleCapture quiet;
            layer->InitCallLayer(level);
        }
        device = std::make_unique<FramebufferTestDevice>(*layer);
        manager = std::make_unique<ContextManagerGLES>(*device);
        natives[0] = Native();
        // Starts at 1 because natives[0] is the base fixture's context, which the base also
        // destroys. The others are created from it and share its objects.
        for (int i = 1; i < 3; ++i)
        {
            natives[i] = EAGLCreateContext(kEAGLRenderingAPIOpenGLES3, Native());
            ASSERT_NE(natives[i], nullptr);
        }
    }
    void TearDown() override
    {
        if (manager != nullptr)
        {
            // Releasing the records needs a current GL context, and it must happen before the
            // contexts below are destroyed.
            MakeCurrent(0);
            manager->ReleaseAllContexts();
        }
        for (int i = 1; i < 3; ++i)
            EAGLDestroyContext(natives[i]);
        // The reverse of the order of creation: the manager was built on the device, and the
        // device on the call layer.
        manager.reset();
        device.reset();
        layer.reset();
        GLContextFixture::TearDown();
    }

    // What the device's SetBackBufferContext does.
    FramebufferStateGLES& MakeCurrent(int index)
    {
        // The native context comes first, because the steps after it carry out waiting deletions
        // and framebuffer names are resolved in whichever context is current.
        EXPECT_TRUE(EAGLSetCurrentContext(natives[index]));
        ContextRecordGLES* record =
            manager->MakeContextCurrent(*layer, reinterpret_cast<uintptr_t>(natives[index]));
        record->framebuffers.ResetBackBuffer();
        return record->framebuffers;
    }

    std::unique_ptr<CallLayerGLES> layer;
    std::unique_ptr<FramebufferTestDevice> device;
    std::unique_ptr<ContextManagerGLES> manager;
    EAGLNativeContext natives[3] = {};
};

// GL entry points are plain functions and carry no state of their own, so what the replacement
// collects and the pointer it forwards to are kept in statics.
std::vector<GLuint> s_DeletedNames;
void(GL_APIENTRY* s_MesaDeleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
void GL_APIENTRY CaptureDeletes(GLsizei count, const GLuint* names)
{
    s_DeletedNames.insert(s_DeletedNames.end(), names, names + count);
    s_MesaDeleteFramebuffers(count, names);
}
} // namespace

// A surface destroyed in one context drops its framebuffer there at once, and in each other context
// only when that one is current again, under that context's own name.
TEST_F(FramebuffersAcrossContexts, DeletionsWaitForTheirContext)
{
    RenderSurfaceGLES color = {};
    color.width = 8;
    color.height = 8;
    color.samples = 1;
    color.dim = kTexDim2D;
    color.colorSurface = 1;
    color.format = 8;
    MakeCurrent(0);
    // Renderbuffers are shared between the contexts, so this one serves all three, whereas each
    // context needs its own framebuffer around it.
    color.renderbuffer = CreateRenderbuffer(*layer, 1, color.format, 8, 8);

    // Contexts number their framebuffers separately, so the three names may be equal. The context
    // handle stored with each is what tells them apart.
    ContextNameGLES names[3];
    size_t counts[3];
    FramebufferStateGLES* states[3];
    // Context 2 is made current last and stays current, so it is the one whose framebuffer can be
    // deleted at once.
    for (int i = 0; i < 3; ++i)
    {
        FramebufferStateGLES& state = MakeCurrent(i);
        states[i] = &state;
        state.SetRenderTargetSetup(MakeRenderTargetSetup(&color, nullptr));
        state.ApplyPendingBinding();
        names[i] = state.GetBoundFramebuffer();
        EXPECT_EQ(state.GetDeferredDeletionCount(), 0u);
        counts[i] = state.GetFramebufferCount();
        EXPECT_EQ(names[i].context, reinterpret_cast<uintptr_t>(natives[i]));
    }

    // The real pointer is saved before the slot is replaced, because CaptureDeletes forwards
    // through it.
    s_MesaDeleteFramebuffers = layer->GL().glDeleteFramebuffers;
    layer->GL().glDeleteFramebuffers = &CaptureDeletes;
    s_DeletedNames.clear();
    {
        fstest::ConsoleCapture quiet;
        states[2]->OnRenderSurfaceDestroyed(&color, *manager);
    }
    EXPECT_EQ(s_DeletedNames, (std::vector<GLuint>{names[2].name}));
    EXPECT_EQ(states[2]->GetFramebufferCount(), counts[2] - 1);
    // The two contexts not current only forget the surface in their setups for now.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(states[i]->GetFramebufferCount(), counts[i]);
        EXPECT_EQ(states[i]->GetDeferredDeletionCount(), 1u);
        // The surface leaves both setups at once although the GL deletion waits, so neither setup
        // keeps a pointer to a destroyed surface.
        EXPECT_EQ(states[i]->GetPendingSetup().colorCount, 0);
        EXPECT_EQ(states[i]->GetActiveSetup().colorCount, 0);
    }

    s_DeletedNames.clear();
    // Making the context current is enough to run its waiting deletion; no bind or draw is needed.
    FramebufferStateGLES& second = MakeCurrent(1);
    EXPECT_EQ(s_DeletedNames, (std::vector<GLuint>{names[1].name}));
    EXPECT_EQ(second.GetFramebufferCount(), counts[1] - 1);
    EXPECT_EQ(second.GetDeferredDeletionCount(), 0u);
    // Its pending setup lost its only surface: the back buffer is drawn to instead of a deleted name.
    EXPECT_EQ(second.GetPendingSetup().color[0].object, second.GetBackBufferColor());
    second.ApplyPendingBinding();

    s_DeletedNames.clear();
    // Context 0 still had its deletion waiting after context 1 had done its own, so each state
    // keeps a separate list.
    FramebufferStateGLES& first = MakeCurrent(0);
    EXPECT_EQ(s_DeletedNames, (std::vector<GLuint>{names[0].name}));
    EXPECT_EQ(first.GetFramebufferCount(), counts[0] - 1);
    layer->GL().glDeleteFramebuffers = s_MesaDeleteFramebuffers;
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace
{
// One attach call of the extension paths Mesa lacks, as the fakes below receive it.
struct ExtensionAttach
{
    const char* slot;
    GLenum attachment;
    GLuint texture;
    // Entry points that take no sample count are recorded with 1, and those without views with 1
    // view.
    GLsizei samples;
    GLsizei views;

    // Slots are compared as text, since equal string literals need not share an address.
    bool operator==(const ExtensionAttach& other) const
    {
        return std::string(slot) == other.slot && attachment == other.attachment &&
               texture == other.texture && samples == other.samples && views == other.views;
    }
};

std::vector<ExtensionAttach> s_ExtensionAttaches;

// The fakes note the call and attach nothing in GL, so tests look at the recorded list and not at
// the framebuffer.
void GL_APIENTRY FakeMultiview(GLenum target, GLenum attachment, GLuint texture, GLint, GLint base,
                               GLsizei views)
{
    EXPECT_EQ(target, static_cast<GLenum>(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(base, 0);
    s_ExtensionAttaches.push_back({"multiview", attachment, texture, 1, views});
}

void GL_APIENTRY FakeMultisampleMultiview(GLenum target, GLenum attachment, GLuint texture, GLint,
                                          GLsizei samples, GLint base, GLsizei views)
{
    EXPECT_EQ(target, static_cast<GLenum>(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(base, 0);
    s_ExtensionAttaches.push_back({"multisample multiview", attachment, texture, samples, views});
}

void GL_APIENTRY FakeRenderToTexture(GLenum, GLenum attachment, GLenum textarget, GLuint texture, GLint,
                                     GLsizei samples)
{
    EXPECT_EQ(textarget, static_cast<GLenum>(GL_TEXTURE_2D));
    s_ExtensionAttaches.push_back({"render to texture", attachment, texture, samples, 1});
}
} // namespace

// Multiview arrays and multisampled render-to-texture go through their extensions' entry points; a
// multiview stencil attachment is repeated as depth-stencil.
TEST_F(FramebufferStateOnMesa, ExtensionAttachmentsThroughTheirEntryPoints)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gles.hasMultiview = true;
    caps.hasMultiSampleRenderToTexture = true;
    // Both the capability flags and the slots are set before the first framebuffer is made,
    // because attachment happens while it is being made.
    ReplaceSlots(
        [](EntryPointsGLES& gl)
        {
            gl.glFramebufferTextureMultiviewOVR = &FakeMultiview;
            gl.glFramebufferTextureMultisampleMultiviewOVR = &FakeMultisampleMultiview;
            gl.glFramebufferTexture2DMultisampleEXT = &FakeRenderToTexture;
        });

    RenderSurfaceGLES views = TextureSurface(600, kTexDim2DArray, 8, 8, 2);
    views.flags = kSurfaceMultiview;
    RenderSurfaceGLES viewsMSAA = TextureSurface(601, kTexDim2DArray, 8, 8, 2);
    viewsMSAA.flags = kSurfaceMultiview;
    viewsMSAA.samples = 4;
    RenderSurfaceGLES depthViews = TextureSurface(602, kTexDim2DArray, kGraphicsFormatD24S8, 8, 2);
    depthViews.flags = kSurfaceMultiview;
    // Differs from views only in the missing flag, and must not reach any of the fakes.
    RenderSurfaceGLES plainArray = TextureSurface(603, kTexDim2DArray, 8, 8, 2);
    RenderSurfaceGLES msaa2D = TextureSurface(604, kTexDim2D, 8, 8);
    msaa2D.samples = 4;

    struct Case
    {
        const char* name;
        RenderSurfaceGLES* color;
        RenderSurfaceGLES* depth;
        std::vector<ExtensionAttach> attaches;
    };
    // Samples choose between the two multiview entry points: 1 takes the plain one and 4 the
    // multisampled one. The 2 views are the slices the textures were made with. Depth is attached
    // three times in a fixed order: depth, stencil, then both together.
    const Case cases[] = {
        {"multiview", &views, nullptr, {{"multiview", GL_COLOR_ATTACHMENT0, device->textures[600], 1, 2}}},
        {"multisampled multiview",
         &viewsMSAA,
         nullptr,
         {{"multisample multiview", GL_COLOR_ATTACHMENT0, device->textures[601], 4, 2}}},
        {"multiview depth and stencil",
         nullptr,
         &depthViews,
         {{"multiview", GL_DEPTH_ATTACHMENT, device->textures[602], 1, 2},
          {"multiview", GL_STENCIL_ATTACHMENT, device->textures[602], 1, 2},
          {"multiview", GL_DEPTH_STENCIL_ATTACHMENT, device->textures[602], 1, 2}}},
        {"array without the multiview flag", &plainArray, nullptr, {}},
        {"multisampled 2-D",
         &msaa2D,
         nullptr,
         {{"render to texture", GL_COLOR_ATTACHMENT0, device->textures[604], 4, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_ExtensionAttaches.clear();
        GfxRenderTargetSetup setup = MakeRenderTargetSetup(c.color, c.depth);
        // Asks for all slices, so that a multiview array is attached as a whole and not as one
        // layer.
        setup.depthSlice = -1;
        state->GetOrCreateFramebuffer(setup);
        EXPECT_EQ(s_ExtensionAttaches, c.attaches);
    }
    // The framebuffers got no real attachments from the fakes, so errors that GL may have raised
    // on them are thrown away here.
    DrainGLErrors();
}

// The platform may hand the back buffer over as surfaces only: the state makes their framebuffer and
// draws the back buffer into it.
TEST_F(FramebufferStateOnMesa, BackBufferSurfacesGetAFramebufferOfTheirOwn)
{
    RenderSurfaceGLES color = ColorSurface(8, 8);
    color.backBuffer = 1;
    RenderSurfaceGLES depth = DepthSurface(8, 8);
    depth.backBuffer = 1;
    recorder->Clear();
    state->SetBackBufferSurfacesWithNewFramebuffer(color, depth);
    EXPECT_EQ(recorder->Count("glGenFramebuffers"), 1);
    const ContextNameGLES made = state->GetDefaultFramebuffer();
    // The new framebuffer replaces the one the fixture registered, so the back-buffer setup below
    // resolves to it.
    EXPECT_NE(made, backBuffer);

    state->MakeSetupPending(kSetupBackBuffer, false);
    EXPECT_EQ(state->GetPendingFramebuffer(), made);
    state->ClearActiveTarget(kGfxClearColor, kBlue, 1.0f, 0);
    EXPECT_EQ(ReadPixel(made, 7, 7), kBluePixel);
    EXPECT_EQ(state->GetBackBufferColor()->width, 8);

    // A context made current again starts from fresh back-buffer records on the same framebuffer.
    RenderSurfaceGLES* freshColor = nullptr;
    // Renews only the records: the width drops from 8 to 0, while the framebuffer made above
    // remains the default. The binding is marked dirty, so the next use binds it again.
    state->ResetBackBuffer(&freshColor);
    EXPECT_EQ(freshColor, state->GetBackBufferColor());
    EXPECT_EQ(freshColor->width, 0);
    EXPECT_TRUE(state->IsBindingDirty());
    EXPECT_EQ(state->GetPendingFramebuffer(), made);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
