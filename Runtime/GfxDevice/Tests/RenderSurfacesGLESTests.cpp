/*
 * Creates, shares, wraps and destroys GLES render surfaces through the fixture's device and checks
 * the engine's records together with the GL objects behind them. A test sets the capabilities it
 * depends on, makes a surface, reads its fields or looks up the texture record by id, and destroys
 * the surface again. Capabilities are changed through a global getter and have to be set before
 * the surface is created. The checks of glGetError catch calls that GL rejected although the
 * records look right.
 */
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/Testing/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The arguments of one recorded GL call, in the order of the GL parameters.
typedef std::vector<double> Args;

// Surfaces made with this depth format are expected to carry kGraphicsFormatD24S8.
const DepthBufferFormat kDepth24Stencil = 2;

bool IsGLObject(const char* query, GLuint name)
{
    // glIsTexture and glIsRenderbuffer share this signature, so one helper serves both by looking
    // the query up by name.
    typedef GLboolean(GL_APIENTRY * IsFunc)(GLuint);
    return reinterpret_cast<IsFunc>(EAGLGetProcAddress(query))(name) == GL_TRUE;
}

class RenderSurfacesGLES : public GLESDeviceFixture
{
protected:
    RenderSurfaceGLES* Surface(const RenderSurfaceHandle& handle)
    {
        // The cast is unchecked, so the handle must come from a GLES device.
        return static_cast<RenderSurfaceGLES*>(handle.object);
    }

    RenderSurfaceHandle Depth(TextureID texture, int samples, uint32_t flags)
    {
        // A texture id of 0 asks for a surface without a texture, which then lives in
        // renderbuffers.
        return device->CreateRenderDepthSurface(texture, 8, 8, samples, 1, kTexDim2D, kDepth24Stencil, flags);
    }
};
} // namespace

// Without packed depth-stencil a depth surface without texture gets a separate stencil renderbuffer.
TEST_F(RenderSurfacesGLES, DepthStencilRenderbuffersFollowPackedDepthStencil)
{
    // Held fixed so that packed depth-stencil is the only capability that differs between the two
    // passes.
    GetGraphicsCaps().gles.hasAdrenoNoDepthCubeMaps = false;
    for (bool packed : {false, true})
    {
        GetGraphicsCaps().gles.hasPackedDepthStencil = packed;
        RenderSurfaceHandle depth = Depth(0, 1, 0);
        const RenderSurfaceGLES& surface = *Surface(depth);
        EXPECT_EQ(surface.format, kGraphicsFormatD24S8);
        EXPECT_NE(surface.renderbuffer, 0u) << packed;
        // Packed storage keeps depth and stencil in one renderbuffer, so the separate stencil name
        // stays 0; without it the name must be non-zero.
        EXPECT_EQ(surface.stencilRenderbuffer != 0, !packed) << packed;
        device->DestroyRenderSurface(depth);
    }
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Shadow-map sampling sets the compare mode on a depth texture, but not on a multisampled one; requested
// samples are clamped to what the device gives.
TEST_F(RenderSurfacesGLES, ShadowDepthTexturesCompareUnlessMultisampled)
{
    // The limit behind the third case below: 8 requested samples are stored as 4.
    GetGraphicsCaps().gles.maxAASamples = 4;
    struct Case
    {
        int samples;
        int storedSamples;
        int compareCalls;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{4, 4, 0}, Case{8, 4, 0}})
    {
        // Each case has its own recording, stopped before the surface is destroyed, so the count
        // covers only the calls made while creating it.
        Record();
        RenderSurfaceHandle depth = Depth(device->AllocateTextureID(), c.samples, kSurfaceShadowSampling);
        int compareCalls = 0;
        // glTexParameteri takes target, parameter name and value, so args[1] is the name and
        // args[2] the value; each matching call adds 1.
        for (const Args& args : recorder->Arguments("glTexParameteri"))
            compareCalls += args[1] == GL_TEXTURE_COMPARE_MODE && args[2] == GL_COMPARE_REF_TO_TEXTURE;
        recorder.reset();
        EXPECT_EQ(compareCalls, c.compareCalls) << c.samples;
        EXPECT_EQ(Surface(depth)->samples, c.storedSamples) << c.samples;
        device->DestroyRenderSurface(depth);
    }
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A colour texture gets storage, its record the size, and a 2-D one the default sampling; asking for sRGB
// picks the sRGB member where the format has one.
TEST_F(RenderSurfacesGLES, ColorSurfacesTakeTheirFormatAndStorage)
{
    struct Case
    {
        GraphicsFormat format;
        uint32_t flags;
        GraphicsFormat stored;
    };
    // The third case has no sRGB counterpart, so asking for sRGB leaves the float format as it
    // was.
    for (const Case& c : {Case{kFormatR8G8B8A8_UNorm, 0, kFormatR8G8B8A8_UNorm},
                          Case{kFormatR8G8B8A8_UNorm, kSurfaceSRGB, kFormatR8G8B8A8_SRGB},
                          Case{kFormatR16G16B16A16_SFloat, kSurfaceSRGB, kFormatR16G16B16A16_SFloat}})
    {
        const TextureID texture = device->AllocateTextureID();
        RenderSurfaceHandle color = device->CreateRenderColorSurface(texture, 16, 8, 1, 1, kTexDim2D,
                                                                     c.format, c.flags | kSurfaceMipmaps);
        EXPECT_EQ(Surface(color)->format, c.stored) << c.format;
        const TextureRecordGLES* record = FindTextureRecord(texture);
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->name, 0u);
        EXPECT_EQ(record->format, c.stored);
        EXPECT_EQ(record->width, 16);
        EXPECT_EQ(record->height, 8);
        // The full chain follows the longer side: 16, 8, 4, 2, 1 makes five levels.
        EXPECT_EQ(record->mipCount, 5);
        // The storage belongs to the texture, so there is no renderbuffer beside it.
        EXPECT_EQ(Surface(color)->renderbuffer, 0u);
        device->DestroyRenderSurface(color);
        // Destroying the surface also drops the record, so the id no longer resolves.
        EXPECT_EQ(FindTextureRecord(texture), nullptr);
    }
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A colour texture of every dimension gets storage of its own target and is drawn into by face or slice:
// the texture's first binding fixes its GL target, so a cube once bound as 2-D would refuse both its
// storage and its faces, and a point light's map of distances would stay empty.
TEST_F(RenderSurfacesGLES, ColorTexturesOfEachDimensionAreMadeAndAttachedAsTheirTarget)
{
    RegisterBackBuffer(8, 8);
    struct Case
    {
        TextureDimension dimension;
        GraphicsFormat format;
        int depth;
        int face;
        int slice;
        GLenum target;
    };
    const GraphicsFormat distances = GetGraphicsFormatFromRenderTextureFormat(kRTFormatRFloat, false);
    // Cubes select a face and leave the slice at 0; the array and the 3-D texture do the reverse.
    // Each selects something other than the first: face 5 is a cube's last, slice 2 the last of
    // three.
    for (const Case& c : {Case{kTexDimCUBE, distances, 1, 3, 0, GL_TEXTURE_CUBE_MAP},
                          Case{kTexDimCUBE, kFormatR8G8B8A8_UNorm, 1, 5, 0, GL_TEXTURE_CUBE_MAP},
                          Case{kTexDim2DArray, kFormatR8G8B8A8_UNorm, 3, 0, 2, GL_TEXTURE_2D_ARRAY},
                          Case{kTexDim3D, kFormatR8G8B8A8_UNorm, 4, 0, 1, GL_TEXTURE_3D}})
    {
        SCOPED_TRACE(testing::Message() << "dimension " << c.dimension << ", format " << c.format);
        // glGetError reports errors left over from earlier calls, so they are cleared first and a
        // failure below belongs to this case.
        DrainGLErrors();
        const TextureID texture = device->AllocateTextureID();
        RenderSurfaceHandle color =
            device->CreateRenderColorSurface(texture, 8, 8, 1, c.depth, c.dimension, c.format, 0);
        const TextureRecordGLES* record = FindTextureRecord(texture);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->target, c.target);
        EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        GfxRenderTargetSetup setup = MakeRenderTargetSetup(color.object, nullptr);
        setup.cubemapFace = c.face;
        setup.depthSlice = c.slice;
        // The queries below read whatever is bound to GL_DRAW_FRAMEBUFFER, so the setup has to be
        // bound by then and not at some later draw.
        setup.flags = kRenderTargetBindNow;
        device->SetRenderTargets(setup);
        // If the query fails it writes nothing, and GL_NONE then fails the check.
        GLint attached = GL_NONE;
        GL().glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attached);
        EXPECT_EQ(attached, GL_TEXTURE);
        EXPECT_EQ(GL().glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Moves the device off the surface before it is destroyed.
        device->SetRenderTargets(MakeRenderTargetSetup(nullptr, nullptr));
        device->DestroyRenderSurface(color);
    }
}

// Sharers hold the storage together: each has its own name for the texture, and only the last one
// deletes the GL texture and the renderbuffers.
TEST_F(RenderSurfacesGLES, SharedSurfacesKeepTheirStorageUntilTheLastGoes)
{
    const TextureID texture = device->AllocateTextureID();
    RenderSurfaceHandle color =
        device->CreateRenderColorSurface(texture, 8, 8, 1, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    // Copied by value, because the record goes with its surface while the GL name is still checked
    // afterwards.
    const uint32_t name = FindTextureRecord(texture)->name;
    const TextureID firstId = device->AllocateTextureID();
    const TextureID secondId = device->AllocateTextureID();
    RenderSurfaceHandle first = device->CreateAliasedRenderSurface(color, firstId);
    RenderSurfaceHandle second = device->CreateAliasedRenderSurface(color, secondId);
    ASSERT_NE(FindTextureRecord(firstId), nullptr);
    EXPECT_EQ(FindTextureRecord(firstId)->name, name);
    // The original and its two sharers count as three.
    EXPECT_EQ(*Surface(color)->sharedCount, 3);

    device->DestroyRenderSurface(first);
    EXPECT_EQ(FindTextureRecord(firstId), nullptr);
    EXPECT_TRUE(IsGLObject("glIsTexture", name));
    // The original goes before its second sharer, which shows that the storage depends on the
    // count and not on who created it.
    device->DestroyRenderSurface(color);
    EXPECT_TRUE(IsGLObject("glIsTexture", name));
    EXPECT_EQ(FindTextureRecord(secondId)->name, name);
    device->DestroyRenderSurface(second);
    EXPECT_FALSE(IsGLObject("glIsTexture", name));
    EXPECT_EQ(FindTextureRecord(secondId), nullptr);

    // Without packed depth-stencil there are two renderbuffers, so the last sharer has both to
    // delete.
    GetGraphicsCaps().gles.hasPackedDepthStencil = false;
    GetGraphicsCaps().gles.hasAdrenoNoDepthCubeMaps = false;
    RenderSurfaceHandle depth = Depth(0, 1, 0);
    // The names are read now because the surface that holds them is destroyed before they are
    // checked.
    const uint32_t renderbuffers[2] = {Surface(depth)->renderbuffer, Surface(depth)->stencilRenderbuffer};
    // The depth surface has no texture, so its sharer needs no texture id either.
    RenderSurfaceHandle sharer = device->CreateAliasedRenderSurface(depth, 0);
    device->DestroyRenderSurface(depth);
    EXPECT_TRUE(IsGLObject("glIsRenderbuffer", renderbuffers[0]));
    device->DestroyRenderSurface(sharer);
    EXPECT_FALSE(IsGLObject("glIsRenderbuffer", renderbuffers[0]));
    EXPECT_FALSE(IsGLObject("glIsRenderbuffer", renderbuffers[1]));
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The platform's display buffers become surfaces: an empty display record, a renderbuffer with the format
// of its GL internal format, and a texture under a new id.
TEST_F(RenderSurfacesGLES, DisplayBuffersAreWrapped)
{
    GetGraphicsCaps().gles.maxAASamples = 4;
    const DisplaySurfaceDescGLES desc = {32, 16, 1, 8, true};
    RenderSurfaceGLES* placeholder = CreateDisplaySurfaceRecord(*device, false, desc);
    EXPECT_EQ(placeholder->width, 32);
    EXPECT_EQ(placeholder->samples, 1);
    EXPECT_EQ(placeholder->flags, static_cast<uint32_t>(kSurfacePlaceholder));
    EXPECT_EQ(placeholder->dim, kTexDim2D);
    EXPECT_EQ(placeholder->renderbufferOnly, 1);
    EXPECT_EQ(*placeholder->sharedCount, 1);

    GLuint renderbuffer = 0;
    GL().glGenRenderbuffers(1, &renderbuffer);
    RenderSurfaceGLES* color =
        WrapDisplaySurface(*device, nullptr, true, kTexDim2D, 0, renderbuffer, GL_RGBA8, 0, desc);
    EXPECT_EQ(color->renderbuffer, renderbuffer);
    EXPECT_EQ(color->format, kFormatR8G8B8A8_UNorm);
    // The description asks for 8 samples and the limit is 4, so the wrapped renderbuffer gets 4,
    // while the placeholder above has 1.
    EXPECT_EQ(color->samples, 4);
    EXPECT_EQ(color->colorSurface, 1);

    GLuint name = 0;
    GL().glGenTextures(1, &name);
    // Without a surface and with GL name 0 there is nothing to wrap, and the result is id 0.
    EXPECT_EQ(WrapDisplayTexture(*device, nullptr, 0), 0u);
    RenderSurfaceGLES* target = CreateDisplaySurfaceRecord(*device, true, desc);
    const TextureID texture = WrapDisplayTexture(*device, target, name);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(target->textureID, texture);
    EXPECT_EQ(FindTextureRecord(texture)->name, name);
    EXPECT_EQ(FindTextureRecord(texture)->width, 32);

    // The display functions return plain pointers, while DestroyRenderSurface takes a handle, so
    // each surface is put into one here.
    RenderSurfaceHandle handles[3] = {RenderSurfaceHandle(placeholder), RenderSurfaceHandle(color),
                                      RenderSurfaceHandle(target)};
    for (RenderSurfaceHandle& handle : handles)
        device->DestroyRenderSurface(handle);
    EXPECT_FALSE(IsGLObject("glIsRenderbuffer", renderbuffer));
    EXPECT_FALSE(IsGLObject("glIsTexture", name));
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
