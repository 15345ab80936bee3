#include "Benchmarks/BenchmarkRatios.h"
#include "Classes/Display/GlesHelper.h"
#include "Platform/EAGL/EAGLDrawable.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstdarg>
#include <cstdio>

// The end of an off-size frame on Mesa: a 568 x 320 rendering target presented on a 1136 x 640 drawable
// through the display surface (resolve check, the target drawn as a linearly filtered quad onto the
// drawable, discards, present into the frame sink) beside the same useful work written plainly: one linear
// framebuffer blit and the frame sink's read. The surface's extra work is a few bindings, the quad's
// program and invalidations, so the ratio should stay at most 1.2 (on llvmpipe the quad costs less than
// the framebuffer blit: about 0.87).
namespace
{
const int kDrawableWidth = 1136;
const int kDrawableHeight = 640;
const int kRenderWidth = 568;
const int kRenderHeight = 320;

GfxDeviceGLES* s_Device = nullptr;
PlimoDisplaySurfaceGLES s_Surface;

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
    return RebuildDisplaySurfaceGLES(s_Surface) && s_Surface.targetFramebuffer != 0;
}

void TearDown()
{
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
    reporter.PrintRatios({{"BM_SurfaceOffSizePresent", "BM_RawOffSizePresent"}});
    TearDown();
    if (madeTextureMap)
        TextureIdMap::Destroy();
    benchmark::Shutdown();
    return 0;
}
