/*
 * Builds render targets and textures of known content on top of the device fixture and reads the
 * results back. What a case makes is noted in lists by kind, and TearDown works through them
 * before the base class deletes the device. MakeBackBuffer leaves its framebuffer bound for both
 * drawing and reading, so that a case can draw and then call ReadCurrentPixels without binding
 * anything.
 */
#include "Runtime/GfxDevice/Testing/GLESPixelsFixture.h"

#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <algorithm>

void GLESPixelsFixture::TearDown()
{
    if (device != nullptr)
    {
        DrainGLErrors();
        for (TextureID id : m_Textures)
        {
            // A record may already be gone if the case deleted the texture itself. Otherwise the
            // GL name is taken from the record and deleted before the record is erased, as the
            // name is kept there.
            if (TextureRecordGLES* record = FindTextureRecord(id))
            {
                uint32_t name = record->name;
                DeleteGLTexture(Layer(), name);
                EraseTextureRecord(id);
            }
        }
        for (ContextNameGLES& framebuffer : m_OwnFramebuffers)
            Layer().DeleteFramebuffer(framebuffer, {0, kInvalidNameGLES});
        for (uint32_t renderbuffer : m_OwnRenderbuffers)
            GL().glDeleteRenderbuffers(1, &renderbuffer);
    }
    // Comes last, since it deletes the device that the calls above go through.
    GLESDeviceFixture::TearDown();
}

ContextNameGLES GLESPixelsFixture::MakeBackBuffer(int width, int height, uint32_t internalFormat, int samples)
{
    EntryPointsGLES& gl = GL();
    GLuint renderbuffer = 0;
    gl.glGenRenderbuffers(1, &renderbuffer);
    m_OwnRenderbuffers.push_back(renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (samples > 1)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    backBuffer = Layer().GenFramebuffer();
    m_OwnFramebuffers.push_back(backBuffer);
    Layer().BindFramebuffer(kFramebufferDraw, backBuffer);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    device->GetFramebufferState()->InitBackBuffer(backBuffer);
    device->SetBackBufferContext(
        reinterpret_cast<void*>(device->GetContextManager()->GetCurrentRecord()->context));
    // The display's surface records know their size, as the platform's wrap gives it.
    RenderSurfaceGLES* color = device->GetFramebufferState()->GetBackBufferColor();
    color->width = width;
    color->height = height;
    color->samples = samples;
    color->format = kFormatR8G8B8A8_UNorm;
    device->GetFramebufferState()->ApplyPendingBinding();
    device->SetViewport({0, 0, width, height});
    // Drawing and reading have separate bindings in GL. With more than one sample, glReadPixels
    // refuses this framebuffer, so a case must first resolve it into a single-sampled one.
    Layer().BindFramebuffer(kFramebufferRead, backBuffer);
    return backBuffer;
}

uint32_t GLESPixelsFixture::MakeTexture(TextureID id, uint32_t target, GraphicsFormat format, int width,
                                        int height, int depth, int mipCount)
{
    TextureRecordGLES* record = FindOrCreateTextureRecord(id);
    // An id is listed once even when its texture is made again. The second call also finds the
    // record's name set and uploads into the same GL texture.
    if (std::find(m_Textures.begin(), m_Textures.end(), id) == m_Textures.end())
        m_Textures.push_back(id);
    if (record->name == 0)
        record->name = GenTexture(Layer());
    record->target = target;
    UploadTextureGLES(*device, *record, format, nullptr, 0, 0, width, height, depth, mipCount);
    return record->name;
}

uint32_t GLESPixelsFixture::MakeTexture2D(TextureID id, int width, int height, const void* pixels,
                                          GraphicsFormat format, int mipCount)
{
    TextureRecordGLES* record = FindOrCreateTextureRecord(id);
    if (std::find(m_Textures.begin(), m_Textures.end(), id) == m_Textures.end())
        m_Textures.push_back(id);
    if (record->name == 0)
        record->name = GenTexture(Layer());
    record->target = GL_TEXTURE_2D;
    // The upload takes the byte count of the whole mip chain. A 4 x 4 RGBA8 texture with 3 levels
    // needs 64 + 16 + 4 = 84 bytes. The clamp to 1 keeps the short side of a non-square texture
    // from reaching 0: 4 x 1 is followed by 2 x 1.
    size_t size = 0;
    for (int mip = 0; mip < mipCount; ++mip)
        size += static_cast<size_t>(
            ComputeGraphicsFormatImageSize(std::max(1, width >> mip), std::max(1, height >> mip), format));
    UploadTextureGLES(*device, *record, format, static_cast<const uint8_t*>(pixels), size, 0, width, height,
                      1, mipCount);
    // Point sampling, as the texture's own settings would give, so that blits copy texel for texel.
    GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                         mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    // glTexParameteri acts on whichever texture is bound to GL_TEXTURE_2D, so both filter calls
    // count on the upload having left this one bound.
    GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return record->name;
}

std::vector<uint8_t> GLESPixelsFixture::ReadCurrentPixels(int x, int y, int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
