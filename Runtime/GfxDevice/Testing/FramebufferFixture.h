#pragma once

#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/Testing/FramebufferTestDevice.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"

#include <array>
#include <memory>
#include <vector>

// Arguments of the framebuffer calls a case wants to see, caught in the layer's table and passed on to
// Mesa unless forwarding is off.
struct FramebufferCallCapture
{
    std::vector<std::vector<GLenum>> invalidations;
    std::vector<std::vector<GLenum>> drawBuffers;
    std::vector<GLenum> blitFilters;
    std::vector<GLuint> deletedFramebuffers;
    std::vector<GLsizei> labelLengths;
    bool forward = true;
};

// The one capture the caught calls write to; emptied when a fixture starts catching.
FramebufferCallCapture& CapturedFramebufferCalls();

// A call layer on Mesa with a framebuffer state and a test device. Surfaceless EGL has no framebuffer 0
// to draw into, so the back buffer is a 16 x 16 RGBA8 renderbuffer with a depth-stencil one, in a
// framebuffer the fixture registers as the default.
class FramebufferFixture : public CallLayerFixture
{
protected:
    static constexpr int kBackBufferSize = 16;

    void SetUp() override;
    void TearDown() override;

    // Catches glInvalidateFramebuffer, glDrawBuffers, glBlitFramebuffer, glDeleteFramebuffers and
    // glLabelObjectEXT into CapturedFramebufferCalls() (a fresh recorder follows).
    void CaptureFramebufferCalls();

    uint32_t MakeRenderbuffer(GraphicsFormat format, int width, int height, int samples = 1);
    // A colour surface on a renderbuffer of RGBA8.
    RenderSurfaceGLES ColorSurface(int width, int height, int samples = 1);
    // A depth surface on a renderbuffer; formats with stencil get depth-has-stencil.
    RenderSurfaceGLES DepthSurface(int width, int height, GraphicsFormat format = kGraphicsFormatD24S8);
    // A surface on a new GL texture of the dimension (layers for arrays and volumes), known to the device
    // under the id.
    RenderSurfaceGLES TextureSurface(TextureID id, TextureDimension dimension, GraphicsFormat format,
                                     int size, int layers = 1);

    // Fills the framebuffer's colour with a raw clear.
    void Fill(ContextNameGLES framebuffer, const float color[4]);
    std::array<uint8_t, 4> ReadPixel(ContextNameGLES framebuffer, int x, int y);

    std::unique_ptr<FramebufferTestDevice> device;
    std::unique_ptr<FramebufferStateGLES> state;
    ContextNameGLES backBuffer = {0, 0};
    RenderSurfaceGLES backBufferColor = {};
    RenderSurfaceGLES backBufferDepth = {};
};
