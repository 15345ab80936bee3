/*
 * Runs the GLES device's copies, resolves, readbacks, screenshots and grabs on a live context, and
 * checks the GL calls they make, the texels they leave, or both. A test usually builds surfaces
 * with ColorSurface, fills them by clearing, starts a recorder just before the call it examines,
 * and drops the recorder before reading a texture back, so that the readback's own GL calls are
 * not counted. Several tests switch flags in GetGraphicsCaps to force one path; these must be set
 * before the call that consults them.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/Testing/GLESPixelsFixture.h"
#include "Runtime/GfxDevice/Testing/RecorderGLES.h"
#include "Runtime/GfxDevice/Testing/TextureReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferObjectsGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"
#include "Runtime/Images/ImageReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Recorded arguments are held as doubles, so that sizes, enums and object names compare in one
// vector; a double holds any 32-bit integer exactly.
typedef std::vector<double> Args;

const GraphicsFormat kPixelsRGBA8 = kFormatR8G8B8A8_UNorm;
const GraphicsFormat kPixelsRGBA16F = kFormatR16G16B16A16_SFloat;
const GraphicsFormat kPixelsRGB565 = 53;
const GraphicsFormat kPixelsR32F = 49;
// These are the engine's texture ids, not GL names. FindTextureRecord leads from an id to the
// record that holds the GL name.
const TextureID kSourceId = 7201;
const TextureID kDestinationId = 7202;
const char* const kMissingSource = "Graphics.CopyTexture could not find source GL texture object. Maybe it "
                                   "is a RenderTexture that is not created yet?";
const char* const kMissingDestination =
    "Graphics.CopyTexture could not find destination GL texture object. Maybe it "
    "is a RenderTexture that is not created yet?";

class PixelsOnMesa : public GLESPixelsFixture
{
protected:
    // The reference is good only until the recorder member is reset. Tests often call their local
    // variable recorder too, which hides the member, so they reset it as this->recorder.
    RecorderGLES& StartRecording()
    {
        Record();
        return *recorder;
    }

    // A colour surface over the id's texture (made by the fixture) or, with samples above 1, over a
    // multisampled renderbuffer of its own.
    RenderSurfaceGLES ColorSurface(TextureID id, GraphicsFormat format, int width, int height,
                                   int samples = 1)
    {
        // Whatever is not set below stays zero, so a texture surface names no renderbuffer.
        RenderSurfaceGLES surface = {};
        surface.textureID = id;
        surface.width = width;
        surface.height = height;
        surface.depth = 1;
        surface.samples = samples;
        surface.dim = 2;
        surface.colorSurface = 1;
        surface.format = format;
        if (samples > 1)
        {
            // The id is dropped on this branch and no texture is made for it, which is why callers
            // wanting a multisampled surface can pass 0.
            surface.textureID = 0;
            surface.renderbufferOnly = 1;
            GL().glGenRenderbuffers(1, &surface.renderbuffer);
            GL().glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
            // The internal format comes from the layer's translation tables, so the renderbuffer
            // gets the GL format that belongs to the engine format.
            GL().glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples,
                                                  GetFormatDesc(Layer().Tables(), format).internalFormat,
                                                  width, height);
            m_Renderbuffers.push_back(surface.renderbuffer);
        }
        else
            MakeTexture(id, GL_TEXTURE_2D, format, width, height, 1, 1);
        return surface;
    }

    // Leaves the surface as the current target, which the resolves and grabs that follow depend
    // on. The device goes on pointing to the surface, so the caller has to bind another target
    // before the surface goes out of scope.
    void RenderInto(RenderSurfaceGLES& surface, const ColorRGBA& color)
    {
        device->ApplyRenderTargets(MakeRenderTargetSetup(&surface, nullptr));
        device->SetViewport({0, 0, surface.width, surface.height});
        device->Clear(kGfxClearColor, color, 1.0f, 0);
    }

    std::vector<uint32_t> m_Renderbuffers;
};

// Builds the expected bytes of an image of one colour. The count is in texels, not bytes: a 4 × 4
// RGBA8 image is Repeat(colour, 16), 64 bytes.
std::vector<uint8_t> Repeat(const std::vector<uint8_t>& texel, size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end(), texel.begin(), texel.end());
    return bytes;
}
// Adds nothing to the fixture. It exists so that its tests run once for each context level listed
// below, while the PixelsOnMesa tests run once.
class PixelsOnLevels : public PixelsOnMesa
{
};
INSTANTIATE_TEST_SUITE_P(Levels, PixelsOnLevels, testing::Values(kContextLevelES20, kContextLevelES30));
} // namespace

TEST_F(PixelsOnMesa, CopyChecksNameTheMissingRecordOrTheFormatGroups)
{
    const std::vector<uint8_t> texels(4 * 4 * 4, 9);
    MakeTexture2D(kSourceId, 4, 4, texels.data());
    MakeTexture(kDestinationId, GL_TEXTURE_2D, kPixelsRGBA16F, 4, 4, 1, 1);
    fstest::ConsoleCapture quiet;
    LogCapture log;
    RecorderGLES& recorder = StartRecording();

    // No texture was made with id 9999. The first call lacks its source and the second its
    // destination, so each message is provoked on its own.
    device->CopyTexture(9999, kDestinationId);
    device->CopyTexture(kSourceId, 9999);
    // RGBA8 takes 4 bytes a texel and RGBA16F takes 8, so the groups differ. The region copy below
    // goes the opposite way, which swaps src and dst in its message.
    device->CopyTextureElement(kSourceId, 0, 0, kDestinationId, 0, 0);
    device->CopyTextureRegion(kDestinationId, 0, 0, 0, 0, 2, 2, kSourceId, 0, 0, 0, 0);
    // All four calls are turned down before any copy reaches GL.
    EXPECT_EQ(recorder.Count("glCopyImageSubData"), 0);

    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].message, kMissingSource);
    EXPECT_EQ(entries[1].message, kMissingDestination);
    EXPECT_EQ(entries[2].message,
              "Graphics.CopyTexture can only copy between same texture format groups (OpenGL "
              "internal formats: src=32856, blockSize=4 ; dst=34842, blockSize=8)");
    EXPECT_EQ(entries[3].message,
              "Graphics.CopyTexture can only copy between same texture format groups (OpenGL "
              "internal formats: src=34842, blockSize=8 ; dst=32856, blockSize=4)");
    for (const LogCapture::Entry& entry : entries)
    {
        EXPECT_EQ(entry.logType, kLogTypeError);
        EXPECT_EQ(entry.file, "Runtime/GfxDevice/opengles/GfxDeviceGLES");
    }
}

// Same block size, different formats: the check passes and the bytes move as they are.
TEST_F(PixelsOnMesa, SameBlockSizeCopiesAcrossFormats)
{
    // Stops here on a driver without texture copies, rather than letting the comparison below fail
    // for a reason that has nothing to do with formats.
    ASSERT_NE(GetGraphicsCaps().copyTextureSupport, 0u);
    // Sixteen different bytes, four to a texel. Read as a float, the first four make an ordinary
    // finite number; a NaN would never compare equal to itself, even if copied perfectly.
    const std::vector<uint8_t> texels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    MakeTexture2D(kSourceId, 2, 2, texels.data());
    MakeTexture(kDestinationId, GL_TEXTURE_2D, kPixelsR32F, 2, 2, 1, 1);
    LogCapture log;
    device->CopyTexture(kSourceId, kDestinationId);
    EXPECT_TRUE(log.Entries().empty());
    const TextureRecordGLES* to = FindTextureRecord(kDestinationId);
    // R32F has a single component, so the first four bytes read back as GL_FLOAT are the whole
    // first texel.
    const std::vector<uint8_t> copied =
        ReadTextureLevelGLES(GL(), to->name, GL_TEXTURE_2D, 0, 0, 2, 2, GL_FLOAT);
    float first = 0;
    std::memcpy(&first, texels.data(), 4);
    float read = 0;
    std::memcpy(&read, copied.data(), 4);
    EXPECT_EQ(read, first);
}

// Whole copies take every mip of every face or slice; a volume takes its depth.
TEST_F(PixelsOnMesa, WholeTextureCopiesCoverEveryLevelAndLayer)
{
    // The copies are listed in the order they are expected. Layers are the outer loop and mips the
    // inner one: the array of 2 layers and 2 mips gives layer 0 at 4 × 4 and 2 × 2, then layer 1
    // at both sizes. A volume takes one copy per mip instead, its depth halving from 4 to 2.
    struct Case
    {
        uint32_t target;
        int width, height, depth, mips;
        std::vector<Args> copies; // (source z, destination z, width, height, depth) per copy
    };
    const Case cases[] = {
        {GL_TEXTURE_2D, 8, 4, 1, 2, {{0, 0, 8, 4, 1}, {0, 0, 4, 2, 1}}},
        {GL_TEXTURE_CUBE_MAP,
         4,
         4,
         6,
         1,
         {{0, 0, 4, 4, 1},
          {1, 1, 4, 4, 1},
          {2, 2, 4, 4, 1},
          {3, 3, 4, 4, 1},
          {4, 4, 4, 4, 1},
          {5, 5, 4, 4, 1}}},
        {GL_TEXTURE_2D_ARRAY,
         4,
         4,
         2,
         2,
         {{0, 0, 4, 4, 1}, {0, 0, 2, 2, 1}, {1, 1, 4, 4, 1}, {1, 1, 2, 2, 1}}},
        {GL_TEXTURE_3D, 4, 4, 4, 2, {{0, 0, 4, 4, 4}, {0, 0, 2, 2, 2}}},
    };
    TextureID id = 7300;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        // Hides the file-wide constants of the same names. Each case takes two new ids, 7300 and
        // 7301 for the first, so none meets the textures of the case before.
        const TextureID kSourceId = id++;
        const TextureID kDestinationId = id++;
        // A cube map's target already implies its six faces, so the depth of 6 in the table is not
        // passed on as a depth.
        MakeTexture(kSourceId, c.target, kPixelsRGBA8, c.width, c.height,
                    c.target == GL_TEXTURE_CUBE_MAP ? 1 : c.depth, c.mips);
        MakeTexture(kDestinationId, c.target, kPixelsRGBA8, c.width, c.height,
                    c.target == GL_TEXTURE_CUBE_MAP ? 1 : c.depth, c.mips);
        RecorderGLES& recorder = StartRecording();
        device->CopyTexture(kSourceId, kDestinationId);
        std::vector<Args> copies;
        // Positions in glCopyImageSubData's argument list: 5 and 11 are the source and destination
        // z, 12 to 14 the width, height and depth. The levels, at 2 and 8, are not compared; the
        // shrinking sizes show that the mips advance.
        for (const Args& a : recorder.Arguments("glCopyImageSubData"))
            copies.push_back({a[5], a[11], a[12], a[13], a[14]});
        EXPECT_EQ(copies, c.copies);
        EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The next case starts a new recording, so its list holds only its own copies.
        this->recorder.reset();
    }
}

TEST_F(PixelsOnMesa, ElementAndRegionCopies)
{
    // The source is a plain 2D texture and the destination an array, so the copies also cross
    // texture targets.
    MakeTexture(kSourceId, GL_TEXTURE_2D, kPixelsRGBA8, 100, 10, 1, 4);
    MakeTexture(kDestinationId, GL_TEXTURE_2D_ARRAY, kPixelsRGBA8, 100, 10, 3, 4);
    RecorderGLES& recorder = StartRecording();
    // Mip 3 of 100 × 10 is 12 × 1.
    device->CopyTextureElement(kSourceId, 0, 3, kDestinationId, 2, 3);
    // Takes 7 × 3 texels at (5, 6) of the source's top mip to (20, 2) in layer 1. The rectangle
    // ends at column 12 and row 9, inside 100 × 10.
    device->CopyTextureRegion(kSourceId, 0, 0, 5, 6, 7, 3, kDestinationId, 1, 0, 20, 2);
    EXPECT_EQ(recorder.Arguments("glCopyImageSubData").size(), 2u);
    const Args element = recorder.Arguments("glCopyImageSubData")[0];
    // The source's name and target are skipped, so the list begins with the source level. An array
    // layer travels as the destination z: layer 2 here, layer 1 for the region below.
    EXPECT_EQ(Args(element.begin() + 2, element.end()),
              (Args{3, 0, 0, 0, static_cast<double>(FindTextureRecord(kDestinationId)->name),
                    GL_TEXTURE_2D_ARRAY, 3, 0, 0, 2, 12, 1, 1}));
    const Args region = recorder.Arguments("glCopyImageSubData")[1];
    EXPECT_EQ(Args(region.begin() + 2, region.end()),
              (Args{0, 5, 6, 0, static_cast<double>(FindTextureRecord(kDestinationId)->name),
                    GL_TEXTURE_2D_ARRAY, 0, 20, 2, 1, 7, 3, 1}));
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PixelsOnMesa, ResolveMessages)
{
    MakeBackBuffer(8, 8);
    RenderSurfaceGLES source = ColorSurface(kSourceId, kPixelsRGBA8, 8, 8, 4);
    // Shares everything with the colour surface, renderbuffer included, so the cleared flag alone
    // has to bring about the refusal.
    RenderSurfaceGLES depth = source;
    depth.colorSurface = 0;
    // A render texture whose GL texture was never made.
    RenderSurfaceGLES destination = {};
    destination.textureID = 9998;
    destination.colorSurface = 1;
    fstest::ConsoleCapture quiet;
    LogCapture log;
    // This destination has no texture either, yet the call logs one message only: the surface kind
    // is checked first, and the resolve ends there.
    device->ResolveColorSurface(RenderSurfaceHandle(&depth), RenderSurfaceHandle(&destination));
    device->ResolveColorSurface(RenderSurfaceHandle(&source), RenderSurfaceHandle(&destination));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "RenderTexture: Resolving non-color surfaces.");
    EXPECT_EQ(entries[1].message, "RenderTexture: Resolving NULL buffers.");
    // A missing buffer in a resolve is logged as a warning, where the refused texture copies log
    // errors.
    EXPECT_EQ(entries[1].logType, kLogTypeWarning);
}

// 4 × MSAA resolved into a texture: with multisampled render-to-texture off the blit runs; as Mesa reports
// it, the resolve is left to the driver's render-to-texture path and nothing is blitted.
TEST_F(PixelsOnMesa, FourSampleResolveReadsBack)
{
    MakeBackBuffer(8, 8);
    // Read before the loop, because the loop overwrites the flag. On a driver that does not report
    // the feature, both rounds take the blit path.
    const bool reported = GetGraphicsCaps().hasMultiSampleRenderToTexture;
    for (bool renderToTexture : {false, reported})
    {
        SCOPED_TRACE(renderToTexture);
        GetGraphicsCaps().hasMultiSampleRenderToTexture = renderToTexture;
        RenderSurfaceGLES source = ColorSurface(0, kPixelsRGBA8, 16, 16, 4);
        RenderSurfaceGLES destination = ColorSurface(kDestinationId, kPixelsRGBA8, 16, 16);
        // The resolve starts from the source as the current target, with every sample holding the
        // same colour, so averaging the samples leaves that colour unchanged.
        RenderInto(source, ColorRGBA(1, 0.5f, 0, 1));
        RecorderGLES& recorder = StartRecording();
        device->ResolveColorSurface(RenderSurfaceHandle(&source), RenderSurfaceHandle(&destination));
        EXPECT_EQ(recorder.Count("glBlitFramebuffer"), renderToTexture ? 0 : 1);
        this->recorder.reset();
        const std::vector<uint8_t> pixels =
            ReadTextureLevelGLES(GL(), FindTextureRecord(kDestinationId)->name, GL_TEXTURE_2D, 0, 0, 16, 16);
        // Texels are compared only where a blit was made. The source is an ordinary multisampled
        // renderbuffer, so without a blit nothing has carried its colour into the texture.
        if (!renderToTexture)
        {
            // Half intensity is 127.5 of 255 and is stored as 128. The 256 is the texel count of
            // 16 × 16.
            EXPECT_EQ(pixels, Repeat({255, 128, 0, 255}, 256));
        }
        // Both surfaces are locals of the loop body, so the device is moved off the source before
        // they go.
        device->ApplyRenderTargets(device->GetFramebufferState()->GetBackBufferSetup());
    }
}

// What the target's store actions let go is discarded before the resolve reads it, and not again when the
// target is left; the resolved colour is whole.
TEST_F(PixelsOnMesa, AResolveFirstDiscardsWhatTheTargetLetsGo)
{
    MakeBackBuffer(8, 8);
    // Forces the blit path; with render-to-texture on there would be no blit to order the discard
    // against.
    GetGraphicsCaps().hasMultiSampleRenderToTexture = false;
    ASSERT_TRUE(GetGraphicsCaps().gles.hasFramebufferInvalidate);
    const GraphicsFormat depthFormat = kGraphicsFormatD24S8;
    RenderSurfaceGLES source = ColorSurface(0, kPixelsRGBA8, 16, 16, 4);
    RenderSurfaceGLES depth = {};
    depth.width = 16;
    depth.height = 16;
    depth.depth = 1;
    // The attachments of a framebuffer must agree in sample count, so depth takes the same 4
    // samples as the colour, both here and in its storage.
    depth.samples = 4;
    depth.dim = 2;
    depth.format = depthFormat;
    depth.renderbufferOnly = 1;
    depth.renderbuffer = CreateRenderbuffer(Layer(), 4, depthFormat, 16, 16);
    RenderSurfaceGLES destination = ColorSurface(kDestinationId, kPixelsRGBA8, 16, 16);
    device->ApplyRenderTargets(MakeRenderTargetSetup(&source, &depth));
    device->SetViewport({0, 0, 16, 16});
    device->Clear(kGfxClearAll, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
    RenderSurfaceHandle depthHandle(&depth);
    // Marks the depth surface as not worth storing. The mark is kept in the surface itself, where
    // the resolve finds it later.
    device->DiscardContents(depthHandle);
    ASSERT_EQ(depth.storeAction, kSurfaceStoreDiscard);

    RecorderGLES& recorder = StartRecording();
    device->ResolveColorSurface(RenderSurfaceHandle(&source), RenderSurfaceHandle(&destination));
    const std::vector<std::string> calls = recorder.Calls();
    // Calls are recorded in the order they were made, so comparing the two positions compares the
    // moments of the calls.
    const auto invalidate = std::find(calls.begin(), calls.end(), "glInvalidateFramebuffer");
    const auto blit = std::find(calls.begin(), calls.end(), "glBlitFramebuffer");
    ASSERT_NE(invalidate, calls.end());
    EXPECT_LT(invalidate, blit);
    EXPECT_EQ(recorder.Count("glInvalidateFramebuffer"), 1);
    // Depth and stencil of the framebuffer object; the colour being resolved is kept.
    EXPECT_EQ(recorder.Arguments("glInvalidateFramebuffer")[0][1], 2.0);
    // The resolve was handed only source and destination, yet it resets the depth surface's store
    // action, reaching it through the current target. Were the mark left in place, leaving the
    // target would discard a second time.
    EXPECT_EQ(depth.storeAction, kSurfaceStoreKeep);
    EXPECT_EQ(source.storeAction, kSurfaceStoreKeep);

    // Empties the record, so that the count below covers nothing but the change of target.
    recorder.Clear();
    device->ApplyRenderTargets(device->GetFramebufferState()->GetBackBufferSetup());
    EXPECT_EQ(recorder.Count("glInvalidateFramebuffer"), 0);
    this->recorder.reset();
    EXPECT_EQ(
        ReadTextureLevelGLES(GL(), FindTextureRecord(kDestinationId)->name, GL_TEXTURE_2D, 0, 0, 16, 16),
        Repeat({0, 255, 0, 255}, 256));
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Deleted only now that the back buffer is bound and the depth surface has left the current
    // target.
    DeleteRenderbuffer(Layer(), depth.renderbuffer);
}

// Level 1's resolve through GL_APPLE_framebuffer_multisample: Mesa has no such extension, so its entry point
// is a stand-in here that notes the bindings it is called with. The extension's own pixels cannot be checked
// on this machine; which framebuffers it reads and writes, and what is bound afterwards, can.
class PixelsAtLevelOne : public PixelsOnMesa
{
protected:
    // A GL entry point is a plain function pointer with no object behind it, so what
    // ResolveStandIn needs and what it notes has to be static.
    static CallLayerGLES* s_Layer;
    static std::vector<std::pair<ContextNameGLES, ContextNameGLES>> s_Resolves;
    // The bindings are read at the moment of the call, because the resolve puts them back before
    // the test could look.
    static void GL_APIENTRY ResolveStandIn()
    {
        s_Resolves.emplace_back(s_Layer->GetBoundFramebuffer(kFramebufferRead),
                                s_Layer->GetBoundFramebuffer(kFramebufferDraw));
    }
};
CallLayerGLES* PixelsAtLevelOne::s_Layer = nullptr;
std::vector<std::pair<ContextNameGLES, ContextNameGLES>> PixelsAtLevelOne::s_Resolves;
INSTANTIATE_TEST_SUITE_P(LevelOne, PixelsAtLevelOne, testing::Values(kContextLevelES20));

TEST_P(PixelsAtLevelOne, MultisampleResolveReadsTheCurrentTargetIntoTheDestination)
{
    MakeBackBuffer(8, 8);
    GraphicsCaps& caps = GetGraphicsCaps();
    // These four flags leave a single way to resolve: render-to-texture would hand the work to the
    // driver, and without blits only the extension's entry point remains.
    caps.gles.hasMSAARenderTargets = true;
    caps.hasMultiSampleRenderToTexture = false;
    caps.gles.hasBlitFramebuffer = false;
    caps.gles.hasMSAAResolve = true;
    // What detection makes of a level-1 driver listing the extension: separate read and draw bindings.
    FillTranslationTables(Layer().Tables(), caps, kContextLevelES20);
    ASSERT_EQ(GetFramebufferTarget(Layer().Tables(), kFramebufferRead),
              static_cast<uint32_t>(GL_READ_FRAMEBUFFER));
    s_Layer = &Layer();
    // The list is static and would otherwise keep entries from an earlier run of the test.
    s_Resolves.clear();
    // Put in place before recording starts, so that one call is both counted by the recorder and
    // noted by the function.
    GL().glResolveMultisampleFramebufferAPPLE = &ResolveStandIn;

    // The stand-in resolves nothing, so the source needs only a record that says it has four samples.
    RenderSurfaceGLES source = ColorSurface(kSourceId, kPixelsRGBA8, 8, 8);
    source.textureID = 0;
    source.renderbufferOnly = 1;
    source.samples = 4;
    source.renderbuffer = CreateRenderbuffer(Layer(), 1, kPixelsRGBA8, 8, 8);
    RenderSurfaceGLES destination = ColorSurface(kDestinationId, kPixelsRGBA8, 8, 8);
    device->ApplyRenderTargets(MakeRenderTargetSetup(&source, nullptr));
    device->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    FramebufferStateGLES& framebuffers = *device->GetFramebufferState();
    // Taken before the resolve, so that the framebuffers it uses can be compared with those the
    // state reported beforehand: the current target for reading, the destination's framebuffer for
    // drawing.
    const ContextNameGLES current = framebuffers.GetBoundFramebuffer();
    const ContextNameGLES target = framebuffers.GetFramebufferForColorSurface(&destination);
    const ContextNameGLES readBefore = Layer().GetBoundFramebuffer(kFramebufferRead);
    RecorderGLES& recorder = StartRecording();
    device->ResolveColorSurface(RenderSurfaceHandle(&source), RenderSurfaceHandle(&destination));
    EXPECT_EQ(recorder.Count("glResolveMultisampleFramebufferAPPLE"), 1);
    EXPECT_EQ(recorder.Count("glBlitFramebuffer"), 0);
    const std::vector<Args> binds = recorder.Arguments("glBindFramebuffer");
    EXPECT_NE(std::find(binds.begin(), binds.end(), Args{GL_READ_FRAMEBUFFER, double(current.name)}),
              binds.end());
    EXPECT_NE(std::find(binds.begin(), binds.end(), Args{GL_DRAW_FRAMEBUFFER, double(target.name)}),
              binds.end());
    this->recorder.reset();
    ASSERT_EQ(s_Resolves.size(), 1u);
    EXPECT_EQ(s_Resolves[0].first, current);
    EXPECT_EQ(s_Resolves[0].second, target);
    // Both bindings are as before, the current target bound for drawing.
    EXPECT_EQ(Layer().GetBoundFramebuffer(kFramebufferRead), readBefore);
    EXPECT_EQ(Layer().GetBoundFramebuffer(kFramebufferDraw), current);

    // A single-sampled source takes no resolve of that kind, and without blits nothing else resolves.
    RenderSurfaceGLES single = source;
    single.samples = 1;
    // The reference named recorder went with the reset above, so this part reaches the new
    // recorder through the member.
    Record();
    device->ResolveColorSurface(RenderSurfaceHandle(&single), RenderSurfaceHandle(&destination));
    EXPECT_EQ(this->recorder->Count("glResolveMultisampleFramebufferAPPLE"), 0);
    EXPECT_EQ(this->recorder->Count("glBlitFramebuffer"), 0);
    this->recorder.reset();
    GL().glResolveMultisampleFramebufferAPPLE = nullptr;
    // GL keeps an error until it is asked for, so errors are read off here rather than surfacing
    // in a later check.
    DrainGLErrors();
    // Moves the device off the source before its renderbuffer is deleted.
    device->ApplyRenderTargets(framebuffers.GetBackBufferSetup());
    DeleteRenderbuffer(Layer(), source.renderbuffer);
}

TEST_F(PixelsOnMesa, ReadbackOfHalfFloatTargetByImageFormat)
{
    MakeBackBuffer(8, 8);
    RenderSurfaceGLES target = ColorSurface(kSourceId, kPixelsRGBA16F, 4, 4);
    RenderInto(target, ColorRGBA(0.25f, 0.5f, 1.5f, 1));

    // Into 32-bit float: read straight as GL_FLOAT.
    std::vector<float> floats(4 * 4 * 4, -1);
    ImageReference floatImage(4, 4, 4 * 16, kTexFormatRGBAFloat, floats.data());
    RecorderGLES& recorder = StartRecording();
    EXPECT_TRUE(device->ReadbackImage(floatImage, 0, 0, 4, 4, 0, 0));
    ASSERT_EQ(recorder.Arguments("glReadPixels").size(), 1u);
    // Arguments 4 and 5 of glReadPixels are the format and the type.
    EXPECT_EQ(recorder.Arguments("glReadPixels")[0][5], GL_FLOAT);
    // The 1.5 comes back as it was, which shows that neither the target nor the read clamps to 1.
    EXPECT_EQ(std::vector<float>(floats.begin(), floats.begin() + 4),
              (std::vector<float>{0.25f, 0.5f, 1.5f, 1}));

    // Into RGBA8: read as RGBA32F and converted, at the destination position, leaving the rest alone.
    std::vector<uint8_t> bytes(3 * 3 * 4, 7);
    ImageReference byteImage(3, 3, 3 * 4, kTexFormatRGBA32, bytes.data());
    recorder.Clear();
    EXPECT_TRUE(device->ReadbackImage(byteImage, 0, 0, 2, 2, 1, 1));
    ASSERT_EQ(recorder.Arguments("glReadPixels").size(), 1u);
    EXPECT_EQ(recorder.Arguments("glReadPixels")[0][4], GL_RGBA);
    EXPECT_EQ(recorder.Arguments("glReadPixels")[0][5], GL_FLOAT);
    // The first 16 bytes are the 12 of row 0 and the first texel of row 1, all outside the
    // rectangle.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), std::vector<uint8_t>(16, 7));
    const std::vector<uint8_t> row1(bytes.begin() + 12, bytes.begin() + 24);
    EXPECT_EQ(std::vector<uint8_t>(row1.begin(), row1.begin() + 4), std::vector<uint8_t>(4, 7));
    // 0.25 of 255 is 63.75 and 0.5 is 127.5, so a difference of one is allowed for rounding. The
    // 1.5 is clamped to 255, which leaves no such doubt.
    EXPECT_NEAR(row1[4], 64, 1);
    EXPECT_NEAR(row1[5], 128, 1);
    EXPECT_EQ(row1[6], 255);
    EXPECT_EQ(row1[7], 255);
}

// The write position is checked: a rectangle that does not fit the image is refused; one that fits is read
// into place with the image's pitch.
TEST_F(PixelsOnMesa, ReadbackRefusesRectanglesOutsideTheImage)
{
    MakeBackBuffer(8, 8);
    device->Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
    // The image itself takes 64 bytes; the 8 behind it would show a write running past its end.
    std::vector<uint8_t> bytes(4 * 4 * 4 + 8, 1);
    ImageReference image(4, 4, 16, kTexFormatRGBA32, bytes.data());
    struct Case
    {
        int width, height, x, y;
    };
    // In turn: 1 + 4 columns exceed 4, 3 + 2 exceed 4 both ways, 5 rows exceed 4, x is negative,
    // and the width is negative. The last two stay under the upper limits, so they need a check of
    // their own.
    const Case refused[] = {{4, 4, 1, 0}, {2, 2, 3, 3}, {1, 5, 0, 0}, {1, 1, -1, 0}, {-1, 1, 0, 0}};
    for (const Case& c : refused)
    {
        fstest::ConsoleCapture quiet;
        LogCapture log;
        EXPECT_FALSE(device->ReadbackImage(image, 0, 0, c.width, c.height, c.x, c.y)) << c.x << "," << c.y;
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    // A refused read leaves the image untouched, along with the bytes behind it.
    EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 1));

    // 2 × 2 into a 4 × 4 image with padded rows, at (2, 2): the last two texels of the last two rows.
    std::vector<uint8_t> padded(4 * 20, 1);
    ImageReference paddedImage(4, 4, 20, kTexFormatRGBA32, padded.data());
    EXPECT_TRUE(device->ReadbackImage(paddedImage, 0, 0, 2, 2, 2, 2));
    // Column 4 is the padding, which must keep its 1s like the texels outside the rectangle.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
        {
            const bool written = row >= 2 && column >= 2 && column < 4;
            const std::vector<uint8_t> texel(padded.begin() + row * 20 + column * 4,
                                             padded.begin() + row * 20 + column * 4 + 4);
            EXPECT_EQ(texel, written ? std::vector<uint8_t>({0, 255, 0, 255}) : std::vector<uint8_t>(4, 1))
                << row << "," << column;
        }
}

// The screenshot reads the current draw target after the pending setup is bound.
TEST_F(PixelsOnMesa, ScreenshotReadsThePendingTarget)
{
    MakeBackBuffer(8, 8);
    device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    std::vector<uint8_t> pixels(2 * 2 * 4);
    EXPECT_TRUE(device->CaptureScreenshot(3, 3, 2, 2, pixels.data()));
    EXPECT_EQ(pixels, Repeat({0, 0, 255, 255}, 4));

    RenderSurfaceGLES target = ColorSurface(kSourceId, kPixelsRGBA8, 4, 4);
    // Only asks for the target. With no clear or draw to follow, the capture itself has to bind
    // it; reading what was bound before would return the back buffer's blue.
    device->ApplyRenderTargets(MakeRenderTargetSetup(&target, nullptr));
    const TextureRecordGLES* record = FindTextureRecord(kSourceId);
    const std::vector<uint8_t> red = Repeat({255, 0, 0, 255}, 16);
    // The red is uploaded straight into the texture, because clearing the surface would draw into
    // the target and so bind it ahead of the capture.
    UploadTextureRegion(Layer(), record->name, GL_TEXTURE_2D, kPixelsRGBA8, 0, 0, 0, 0, 4, 4, 1, red.size(),
                        red.data());
    EXPECT_TRUE(device->CaptureScreenshot(0, 0, 2, 2, pixels.data()));
    EXPECT_EQ(pixels, Repeat({255, 0, 0, 255}, 4));
}

// Grabs of a multisampled back buffer: the whole of it resolves straight into the texture; a part goes
// through a resolved temporary and is then copied.
TEST_F(PixelsOnMesa, MultisampledGrabsResolveDirectlyOrThroughATemporary)
{
    GetGraphicsCaps().hasMultiSampleRenderToTexture = false;
    ASSERT_TRUE(GetGraphicsCaps().gles.hasMSAARenderTargets);
    MakeBackBuffer(16, 16, GL_RGBA8, 4);
    device->Clear(kGfxClearColor, ColorRGBA(0, 1, 1, 1), 1.0f, 0);
    RenderSurfaceGLES destination = ColorSurface(kDestinationId, kPixelsRGBA8, 16, 16);
    const uint32_t texture = FindTextureRecord(kDestinationId)->name;

    RecorderGLES& recorder = StartRecording();
    // An empty source handle means the current target, here the multisampled back buffer.
    device->GrabIntoRenderTexture(RenderSurfaceHandle(&destination), RenderSurfaceHandle(), 0, 0, 16, 16);
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Source and destination cover the same 16 × 16 rectangle, so one blit both resolves and
    // delivers.
    EXPECT_EQ(recorder.Count("glBlitFramebuffer"), 1);
    EXPECT_EQ(recorder.Count("glCopyTexSubImage2D"), 0);
    this->recorder.reset();
    EXPECT_EQ(ReadTextureLevelGLES(GL(), texture, GL_TEXTURE_2D, 0, 0, 16, 16),
              Repeat({0, 255, 255, 255}, 256));

    RenderSurfaceGLES part = ColorSurface(kSourceId, kPixelsRGBA8, 4, 4);
    RecorderGLES& second = StartRecording();
    // GLES lets a multisampled blit keep its rectangle but not move it, so texels at (2, 2) cannot
    // be resolved straight to (0, 0). One blit resolves into the temporary and one copy shifts the
    // part into place.
    device->GrabIntoRenderTexture(RenderSurfaceHandle(&part), RenderSurfaceHandle(), 2, 2, 4, 4);
    EXPECT_EQ(second.Count("glBlitFramebuffer"), 1);
    EXPECT_EQ(second.Count("glCopyTexSubImage2D"), 1);
    this->recorder.reset();
    EXPECT_EQ(ReadTextureLevelGLES(GL(), FindTextureRecord(kSourceId)->name, GL_TEXTURE_2D, 0, 0, 4, 4),
              Repeat({0, 255, 255, 255}, 16));
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// RGB565 into RGBA8 would widen the components, so without framebuffer blits the grab goes through memory
// as RGBA8.
TEST_F(PixelsOnMesa, WideningGrabWithoutBlitsReadsBack)
{
    MakeBackBuffer(8, 8);
    // This RGB565 surface becomes the current target, and so the source of the grab.
    RenderSurfaceGLES small = ColorSurface(kSourceId, kPixelsRGB565, 8, 8);
    device->ApplyRenderTargets(MakeRenderTargetSetup(&small, nullptr));
    device->SetViewport({0, 0, 8, 8});
    device->Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
    // Turned off only for the grab, with the source already cleared.
    GetGraphicsCaps().gles.hasBlitFramebuffer = false;
    RenderSurfaceGLES wide = ColorSurface(7203, kPixelsRGBA8, 4, 4);
    RecorderGLES& slow = StartRecording();
    device->GrabIntoRenderTexture(RenderSurfaceHandle(&wide), RenderSurfaceHandle(), 0, 0, 4, 4);
    // No GPU copy is tried first; the one glReadPixels is the trip through memory.
    EXPECT_EQ(slow.Count("glCopyTexSubImage2D"), 0);
    EXPECT_EQ(slow.Count("glReadPixels"), 1);
    this->recorder.reset();
    // Full green in 6 bits widens to 255, and alpha, which RGB565 lacks, reads as 1.
    EXPECT_EQ(ReadTextureLevelGLES(GL(), FindTextureRecord(7203)->name, GL_TEXTURE_2D, 0, 0, 4, 4),
              Repeat({0, 255, 0, 255}, 16));
}

// Float into normalised. Without a resolve to make (render-to-texture takes care of samples), no GPU copy
// converts between the classes, so the source texture is drawn in; where the float source must be
// resolved, the temporary takes the destination's format and the copy is plain.
TEST_F(PixelsOnMesa, GrabAcrossCopyClassesDrawsOrResolvesIntoTheDestinationFormat)
{
    MakeBackBuffer(8, 8);
    for (bool renderToTexture : {true, false})
    {
        SCOPED_TRACE(renderToTexture);
        GetGraphicsCaps().hasMultiSampleRenderToTexture = renderToTexture;
        RenderSurfaceGLES source = ColorSurface(kSourceId, kPixelsRGBA16F, 8, 8);
        RenderInto(source, ColorRGBA(0.25f, 0.5f, 1.5f, 1));
        RenderSurfaceGLES destination = ColorSurface(kDestinationId, kPixelsRGBA8, 4, 4);
        RecorderGLES& recorder = StartRecording();
        device->GrabIntoRenderTexture(RenderSurfaceHandle(&destination), RenderSurfaceHandle(), 2, 2, 4, 4);
        // With the flag on, the grab is one draw and nothing else. With it off, it is a blit into
        // the temporary and then a copy, even though this source has a single sample.
        EXPECT_EQ(recorder.Count("glDrawElements"), renderToTexture ? 1 : 0);
        EXPECT_EQ(recorder.Count("glBlitFramebuffer"), renderToTexture ? 0 : 1);
        EXPECT_EQ(recorder.Count("glCopyTexSubImage2D"), renderToTexture ? 0 : 1);
        this->recorder.reset();
        // Both paths have to agree: 0.25 becomes 64, 0.5 becomes 128 and 1.5 is clamped to 255.
        EXPECT_EQ(
            ReadTextureLevelGLES(GL(), FindTextureRecord(kDestinationId)->name, GL_TEXTURE_2D, 0, 0, 4, 4),
            Repeat({64, 128, 255, 255}, 16));
        EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The next round builds its surfaces anew, so the device must not go on pointing to this
        // one.
        device->ApplyRenderTargets(device->GetFramebufferState()->GetBackBufferSetup());
    }

    // The copy program lives as long as the framebuffer state of its context.
    BlitProgramGLES& copy = device->GetFramebufferState()->GetCopyBlitProgram();
    ASSERT_NE(copy.program, 0u);
    RecorderGLES& recorder = StartRecording();
    device->GetFramebufferState()->ReleaseFramebufferState();
    EXPECT_EQ(recorder.Count("glDeleteProgram"), 1);
    EXPECT_EQ(recorder.Count("glDeleteBuffers"), 2);
    this->recorder.reset();
    // The names are zeroed as well as deleted, so nothing can go on using objects that no longer
    // exist.
    EXPECT_EQ(copy.program, 0u);
    EXPECT_EQ(copy.vertexBuffer, 0u);
}

// The current target's depth is blitted into a framebuffer holding the surface's depth texture.
TEST_F(PixelsOnMesa, DepthResolvesIntoTheSurfacesTexture)
{
    MakeBackBuffer(8, 8);
    const GraphicsFormat depthFormat = kGraphicsFormatD24S8;
    RenderSurfaceGLES color = ColorSurface(kSourceId, kPixelsRGBA8, 8, 8);
    RenderSurfaceGLES depth = {};
    depth.width = 8;
    depth.height = 8;
    depth.depth = 1;
    depth.samples = 1;
    depth.dim = 2;
    depth.format = depthFormat;
    depth.renderbufferOnly = 1;
    depth.renderbuffer = CreateRenderbuffer(Layer(), 1, depthFormat, 8, 8);
    // Starts as a copy of the depth surface and swaps the renderbuffer for a texture. Size and
    // format stay equal, as GL requires matching formats for a depth blit.
    RenderSurfaceGLES target = depth;
    target.renderbuffer = 0;
    target.renderbufferOnly = 0;
    target.textureID = kDestinationId;
    MakeTexture(kDestinationId, GL_TEXTURE_2D, depthFormat, 8, 8, 1, 1);

    device->ApplyRenderTargets(MakeRenderTargetSetup(&color, &depth));
    device->Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 0.25f, 0);
    RecorderGLES& recorder = StartRecording();
    device->ResolveDepthIntoTexture(RenderSurfaceHandle(&color), RenderSurfaceHandle(&target));
    ASSERT_EQ(recorder.Arguments("glBlitFramebuffer").size(), 1u);
    // Both rectangles cover the whole 8 × 8 surface. Only the depth bit is passed, though the
    // format also has stencil, and GL accepts no filter but GL_NEAREST for depth.
    EXPECT_EQ(recorder.Arguments("glBlitFramebuffer")[0],
              (Args{0, 0, 8, 8, 0, 0, 8, 8, GL_DEPTH_BUFFER_BIT, GL_NEAREST}));
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The current target is bound again for drawing.
    EXPECT_EQ(Layer().GetBoundFramebuffer(kFramebufferDraw),
              device->GetFramebufferState()->GetBoundFramebuffer());
    this->recorder.reset();
    DeleteRenderbuffer(Layer(), depth.renderbuffer);
}

// RGBA8 into RGB565 at level 1 and above: three components of at most 6 bits come from four of 8, so the
// grab copies on the GPU.
TEST_P(PixelsOnLevels, NarrowingGrabCopiesOnTheGPU)
{
    MakeBackBuffer(8, 8);
    device->Clear(kGfxClearColor, ColorRGBA(0, 1, 1, 1), 1.0f, 0);
    RenderSurfaceGLES narrow = ColorSurface(kDestinationId, kPixelsRGB565, 4, 4);
    RecorderGLES& recorder = StartRecording();
    // The source is the back buffer, cleared to cyan above; the grab takes its 4 × 4 corner.
    device->GrabIntoRenderTexture(RenderSurfaceHandle(&narrow), RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_EQ(recorder.Count("glCopyTexSubImage2D"), 1);
    EXPECT_EQ(recorder.Count("glReadPixels"), 0);
    this->recorder.reset();
    // Green and blue are at full strength, which 6 and 5 bits hold exactly, so narrowing loses
    // nothing and the comparison can be exact.
    EXPECT_EQ(ReadTextureLevelGLES(GL(), FindTextureRecord(kDestinationId)->name, GL_TEXTURE_2D, 0, 0, 4, 4),
              Repeat({0, 255, 255, 255}, 16));
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
