/*
 * Runs the GLES device on a GL context and checks what textures, buffers and render targets leave
 * behind: texture records, cached bindings in the device state and call layer, pending barrier
 * bits, frame statistics and the GL calls themselves. Tests that inspect calls start Record() just
 * before the step of interest and then read counts or arguments from the recorder. Where a test
 * binds objects with direct GL calls and then goes back to the device, it calls
 * InvalidateCachedState in between, because the caches don't see such binds.
 */
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/Testing/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The arguments of one recorded call in parameter order. A double holds every 32-bit integer
// exactly, so names, sizes and flag masks can be compared with ==.
typedef std::vector<double> Args;

// The device never asks whether a name is a texture, so its table lacks the call.
bool IsTextureName(GLuint name)
{
    typedef GLboolean(GL_APIENTRY * IsTextureFunc)(GLuint);
    // Looked up on the first call and kept for later ones. GL answers true only for a name that
    // has been bound at least once and not deleted since.
    static const IsTextureFunc isTexture = reinterpret_cast<IsTextureFunc>(EAGLGetProcAddress("glIsTexture"));
    return isTexture(name) == GL_TRUE;
}

class DeviceResourcesGLES : public GLESDeviceFixture
{
protected:
    // A 2 x 2 RGBA8 texture uploaded through the device.
    TextureID UploadSmallTexture(const uint8_t (&pixels)[16])
    {
        const TextureID texture = device->AllocateTextureID();
        // The parameter is a reference to an array, so sizeof gives the full 16 bytes (2 x 2
        // pixels of 4 bytes); with a plain pointer it would give the pointer's size.
        device->UploadTexture2D(texture, kTexDim2D, pixels, sizeof(pixels), 2, 2, kFormatR8G8B8A8_UNorm, 1, 0,
                                0, 0);
        return texture;
    }
};
} // namespace

// Bound textures come from the records; an id without one binds texture 0 as a 2-D texture, and a texture
// the GPU wrote since the last texture-fetch barrier makes that barrier pending.
TEST_F(DeviceResourcesGLES, SetTexturesBindsRecordsAndZeroForUnknownIds)
{
    const uint8_t pixels[16] = {};
    const TextureID texture = UploadSmallTexture(pixels);
    TextureRecordGLES* record = FindTextureRecord(texture);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->name, 0u);

    // Unit 3 gets the uploaded texture, and unit 4 an id for which no record was made.
    const GfxTextureParam bindings[2] = {{3, 9, texture}, {4, 0, 0xBADu}};
    Record();
    device->SetTextures(kShaderFragment, 2, bindings);
    EXPECT_EQ(Layer().GetBoundTexture(3), record->name);
    EXPECT_EQ(Layer().GetBoundTexture(4), 0u);
    EXPECT_EQ(Layer().GetBoundTextureTarget(4), static_cast<uint32_t>(GL_TEXTURE_2D));
    EXPECT_EQ(device->GetDeviceState().textureUnits[3].name, record->name);
    // Nothing has been marked as written by the GPU yet, so binding the texture asks for no
    // barrier. This is the baseline for the second half of the test.
    EXPECT_EQ(device->GetMemoryBarriers().PendingBits(), 0u);

    device->GetMemoryBarriers().MarkGpuWritten(record->writeSerial);
    // Clearing the cached unit makes the next SetTextures treat unit 3 as not yet holding the
    // texture, so the binding is processed again. The count of 1 leaves unit 4 out.
    device->GetDeviceState().textureUnits[3] = TextureUnitStateGLES();
    device->SetTextures(kShaderFragment, 1, bindings);
    EXPECT_EQ(device->GetMemoryBarriers().PendingBits(), kMemoryBarrierBitGLES[kBarrierTextureFetch]);
    // GL keeps an error flag until it is read, so one check at the end also catches errors raised
    // by earlier calls.
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Uploads generate a GL name of the operation's target, make the texture-update barrier pending after a
// GPU write, and the pixels arrive.
TEST_F(DeviceResourcesGLES, UploadsNameTheTextureAndItsPixelsArrive)
{
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const TextureID texture = UploadSmallTexture(pixels);
    const TextureRecordGLES* record = FindTextureRecord(texture);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->target, static_cast<uint32_t>(GL_TEXTURE_2D));
    EXPECT_EQ(record->width, 2);
    // The native pointer is the GL name itself, widened to an integer of pointer size, and not an
    // address.
    EXPECT_EQ(device->GetNativeTexturePointer(texture), static_cast<intptr_t>(record->name));

    // OpenGL ES has no call that reads a texture image directly, so the texture is attached to a
    // temporary read framebuffer and fetched with glReadPixels.
    GLuint framebuffer = 0;
    GL().glGenFramebuffers(1, &framebuffer);
    GL().glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    GL().glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->name, 0);
    uint8_t read[16] = {};
    GL().glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(0, std::memcmp(read, pixels, sizeof(pixels)));
    GL().glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    GL().glDeleteFramebuffers(1, &framebuffer);
    // The framebuffer binds above went straight to GL, so the cached bindings have to be dropped
    // before the device is used again.
    device->InvalidateCachedState();

    TextureRecordGLES* written = FindTextureRecord(texture);
    // Marks the texture as written by the GPU, so that the partial upload below has a write to
    // wait for. The expected bit is the texture-update one, not the texture-fetch one that
    // sampling asks for.
    device->GetMemoryBarriers().MarkGpuWritten(written->writeSerial);
    const TextureID cube = device->AllocateTextureID();
    device->UploadTextureSubData2D(texture, pixels, sizeof(pixels), 0, 0, 0, 2, 2, kFormatR8G8B8A8_UNorm, 0);
    EXPECT_EQ(device->GetMemoryBarriers().PendingBits(), kMemoryBarrierBitGLES[kBarrierTextureUpdate]);
    // No pixels are passed: only the cube target of the new record matters here.
    device->UploadTextureCube(cube, nullptr, 0, 0, 4, kFormatR8G8B8A8_UNorm, 1, 0, 0);
    EXPECT_EQ(FindTextureRecord(cube)->target, static_cast<uint32_t>(GL_TEXTURE_CUBE_MAP));
    device->DeleteTexture(cube);
    device->DeleteTexture(texture);
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Deleting a texture resets every unit that held it, in the device state and in the call layer, and
// forgets its record; operations on ids without records do nothing.
TEST_F(DeviceResourcesGLES, DeletingATextureClearsTheUnitsHoldingIt)
{
    const uint8_t pixels[16] = {};
    const TextureID texture = UploadSmallTexture(pixels);
    // Copied out now, because the record is gone after the delete while the GL name is still
    // needed for the check with IsTextureName.
    const uint32_t name = FindTextureRecord(texture)->name;
    const GfxTextureParam binding = {5, 0, texture};
    device->SetTextures(kShaderFragment, 1, &binding);
    ASSERT_EQ(device->GetDeviceState().textureUnits[5].name, name);

    device->DeleteTexture(texture);
    // The two caches are reset to different values: the device state to 0xFFFFFFFF, which differs
    // from name 0, and the call layer to 0, the binding GL itself falls back to when a bound
    // texture is deleted.
    EXPECT_EQ(device->GetDeviceState().textureUnits[5].name, 0xFFFFFFFFu);
    EXPECT_EQ(Layer().GetBoundTexture(5), 0u);
    EXPECT_EQ(FindTextureRecord(texture), nullptr);
    EXPECT_EQ(device->GetNativeTexturePointer(texture), 0);
    EXPECT_FALSE(IsTextureName(name));

    // Recording starts after the real delete, so an empty list shows that the second delete, the
    // null argument and the naming of a forgotten id issue no GL calls.
    Record();
    device->DeleteTexture(texture);
    device->GenerateMips(nullptr);
    device->SetTextureName(texture, "gone");
    EXPECT_TRUE(recorder->Calls().empty());
}

// Texture parameters make the record with the target of the dimension; other dimensions are ignored.
TEST_F(DeviceResourcesGLES, TextureParametersMakeTheRecordOfTheirDimension)
{
    struct Case
    {
        TextureDimension dimension;
        uint32_t target;
    };
    const Case cases[] = {{kTexDim2D, GL_TEXTURE_2D},
                          {kTexDim3D, GL_TEXTURE_3D},
                          {kTexDimCUBE, GL_TEXTURE_CUBE_MAP},
                          {kTexDim2DArray, GL_TEXTURE_2D_ARRAY},
                          {kTexDimCubeArray, GL_TEXTURE_CUBE_MAP_ARRAY}};
    // Each pass uses a new id, so the record can only come from SetTextureParams and not from an
    // earlier upload or dimension.
    for (const Case& c : cases)
    {
        const TextureID texture = device->AllocateTextureID();
        GfxTextureParams params;
        params.dimension = c.dimension;
        params.compareMode = 2;
        device->SetTextureParams(texture, params);
        // Reading the error in every pass ties it to the dimension that raised it and keeps it
        // from showing up in a later one.
        EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.dimension;
        const TextureRecordGLES* record = FindTextureRecord(texture);
        ASSERT_NE(record, nullptr) << c.dimension;
        EXPECT_EQ(record->target, c.target) << c.dimension;
        // Setting parameters binds the texture, and it stays on unit 0 afterwards.
        EXPECT_EQ(Layer().GetBoundTexture(0), record->name) << c.dimension;
        device->DeleteTexture(texture);
    }
    const TextureID texture = device->AllocateTextureID();
    GfxTextureParams buffer;
    // A buffer dimension has no entry in the table above: the call must leave the id without a
    // record and raise no GL error.
    buffer.dimension = kTexDimBuffer;
    device->SetTextureParams(texture, buffer);
    EXPECT_EQ(FindTextureRecord(texture), nullptr);
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A native texture is registered with its GL name and the target of its dimension; unregistering forgets
// the record and leaves the GL texture to its owner.
TEST_F(DeviceResourcesGLES, UnregisteringANativeTextureKeepsTheGLTexture)
{
    GLuint name = 0;
    GL().glGenTextures(1, &name);
    // glGenTextures only reserves the name. This first bind creates the texture object and fixes
    // it as a cube map, without which the IsTextureName check at the end would be false.
    GL().glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    // The bind above bypassed the call layer, so its idea of what is bound may be stale.
    device->InvalidateCachedState();
    const TextureID texture = device->AllocateTextureID();
    device->RegisterNativeTexture(texture, name, kTexDimCUBE);
    ASSERT_NE(FindTextureRecord(texture), nullptr);
    EXPECT_EQ(FindTextureRecord(texture)->target, static_cast<uint32_t>(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(device->GetNativeTexturePointer(texture), static_cast<intptr_t>(name));

    device->UnregisterNativeTexture(texture);
    EXPECT_EQ(FindTextureRecord(texture), nullptr);
    EXPECT_TRUE(IsTextureName(name));
    // The test generated the name and unregistering doesn't delete it, so it has to be deleted
    // here.
    GL().glDeleteTextures(1, &name);
}

// Writes of size 0 reach the end of the buffer. Dynamic buffers map with invalidation, stream buffers
// without; static buffers have no mapped path.
TEST_F(DeviceResourcesGLES, BufferWritesMapTheRangeByMode)
{
    struct Case
    {
        GfxBufferUsage mode;
        bool mapped;
        // Held as a double because the recorder returns arguments as doubles.
        double access;
    };
    const Case cases[] = {
        {kGfxBufferUsageDynamic, true,
         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
             GL_MAP_UNSYNCHRONIZED_BIT},
        {kGfxBufferUsageStream, true,
         GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT},
        {kGfxBufferUsageStatic, false, 0},
    };
    // The mapped rows depend on this capability: without it the device takes the CPU copy path and
    // no glMapBufferRange call would be recorded.
    ASSERT_TRUE(GetGraphicsCaps().gles.hasMapBufferRange);
    for (const Case& c : cases)
    {
        GfxBufferDesc desc;
        desc.size = 1000;
        desc.usage = c.mode;
        GfxBuffer* buffer = device->CreateBuffer(desc, nullptr);
        EXPECT_TRUE(device->IsBufferLinked(buffer));
        Record();
        // Size 0 stands for the rest of the buffer: 1000 bytes less the offset of 100 leaves a
        // range of 900.
        uint8_t* data = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 100, 0));
        if (!c.mapped)
        {
            // With mapping available, a static buffer gets a null pointer back, so callers must
            // check the result before writing.
            EXPECT_EQ(data, nullptr) << c.mode;
            EXPECT_EQ(recorder->Count("glMapBufferRange"), 0) << c.mode;
        }
        else
        {
            ASSERT_NE(data, nullptr) << c.mode;
            // The arguments are target, offset, length and access, so indices 1 to 3 are the
            // values of interest.
            const std::vector<Args> maps = recorder->Arguments("glMapBufferRange");
            ASSERT_EQ(maps.size(), 1u) << c.mode;
            EXPECT_EQ(maps[0][1], 100) << c.mode;
            EXPECT_EQ(maps[0][2], 900) << c.mode;
            EXPECT_EQ(maps[0][3], c.access) << c.mode;
            std::memset(data, 7, 900);
            // The range is mapped with GL_MAP_FLUSH_EXPLICIT_BIT, so written bytes count only once
            // they are flushed. The size passed here becomes the flushed length, and the unmap
            // follows.
            device->EndBufferWrite(buffer, 900);
            EXPECT_EQ(recorder->Arguments("glFlushMappedBufferRange").at(0)[2], 900) << c.mode;
            EXPECT_EQ(recorder->Count("glUnmapBuffer"), 1) << c.mode;
        }
        recorder.reset();
        device->DeleteBuffer(buffer);
    }
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without buffer mapping the caller writes into a CPU copy that the end of the write uploads at the offset;
// a static buffer's copy goes afterwards. A range past the end is refused.
TEST_F(DeviceResourcesGLES, BufferWritesWithoutMappingGoThroughACPUCopy)
{
    // Switched off before the buffer is created, so creation and writes both see a driver without
    // mapping.
    GetGraphicsCaps().gles.hasMapBufferRange = false;
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetIndex;
    GfxBuffer* buffer = device->CreateBuffer(desc, nullptr);
    uint8_t* data = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 16, 8));
    ASSERT_NE(data, nullptr);
    std::memset(data, 0x5A, 8);
    // Started between begin and end, so the single upload found below belongs to EndBufferWrite.
    Record();
    device->EndBufferWrite(buffer, 8);
    const std::vector<Args> uploads = recorder->Arguments("glBufferSubData");
    ASSERT_EQ(uploads.size(), 1u);
    // In glBufferSubData, index 1 is the offset and index 2 the size: the copy lands at byte 16
    // and is 8 bytes long, not the full 64.
    EXPECT_EQ(uploads[0][1], 16);
    EXPECT_EQ(uploads[0][2], 8);
    recorder.reset();
    // The write is booked under index uploads because the buffer's target is index, and it counts
    // the 8 bytes written, not the buffer's size.
    EXPECT_EQ(device->GetFrameStats().GetBuffers().indexUploads, 1);
    EXPECT_EQ(device->GetFrameStats().GetBuffers().indexBytes, 8);

    LogCapture log;
    // The first range starts inside the buffer but ends at 60 + 8 = 68, past 64. The second starts
    // at 65, already past the end, so size 0 can't mean the rest of the buffer. Both return null,
    // and two log entries result.
    EXPECT_EQ(device->BeginBufferWrite(buffer, 60, 8), nullptr);
    EXPECT_EQ(device->BeginBufferWrite(buffer, 65, 0), nullptr);
    EXPECT_EQ(log.Entries().size(), 2u);
    device->DeleteBuffer(buffer);
}

// Binding and unbinding the element buffer marks the device state for the next draw; a binding already
// in place marks nothing.
TEST_F(DeviceResourcesGLES, ElementBindingMarksTheDeviceState)
{
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetIndex;
    const std::vector<uint8_t> indices(64, 1);
    GfxBuffer* buffer = device->CreateBuffer(desc, indices.data());
    const uint32_t name = static_cast<uint32_t>(device->GetNativeIndexBufferPointer(buffer));
    ASSERT_NE(name, 0u);
    DeviceStateGLES& state = device->GetDeviceState();
    // Creating the buffer may already have marked the state, so the flag is cleared to show the
    // effect of the next bind alone.
    state.dirty = false;
    Layer().BindElementArrayBuffer(name);
    EXPECT_TRUE(state.dirty);
    state.dirty = false;
    // The layer already has this name bound, so nothing changes for the next draw and the flag
    // stays clear.
    Layer().BindElementArrayBuffer(name);
    EXPECT_FALSE(state.dirty);
    device->DeleteBuffer(buffer);
    GetDataBufferPool().ClearPool();
    // The flag was last cleared before the repeated bind, which left it clear, so it is the delete
    // together with the emptied pool that set it. The element binding has gone back to 0 as well.
    EXPECT_TRUE(state.dirty);
    EXPECT_EQ(Layer().GetBoundBuffer(kBufferSlotElementArray), 0u);
}

// Uploads count by the buffer's kind: created with data, updated whole, written.
TEST_F(DeviceResourcesGLES, BufferUploadsAreCountedByKind)
{
    // Serves both buffers: 48 bytes fill the vertex buffer, and the index buffer reads only its
    // first 24.
    std::vector<uint8_t> bytes(48, 1);
    GfxBufferDesc vertexDesc;
    vertexDesc.size = 48;
    GfxBuffer* vertices = device->CreateBuffer(vertexDesc, bytes.data());
    GfxBufferDesc indexDesc;
    indexDesc.size = 24;
    indexDesc.target = kGfxBufferTargetIndex;
    GfxBuffer* indices = device->CreateBuffer(indexDesc, nullptr);
    device->UpdateBuffer(indices, bytes.data(), kGfxUpdateBufferNone);
    device->UpdateBuffer(vertices, bytes.data(), kGfxUpdateBufferNone);

    const GfxDeviceStats::BufferStats& stats = device->GetFrameStats().GetBuffers();
    // The vertex buffer was created with data and then updated, giving 2 uploads and 48 + 48 = 96
    // bytes. The index buffer was created without data, which doesn't count, so only its update of
    // 24 bytes appears.
    EXPECT_EQ(stats.vertexUploads, 2);
    EXPECT_EQ(stats.vertexBytes, 96);
    EXPECT_EQ(stats.indexUploads, 1);
    EXPECT_EQ(stats.indexBytes, 24);
    EXPECT_NE(device->GetNativeVertexBufferPointer(vertices), 0);
    // A null buffer is accepted and gives 0.
    EXPECT_EQ(device->GetNativeIndexBufferPointer(nullptr), 0);
    device->ResetFrameStats();
    EXPECT_EQ(device->GetFrameStats().GetBuffers().vertexUploads, 0);
    device->DeleteBuffer(vertices);
    device->DeleteBuffer(indices);
}

// Repeating the current setup costs nothing; with bind-now it counts a change and binds at once.
TEST_F(DeviceResourcesGLES, RepeatedSetupsChangeNothingUnlessBoundNow)
{
    RegisterBackBuffer(16, 16);
    RenderSurfaceHandle color = device->CreateRenderColorSurface(device->AllocateTextureID(), 8, 8, 1, 1,
                                                                 kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    GfxRenderTargetSetup setup = MakeRenderTargetSetup(color.object, nullptr);
    device->SetRenderTargets(setup);
    // The baseline is read after the first SetRenderTargets, so that change is already included.
    const int changes = device->GetFrameStats().GetDraw().renderTextureChanges;
    FramebufferStateGLES& framebuffers = *device->GetFramebufferState();
    // Setting targets only notes the new setup; the framebuffer isn't bound yet, and the flag
    // records that the bind is still owed.
    ASSERT_TRUE(framebuffers.IsBindingDirty());

    device->SetRenderTargets(setup);
    EXPECT_EQ(device->GetFrameStats().GetDraw().renderTextureChanges, changes);
    EXPECT_TRUE(framebuffers.IsBindingDirty());

    // The surfaces are the same as before and only the flag differs, so the extra change and the
    // immediate bind are due to the flag alone.
    setup.flags = kRenderTargetBindNow;
    device->SetRenderTargets(setup);
    EXPECT_EQ(device->GetFrameStats().GetDraw().renderTextureChanges, changes + 1);
    EXPECT_FALSE(framebuffers.IsBindingDirty());
    // The binding in the call layer must be the framebuffer kept for this colour surface, which
    // shows that the right one was bound and not merely that the flag was cleared.
    EXPECT_EQ(Layer().GetBoundFramebuffer(kFramebufferDraw),
              framebuffers.GetFramebufferForColorSurface(color.object));
    device->DestroyRenderSurface(color);
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The default render-texture format follows the back buffer's colour format; the HDR one is half-float
// RGBA where the driver renders into it.
TEST_F(DeviceResourcesGLES, DefaultRenderTextureFormatsFollowTheCapabilities)
{
    EXPECT_EQ(device->GetDefaultRenderTextureFormat(), GetGraphicsCaps().gles.backBufferColorFormat);
    // Changing the capability after the first query shows that the format is read at each call and
    // not remembered.
    GetGraphicsCaps().gles.backBufferColorFormat = 4;
    EXPECT_EQ(device->GetDefaultRenderTextureFormat(), 4);
    const bool halfFloat =
        IsFormatSupported(GetGraphicsCaps(), kFormatR16G16B16A16_SFloat, kUsageRender, kFormatQueryExact);
    // Where half-float rendering isn't supported, the expected value is 4, the same as the back
    // buffer format set above.
    EXPECT_EQ(device->GetDefaultHDRRenderTextureFormat(), halfFloat ? 2 : 4);
}

// Labels carry the name's real length; surfaces are labelled by their renderbuffer or their texture.
TEST_F(DeviceResourcesGLES, DebugNamesLabelTheGLObjects)
{
    if (!GetGraphicsCaps().gles.hasDebugLabel)
        GTEST_SKIP() << "the driver takes no labels";
    const uint8_t pixels[16] = {};
    const TextureID texture = UploadSmallTexture(pixels);
    // The texture id is 0, so this surface has a renderbuffer and no texture, and its label must
    // go to GL_RENDERBUFFER.
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 1, kTexDim2D, 2, 0);
    GfxBufferDesc desc;
    desc.size = 16;
    GfxBuffer* buffer = device->CreateBuffer(desc, pixels);

    Record();
    device->SetTextureName(texture, "albedo");
    device->SetRenderSurfaceName(depth.object, "shadow depth");
    device->SetBufferName(buffer, "quad");
    // The arguments are type, object, length and label, and the entries follow the order of the
    // three calls above. The lengths are the character counts without a terminator: 6 for
    // "albedo", 12 for "shadow depth" with its space and 4 for "quad".
    const std::vector<Args> labels = recorder->Arguments("glLabelObjectEXT");
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0][0], GL_TEXTURE);
    EXPECT_EQ(labels[0][1], FindTextureRecord(texture)->name);
    EXPECT_EQ(labels[0][2], 6);
    EXPECT_EQ(labels[1][0], GL_RENDERBUFFER);
    EXPECT_EQ(labels[1][1], static_cast<RenderSurfaceGLES*>(depth.object)->renderbuffer);
    EXPECT_EQ(labels[1][2], 12);
    EXPECT_EQ(labels[2][0], GL_BUFFER_OBJECT_EXT);
    EXPECT_EQ(labels[2][2], 4);
    recorder.reset();
    device->DestroyRenderSurface(depth);
    device->DeleteBuffer(buffer);
    device->DeleteTexture(texture);
}
