#include "Benchmarks/BenchmarkRatios.h"
#include "Classes/Display/GlesHelper.h"
#include "Platform/Desktop/Desktop.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLDrawable.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <EGL/egl.h>

#include <cstdarg>
#include <cstdio>

// The end of an off-size frame on Mesa: a 568 x 320 rendering target presented on a 1136 x 640 drawable
// through the display surface (resolve check, the target drawn as a linearly filtered quad onto the
// drawable, discards, present into the frame sink) beside the same useful work written plainly: one linear
// framebuffer blit and the frame sink's read. The surface's extra work is a few bindings, the quad's
// program and invalidations, so the ratio should stay at most 1.2 (on llvmpipe the quad costs less than
// the framebuffer blit: about 0.87).
//
// With a display (DISPLAY, as under xvfb-run) the same program opens the player's window first, so the
// contexts live on the window's display, and times a drawable-sized frame presented into the window (the
// presenter's flush, its switch to the window's context and back, the blit and the swap) beside the same
// blit and swap written plainly in the window's own context. Target: at most 1.1. Under Xvfb both sides
// sit at the swap, the X server taking the window's pixels (about 9 ms a frame at 1136 x 640 here), so
// the ratio is about 1 (0.99 to 1.06 in runs here). Without a display the windowed pair is not run.
namespace
{
const int kDrawableWidth = 1136;
const int kDrawableHeight = 640;
const int kRenderWidth = 568;
const int kRenderHeight = 320;

GfxDeviceGLES* s_Device = nullptr;
PlimoDisplaySurfaceGLES s_Surface;
// The window's presenter, installed only while the windowed present is timed.
EAGLPresenter s_WindowPresenter = nullptr;
void* s_WindowPresenterUser = nullptr;
PlimoDisplaySurfaceGLES s_WindowSurface;

bool SetUp()
{
    SetSelectedRenderingAPI(3);
    s_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (s_Device == nullptr)
        return false;
    SetRealGfxDevice(s_Device);
    InitRenderingGLES(3, &DeviceHasGLExtension);
    if (!BuildDisplaySurfaceGLES(s_Surface, kDrawableWidth, kDrawableHeight))
        return false;
    s_Surface.renderWidth = kRenderWidth;
    s_Surface.renderHeight = kRenderHeight;
    if (!RebuildDisplaySurfaceGLES(s_Surface) || s_Surface.targetFramebuffer == 0)
        return false;
    // The window's frame: the engine draws straight into the drawable, which the present shows.
    return s_WindowPresenter == nullptr ||
           (BuildDisplaySurfaceGLES(s_WindowSurface, kDrawableWidth, kDrawableHeight) &&
            s_WindowSurface.targetFramebuffer == 0);
}

void TearDown()
{
    if (s_WindowPresenter != nullptr)
        ReleaseDisplaySurfaceGLES(s_WindowSurface);
    ReleaseDisplaySurfaceGLES(s_Surface);
    SetRealGfxDevice(nullptr);
    PLIMO_DELETE(s_Device, kMemGfxDevice);
    s_Device = nullptr;
    EAGLFrameSinkReset();
}

void BM_SurfaceOffSizePresent(benchmark::State& run)
{
    for (auto _ : run)
    {
        PreparePresentGLES(s_Surface);
        PresentGLES(s_Surface);
    }
    if (EAGLGetLastFrame().width != kDrawableWidth)
        run.SkipWithError("the frame sink saw no drawable-sized frame");
}
BENCHMARK(BM_SurfaceOffSizePresent)->Unit(benchmark::kMicrosecond);

void BM_RawOffSizePresent(benchmark::State& run)
{
    CallLayerGLES& layer = s_Device->GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    const uintptr_t context = layer.GetCurrentContextHandle();
    for (auto _ : run)
    {
        layer.BindFramebuffer(kFramebufferRead, {s_Surface.targetFramebuffer, context});
        layer.BindFramebuffer(kFramebufferDraw, {s_Surface.drawableFramebuffer, context});
        gl.glBlitFramebuffer(0, 0, kRenderWidth, kRenderHeight, 0, 0, kDrawableWidth, kDrawableHeight,
                             GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, s_Surface.drawableColorRenderbuffer);
        EAGLPresentRenderbuffer(s_Surface.context);
    }
}
BENCHMARK(BM_RawOffSizePresent)->Unit(benchmark::kMicrosecond);

void BM_WindowedPresent(benchmark::State& run)
{
    if (s_WindowPresenter == nullptr)
    {
        run.SkipWithError("no display: run under xvfb-run");
        return;
    }
    EAGLSetPresenter(s_WindowPresenter, s_WindowPresenterUser);
    const uint64_t before = DesktopPresentCount();
    for (auto _ : run)
    {
        PreparePresentGLES(s_WindowSurface);
        PresentGLES(s_WindowSurface);
    }
    EAGLSetPresenter(nullptr, nullptr);
    if (DesktopPresentCount() - before != static_cast<uint64_t>(run.iterations()))
        run.SkipWithError("not every frame reached the window");
}

// The same blit of the drawable into the window and the same swap, in the window's own context.
void BM_RawWindowedPresent(benchmark::State& run)
{
    void* display = nullptr;
    void* surface = nullptr;
    void* context = nullptr;
    if (s_WindowPresenter == nullptr || !DesktopGetWindowEGL(&display, &surface, &context))
    {
        run.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const auto genFramebuffers =
        reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
    const auto deleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
    const auto bindFramebuffer =
        reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
    const auto framebufferRenderbuffer =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
    const auto blitFramebuffer =
        reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(eglGetProcAddress("glBlitFramebuffer"));
    eglMakeCurrent(display, surface, surface, context);
    GLuint framebuffer = 0;
    genFramebuffers(1, &framebuffer);
    bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    framebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            s_WindowSurface.drawableColorRenderbuffer);
    for (auto _ : run)
    {
        bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        blitFramebuffer(0, 0, kDrawableWidth, kDrawableHeight, 0, 0, kDrawableWidth, kDrawableHeight,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
        eglSwapBuffers(display, surface);
    }
    deleteFramebuffers(1, &framebuffer);
    EAGLMakeCurrentAgain();
}

int SilenceConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    KeepOnCurrentProcessor();
    // The window comes before any context, so that the contexts share with it.
    if (DesktopHasDisplay() && DesktopOpenWindow(DesktopWindowOptions()))
    {
        s_WindowPresenter = EAGLGetPresenter(&s_WindowPresenterUser);
        EAGLSetPresenter(nullptr, nullptr);
        benchmark::RegisterBenchmark("BM_WindowedPresent", &BM_WindowedPresent)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_RawWindowedPresent", &BM_RawWindowedPresent)
            ->Unit(benchmark::kMicrosecond);
    }
    const bool madeTextureMap = !TextureIdMap::IsCreated();
    if (madeTextureMap)
        TextureIdMap::Create();
    // The capability detection's report would bury the table.
    SetConsoleLogHandler(&SilenceConsole);
    const bool ready = SetUp();
    SetConsoleLogHandler(nullptr);
    if (!ready)
    {
        std::fprintf(stderr, "DisplaySurfaceBenchmark: no OpenGL ES 3 display surface on this machine\n");
        TearDown();
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_SurfaceOffSizePresent", "BM_RawOffSizePresent"},
                          {"BM_WindowedPresent", "BM_RawWindowedPresent"}});
    TearDown();
    if (madeTextureMap)
        TextureIdMap::Destroy();
    DesktopCloseWindow();
    benchmark::Shutdown();
    return 0;
}
