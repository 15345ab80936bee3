#include "Platform/EAGL/EAGLDrawable.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/Testing/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const int kDisplaySize = 64;

GLuint s_Drawable = 0;

// The platform's part of a present: the drawable's renderbuffer goes to the frame sink.
void PresentDrawable(const PlimoFrameStats&)
{
    typedef void(GL_APIENTRY * BindFunc)(GLenum, GLuint);
    reinterpret_cast<BindFunc>(EAGLGetProcAddress("glBindRenderbuffer"))(GL_RENDERBUFFER, s_Drawable);
    EAGLPresentRenderbuffer(EAGLGetCurrentContext());
}

std::vector<uint8_t> FramePixel(const EAGLFrame& frame, int x, int y)
{
    const uint8_t* p = frame.rgba + (static_cast<size_t>(y) * frame.width + x) * 4;
    return std::vector<uint8_t>(p, p + 4);
}

const std::vector<uint8_t> kMarker(kEAGLMarkerColor, kEAGLMarkerColor + 4);

// A 64 x 64 display as the platform builds it: the drawable's renderbuffer in a framebuffer, wrapped as the
// device's back buffer with a depth surface without storage, and presented through the application
// controller.
class PresentGLES : public GLESDeviceFixture
{
protected:
    void SetUp() override
    {
        GLESDeviceFixture::SetUp();
        ASSERT_NE(device, nullptr);
        EAGLFrameSinkReset();
        AppControllerGraphicsHooks hooks;
        hooks.callbackPresent = &PresentDrawable;
        SetAppControllerGraphicsHooks(hooks);

        layer.width = layer.height = kDisplaySize;
        GL().glGenRenderbuffers(1, &s_Drawable);
        GL().glBindRenderbuffer(GL_RENDERBUFFER, s_Drawable);
        ASSERT_TRUE(EAGLRenderbufferStorageFromDrawable(EAGLGetCurrentContext(), &layer));
        const ContextNameGLES framebuffer = Layer().GenFramebuffer();
        Layer().BindFramebuffer(kFramebufferDraw, framebuffer);
        GL().glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       s_Drawable);
        const DisplaySurfaceDescGLES desc = {kDisplaySize, kDisplaySize, 1, 1, true};
        color = WrapDisplaySurface(*device, nullptr, true, kTexDim2D, 0, s_Drawable, GL_RGBA8, 0, desc);
        depth = CreateDisplaySurfaceRecord(*device, false, desc);
        device->AttachDisplaySurfaces(color, depth, framebuffer.name);
    }

    void TearDown() override
    {
        if (device != nullptr)
        {
            for (RenderSurfaceGLES* surface : {color, depth})
            {
                RenderSurfaceHandle handle(surface);
                device->DestroyRenderSurface(handle);
            }
        }
        SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
        EAGLFrameSinkReset();
        GLESDeviceFixture::TearDown();
    }

    EAGLLayer layer;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
};
} // namespace

// A cleared back buffer with a scissored clear of a second colour reaches the sink rows top-down; without
// retained backing the drawable then shows the marker colour again.
TEST_F(PresentGLES, ClearedBackBufferIsPresentedThroughTheSink)
{
    EXPECT_EQ(EAGLGetLastFrame().number, 0u);
    device->BeginFrame();
    device->SetViewport({0, 0, kDisplaySize, kDisplaySize});
    device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA{0.2f, 0.4f, 0.6f, 1.0f}, 1.0f, 0);
    device->SetScissorRect({8, 4, 24, 16});
    device->Clear(kGfxClearColor, ColorRGBA{1.0f, 0.5f, 0.0f, 1.0f}, 1.0f, 0);
    device->DisableScissor();
    device->EndFrame();
    device->PresentFrame();

    const EAGLFrame frame = EAGLGetLastFrame();
    ASSERT_EQ(frame.number, 1u);
    ASSERT_EQ(frame.width, kDisplaySize);
    ASSERT_EQ(frame.height, kDisplaySize);
    EXPECT_TRUE(MatchesGoldenImage("BackBufferScissoredClear", frame.rgba, frame.width, frame.height));
    // GL's row 4 from the bottom is the frame's row 59 from the top.
    EXPECT_EQ(FramePixel(frame, 8, kDisplaySize - 1 - 4), (std::vector<uint8_t>{255, 128, 0, 255}));
    EXPECT_EQ(FramePixel(frame, 8, 4), (std::vector<uint8_t>{51, 102, 153, 255}));

    device->PresentFrame();
    const EAGLFrame untouched = EAGLGetLastFrame();
    EXPECT_EQ(untouched.number, 2u);
    EXPECT_EQ(FramePixel(untouched, 0, 0), kMarker);
    EXPECT_EQ(FramePixel(untouched, kDisplaySize - 1, kDisplaySize - 1), kMarker);
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With retained backing the drawable keeps what was drawn over a present; a drawable nobody drew into
// shows the marker colour; presenting needs the drawable's context to be current.
TEST_F(PresentGLES, RetainedBackingKeepsTheContents)
{
    device->PresentFrame();
    EXPECT_EQ(FramePixel(EAGLGetLastFrame(), 10, 10), kMarker);

    layer.retainedBacking = true;
    GL().glBindRenderbuffer(GL_RENDERBUFFER, s_Drawable);
    ASSERT_TRUE(EAGLRenderbufferStorageFromDrawable(EAGLGetCurrentContext(), &layer));
    device->SetViewport({0, 0, kDisplaySize, kDisplaySize});
    device->Clear(kGfxClearColor, ColorRGBA{0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
    device->PresentFrame();
    device->PresentFrame();
    EXPECT_EQ(EAGLGetLastFrame().number, 3u);
    EXPECT_EQ(FramePixel(EAGLGetLastFrame(), 10, 10), (std::vector<uint8_t>{0, 255, 0, 255}));

    EXPECT_FALSE(EAGLPresentRenderbuffer(nullptr));
    EAGLNativeContext other = EAGLCreateContext(kEAGLRenderingAPIOpenGLES3, nullptr);
    EXPECT_FALSE(EAGLPresentRenderbuffer(other));
    EAGLDestroyContext(other);
    EXPECT_EQ(EAGLGetLastFrame().number, 3u);
}

namespace
{
// A screen that records what it was shown: the drawable, its size, and the context current meanwhile.
struct RecordedPresents
{
    int count = 0;
    unsigned renderbuffer = 0;
    int width = 0;
    int height = 0;
    EAGLNativeContext context = nullptr;
    bool returnsFalse = false;
};

bool RecordPresent(void* user, EAGLNativeContext context, unsigned renderbuffer, int width, int height)
{
    RecordedPresents& recorded = *static_cast<RecordedPresents*>(user);
    ++recorded.count;
    recorded.renderbuffer = renderbuffer;
    recorded.width = width;
    recorded.height = height;
    recorded.context = context;
    // A screen makes its own context current to show the frame.
    EAGLSetCurrentContext(nullptr);
    return !recorded.returnsFalse;
}
} // namespace

// With a presenter (a window) every present shows the drawable through it, and only the frame the sink
// wants is read back; the presenting context is current again afterwards, and the drawable keeps what it
// showed (the marker is the frame sink's).
TEST_F(PresentGLES, APresenterShowsEveryFrameAndOnlyTheWantedOneIsReadBack)
{
    RecordedPresents recorded;
    const EAGLNativeContext context = EAGLGetCurrentContext();
    EAGLSetPresenter(&RecordPresent, &recorded);
    EAGLFrameSinkSetWantedFrame(2);
    device->SetViewport({0, 0, kDisplaySize, kDisplaySize});
    device->Clear(kGfxClearColor, ColorRGBA{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0);
    for (int frame = 1; frame <= 3; ++frame)
        device->PresentFrame();
    EAGLSetPresenter(nullptr, nullptr);
    EAGLFrameSinkSetWantedFrame(0);

    EXPECT_EQ(recorded.count, 3);
    EXPECT_EQ(recorded.renderbuffer, s_Drawable);
    EXPECT_EQ(recorded.width, kDisplaySize);
    EXPECT_EQ(recorded.height, kDisplaySize);
    EXPECT_EQ(recorded.context, context);
    EXPECT_EQ(EAGLGetCurrentContext(), context);
    EXPECT_EQ(EAGLFrameSinkReadBackCount(), 1u);
    EXPECT_EQ(EAGLGetLastFrame().number, 3u);
    EXPECT_EQ(EAGLGetLastFrame().rgba, nullptr) << "frame 3 was only shown";

    // Without the presenter the frames go to the sink again, every one read back.
    device->PresentFrame();
    EXPECT_EQ(EAGLFrameSinkReadBackCount(), 2u);
    EXPECT_EQ(FramePixel(EAGLGetLastFrame(), 10, 10), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A sink that keeps only the wanted frames reads back no other, and fills the marker only into a drawable
// whose next frame it wants, so that a wanted frame shows what was drawn into it and nothing older.
TEST_F(PresentGLES, ASinkKeepingOnlyTheWantedFramesReadsNoOther)
{
    EAGLFrameSinkSetKeepEveryFrame(false);
    EAGLFrameSinkSetWantedFrame(2);
    device->SetViewport({0, 0, kDisplaySize, kDisplaySize});
    device->Clear(kGfxClearColor, ColorRGBA{0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
    device->PresentFrame();
    EXPECT_EQ(EAGLFrameSinkReadBackCount(), 0u);
    device->SetScissorRect({0, 0, 16, 16});
    device->Clear(kGfxClearColor, ColorRGBA{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0);
    device->DisableScissor();
    device->PresentFrame();
    EXPECT_EQ(EAGLFrameSinkReadBackCount(), 1u);
    EXPECT_EQ(FramePixel(EAGLGetLastFrame(), 10, kDisplaySize - 11), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(FramePixel(EAGLGetLastFrame(), 40, 40), kMarker) << "frame 1's green went before frame 2";

    EAGLFrameSinkSetWantedFrame(4);
    device->Clear(kGfxClearColor, ColorRGBA{0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
    device->PresentFrame();
    device->PresentFrame();
    EXPECT_EQ(FramePixel(EAGLGetLastFrame(), 10, 10), kMarker) << "frame 4, which nobody drew";
    EAGLFrameSinkSetWantedFrame(0);
    for (int frame = 5; frame <= 6; ++frame)
        device->PresentFrame();
    EAGLFrameSinkSetKeepEveryFrame(true);

    EXPECT_EQ(EAGLFrameSinkReadBackCount(), 2u);
    EXPECT_EQ(EAGLFrameSinkPresentedCount(), 6u);
    EXPECT_EQ(EAGLGetLastFrame().rgba, nullptr) << "frame 6 was not read";
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A render texture's clear, with a scissored second clear, read back with glReadPixels.
TEST_F(PresentGLES, RenderTextureClearReadsBack)
{
    RenderSurfaceHandle target = device->CreateRenderColorSurface(
        device->AllocateTextureID(), kDisplaySize, kDisplaySize, 1, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    device->SetRenderTargets(MakeRenderTargetSetup(target.object, nullptr));
    device->SetViewport({0, 0, kDisplaySize, kDisplaySize});
    device->Clear(kGfxClearColor, ColorRGBA{0.0f, 0.25f, 0.5f, 1.0f}, 1.0f, 0);
    device->SetScissorRect({32, 40, 16, 8});
    device->Clear(kGfxClearColor, ColorRGBA{1.0f, 1.0f, 0.75f, 0.5f}, 1.0f, 0);
    device->DisableScissor();

    std::vector<uint8_t> pixels =
        ReadPixels(device->GetFramebufferState()->GetFramebufferForColorSurface(target.object), 0, 0,
                   kDisplaySize, kDisplaySize);
    FlipRows(pixels.data(), kDisplaySize, kDisplaySize);
    EXPECT_TRUE(MatchesGoldenImage("RenderTextureScissoredClear", pixels.data(), kDisplaySize, kDisplaySize));
    device->SetRenderTargets(device->GetFramebufferState()->GetBackBufferSetup());
    device->DestroyRenderSurface(target);
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A screenshot of the back buffer is what the screen then shows, row for row once GL's bottom-up rows are
// turned.
TEST_F(PresentGLES, ScreenshotOfTheBackBufferEqualsThePresentedFrame)
{
    device->SetViewport({0, 0, kDisplaySize, kDisplaySize});
    device->Clear(kGfxClearColor, ColorRGBA{0.1f, 0.3f, 0.9f, 1.0f}, 1.0f, 0);
    device->SetScissorRect({5, 40, 20, 10});
    device->Clear(kGfxClearColor, ColorRGBA{1.0f, 0.0f, 0.5f, 1.0f}, 1.0f, 0);
    device->DisableScissor();
    std::vector<uint8_t> screenshot(kDisplaySize * kDisplaySize * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kDisplaySize, kDisplaySize, screenshot.data()));
    FlipRows(screenshot.data(), kDisplaySize, kDisplaySize);
    device->PresentFrame();
    const EAGLFrame frame = EAGLGetLastFrame();
    ASSERT_EQ(frame.width, kDisplaySize);
    EXPECT_EQ(screenshot, std::vector<uint8_t>(frame.rgba, frame.rgba + screenshot.size()));
    EXPECT_EQ(FramePixel(frame, 5, kDisplaySize - 1 - 40), (std::vector<uint8_t>{255, 0, 128, 255}));
}

// Commands recorded on the main thread and replayed by the worker on its render thread: the context moves
// there (EGL refuses it on two threads at once), and the clear and the present reach the sink from there.
TEST_F(PresentGLES, ARecordedClearAndPresentReachTheSinkFromTheRenderThread)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64 * 1024, kMemGfxThread);
    GfxCommandWriter out(stream, false);
    GfxDeviceWorker* worker = PLIMO_NEW(GfxDeviceWorker, kMemGfxDevice)(4, &stream);
    worker->Startup(device, true);
    EXPECT_EQ(EAGLGetCurrentContext(), nullptr) << "the main thread let go of the context";

    GfxCommandWrite::Simple(out, kGfxCmd_BeginFrame);
    GfxCommandWrite::SetViewport(out, {0, 0, kDisplaySize, kDisplaySize});
    GfxCommandWrite::Clear(out, kGfxClearColor | kGfxClearDepth, ColorRGBA{0.2f, 0.4f, 0.6f, 1.0f}, 1.0f, 0);
    GfxCommandWrite::Simple(out, kGfxCmd_EndFrame);
    GfxCommandWrite::PresentFrame(out, true, -1, 1);
    out.Submit();
    worker->WaitForPresent();

    // The device comes back to the main thread, where the fixture ends it.
    GfxCommandWrite::Simple(out, kGfxCmd_AcquireThreadOwnership);
    out.Submit();
    worker->WaitForSignal();
    GfxCommandWrite::Simple(out, kGfxCmd_Quit);
    out.Submit();
    worker->WaitForSignal();
    worker->Startup(nullptr, false);
    PLIMO_DELETE(worker, kMemGfxDevice);
    device->AcquireThreadOwnership();

    const EAGLFrame frame = EAGLGetLastFrame();
    ASSERT_EQ(frame.number, 1u);
    EXPECT_EQ(FramePixel(frame, 0, 0), (std::vector<uint8_t>{51, 102, 153, 255}));
    EXPECT_EQ(FramePixel(frame, kDisplaySize - 1, kDisplaySize - 1), (std::vector<uint8_t>{51, 102, 153, 255}));
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
