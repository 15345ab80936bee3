/*
 * Copies pixels between framebuffers, makes and deletes renderbuffers, and reads bit depths back,
 * all through the call layer passed in. The full blit picks its filter and its route from the two
 * rectangle sizes and the source's sample count, and puts the changed bindings back at the end.
 * The simple blit is the same path with one rectangle for both sides. Nothing is kept between
 * calls, so the context behind the layer must be current.
 */
#include "Runtime/GfxDevice/opengles/FramebufferObjectsGLES.h"

#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

namespace
{
// GL takes opposite corners rather than sizes: x 10 with width 100 is passed as 10 and 110.
void Blit(EntryPointsGLES& gl, const RectInt& from, const RectInt& to, uint32_t mask, uint32_t filter)
{
    gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y,
                         to.x + to.width, to.y + to.height, mask, filter);
}
} // namespace

void BlitFramebuffer(CallLayerGLES& layer, ContextNameGLES source, int readBufferIndex,
                     ContextNameGLES destination, ContextNameGLES intermediate, const RectInt& sourceRect,
                     const RectInt& destinationRect, int maskIndex)
{
    EntryPointsGLES& gl = layer.GL();
    const ContextNameGLES previousRead = layer.GetBoundFramebuffer(kFramebufferRead);
    const ContextNameGLES previousDraw = layer.GetBoundFramebuffer(kFramebufferDraw);
    // GL_SAMPLES answers for the draw framebuffer.
    layer.BindFramebuffer(kFramebufferDraw, source);
    const bool multisampled = layer.GetInteger(GL_SAMPLES) > 1;

    const bool sameSize =
        sourceRect.width == destinationRect.width && sourceRect.height == destinationRect.height;
    // Equal sizes need no filtering. A multisampled source that changes size gets the
    // scaled-resolve filter, which is passed on only when the driver has that blit; the two-step
    // route below names its own filters.
    const uint32_t filter = sameSize ? GL_NEAREST : multisampled ? GL_SCALED_RESOLVE_FASTEST_EXT : GL_LINEAR;

    const bool keepReadBuffer = readBufferIndex == 1;
    // Read before the source is bound, because the read buffer is state of the bound read
    // framebuffer.
    const int previousReadBuffer = layer.GetInteger(GL_READ_BUFFER);
    layer.BindFramebuffer(kFramebufferRead, source);
    if (!keepReadBuffer)
    {
        // Indices outside 0 to 10 read from GL_NONE instead of running past the table; framebuffer
        // 0 has no colour attachments, so it reads GL_BACK.
        const bool validIndex = readBufferIndex >= 0 && readBufferIndex < 11;
        gl.glReadBuffer(source.name == 0 ? GL_BACK
                        : validIndex     ? kReadDrawBufferGLES[readBufferIndex]
                                         : GL_NONE);
    }

    const uint32_t mask = kClearMaskGLES[maskIndex >= 0 && maskIndex < 4 ? maskIndex : 0];
    // With 4 samples, 1920x1080 to 960x540 takes the two-step route unless the driver scales while
    // resolving; 1920x1080 to 1920x1080 goes direct.
    if (sameSize || GetGraphicsCaps().gles.hasScaledMSAABlit || !multisampled)
    {
        layer.BindFramebuffer(kFramebufferDraw, destination);
        Blit(gl, sourceRect, destinationRect, mask, filter);
    }
    else
    {
        // Resolve at the source's size first, then scale the resolved copy.
        layer.BindFramebuffer(kFramebufferDraw, intermediate);
        Blit(gl, sourceRect, sourceRect, mask, GL_NEAREST);
        layer.BindFramebuffer(kFramebufferRead, intermediate);
        layer.BindFramebuffer(kFramebufferDraw, destination);
        Blit(gl, sourceRect, destinationRect, mask, GL_LINEAR);
    }

    layer.BindFramebuffer(kFramebufferRead, previousRead);
    if (!keepReadBuffer)
        gl.glReadBuffer(static_cast<GLenum>(previousReadBuffer));
    layer.BindFramebuffer(kFramebufferDraw, previousDraw);
}

void BlitFramebufferSimple(CallLayerGLES& layer, ContextNameGLES source, int readBufferIndex,
                           ContextNameGLES destination, int width, int height, int maskIndex)
{
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer)
        return;
    const RectInt rect = {0, 0, width, height};
    // The invalid intermediate name is never bound: equal rectangles make sameSize true, which
    // takes the direct route.
    BlitFramebuffer(layer, source, readBufferIndex, destination, ContextNameGLES{0, kInvalidNameGLES}, rect,
                    rect, maskIndex);
}

uint32_t CreateRenderbuffer(CallLayerGLES& layer, int samples, GraphicsFormat format, int width, int height)
{
    EntryPointsGLES& gl = layer.GL();
    GLuint name = 0;
    gl.glGenRenderbuffers(1, &name);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    const uint32_t internalFormat = GetFormatDesc(layer.Tables(), format).internalFormat;
    // A samples value of 0 or 1 gets plain storage, as does a driver without the multisample entry
    // point.
    if (samples > 1 && GetGraphicsCaps().gles.hasMSAARenderTargets &&
        gl.glRenderbufferStorageMultisample != nullptr)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void DeleteRenderbuffer(CallLayerGLES& layer, uint32_t& renderbuffer)
{
    if (renderbuffer == 0 || renderbuffer == kInvalidNameGLES)
        return;
    EntryPointsGLES& gl = layer.GL();
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glDeleteRenderbuffers(1, &renderbuffer);
    // Overwriting the caller's name turns a second call into a no-op.
    renderbuffer = kInvalidNameGLES;
}

FramebufferBitsGLES GetFramebufferBits(CallLayerGLES& layer)
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    // Zeroed first, so the sample and coverage fields stay 0 when their queries are skipped.
    FramebufferBitsGLES bits = {};
    bits.redBits = layer.GetInteger(GL_RED_BITS);
    bits.greenBits = layer.GetInteger(GL_GREEN_BITS);
    bits.blueBits = layer.GetInteger(GL_BLUE_BITS);
    bits.alphaBits = layer.GetInteger(GL_ALPHA_BITS);
    bits.depthBits = layer.GetInteger(GL_DEPTH_BITS);
    bits.stencilBits = layer.GetInteger(GL_STENCIL_BITS);
    if (caps.hasMSAARenderTargets)
    {
        bits.samples = layer.GetInteger(GL_SAMPLES);
        bits.sampleBuffers = layer.GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (caps.hasNVCoverageSample)
    {
        bits.coverageSamples = layer.GetInteger(GL_COVERAGE_SAMPLES_NV);
        bits.coverageBuffers = layer.GetInteger(GL_COVERAGE_BUFFERS_NV);
    }
    return bits;
}
