/*
 * Builds a framebuffer state over a real call layer and a test device, with renderbuffers standing
 * in for the display's back buffer, and offers helpers that make surfaces, fill them and read them
 * back. Calls can also be caught: CaptureFramebufferCalls swaps table slots for functions that
 * note their arguments in s_Capture and then call the functions saved in s_Mesa. Both are
 * file-wide, since GL functions have no place for an object pointer, so one capture serves at a
 * time.
 */
#include "Runtime/GfxDevice/Testing/FramebufferFixture.h"

#include "Runtime/GfxDevice/opengles/FramebufferObjectsGLES.h"

namespace
{
FramebufferCallCapture s_Capture;
// Mesa's functions behind the caught slots.
EntryPointsGLES s_Mesa;

void GL_APIENTRY CaptureInvalidate(GLenum target, GLsizei count, const GLenum* attachments)
{
    // Each call adds one entry with its own copy of the list, as the caller's array need not
    // outlive the call.
    s_Capture.invalidations.emplace_back(attachments, attachments + count);
    if (s_Capture.forward)
        s_Mesa.glInvalidateFramebuffer(target, count, attachments);
}

void GL_APIENTRY CaptureDrawBuffers(GLsizei count, const GLenum* buffers)
{
    s_Capture.drawBuffers.emplace_back(buffers, buffers + count);
    if (s_Capture.forward)
        s_Mesa.glDrawBuffers(count, buffers);
}

void GL_APIENTRY CaptureBlit(GLint x0, GLint y0, GLint x1, GLint y1, GLint u0, GLint v0, GLint u1, GLint v1,
                             GLbitfield mask, GLenum filter)
{
    // The filter is noted even when the blit is not passed on, so a scaled resolve shows up here
    // but moves no pixels.
    s_Capture.blitFilters.push_back(filter);
    // Mesa's ES contexts have no scaled resolve.
    if (s_Capture.forward && filter != GL_SCALED_RESOLVE_FASTEST_EXT)
        s_Mesa.glBlitFramebuffer(x0, y0, x1, y1, u0, v0, u1, v1, mask, filter);
}

void GL_APIENTRY CaptureDeleteFramebuffers(GLsizei count, const GLuint* names)
{
    // Names from all calls run together: deleting two and then one gives three entries, with no
    // mark between the calls.
    s_Capture.deletedFramebuffers.insert(s_Capture.deletedFramebuffers.end(), names, names + count);
    if (s_Capture.forward)
        s_Mesa.glDeleteFramebuffers(count, names);
}

void GL_APIENTRY CaptureLabel(GLenum type, GLuint name, GLsizei length, const GLchar* label)
{
    s_Capture.labelLengths.push_back(length);
    if (s_Capture.forward)
        s_Mesa.glLabelObjectEXT(type, name, length, label);
}
} // namespace

FramebufferCallCapture& CapturedFramebufferCalls()
{
    return s_Capture;
}

void FramebufferFixture::SetUp()
{
    CallLayerFixture::SetUp();
    if (HasFatalFailure())
        return;
    // The device is built on the layer and the state on both, which fixes this order; TearDown
    // takes them down in reverse.
    device = std::make_unique<FramebufferTestDevice>(*layer);
    device->ResetRenderStates(*defaults);
    state = std::make_unique<FramebufferStateGLES>(*layer, *device);

    // What the platform's display surface does: storage and a framebuffer of its own, registered as the
    // default one.
    backBufferColor = ColorSurface(kBackBufferSize, kBackBufferSize);
    backBufferColor.backBuffer = 1;
    backBufferDepth = DepthSurface(kBackBufferSize, kBackBufferSize);
    backBufferDepth.backBuffer = 1;
    EntryPointsGLES& gl = layer->GL();
    backBuffer = layer->GenFramebuffer();
    layer->BindFramebuffer(kFramebufferDraw, backBuffer);
    // GL_FRAMEBUFFER means the draw binding here, so both attachments go to the framebuffer bound
    // just above.
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 backBufferColor.renderbuffer);
    // The combined attachment point sets depth and stencil in one call and needs a format that
    // packs both, as the default of DepthSurface does.
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                 backBufferDepth.renderbuffer);
    layer->BindFramebuffer(kFramebufferDraw, ContextNameGLES{0, layer->GetCurrentContextHandle()});
    state->InitBackBuffer(backBuffer);
    state->SetBackBufferSurfaces(backBufferColor, backBufferDepth, backBuffer);
    // Drops the calls made by this setup, so a case finds only its own in the recorder.
    recorder->Clear();
}

void FramebufferFixture::TearDown()
{
    // The state is null when SetUp stopped early, and its release needs the device and the layer
    // still in place.
    if (state != nullptr)
        state->ReleaseFramebufferState();
    state.reset();
    device.reset();
    CallLayerFixture::TearDown();
}

void FramebufferFixture::CaptureFramebufferCalls()
{
    // A fresh capture also turns forwarding back on, so a case that wants it off must say so after
    // this call.
    s_Capture = FramebufferCallCapture();
    ReplaceSlots(
        [](EntryPointsGLES& gl)
        {
            // The table is saved before its slots change. Saved afterwards, it would hold the
            // catching functions, and forwarding would call them without end.
            s_Mesa = gl;
            gl.glInvalidateFramebuffer = &CaptureInvalidate;
            gl.glDrawBuffers = &CaptureDrawBuffers;
            gl.glBlitFramebuffer = &CaptureBlit;
            gl.glDeleteFramebuffers = &CaptureDeleteFramebuffers;
            // An empty slot stays empty, so code that tests it still finds labels unsupported.
            if (gl.glLabelObjectEXT != nullptr)
                gl.glLabelObjectEXT = &CaptureLabel;
        });
}

uint32_t FramebufferFixture::MakeRenderbuffer(GraphicsFormat format, int width, int height, int samples)
{
    return CreateRenderbuffer(*layer, samples, format, width, height);
}

RenderSurfaceGLES FramebufferFixture::ColorSurface(int width, int height, int samples)
{
    RenderSurfaceGLES surface = {};
    surface.width = width;
    surface.height = height;
    surface.depth = 1;
    surface.samples = samples;
    surface.dim = kTexDim2D;
    surface.colorSurface = 1;
    surface.format = 8;
    surface.renderbuffer = MakeRenderbuffer(surface.format, width, height, samples);
    return surface;
}

RenderSurfaceGLES FramebufferFixture::DepthSurface(int width, int height, GraphicsFormat format)
{
    RenderSurfaceGLES surface = {};
    surface.width = width;
    surface.height = height;
    surface.depth = 1;
    surface.samples = 1;
    surface.dim = kTexDim2D;
    surface.format = format;
    surface.depthHasStencil = GraphicsFormatHasStencil(format) ? 1 : 0;
    surface.renderbuffer = MakeRenderbuffer(format, width, height);
    return surface;
}

RenderSurfaceGLES FramebufferFixture::TextureSurface(TextureID id, TextureDimension dimension,
                                                     GraphicsFormat format, int size, int layers)
{
    EntryPointsGLES& gl = layer->GL();
    // The table begins at kTexDimFirst, so that value is subtracted to get the index; a dimension
    // below it has no entry.
    const uint32_t target = kTextureTargetByDimensionGLES[static_cast<int>(dimension) - kTexDimFirst];
    const FormatDescGLES& desc = GetFormatDesc(layer->Tables(), format);
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(target, name);
    // Two mip levels are allocated, so size must be at least 2. For a cube, this one 2D call
    // allocates all six faces.
    if (dimension == kTexDim2D || dimension == kTexDimCUBE)
        gl.glTexStorage2D(target, 2, desc.internalFormat, size, size);
    else
        gl.glTexStorage3D(target, 2, desc.internalFormat, size, size,
                          dimension == kTexDimCubeArray ? layers * 6 : layers);
    gl.glBindTexture(target, 0);
    // Lets GetTextureName of the test device turn the id into this GL name.
    device->textures[id] = name;

    RenderSurfaceGLES surface = {};
    surface.textureID = id;
    surface.width = size;
    surface.height = size;
    surface.depth = layers;
    surface.samples = 1;
    surface.dim = dimension;
    // S8 is named on its own because it has no depth and would otherwise count as a colour format.
    surface.colorSurface = GraphicsFormatHasDepth(format) || format == kGraphicsFormatS8 ? 0 : 1;
    surface.format = format;
    surface.depthHasStencil = GraphicsFormatHasStencil(format) ? 1 : 0;
    return surface;
}

void FramebufferFixture::Fill(ContextNameGLES framebuffer, const float color[4])
{
    const ContextNameGLES previous = layer->GetBoundFramebuffer(kFramebufferDraw);
    layer->BindFramebuffer(kFramebufferDraw, framebuffer);
    layer->GL().glClearColor(color[0], color[1], color[2], color[3]);
    // A raw clear still obeys the current scissor and colour mask, so these can limit what is
    // filled.
    layer->GL().glClear(GL_COLOR_BUFFER_BIT);
    layer->BindFramebuffer(kFramebufferDraw, previous);
}

std::array<uint8_t, 4> FramebufferFixture::ReadPixel(ContextNameGLES framebuffer, int x, int y)
{
    // Only the read binding is changed and put back, so the draw target of a case stays as it was.
    // Row 0 is the bottom one.
    const ContextNameGLES previous = layer->GetBoundFramebuffer(kFramebufferRead);
    layer->BindFramebuffer(kFramebufferRead, framebuffer);
    std::array<uint8_t, 4> pixel = {};
    layer->GL().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    layer->BindFramebuffer(kFramebufferRead, previous);
    return pixel;
}
